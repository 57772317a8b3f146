#pragma once
// Automation: find windows of a process, read and press their controls, answer message boxes,
// close windows and save screenshots. Works for this process (from any thread; the UI thread
// does the work) and for other processes of the same root (over their message socket).
// Presses and closes are queued: they happen when the window's thread next handles messages,
// so a press that opens a modal loop does not hold up the caller.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/types.h"

namespace vqr::platform::ui::automation {

enum class Kind : std::uint8_t { window = 1, dialog = 2, message_box = 3 };

struct WindowInfo {
    Hwnd hwnd = 0;
    Kind kind = Kind::window;
    int templateId = 0;
    std::string caption;
    std::string text;  // a message box's message
    bool visible = false;
    bool enabled = false;
};

struct ControlInfo {
    Hwnd hwnd = 0;
    int id = 0;
    std::string className;
    std::string text;
    bool visible = false;
    bool enabled = false;
    Uint checked = BST_UNCHECKED;
    bool rightToLeft = false;  // lays out and reads right to left
};

// Top-level windows of process `pid`, oldest first; empty when it has none or cannot be reached.
std::vector<WindowInfo> top_level_windows(std::uint32_t pid);
std::optional<WindowInfo> find_window(std::uint32_t pid, int template_id);
std::optional<WindowInfo> find_window(std::uint32_t pid, std::string_view caption);

// A dialog's controls; a message box's buttons, each with its answer (IDOK, IDYES, ...) as its id.
std::vector<ControlInfo> controls(Hwnd dialog);
std::optional<ControlInfo> control(Hwnd dialog, int id);

// False when the control is missing, hidden or disabled.
bool click(Hwnd dialog, int id);

// The items of a list control (list view or list box), in their order, with their check boxes.
struct ListItemInfo {
    std::string text;
    bool checked = false;
};
std::vector<ListItemInfo> list_items(Hwnd list);
// Ticks or clears item `index`'s check box, as a click on it does; false when there is no such item.
bool set_list_check(Hwnd list, int index, bool checked);
// `answer` is IDOK, IDYES, ...; false when the box has no such button.
bool answer_message_box(Hwnd box, int answer);
// Sends WM_CLOSE, as the close box does.
bool close_window(Hwnd hwnd);
// Writes the window as it looks now to a PNG file, making its folder when missing.
bool save_screenshot(Hwnd hwnd, const std::filesystem::path& png);

// Keys that process `pid` sees held down (is_key_down) from now on, replacing the last call's;
// empty releases them. Virtual-key codes (VK_CONTROL, VK_SHIFT, VK_SPACE, ...).
bool hold_keys(std::uint32_t pid, const std::vector<int>& vks);

struct TrayIconInfo {
    Hwnd hwnd = 0;
    Uint id = 0;
    std::string tip;
    bool hasIcon = false;
    bool inTray = false;  // shown in a real notification area
};
std::vector<TrayIconInfo> tray_icons(std::uint32_t pid);
// Uses the icon with the mouse as the notification area would: `mouse_message` is WM_LBUTTONDBLCLK,
// WM_RBUTTONDOWN, ...; the icon's window gets its callback message.
bool tray_mouse(Hwnd hwnd, Uint id, Uint mouse_message);

struct MenuItemInfo {
    int id = 0;  // 0 for separators and pop-ups
    std::string text;
    Uint flags = 0;  // MF_ flags of platform/ui/menu.h
};
// The top-level items of the menu process `pid` shows now; empty when it shows none.
std::vector<MenuItemInfo> shown_menu(std::uint32_t pid);
// Chooses an item of that menu (or of its sub-menus); false when there is no such enabled item.
// Id 0 closes the menu without a choice.
bool choose_menu_item(std::uint32_t pid, int id);
bool save_menu_screenshot(std::uint32_t pid, const std::filesystem::path& png);

// The window's system menu, and choosing one of its items (WM_SYSCOMMAND); false when the item
// is missing or greyed.
std::vector<MenuItemInfo> system_menu(Hwnd hwnd);
bool system_command(Hwnd hwnd, int id);
// Opens the window's system menu as Alt+Space does; shown_menu then reads it. False when the
// handle is not a top-level window.
bool open_system_menu(Hwnd hwnd);

// The sounds process `pid` asked to play (platform/sound labels), oldest first, whether or not a
// device made them audible; empty when it asked for none or cannot be reached.
std::vector<std::string> played_sounds(std::uint32_t pid);
// The files and addresses process `pid` asked the desktop to open (shell_open), oldest first,
// whether or not an opener could be started.
std::vector<std::string> opened_addresses(std::uint32_t pid);

}  // namespace vqr::platform::ui::automation
