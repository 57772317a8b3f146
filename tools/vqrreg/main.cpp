// vqrreg: query, add, delete, export and import registry keys of a root directory.
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tools/vqrreg/commands.h"
#include "tools/vqrreg/errors.h"
#include "tools/vqrreg/value_text.h"

namespace vqr::tools::vqrreg {
namespace {

// Printed to stdout for --help, -h or /?. Usage errors point the user here instead of repeating
// this text.
constexpr const char* kUsage =
    "usage: vqrreg [--root DIR] COMMAND ...\n"
    "\n"
    "  query KEY [/v NAME | /ve]\n"
    "      Show the key's values (type and data), then its subkeys; or only one value.\n"
    "  add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "      Create the key and, with /v or /ve, set a value. TYPE is REG_SZ (default),\n"
    "      REG_EXPAND_SZ, REG_MULTI_SZ (items separated by \\0), REG_DWORD (decimal or 0x hex)\n"
    "      or REG_BINARY (hex digits). /f overwrites an existing value.\n"
    "  delete KEY [/v NAME | /ve]\n"
    "      Delete the key with all its subkeys, or only one value.\n"
    "  export KEY FILE [/y]\n"
    "      Write the key and its subkeys to FILE (/y overwrites an existing file).\n"
    "  import FILE\n"
    "      Read FILE (as written by export) and write its keys and values. The whole file is\n"
    "      checked first; a file with an error changes nothing.\n"
    "\n"
    "KEY begins with HKEY_CURRENT_USER (HKCU) or HKEY_LOCAL_MACHINE (HKLM), e.g.\n"
    "HKCU\\Software\\Kalmo\\VQR3. /ve names the default (unnamed) value.\n"
    "--root DIR works on the registry of root directory DIR instead of $VQR_ROOT.\n";

// The switches of the command line; those in kWithArgument take the next argument.
const std::set<std::string> kWithArgument{"/v", "/t", "/d"};
// Switches that take no argument. A repeated one is rejected, just like a repeated /v, /t or /d.
const std::set<std::string> kFlags{"/ve", "/f", "/y"};

// Result of split: the arguments after the command, sorted into positional words and switches,
// with each switch present at most once.
struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string> switches;  // lower-case switch -> argument

    bool has(const std::string& s) const { return switches.count(s) != 0; }
};

// Each argument is lower-cased only to compare it with the switch sets, so /V and /v are the same
// switch; positional words and switch arguments keep their case. An unknown word starting with /
// counts as positional, so it later fails the positional count instead of being reported as a
// switch.
CommandLine split(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string sw = platform::ascii_lower(args[i]);
        if (kWithArgument.count(sw)) {
            if (i + 1 == args.size()) throw UsageError(args[i] + " needs an argument");
            // emplace fails when the switch is already present. Because i has already moved on to
            // the argument, args[i - 1] is the switch as typed.
            if (!line.switches.emplace(sw, args[++i]).second) throw UsageError(args[i - 1] + " is given twice");
        } else if (kFlags.count(sw)) {
            if (!line.switches.emplace(sw, "").second) throw UsageError(args[i] + " is given twice");
        } else {
            line.positional.push_back(args[i]);
        }
    }
    return line;
}

// Requires exactly the given number of positional words and no switch outside allowed. For
// example, query with /t fails with "/t does not apply to query".
void expect(const CommandLine& line, const std::string& command, std::size_t positional,
            const std::set<std::string>& allowed) {
    if (line.positional.size() != positional)
        throw UsageError(command + " takes " + std::to_string(positional) + " argument" + (positional == 1 ? "" : "s"));
    for (const auto& [sw, arg] : line.switches)
        if (!allowed.count(sw)) throw UsageError(sw + " does not apply to " + command);
}

// The value a command names with /v NAME or /ve; none when neither is given.
std::optional<std::string> value_name(const CommandLine& line) {
    if (line.has("/v") && line.has("/ve")) throw UsageError("/v and /ve exclude each other");
    if (line.has("/v")) return line.switches.at("/v");
    // The empty name stands for the default (unnamed) value. The nullopt below means the command
    // works on the key itself.
    if (line.has("/ve")) return std::string();
    return std::nullopt;
}

// Each branch checks the switches with expect before it parses the key name, so a wrong switch is
// reported as a usage error even when the key name is also bad.
void run(const std::string& command, const CommandLine& line) {
    if (command == "query") {
        expect(line, command, 1, {"/v", "/ve"});
        query_key(parse_key_name(line.positional[0]), value_name(line));
    } else if (command == "add") {
        expect(line, command, 1, {"/v", "/ve", "/t", "/d", "/f"});
        const auto value = value_name(line);
        // Without a value name, add only creates the key, so a type or data would have nothing to
        // apply to.
        if (!value && (line.has("/t") || line.has("/d"))) throw UsageError("/t and /d need /v NAME or /ve");
        // Without /t the value is REG_SZ, and without /d its data is empty text.
        const std::uint32_t type = line.has("/t") ? parse_type_name(line.switches.at("/t")) : platform::reg::REG_SZ;
        const std::string data = line.has("/d") ? line.switches.at("/d") : std::string();
        add_key(parse_key_name(line.positional[0]), value, type, data, line.has("/f"));
    } else if (command == "delete") {
        expect(line, command, 1, {"/v", "/ve", "/f"});
        delete_key(parse_key_name(line.positional[0]), value_name(line));
    } else if (command == "export") {
        expect(line, command, 2, {"/y"});
        export_key(parse_key_name(line.positional[0]), line.positional[1], line.has("/y"));
    } else if (command == "import") {
        expect(line, command, 1, {});
        import_file(line.positional[0]);
    } else {
        throw UsageError("unknown command \"" + command + "\"");
    }
}

int main_(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        // Help is checked before anything else and anywhere in the arguments, so even "add KEY /d
        // /?" prints the usage and exits with 0.
        if (a == "--help" || a == "-h" || a == "/?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    try {
        std::size_t first = 0;
        // --root is recognised only as the very first argument. It works by setting VQR_ROOT for
        // this process, replacing any inherited value.
        if (!args.empty() && args[0] == "--root") {
            if (args.size() < 2 || args[1].empty()) throw UsageError("--root needs a directory");
            ::setenv("VQR_ROOT", args[1].c_str(), 1);
            first = 2;
        }
        // Covers both an empty argument list and --root DIR with nothing after it.
        if (first >= args.size()) throw UsageError("a command is missing");
        // When report_root_problem returns true, the tool stops with status 1 before any command
        // runs.
        if (platform::report_root_problem("vqrreg")) return 1;
        // The command word is lower-cased, so QUERY works too; the words after it go to split.
        run(platform::ascii_lower(args[first]), split({args.begin() + static_cast<long>(first) + 1, args.end()}));
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vqrreg: %s\nTry \"vqrreg --help\".\n", e.what());
        return 2;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "vqrreg: %s\n", e.what());
        return 1;
    }
}

}  // namespace
}  // namespace vqr::tools::vqrreg

int main(int argc, char** argv) { return vqr::tools::vqrreg::main_(argc, argv); }
