// vqrspool: looks at and manages the spooler of a root directory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/root.h"
#include "tools/vqrspool/commands.h"

int main(int argc, char** argv) {
    using namespace vqr::tools::vqrspool;
    // --help anywhere on the line wins and exits 0, even where it would be the value of --root.
    std::vector<std::string> words(argv + 1, argv + argc);
    for (const auto& w : words) {
        if (w == "--help") {
            std::fputs(usage(), stdout);
            return 0;
        }
    }
    std::size_t first = 0;
    // --root is recognized only as the first word and works by setting VQR_ROOT for the rest of
    // the process; e.g. "--root /r list a" runs list with the words {"a"}.
    if (!words.empty() && words[0] == "--root") {
        if (words.size() < 2 || words[1].empty()) {
            std::fputs("vqrspool: --root needs a directory\n", stderr);
            return 2;
        }
        ::setenv("VQR_ROOT", words[1].c_str(), 1);
        first = 2;
    }
    if (first >= words.size()) {
        std::fputs(usage(), stderr);
        return 2;
    }
    if (vqr::platform::report_root_problem("vqrspool")) return 1;
    const std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(first) + 1, words.end());
    return run_command(words[first], rest, stdout, stderr);
}
