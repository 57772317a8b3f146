/*
 * Turns the arguments of "vqrsim install" into printer specs and hands them to install_package,
 * mapping failures to exit codes: 2 for a bad command line or refused input, 1 for any other
 * failure, 0 when done. A "--help" anywhere prints the usage and wins over every other argument.
 */
#include "sim/install/install_command.h"

#include <exception>
#include <stdexcept>

#include "sim/install/installer.h"

namespace vqr::sim {
namespace {

constexpr const char* kUsage =
    "usage: vqrsim [--root DIR] install [--printer NAME:PORT ...]\n"
    "Lays down the virtual driver package under the root directory (driver directory, data files,\n"
    "profile, install directory with the built programs and modules), registers the driver and its\n"
    "printers with the spooler and writes the driver's registry values. Running it again gives the\n"
    "same state.\n"
    "  --printer NAME:PORT  a printer to register (split at the first ':'); repeatable. Without it:\n"
    "                       \"VQR Inkjet 1\" on USB001 and \"VQR Inkjet 2\" on IP_192.168.0.20\n";

// Thrown only by the parsers here, so that a bad argument prints the usage text after its message.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

PrinterSpec parse_printer(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError("--printer needs NAME:PORT, got \"" + text + "\"");
    return {text.substr(0, colon), text.substr(colon + 1)};
}

std::vector<PrinterSpec> parse_printers(const std::vector<std::string>& args) {
    std::vector<PrinterSpec> printers;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--printer") throw UsageError("unexpected argument \"" + args[i] + "\"");
        if (i + 1 == args.size()) throw UsageError("--printer needs NAME:PORT");
        printers.push_back(parse_printer(args[++i]));
    }
    // With no --printer at all the package's default printers are used.
    return printers.empty() ? default_printers() : printers;
}

}  // namespace

int install_main(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    for (const auto& a : args) {
        if (a == "--help") {
            std::fputs(kUsage, out);
            return 0;
        }
    }
    try {
        install_package(parse_printers(args), out);
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(err, "vqrsim install: %s\n%s", e.what(), kUsage);
        return 2;
    } catch (const InputError& e) {
        std::fprintf(err, "vqrsim install: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(err, "vqrsim install: %s\n", e.what());
        return 1;
    }
}

}  // namespace vqr::sim
