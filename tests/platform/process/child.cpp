// Test helper started by the process tests.
//   vqr_test_child exit <code>          ends with that exit code
//   vqr_test_child args <file> [arg...] writes its arguments to <file>, one per NUL, and ends with 0
//   vqr_test_child env <file> [name...] writes "name=value" of each variable it has, one per NUL,
//                                        and ends with 0
//   vqr_test_child sleep                waits to be killed
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/file.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string_view mode = argv[1];
    if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
    if (mode == "args" && argc >= 3) {
        std::string out;
        for (int i = 3; i < argc; ++i) out.append(argv[i]).push_back('\0');
        return vqr::platform::write_file(argv[2], out) ? 0 : 1;
    }
    if (mode == "env" && argc >= 3) {
        std::string out;
        for (int i = 3; i < argc; ++i) {
            if (const char* value = std::getenv(argv[i])) out.append(argv[i]).append("=").append(value).push_back('\0');
        }
        return vqr::platform::write_file(argv[2], out) ? 0 : 1;
    }
    if (mode == "sleep") {
        for (;;) ::pause();
    }
    return 2;
}
