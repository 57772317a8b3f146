#pragma once
// Windows: creation, identity, procedures and user data. Every window lives on the UI thread
// (the thread that created the first window); functions marked "UI thread" fail there-else.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/types.h"

namespace vqr::platform::ui {

using WindowProc = std::function<LResult(Hwnd, Uint message, WParam, LParam)>;

struct WindowParams {
    // A class registered with register_window_class, or empty for a plain window run by `proc`.
    std::string className;
    std::string caption;
    // With `child`, the window is a control of `parent` with the given id; otherwise `parent`
    // is the owner of a new top-level window.
    Hwnd parent = 0;
    bool child = false;
    int id = 0;
    Rect rect;  // pixels; a child's are relative to its parent's client area
    bool visible = false;
    WindowProc proc;
};

// UI thread (or the first window's thread). Sends WM_CREATE. 0 on failure: unknown class,
// plain window without procedure, parent not a window, Qt running on another thread.
Hwnd create_window(const WindowParams& params);

// UI thread. Sends WM_DESTROY to the window and then to its children and owned windows,
// kills their timers and frees their handles.
bool destroy_window(Hwnd hwnd);

// For a handle of any process of this root: true while the owner lives and the window exists.
bool is_window(Hwnd hwnd);

// Default handling for plain windows: WM_CLOSE destroys the window, WM_SYSCOMMAND does the system
// menu command (Close sends WM_CLOSE while enabled); everything else gives 0.
LResult def_window_proc(Hwnd hwnd, Uint message, WParam wParam, LParam lParam);

// The process owning the window (any process of this root), 0 when it is not a window.
std::uint32_t window_process_id(Hwnd hwnd);

// This process's windows only.
Hwnd get_parent(Hwnd hwnd);
Hwnd get_dlg_item(Hwnd dialog, int id);
int get_dlg_ctrl_id(Hwnd hwnd);
bool set_user_data(Hwnd hwnd, std::uintptr_t data);
// The registered class a window or control was made from; empty for others.
std::string get_class_name(Hwnd hwnd);
std::uintptr_t user_data(Hwnd hwnd);

// Registers a window class: windows and dialog controls of this class name (compared without
// case) are run by `proc`, which paints on WM_PAINT through the Painter passed in wParam and
// gets mouse messages with the position in lParam. False when the name is taken.
bool register_window_class(std::string_view name, WindowProc proc);
// Forgets a class; windows made from it keep running. False when no such class.
bool unregister_window_class(std::string_view name);

}  // namespace vqr::platform::ui
