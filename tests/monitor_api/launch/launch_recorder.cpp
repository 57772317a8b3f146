// Stands in for the runner program when a test needs to see how it was started: writes its
// arguments, one a line, to <VQR_ROOT>/recorder.out (through a sibling file and a rename, so a
// reader never sees half of it).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    const char* root = std::getenv("VQR_ROOT");
    if (root == nullptr) return 1;
    const std::filesystem::path out = std::filesystem::path(root) / "recorder.out";
    {
        std::ofstream file(out.string() + ".part", std::ios::binary);
        for (int i = 1; i < argc; ++i) file << argv[i] << '\n';
    }
    std::filesystem::rename(out.string() + ".part", out);
    return 0;
}
