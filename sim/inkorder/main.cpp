// vqrinkorder: the ink-order program stand-in, installed as the driver's "DepExe". The status
// window starts it with "/FU" and a command file (UTF-16, one option a line: "/A", the notify code
// "/T", the printer "/P", driver "/D", model "/M", port "/O", the remaining amounts "/L", colour
// numbers "/N" and ink codes "/IC"); the tray menu starts it with "MENU", alone or as the first line
// of an option file before the printer's options; "ICONINSTALL DRIVER MODEL" installs the tray
// programs of the driver's printers (PrIconInstall), as the driver's program does when the driver
// is installed. It deletes the command
// file and records what it was asked (requests.h), which is what tests, the gallery and the demo
// look at. Then, as the driver's program does, it hands the offer to the monitor library's
// ink-order pop-up (PrVendixPopUp) and ends when that closes.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cmdline/command_info.h"
#include "foundation/cmdline/option_file.h"
#include "foundation/profile/install_profile.h"
#include "monitor_api/vqrmon.h"
#include "platform/core/clock.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "sim/inkorder/requests.h"
#include "sim/runner/runner_options.h"

namespace {

constexpr int kExitRecorded = 0;
constexpr int kExitUsage = 2;

// The tray menu's start: an option file whose first line is the menu item's own option text
// ("MENU") before the printer's options; empty for other starts.
std::string menu_mode(const std::vector<std::string>& args) {
    if (args.size() != 2 || !vqr::platform::equals_nocase(args[0], "/FU")) return {};
    const std::optional<std::u16string> text = vqr::ReadOptionFile(args[1]);
    if (!text) return {};
    const std::string first = vqr::platform::utf16_to_utf8(text->substr(0, text->find(u'\n')));
    return !first.empty() && first[0] != '/' ? first : std::string();
}

std::optional<vqr::sim::inkorder::Request> read_request(const std::vector<std::string>& args) {
    if (args.size() == 1 && vqr::platform::equals_nocase(args[0], "MENU"))
        return vqr::sim::inkorder::Request{{"mode", "MENU"}};
    const std::string mode = menu_mode(args);
    vqr::CommandInfo info;
    if (args.empty() || !info.parse(vqr::sim::option_line(args))) return std::nullopt;
    vqr::sim::inkorder::Request request{{"printer", info.m_szPrinterName},
                                        {"driver", info.m_szDriverName},
                                        {"model", info.m_szModelID},
                                        {"port", info.m_szPortName}};
    struct Option {
        const char* option;
        const char* field;
    };
    constexpr Option kOptions[] = {{"T", "mode"}, {"L", "levels"}, {"N", "colours"}, {"IC", "codes"}};
    for (const vqr::CommandOption& option : info.m_aOptions) {
        const std::string name = vqr::platform::utf16_to_utf8(option.m_strName);
        for (const Option& o : kOptions) {
            if (vqr::platform::equals_nocase(name, o.option))
                request[o.field] = vqr::platform::utf16_to_utf8(option.m_strValue);
        }
    }
    if (request["mode"].empty()) request["mode"] = mode;
    if (request["printer"].empty() || request["mode"].empty()) return std::nullopt;
    return request;
}

}  // namespace

// The pop-up of a request that names a printer; false when the monitor library cannot be loaded.
bool show_popup(const vqr::sim::inkorder::Request& request) {
    const auto field = [&request](const char* name) {
        const auto it = request.find(name);
        return it == request.end() ? std::u16string() : vqr::platform::utf8_to_utf16(it->second);
    };
    std::string library_path;
    if (!vqr::GetPrnDllPath(request.at("driver"), request.at("model"), request.at("printer"), library_path))
        return false;
    const std::optional<vqr::platform::Module> library = vqr::platform::Module::load(library_path);
    PFN_PrVendixPopUp popup = library ? library->function<PrVendixPopUpFn>("PrVendixPopUp") : nullptr;
    if (popup == nullptr) {
        std::fprintf(stderr, "vqrinkorder: %s does not load or lacks PrVendixPopUp\n", library_path.c_str());
        return false;
    }
    popup(field("printer").c_str(), field("driver").c_str(), field("port").c_str(), field("model").c_str(),
          field("mode").c_str(), field("levels").c_str(), field("colours").c_str(), field("codes").c_str());
    return true;
}

// At the driver's installation the driver's program installs the tray programs of the driver's
// printers: the monitor library takes the printers whose "DepExe" is this program.
int install_icons(const std::string& driver, const std::string& model) {
    std::string library_path;
    if (!vqr::GetPrnDllPath(driver, model, "", library_path)) return kExitUsage;
    const std::optional<vqr::platform::Module> library = vqr::platform::Module::load(library_path);
    PFN_PrIconInstall install = library ? library->function<PrIconInstallFn>("PrIconInstall") : nullptr;
    if (install == nullptr) {
        std::fprintf(stderr, "vqrinkorder: %s does not load or lacks PrIconInstall\n", library_path.c_str());
        return kExitUsage;
    }
    const std::u16string wide_driver = vqr::platform::utf8_to_utf16(driver),
                         wide_model = vqr::platform::utf8_to_utf16(model);
    return install(u"", wide_driver.c_str(), wide_model.c_str()) == 1 ? kExitRecorded : kExitUsage;
}

int main(int argc, char** argv) {
    // The command file is read from the root's temporary folder, so the root is checked first.
    if (vqr::platform::report_root_problem("vqrinkorder")) return kExitUsage;
    if (argc == 4 && vqr::platform::equals_nocase(argv[1], "ICONINSTALL")) return install_icons(argv[2], argv[3]);
    const std::optional<vqr::sim::inkorder::Request> request =
        read_request(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::fputs(
            "usage: vqrinkorder MENU | /FU \"command file\" (with /A /T /P /D /M /O /L /N /IC)\n"
            "       vqrinkorder ICONINSTALL DRIVER MODEL\n",
            stderr);
        return kExitUsage;
    }
    if (!vqr::sim::inkorder::record(vqr::platform::current_process_id(), *request)) return kExitUsage;
    if (request->count("printer") == 0) return kExitRecorded;
    return show_popup(*request) ? kExitRecorded : kExitUsage;
}
