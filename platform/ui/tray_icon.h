#pragma once
// Notification-area icons (UI thread). An icon belongs to a window of this process and reports
// mouse use by posting the window its callback message: wParam the icon's id, lParam the mouse
// message (WM_LBUTTONDOWN and WM_LBUTTONUP for a click, WM_LBUTTONDBLCLK for a double click,
// WM_RBUTTONDOWN and WM_RBUTTONUP for the context click). Where the desktop has no notification
// area the icon is still recorded, so the program runs the same and automation can use it.
#include <optional>
#include <string>

#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui {

enum : Uint { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : Uint { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4 };

struct NotifyIconData {
    Hwnd hwnd = 0;
    Uint id = 0;
    Uint flags = 0;  // which of the fields below NIM_ADD and NIM_MODIFY take
    Uint callbackMessage = 0;
    std::optional<Image> icon;
    std::string tip;
};

// NIM_ADD fails for an icon that exists or a window not of this process; NIM_MODIFY and
// NIM_DELETE fail for one that does not exist. A window's icons go with the window.
bool shell_notify_icon(Uint message, const NotifyIconData& data);

// True when the desktop shows notification-area icons.
bool is_tray_available();

}  // namespace vqr::platform::ui
