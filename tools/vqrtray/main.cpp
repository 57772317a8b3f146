// vqrtray: uses the notification-area icon of a running tray program (vqrtask) as a user does,
// through the automation interface: prints the icon's tip, opens its menu with a right click and
// prints the items, saves the menu as a picture, and chooses an item or double-clicks the icon.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/number.h"
#include "platform/core/root.h"
#include "platform/ui/automation.h"
#include "platform/ui/menu.h"

namespace {

namespace fs = std::filesystem;
namespace automation = vqr::platform::ui::automation;
namespace ui = vqr::platform::ui;
using Clock = std::chrono::steady_clock;

// Printed to stderr when parse_options rejects the arguments; the exit codes it lists are the ones
// main returns.
constexpr const char* kUsage =
    "usage: vqrtray [--root DIR] --pid PID [--menu-shot FILE] [--choose ID | --double-click]\n"
    "Finds the tray icon of process PID and prints its tip. With --menu-shot or --choose it opens\n"
    "the icon's menu, prints its items and saves it as FILE (PNG); --choose then picks the item\n"
    "with command ID (without it the menu closes again). --double-click opens what the icon's\n"
    "double click opens (the status window).\n"
    "Exit code: 0 done, 1 no icon, menu or item came up in time, 2 bad options.\n";

// The icon and menu belong to another process, which tells nobody when they are up.
constexpr auto kPollPeriod = std::chrono::milliseconds(100);
// Each wait_for call gets its own deadline, so the icon search and the menu wait can each take up
// to this long, about 200 polls at 100 ms.
constexpr auto kTimeout = std::chrono::seconds(20);

// --root has no field: parse_options exports it as VQR_ROOT at once.
struct Options {
    std::uint32_t pid = 0;
    std::optional<fs::path> menu_shot;
    std::optional<int> choose;
    bool double_click = false;
};

// Every option except --double-click takes the next argument as its value. A trailing option
// without a value, an unknown option, a PID that does not parse or is 0, or a --choose that is not
// a whole number rejects the whole command line.
std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--double-click") {
            o.double_click = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        if (name == "--root") {
            ::setenv("VQR_ROOT", value, 1);
        } else if (name == "--pid") {
            // A PID that does not parse becomes 0, which the next line turns into a rejection.
            o.pid = vqr::platform::parse_whole_number<std::uint32_t>(value).value_or(0);
            if (o.pid == 0) return std::nullopt;
        } else if (name == "--menu-shot") {
            o.menu_shot = value;
        } else if (name == "--choose") {
            o.choose = vqr::platform::parse_whole_number<int>(value);
            if (!o.choose) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // --pid is required and --double-click excludes --choose. --menu-shot is accepted with
    // --double-click, but main returns right after the double click, so it is not used then.
    if (o.pid == 0 || (o.double_click && o.choose)) return std::nullopt;
    return o;
}

// Polls `ready` until it answers true or the time-out passes.
template <typename Ready>
bool wait_for(Ready ready) {
    // `ready` is tried once before the first sleep, so a condition that already holds returns at
    // once; the deadline is checked only after a false answer.
    const auto deadline = Clock::now() + kTimeout;
    while (!ready()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> o = parse_options(argc, argv);
    if (!o) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (vqr::platform::report_root_problem("vqrtray")) return 2;
    std::optional<automation::TrayIconInfo> icon;
    // Takes the first icon the process shows; `icon` stays empty while the list is empty, which
    // keeps the wait going.
    if (!wait_for([&] {
            const auto icons = automation::tray_icons(o->pid);
            if (!icons.empty()) icon = icons.front();
            return icon.has_value();
        })) {
        std::fprintf(stderr, "vqrtray: process %u shows no tray icon\n", o->pid);
        return 1;
    }
    std::printf("icon: %s%s\n", icon->tip.c_str(), icon->inTray ? "" : " (kept by the automation layer)");
    if (o->double_click) return automation::tray_mouse(icon->hwnd, icon->id, ui::WM_LBUTTONDBLCLK) ? 0 : 1;
    // With neither --menu-shot nor --choose, printing the tip is all there is to do.
    if (!o->menu_shot && !o->choose) return 0;

    std::vector<automation::MenuItemInfo> items;
    // The right click must succeed before the menu is awaited. The items are read from the menu
    // the process shows, not from the icon.
    if (!automation::tray_mouse(icon->hwnd, icon->id, ui::WM_RBUTTONDOWN) || !wait_for([&] {
            items = automation::shown_menu(o->pid);
            return !items.empty();
        })) {
        std::fprintf(stderr, "vqrtray: the icon's menu did not open\n");
        return 1;
    }
    for (const automation::MenuItemInfo& item : items) {
        if (item.flags & ui::MF_SEPARATOR) {
            std::printf("  ----\n");
        } else {
            std::printf("  %3d  %s\n", item.id, item.text.c_str());
        }
    }
    if (o->menu_shot) {
        if (!automation::save_menu_screenshot(o->pid, *o->menu_shot)) {
            std::fprintf(stderr, "vqrtray: cannot save %s\n", o->menu_shot->c_str());
            // Command 0 is what this program passes whenever the menu should only close, so a
            // failed screenshot does not leave the menu open.
            automation::choose_menu_item(o->pid, 0);
            return 1;
        }
        std::printf("saved %s\n", o->menu_shot->c_str());
    }
    // Without --choose this passes 0, which closes the menu without picking an item.
    if (!automation::choose_menu_item(o->pid, o->choose.value_or(0))) {
        std::fprintf(stderr, "vqrtray: the menu has no item %d\n", *o->choose);
        automation::choose_menu_item(o->pid, 0);
        return 1;
    }
    // Only a real --choose is reported; the closing 0 prints nothing.
    if (o->choose) std::printf("chose %d\n", *o->choose);
    return 0;
}
