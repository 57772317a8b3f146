// One shot: the printer's state is set in the root, the product opens the window in a process of
// its own under the shot's language, and automation drives, reads and saves it from here.
#include "sim/gallery/gallery.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "alerts/chip/ktag_data.h"
#include "alerts/ink_monitor/ink_monitor.h"
#include "foundation/cmdline/option_file.h"
#include "foundation/config/default_settings.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "ink_order/ink_order.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/automation.h"
#include "platform/ui/menu.h"
#include "resources/include/alert_ids.h"
#include "resources/include/prefs_ids.h"
#include "resources/include/ui_ids.h"
#include "resources/include/window_ids.h"
#include "sim/inkorder/requests.h"
#include "sim/printer/scenario.h"
#include "sim/printer/state_store.h"
#include "status_window/package_popup/main_frame.h"
#include "tools/vqrwatch/window_form.h"

namespace vqr::sim::gallery {
namespace {

namespace fs = std::filesystem;
namespace automation = platform::ui::automation;
using platform::ui::Hwnd;
using Clock = std::chrono::steady_clock;

// How long a window gets to come up as expected, and its process to end once it is closed.
constexpr auto kOpenTimeout = std::chrono::seconds(30);
constexpr auto kCloseTimeout = std::chrono::seconds(30);
// What is shot must look the same this long first, so pictures and meters are drawn.
constexpr auto kSettle = std::chrono::milliseconds(700);
constexpr auto kPoll = std::chrono::milliseconds(100);
// Jobs stay on their first page for as long as a shot takes.
constexpr const char* kPageMs = "60000";
constexpr const char* kDocument = "Holiday photos";

void report(const Shot& shot, const std::string& what) {
    std::fprintf(stderr, "vqrgallery: %s: %s\n", shot.name, what.c_str());
}

// Polls `look` until it answers the same non-empty description for kSettle; false after the
// time-out.
bool settles(const std::function<std::string()>& look) {
    const auto deadline = Clock::now() + kOpenTimeout;
    std::string last;
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        const std::string now = look();
        if (now.empty() || now != last) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= kSettle) {
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

// What a window shows, as far as automation reads it; empty while it is hidden.
std::string describe(const automation::WindowInfo& window, const std::vector<automation::ControlInfo>& controls) {
    if (!window.visible) return {};
    std::string text = window.caption;
    for (const automation::ControlInfo& c : controls) {
        text += platform::format("\n%d %d%d%u %s", c.id, c.visible, c.enabled, c.checked, c.text.c_str());
    }
    return text;
}

std::optional<platform::Process> start(const std::vector<std::string>& args,
                                       const std::vector<std::string>& environment = {}) {
    const std::optional<std::string> line = platform::quote_command_line(args);
    return line ? platform::Process::start(*line, nullptr, environment) : std::nullopt;
}

// The environment of a program that opens a window: the shot's language, whatever this one's is.
std::vector<std::string> language_of(const Shot& shot) { return {std::string("LC_ALL=") + shot.locale}; }

// Runs a program of this build to its end; true when it succeeded.
bool run(const std::vector<std::string>& args) {
    std::optional<platform::Process> process = start(args);
    return process && process->wait(static_cast<std::uint32_t>(std::chrono::milliseconds(kCloseTimeout).count())) &&
           process->exit_code() == 0;
}

fs::path own_program(const char* name) { return platform::self_exe_path().parent_path() / name; }

bool set_printer(const Shot& shot) {
    std::string error;
    const bool saved = sim::printer::reset_printer(kPrinter) &&
                       sim::printer::update_printer(kPrinter, [&](sim::printer::PrinterState& s) {
                           error = sim::printer::apply_step(s, {"inks", kInks});
                           if (error.empty()) error = sim::printer::apply_step(s, {shot.name, shot.printer});
                           return error.empty();
                       });
    if (!saved) report(shot, "cannot set the printer's state" + (error.empty() ? std::string() : ": " + error));
    return saved;
}

std::vector<platform::spool::JobInfo> queued_jobs() {
    std::vector<platform::spool::JobInfo> jobs;
    const std::shared_ptr<platform::spool::Spooler> spooler = platform::spool::spooler();
    platform::spool::PrinterHandle printer;
    if (spooler != nullptr && spooler->open_printer(kPrinter, printer) == platform::spool::ERROR_SUCCESS) {
        printer.enum_jobs(0, 1000, 1, jobs);
    }
    return jobs;
}

// Prints a document on the virtual printer as an application does; its spooler job id.
std::optional<std::uint32_t> print(const char* document, int pages, const char* wait = nullptr) {
    std::vector<std::string> args = {own_program("vqrsim").string(), "job",       kPrinter, "add",        "--pages",
                                     std::to_string(pages),          "--page-ms", kPageMs,  "--document", document};
    if (wait != nullptr) args.insert(args.end(), {"--wait", wait});
    if (!run(args)) return std::nullopt;
    std::optional<std::uint32_t> id;
    for (const platform::spool::JobInfo& job : queued_jobs()) {
        if (job.document == document) id = job.jobId;
    }
    return id;
}

// Cancels every job and waits until the queue is empty, so the next shot starts idle.
bool cancel_jobs() {
    for (const platform::spool::JobInfo& job : queued_jobs()) {
        run({own_program("vqrsim").string(), "job", kPrinter, "cancel", std::to_string(job.jobId)});
    }
    const auto deadline = Clock::now() + kCloseTimeout;
    while (!queued_jobs().empty()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

std::optional<platform::Process> start_runner(const Shot& shot, const std::vector<std::string>& options) {
    std::string runner;
    if (!GetModulePath(kDriver, kModel, kPrinter, "K_SRUN", "VQRVIEW1.EXE", runner)) return std::nullopt;
    std::vector<std::string> args = {runner, "/P", kPrinter};
    args.insert(args.end(), options.begin(), options.end());
    return start(args, language_of(shot));
}

// The printer's tray program, as its log-on entry starts it (the driver value "K_SICN"), with the
// icon switched on as the preferences switch it (the entry icon question's shot switched it off).
std::optional<platform::Process> start_tray_program(const Shot& shot) {
    std::string program;
    if (!GetModulePath(kDriver, kModel, kPrinter, "K_SICN", "vqrtask", program)) return std::nullopt;
    if (const std::optional<std::string> key = FindTargetKey(kPrinter, TARGET_KLL)) {
        RegistryKey(HKEY_CURRENT_USER, *key, false, KEY_ALL_ACCESS).writeDword("TrayIconEnable", 1);
    }
    return start({program, "/P", kPrinter}, language_of(shot));
}

std::optional<platform::Process> start_host(const Shot& shot, const char* export_name) {
    return start({platform::self_exe_path().string(), "--host", export_name, kPrinter}, language_of(shot));
}

// The genuine query's region: the debug location of the user and the data file's region switch.
struct GENUINEROW {
    Opening opening;
    const char* nation;  // empty: none
    const char* mkiwt;
    int warning;  // the template the region's warning uses
};
constexpr GENUINEROW kGenuineRows[] = {
    {Opening::genuine_query, "", "0", 132},
    {Opening::genuine_region1, "244", "1", 133},
    {Opening::genuine_region2, "11", "1", 134},
    {Opening::genuine_region3, "45", "1", 135},
};

const GENUINEROW* genuine_row(Opening opening) {
    for (const GENUINEROW& row : kGenuineRows) {
        if (row.opening == opening) return &row;
    }
    return nullptr;
}

std::optional<platform::Process> open_genuine_query(const Shot& shot, const GENUINEROW& row) {
    std::string data_file;
    if (!GetProfilePath(kDriver, kModel, kPrinter, data_file) ||
        !platform::profile::write_string(data_file, "KTAG", "MKIWT", row.mkiwt))
        return std::nullopt;
    const RegistryKey debug(HKEY_CURRENT_USER, REG_VQR_DEBUG, true, KEY_ALL_ACCESS);
    if (!debug.writeString("Debug_Nation", row.nation)) return std::nullopt;
    return start_host(shot, "PrCheckGenuineCartridgeW");
}

// The job alerts: the wait the job meets at its first page and the alert that answers it.
struct JOBALERTROW {
    Opening opening;
    const char* wait;
    int alert;
};
constexpr JOBALERTROW kJobAlertRows[] = {
    {Opening::job_double_sided, "0x4@1", IDD_DOUBLE_SIDES},
    {Opening::job_cd_tray, "0x4000@1", IDD_CDDVD_TRAY_ALERT},
    {Opening::job_feeder_tray, "0x8000@1", IDD_ASF_TRAY_ALERT},
    {Opening::job_scrape, "0x100@1", IDD_SCRAPE},
};

const JOBALERTROW* job_alert_row(Opening opening) {
    for (const JOBALERTROW& row : kJobAlertRows) {
        if (row.opening == opening) return &row;
    }
    return nullptr;
}

// The port of the gallery's printer, as the spooler has it.
std::optional<std::string> printer_port() {
    platform::spool::PrinterHandle printer;
    platform::spool::PrinterInfo info;
    const std::shared_ptr<platform::spool::Spooler> spooler = platform::spool::spooler();
    if (spooler == nullptr || spooler->open_printer(kPrinter, printer) != platform::spool::ERROR_SUCCESS ||
        printer.get_printer(info) != platform::spool::ERROR_SUCCESS)
        return std::nullopt;
    return info.portName;
}

// A driver program started as the status window starts it: "/FU" and a command file of `text`.
std::optional<platform::Process> start_with_command_file(const Shot& shot, const std::string& program,
                                                         const std::string& text) {
    const std::optional<fs::path> file = WriteOptionFileString(platform::utf8_to_utf16(text));
    if (!file) return std::nullopt;
    std::optional<platform::Process> process = start({program, "/FU", file->string()}, language_of(shot));
    if (!process) platform::delete_file(*file);
    return process;
}

// The ink monitor program with the command file the status window writes for the black ink (the
// second), whose colour the status window's bookkeeping has stored.
std::optional<platform::Process> open_ink_monitor(const Shot& shot, const char* state) {
    constexpr int kBlackInk = 1;
    const std::optional<std::string> port = printer_port();
    if (!port) return std::nullopt;
    std::string key;
    const std::optional<std::string> text =
        CInkMonitor::CommandText(kPrinter, kDriver, *port, kModel, state, kBlackInk);
    if (EnsureTargetKey(kPrinter, *port, kModel, key, nullptr) != ENSURE_TARGET_OK || !text ||
        !RegistryKey(HKEY_CURRENT_USER, PopupInkKeyPath(key, kBlackInk), true, KEY_ALL_ACCESS)
             .writeString("Color", "BK"))
        return std::nullopt;
    return start_with_command_file(shot, GetDriverValue(kDriver, kPrinter, "INKMONITOR_NAME"), *text);
}

// The ink-order program with the command file the status window writes for an offer at the second
// border: black has 8 % left.
std::optional<platform::Process> open_ink_order(const Shot& shot, const char* model) {
    const std::optional<std::string> port = printer_port();
    CBaseInfo base;
    if (!port || base.SetPrinterInformation(kPrinter, kDriver, *port, model, "", "", nullptr) < 0) return std::nullopt;
    StatusBuff buff{};
    constexpr std::uint16_t kCodes[] = {5, 1, 6, 7};
    constexpr std::uint8_t kAmounts[] = {50, 8, 58, 78};
    buff.byInkCount = 4;
    for (int i = 0; i < 4; ++i) {
        buff.wInkId[i] = kCodes[i];
        buff.Ink[i] = kAmounts[i];
    }
    const CInkOrder order(base);
    const std::optional<std::string> text = order.CommandText(buff, 10);
    return text ? start_with_command_file(shot, order.GetProgramPath(), *text) : std::nullopt;
}

// A host calling PrPackagePopUp for the cyan ink, which the status window's bookkeeping has named;
// the second version when the shop's site number is set.
std::optional<platform::Process> open_package_popup(const Shot& shot, bool version2) {
    const std::optional<std::string> port = printer_port();
    std::string key;
    if (!port || EnsureTargetKey(kPrinter, *port, kModel, key, nullptr) != ENSURE_TARGET_OK ||
        !RegistryKey(HKEY_CURRENT_USER, key + "\\IC_JP", true, KEY_ALL_ACCESS).writeDword("Disable", 0) ||
        !RegistryKey(HKEY_CURRENT_USER, PopupInkKeyPath(key, 1), true, KEY_ALL_ACCESS).writeString("Color", "C"))
        return std::nullopt;
    const RegistryKey shop(HKEY_LOCAL_MACHINE, "software\\KALMO\\VENDIX_JP", true, KEY_ALL_ACCESS);
    if (!version2) shop.deleteValue("SiteNo");
    else if (!shop.writeString("SiteNo", "81")) return std::nullopt;
    return start_host(shot, "PrPackagePopUp");
}

std::optional<platform::Process> open(const Shot& shot) {
    if (const GENUINEROW* row = genuine_row(shot.opening)) return open_genuine_query(shot, *row);
    if (const JOBALERTROW* row = job_alert_row(shot.opening)) {
        const std::optional<std::uint32_t> job = print(kDocument, 12, row->wait);
        return job ? start_runner(shot, {"/J", std::to_string(*job)}) : std::nullopt;
    }
    switch (shot.opening) {
    case Opening::ink_monitor_low:
        return open_ink_monitor(shot, "L");
    case Opening::ink_monitor_end:
        return open_ink_monitor(shot, "E");
    case Opening::ink_order:
        return open_ink_order(shot, kModel);
    case Opening::ink_order_shut_off:
        return open_ink_order(shot, kShopModel);
    case Opening::package_popup:
        return open_package_popup(shot, false);
    case Opening::package_popup2:
        return open_package_popup(shot, true);
    case Opening::tray_menu:
        return start_tray_program(shot);
    case Opening::detail_form:
        return start_runner(shot, {});
    case Opening::progress_form:
    case Opening::popup_form: {
        const std::optional<std::uint32_t> job = print(kDocument, 12);
        return job ? start_runner(shot, {"/J", std::to_string(*job)}) : std::nullopt;
    }
    case Opening::print_queue:
        return print(kDocument, 12) && print("Invoice", 2) ? start_host(shot, "PrDisplaySpoolJob") : std::nullopt;
    case Opening::document_properties:
        return start_host(shot, "PrDocumentProperties");
    case Opening::entry_icon_question:
        return start_runner(shot, {"/TD"});
    case Opening::preferences:
        return start_runner(shot, {"/E"});
    case Opening::preferences_shop:
        return start_runner(shot, {"/E", "/M", kShopModel});
    default:
        return std::nullopt;
    }
}

// The form of the status window the opening shows; nullptr for the windows of other exports.
const char* expected_form(Opening opening) {
    switch (opening) {
    case Opening::detail_form:
        return "detail";
    case Opening::progress_form:
        return "progress";
    case Opening::popup_form:
        return "popup";
    default:
        return nullptr;
    }
}

// The opened window once it shows what the shot wants and has settled.
std::optional<automation::WindowInfo> opened_window(const Shot& shot, std::uint32_t pid) {
    const char* form = expected_form(shot.opening);
    std::optional<automation::WindowInfo> window;
    const bool settled = settles([&]() -> std::string {
        window.reset();
        for (const automation::WindowInfo& w : automation::top_level_windows(pid)) {
            if (w.visible && (form == nullptr || w.templateId == IDD_STATUS_WINDOW)) window = w;
        }
        if (!window) return {};
        const std::vector<automation::ControlInfo> controls = automation::controls(window->hwnd);
        if (form == nullptr) return describe(*window, controls);
        const auto text = [&](int id) {
            for (const automation::ControlInfo& c : controls) {
                if (c.id == id) return c.text;
            }
            return std::string();
        };
        const bool shows_job = std::string_view(form) != "progress" || !text(IDC_PROGRESS_DOCUMENT).empty();
        if (tools::vqrwatch::window_form(*window, controls) != form || text(IDC_STATUS_TEXT).empty() || !shows_job)
            return {};
        return describe(*window, controls);
    });
    if (!settled) {
        report(shot, form == nullptr ? "no window came up"
                                     : platform::format("the status window did not settle in the %s form", form));
        return std::nullopt;
    }
    return window;
}

// What is shot: a window, or the menu its process shows.
struct Target {
    Hwnd hwnd = 0;
    bool menu = false;
};

// The dialog once it has settled; with `ready_control`, only once that control shows a text.
std::optional<Target> dialog_of(const Shot& shot, std::uint32_t pid, int template_id, int ready_control = 0) {
    std::optional<automation::WindowInfo> dialog;
    if (!settles([&]() -> std::string {
            // The newest shown one: a dialog may open another of its template on top of itself.
            dialog.reset();
            for (const automation::WindowInfo& w : automation::top_level_windows(pid)) {
                if (w.templateId == template_id && w.visible) dialog = w;
            }
            if (!dialog) return {};
            if (ready_control != 0 &&
                automation::control(dialog->hwnd, ready_control).value_or(automation::ControlInfo{}).text.empty())
                return {};
            return describe(*dialog, automation::controls(dialog->hwnd));
        })) {
        report(shot, platform::format("dialog %d did not come up", template_id));
        return std::nullopt;
    }
    return Target{dialog->hwnd, false};
}

// The status window's own item of its system menu: the one that is no system command.
int own_system_menu_item(Hwnd hwnd) {
    for (const automation::MenuItemInfo& item : automation::system_menu(hwnd)) {
        if (item.id != 0 && static_cast<platform::ui::Uint>(item.id) < platform::ui::SC_SIZE) return item.id;
    }
    return 0;
}

std::optional<Target> do_step(const Shot& shot, std::uint32_t pid, Hwnd window) {
    switch (shot.step) {
    case Step::none:
        return Target{window, false};
    case Step::system_menu:
        if (automation::open_system_menu(window) && settles([&] {
                std::string text;
                for (const automation::MenuItemInfo& item : automation::shown_menu(pid)) text += item.text + "\n";
                return text;
            })) {
            return Target{0, true};
        }
        report(shot, "the system menu did not open");
        return std::nullopt;
    case Step::version_dialog:
        if (const int item = own_system_menu_item(window); item != 0 && automation::system_command(window, item)) {
            return dialog_of(shot, pid, IDD_VERSION_INFO);
        }
        report(shot, "the system menu has no item of the window's own");
        return std::nullopt;
    case Step::trouble_viewer:
        if (automation::click(window, IDC_TROUBLE_SHOOT_BTN)) return dialog_of(shot, pid, IDD_TROUBLE_VIEWER);
        report(shot, "the trouble-shooting button is not offered");
        return std::nullopt;
    case Step::agent_wait: {
        // The agent-control stand-in takes its time, so the wait dialog stays up for the shot.
        const fs::path delay = platform::root_subdir("sim") / "sagent" / ".delay-ms";
        std::error_code ec;
        fs::create_directories(delay.parent_path(), ec);
        if (platform::write_file(delay, "4000") && automation::click(window, IDC_SHARED_CHECK) &&
            automation::click(window, platform::ui::IDOK)) {
            std::optional<Target> target = dialog_of(shot, pid, IDD_WAITDLG);
            fs::remove(delay, ec);
            return target;
        }
        fs::remove(delay, ec);
        report(shot, "shared-printer monitoring cannot be switched");
        return std::nullopt;
    }
    case Step::ktag_wait:
        return dialog_of(shot, pid, IDD_KTAG_WAIT);
    case Step::package_confirm:
        if (automation::click(window, IDC_PKG_PRINT)) return dialog_of(shot, pid, IDD_PACKAGE_CONFIRM);
        report(shot, "the print button is not offered");
        return std::nullopt;
    case Step::ink_info:
        // Ready once the last cartridge's column is filled.
        if (automation::click(window, IDC_KTAGINFO_BTN))
            return dialog_of(shot, pid, IDD_INK_INFO, IDC_INKINFO_LOGO1 + KTAG_CARTRIDGES - 1);
        report(shot, "the ink information button is not offered");
        return std::nullopt;
    case Step::ktag_warning:
        if (const GENUINEROW* row = genuine_row(shot.opening)) return dialog_of(shot, pid, row->warning);
        report(shot, "no cartridge check was opened");
        return std::nullopt;
    case Step::job_alert:
        if (const JOBALERTROW* row = job_alert_row(shot.opening)) return dialog_of(shot, pid, row->alert);
        report(shot, "no waiting job was printed");
        return std::nullopt;
    }
    return std::nullopt;
}

// The ink-order programs a status window started when the ink was low (their pop-ups would keep
// the next offer away): their pop-ups are closed. False when one stays up.
bool close_ink_order_popups() {
    bool closed = true;
    for (const std::uint32_t pid : sim::inkorder::recorded_pids()) {
        for (const automation::WindowInfo& w : automation::top_level_windows(pid)) automation::close_window(w.hwnd);
        closed = platform::wait_for_process(
                     pid, static_cast<std::uint32_t>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(kCloseTimeout).count())) &&
                 closed;
    }
    return closed;
}

// Ends what the shot opened: the printer back to its ready default (an error form's Close is
// greyed) and the jobs cancelled, then the menu and every window closed, newest first, until the
// process ends.
bool close_all(const Shot& shot, platform::Process& process) {
    const bool idle = sim::printer::reset_printer(kPrinter) && cancel_jobs();
    const std::uint32_t pid = process.id();
    const auto deadline = Clock::now() + kCloseTimeout;
    while (!process.wait(0)) {
        if (Clock::now() >= deadline) {
            report(shot, platform::format("process %u does not end", pid));
            return false;
        }
        if (!automation::shown_menu(pid).empty()) automation::choose_menu_item(pid, platform::ui::SC_CLOSE);
        const std::vector<automation::WindowInfo> windows = automation::top_level_windows(pid);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (it->visible) automation::close_window(it->hwnd);
        }
        process.wait(1000);
    }
    if (!idle) report(shot, "the printer did not become idle");
    if (!close_ink_order_popups()) {
        report(shot, "an ink-order pop-up does not close");
        return false;
    }
    return idle;
}

}  // namespace

bool prepare_root() {
    return RegistryKey(HKEY_LOCAL_MACHINE, DriverKeyPath(kDriver), false, KEY_ALL_ACCESS)
        .writeString("LocalMonitoringTimer", "1");
}

// The tray program's menu, opened with a right click on its icon; the program is ended after.
bool shoot_tray_menu(const Shot& shot, platform::Process& process, const fs::path& png) {
    const std::uint32_t pid = process.id();
    std::optional<automation::TrayIconInfo> icon;
    bool saved = false;
    if (!settles([&]() -> std::string {
            const std::vector<automation::TrayIconInfo> icons = automation::tray_icons(pid);
            if (icons.empty()) return {};
            icon = icons.front();
            return icon->tip;
        })) {
        report(shot, "the tray icon did not come up");
    } else if (!automation::tray_mouse(icon->hwnd, icon->id, platform::ui::WM_RBUTTONDOWN) || !settles([&] {
                   std::string text;
                   for (const automation::MenuItemInfo& item : automation::shown_menu(pid)) text += item.text + "\n";
                   return text;
               })) {
        report(shot, "the tray menu did not open");
    } else {
        saved = automation::save_menu_screenshot(pid, png);
        if (!saved) report(shot, "cannot save " + png.string());
    }
    automation::choose_menu_item(pid, 0);
    if (icon) automation::close_window(icon->hwnd);
    if (!process.wait(
            static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(kCloseTimeout).count()))) {
        report(shot, platform::format("process %u does not end", pid));
        return false;
    }
    return saved;
}

bool take_shot(const Shot& shot, const fs::path& folder) {
    if (!set_printer(shot)) return false;
    std::optional<platform::Process> process = open(shot);
    if (!process) {
        report(shot, "cannot open the window");
        cancel_jobs();
        return false;
    }
    const fs::path png = folder / (std::string(shot.name) + ".png");
    if (shot.opening == Opening::tray_menu) return shoot_tray_menu(shot, *process, png);
    bool saved = false;
    if (const std::optional<automation::WindowInfo> window = opened_window(shot, process->id())) {
        if (const std::optional<Target> target = do_step(shot, process->id(), window->hwnd)) {
            saved = target->menu ? automation::save_menu_screenshot(process->id(), png)
                                 : automation::save_screenshot(target->hwnd, png);
            if (!saved) report(shot, "cannot save " + png.string());
        }
    }
    return close_all(shot, *process) && saved;
}

}  // namespace vqr::sim::gallery
