// vqrinkmon: the ink monitor program stand-in, installed as the driver's "INKMONITOR_NAME". It is
// started with "/FU" and a command file (UTF-16, one option a line: "/PPOP", the printer "/p",
// driver "/d", port "/o", model "/m", the state "/PS" ("L" low, "E" end) and the ink "/X"), deletes
// that file, holds the ink's mutex and shows a small pop-up naming the ink until it is closed.
// While the pop-up is up, its pid file (pid_files.h) holds the mutex name.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "alerts/ink_monitor/ink_monitor.h"
#include "foundation/cmdline/command_info.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "platform/resource/templates.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_ops.h"
#include "sim/inkmonitor/pid_files.h"
#include "sim/runner/runner_options.h"

namespace {

namespace ui = vqr::platform::ui;
namespace res = vqr::platform::res;

constexpr int kExitShown = 0;
constexpr int kExitAlreadyShown = 1;
constexpr int kExitUsage = 2;
constexpr int kIdMessage = 100;

// The colour letters of the per-ink key "Color" and the ink's name.
struct ColourName {
    const char* letters;
    const char* name;
};
constexpr ColourName kColours[] = {
    {"BK", "Black"}, {"Y", "Yellow"}, {"C", "Cyan"}, {"M", "Magenta"}, {"LC", "Light Cyan"}, {"LM", "Light Magenta"},
};

struct Request {
    std::string printer;
    std::string port;
    std::string state;
    int ink = -1;
};

std::optional<Request> read_request(int argc, char** argv) {
    vqr::CommandInfo info;
    if (!info.parse(vqr::sim::option_line(std::vector<std::string>(argv + 1, argv + argc)))) return std::nullopt;
    Request r{info.m_szPrinterName, info.m_szPortName, {}, -1};
    for (const vqr::CommandOption& option : info.m_aOptions) {
        const std::string name = vqr::platform::utf16_to_utf8(option.m_strName);
        const std::string value = vqr::platform::utf16_to_utf8(option.m_strValue);
        if (vqr::platform::equals_nocase(name, "PS")) r.state = value;
        if (vqr::platform::equals_nocase(name, "X")) {
            int ink = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ink);
            if (ec == std::errc{} && end == value.data() + value.size()) r.ink = ink;
        }
    }
    if (r.printer.empty() || (r.state != "L" && r.state != "E") || r.ink < 0 || r.ink > 9) return std::nullopt;
    return r;
}

// The ink's name by the colour the status window stored for it, else its position.
std::string ink_name(const Request& r) {
    const std::string user_key = vqr::FindTargetKey(vqr::TargetNameOf(r.printer, r.port)).value_or("");
    const std::string letters =
        vqr::RegistryKey(vqr::HKEY_CURRENT_USER, vqr::PopupInkKeyPath(user_key, r.ink)).readString("Color");
    for (const ColourName& c : kColours) {
        if (letters == c.letters) return c.name;
    }
    return vqr::platform::format("Ink %d", r.ink + 1);
}

res::DialogTemplate popup_template(const Request& r, const std::string& ink) {
    const std::string message = r.state == "E"
                                    ? "The " + ink + " ink has run out.\nReplace the cartridge to go on printing."
                                    : "The " + ink + " ink is running low.\nHave a new cartridge ready.";
    return res::modal_dialog(
        (r.state == "E" ? "Ink End - " : "Ink Low - ") + r.printer, 200, 62,
        {res::child_control(kIdMessage, "STATIC", message, 10, 10, 180, 24, res::SS_LEFT),
         res::child_control(ui::IDOK, "BUTTON", "OK", 75, 40, 50, 14, res::BS_DEFPUSHBUTTON | res::WS_TABSTOP)});
}

// This program's pid file for as long as it lives.
class PidFile {
public:
    explicit PidFile(const std::string& mutex_name)
        : path_(vqr::sim::inkmonitor::pid_file(vqr::platform::current_process_id())) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        vqr::platform::write_file(path_, mutex_name);
    }
    ~PidFile() { vqr::platform::delete_file(path_); }
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

private:
    std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
    // The command file is read from the root's temporary folder, so the root is checked first.
    if (vqr::platform::report_root_problem("vqrinkmon")) return kExitUsage;
    const std::optional<Request> request = read_request(argc, argv);
    if (!request) {
        std::fputs("usage: vqrinkmon /FU \"command file\" (with /PPOP /p /d /o /m /PS L|E /X nn)\n", stderr);
        return kExitUsage;
    }
    const std::string mutex_name = vqr::InkMonitorMutexName(request->printer, request->ink);
    // Announced first, so the file outlives the mutex: once it is gone, so is the mutex.
    const PidFile announced(mutex_name);
    bool existed = false;
    const std::optional<vqr::platform::NamedMutex> mutex =
        vqr::platform::NamedMutex::create(mutex_name, &existed, true);
    if (!mutex || existed) return kExitAlreadyShown;
    ui::DialogParams params;
    params.proc = [](ui::Hwnd dialog, ui::Uint message, ui::WParam wParam, ui::LParam) -> ui::LResult {
        if (message == ui::WM_INITDIALOG) return 1;
        if (message == ui::WM_COMMAND && (ui::loword(wParam) == ui::IDOK || ui::loword(wParam) == ui::IDCANCEL)) {
            ui::end_dialog(dialog, ui::loword(wParam));
            return 1;
        }
        return 0;
    };
    return ui::dialog_box(popup_template(*request, ink_name(*request)), params) < 0 ? kExitUsage : kExitShown;
}
