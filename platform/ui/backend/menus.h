#pragma once
// The menu table behind platform/ui/menu.h, and the pieces other files of the layer use: the
// system menu of a window, the menu being shown (for automation) and showing a menu with a
// chosen command message.
#include <QMenu>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/menu.h"

namespace vqr::platform::ui::backend {

struct MenuEntry {
    Uint flags = 0;
    int id = 0;
    std::string text;
    Hmenu sub = 0;
};

// A copy of the menu's items; nullopt when it is not a menu.
std::optional<std::vector<MenuEntry>> menu_entries(Hmenu menu);

// Shows `menu` at (x, y) until it closes; the chosen command, 0 for none. The owner paints
// owner-drawn items. UI thread.
Uint run_menu(Hmenu menu, int x, int y, Hwnd owner);

// Shows the window's system menu and posts the choice as WM_SYSCOMMAND.
void show_system_menu(Hwnd hwnd, int x, int y);

// False when the window's system menu has its Close item greyed or disabled.
bool system_close_enabled(Hwnd hwnd);

// Frees the window's system menu (destroy_window).
void forget_system_menu(Hwnd hwnd);

// The menu on screen now (UI thread): its widget (null when none), its top-level items, and
// choosing one of its items (false when there is no such enabled item).
QMenu* shown_menu();
std::vector<MenuEntry> shown_menu_items();
bool choose_shown_menu_item(int id);

// The default handling of WM_SYSCOMMAND for top-level windows and dialogs.
void default_system_command(Hwnd hwnd, WParam command);

}  // namespace vqr::platform::ui::backend
