// Child for the target-key process tests: says "ready", waits until it may take a shared lock
// on the file the test holds locked, then makes the target key of the port and prints
// "<result> <created> <path>".
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "foundation/config/default_settings.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int gate = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (gate < 0) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    if (::flock(gate, LOCK_SH) != 0) return 2;
    std::string path;
    bool created = false;
    const int result = vqr::EnsureTargetKey("", argv[2], "VQR-T100", path, &created);
    std::printf("%d %d %s\n", result, created ? 1 : 0, path.c_str());
    ::close(gate);
    return 0;
}
