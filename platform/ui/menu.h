#pragma once
// Menus (UI thread): pop-up menus built in code or from a resource menu template, owner-drawn
// items, and each window's system menu. Menu handles are local to the process.
//
// Owner-drawn items ask the owner window for their size with WM_MEASUREITEM (lParam a
// MeasureItem) and paint through WM_DRAWITEM (lParam a DrawItem with ctlType ODT_MENU).
// The system menu of a top-level window opens on a right click into the window's background
// or Alt+Space (desktops here keep no per-window menu of their own); its choices arrive as
// WM_SYSCOMMAND. Greying its Close item also disables the window's close box.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/resource/templates.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui {

using Hmenu = std::uint32_t;

// Item flags, Windows' values. MF_STRING and MF_ENABLED are the zero defaults.
enum : Uint {
    MF_STRING = 0x0,
    MF_ENABLED = 0x0,
    MF_GRAYED = 0x1,
    MF_DISABLED = 0x2,
    MF_CHECKED = 0x8,
    MF_POPUP = 0x10,
    MF_OWNERDRAW = 0x100,
    MF_BYCOMMAND = 0x0,
    MF_BYPOSITION = 0x400,
    MF_SEPARATOR = 0x800,
    MFS_DEFAULT = 0x1000,       // the default item, shown in bold
    MFT_RIGHTORDER = 0x2000,    // the menu holding the item lays out right to left
    MFT_RIGHTJUSTIFY = 0x4000,  // the item's text is aligned to the right
};

// System menu commands (wParam of WM_SYSCOMMAND).
enum : Uint {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// track_popup_menu flags.
enum : Uint {
    TPM_LEFTALIGN = 0x0,
    TPM_RIGHTBUTTON = 0x2,
    TPM_RETURNCMD = 0x100,
};

// Answer of get_menu_state for an item that does not exist.
constexpr Uint kNoMenuItem = 0xFFFFFFFFu;

// lParam of WM_MEASUREITEM for an owner-drawn menu item; the owner fills the size.
struct MeasureItem {
    Uint ctlType = ODT_MENU;
    Uint itemId = 0;
    int itemWidth = 0;
    int itemHeight = 0;
};

Hmenu create_popup_menu();
// A menu whose items are the template's top-level items (pop-ups become sub-menus).
Hmenu load_menu(const res::MenuTemplate& tmpl);
// Frees the menu and its sub-menus; sub-menus are freed with the menu that holds them.
bool destroy_menu(Hmenu menu);

// MF_POPUP: `id` is the sub-menu's handle, which the menu then owns.
bool append_menu(Hmenu menu, Uint flags, std::uintptr_t id, std::string_view utf8);
bool delete_menu(Hmenu menu, Uint item, Uint by);
// Replaces the item (MF_BYPOSITION in `flags`: `item` is a position) by a new one of the other
// `flags`, command `id` and text; false when there is no such item.
bool modify_menu(Hmenu menu, Uint item, Uint flags, std::uintptr_t id, std::string_view utf8);
// Makes the item the menu's default (MFS_DEFAULT) and no other; false when there is no such item.
bool set_menu_default_item(Hmenu menu, Uint item, bool byPosition);
Hmenu get_sub_menu(Hmenu menu, int position);
int get_menu_item_count(Hmenu menu);
// The item's MF_ flags (MF_POPUP items add the sub-menu's count in the high byte, as Windows does);
// kNoMenuItem when there is no such item.
Uint get_menu_state(Hmenu menu, Uint item, Uint by);
// Command id of the item at `position`; -1 for a pop-up or no item, 0 for a separator.
int get_menu_item_id(Hmenu menu, int position);
std::string get_menu_string(Hmenu menu, Uint item, Uint by);
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED; answers the previous state, or -1 without such item.
int enable_menu_item(Hmenu menu, Uint item, Uint flags);

// Shows the menu at screen position (x, y) and waits (handling messages) until it closes.
// With TPM_RETURNCMD answers the command chosen (0 for none); otherwise posts WM_COMMAND with it
// to `owner` and answers whether one was chosen. Owner-drawn items are drawn by `owner`.
Uint track_popup_menu(Hmenu menu, Uint flags, int x, int y, Hwnd owner);

// The window's system menu, made on first use with Restore, Move, Size, Minimize, Maximize, a
// separator and Close; `revert` puts those items back. 0 when the handle is not a top-level
// window of this process.
Hmenu get_system_menu(Hwnd hwnd, bool revert);

// Whether the window shows a minimise box.
bool set_minimize_box(Hwnd hwnd, bool enable);

// The mouse position in screen coordinates.
Point get_cursor_pos();

}  // namespace vqr::platform::ui
