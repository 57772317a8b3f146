#pragma once
// The icon table behind platform/ui/tray_icon.h, for automation and destroy_window.
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace vqr::platform::ui::backend {

struct TrayEntry {
    Hwnd hwnd = 0;
    Uint id = 0;
    Uint callbackMessage = 0;
    std::string tip;
    bool hasIcon = false;
    bool inTray = false;  // shown in a real notification area
};

std::vector<TrayEntry> tray_entries();

// Posts the icon's callback message as the notification area would; false without such icon.
bool post_tray_mouse(Hwnd hwnd, Uint id, Uint mouse_message);

// Removes the window's icons (destroy_window).
void forget_tray_icons(Hwnd hwnd);

}  // namespace vqr::platform::ui::backend
