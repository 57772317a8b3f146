/*
 * Converts between one command-line string and an argument vector. split_command_line() scans the
 * program name with a simple rule where quotes only toggle, then scans each later argument with
 * backslash-run counting. quote_command_line() writes arguments so that split_command_line()
 * returns the same vector.
 */
#include "platform/process/command_line.h"

namespace vqr::platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    // An empty or all-blank line gives no arguments, not an empty program.
    if (i == line.size()) return args;

    // The program name: no escapes at all.
    std::string program;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Quotes are dropped and only toggle: a"b c"d gives the program "ab cd".
            quoted = !quoted;
        } else if (is_blank(c) && !quoted) {
            break;
        } else {
            program += c;
        }
    }
    // The program is pushed even when empty, as for a line starting with "".
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) return args;
        std::string arg;
        quoted = false;
        // An unquoted blank ends the argument; inside quotes blanks are kept.
        while (i < line.size() && (quoted || !is_blank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Three backslashes then a quote give one backslash and a literal quote; two give
                // one backslash and the quote toggles quoting.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                // The character after the run is taken unless it is an unquoted blank, which is
                // left for the outer loop to end the argument.
                if (i < line.size() && (quoted || !is_blank(line[i]))) arg += line[i++];
            }
        }
        // An argument written as "" is pushed as an empty string.
        args.push_back(std::move(arg));
    }
}

std::optional<std::string> quote_command_line(const std::vector<std::string>& args) {
    if (args.empty() || args.front().find('"') != std::string::npos) return std::nullopt;
    std::string line;
    const std::string& program = args.front();
    // An empty program is written as "" so it still splits into an empty first argument.
    const bool quoteProgram = program.empty() || program.find_first_of(" \t") != std::string::npos;
    line += quoteProgram ? "\"" + program + "\"" : program;
    for (std::size_t n = 1; n < args.size(); ++n) {
        const std::string& arg = args[n];
        line += ' ';
        // Arguments with nothing to escape are written bare.
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            line += arg;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled and the quote escaped; others stay literal.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            // Example: a\"b is written as "a\\\"b", where one backslash before the quote becomes
            // three plus the escaped quote.
            backslashes = 0;
            line += c;
        }
        // Trailing backslashes precede the closing quote, so they are doubled.
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

}  // namespace vqr::platform
