#pragma once
// Key state. Windows of registered classes get WM_KEYDOWN / WM_KEYUP with these virtual-key
// codes in wParam. is_key_down answers for keys pressed in this process's windows and for keys
// the automation interface holds down.
#include "platform/ui/types.h"

namespace vqr::platform::ui {

// Virtual-key codes (Windows' values); letters and digits are their upper-case ASCII codes.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
};

// True while the key is held (GetAsyncKeyState's high bit).
bool is_key_down(int vk);

}  // namespace vqr::platform::ui
