// vqrsim: stands in for the outside world of the status monitor (driver package, printers).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/root.h"
#include "sim/install/subcommands.h"

namespace {

using vqr::sim::subcommands;

// Prints every subcommand row, its name padded to ten columns and followed by its summary.
void print_usage(std::FILE* to) {
    std::fputs("usage: vqrsim [--root DIR] COMMAND [ARGS...] (COMMAND --help for its options)\n"
               "  --root DIR  the root directory to work on (default $VQR_ROOT); may stand anywhere\n"
               "commands:\n",
               to);
    for (const auto& c : subcommands()) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
}

}  // namespace

// "--root DIR" may stand anywhere among the words; each pair is taken out and the rest, in order,
// form the command and its arguments. A later --root overrides an earlier one.
int main(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word != "--root") {
            words.emplace_back(word);
            continue;
        }
        if (i + 1 >= argc || *argv[i + 1] == '\0') {
            std::fputs("vqrsim: --root needs a directory\n", stderr);
            return 2;
        }
        std::error_code ec;
        // The directory is made absolute and normalized, then exported as VQR_ROOT so the root
        // code and every subcommand see it.
        const std::filesystem::path root = std::filesystem::absolute(argv[++i], ec);
        if (ec) {
            std::fprintf(stderr, "vqrsim: bad root directory \"%s\"\n", argv[i]);
            return 2;
        }
        ::setenv("VQR_ROOT", root.lexically_normal().c_str(), 1);
    }
    if (words.empty()) {
        print_usage(stderr);
        return 2;
    }
    if (words[0] == "--help" || words[0] == "help") {
        print_usage(stdout);
        return 0;
    }
    // The root is checked only once a real command is asked for, after help has been answered.
    if (vqr::platform::report_root_problem("vqrsim")) return 1;
    for (const auto& c : subcommands()) {
        // The first word picks the subcommand by exact name; it runs with the remaining words and
        // its answer is the exit code.
        if (words[0] == c.name) return c.run({words.begin() + 1, words.end()}, stdout, stderr);
    }
    std::fprintf(stderr, "vqrsim: unknown command \"%s\"\n", words[0].c_str());
    print_usage(stderr);
    return 2;
}
