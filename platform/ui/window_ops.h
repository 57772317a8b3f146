#pragma once
// Operations on this process's windows and controls (UI thread): text, visibility, state,
// geometry and focus. Each answers false (or empty) when the handle is not such a window.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui {

// Caption of a window, text of a control (buttons keep their '&' mnemonics, as written).
bool set_window_text(Hwnd hwnd, std::string_view utf8);
std::string get_window_text(Hwnd hwnd);

// SW_HIDE, SW_SHOW, SW_SHOWNA / SW_SHOWNOACTIVATE (shown without activation), SW_SHOWNORMAL,
// SW_MINIMIZE, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED, SW_RESTORE. Answers whether
// the window was visible before.
bool show_window(Hwnd hwnd, int command);
bool is_window_visible(Hwnd hwnd);
bool is_iconic(Hwnd hwnd);
bool enable_window(Hwnd hwnd, bool enable);
bool is_window_enabled(Hwnd hwnd);

// Pixels; a top-level window's are screen coordinates of its client area, a control's are
// relative to its dialog.
bool move_window(Hwnd hwnd, const Rect& rect);
std::optional<Rect> get_window_rect(Hwnd hwnd);
bool center_window(Hwnd hwnd);
// The usable area of the primary screen (without panels).
Rect screen_work_area();

// The icon a top-level window shows in its title bar and task list.
bool set_window_icon(Hwnd hwnd, const Image& image);

bool set_focus(Hwnd hwnd);
Hwnd get_focus();
bool set_foreground_window(Hwnd hwnd);
// Keeps a top-level window above all others, or lets it go back among them.
bool set_topmost(Hwnd hwnd, bool topmost);
// Raises a top-level window above the others once without activating, moving or sizing it
// (Windows' topmost-then-not-topmost step); shows it when hidden.
bool raise_window(Hwnd hwnd);
// Mouse messages go to this window until release_capture.
bool set_capture(Hwnd hwnd);
bool release_capture();
Hwnd get_capture();
// Repaints the window soon (WM_PAINT for painted windows).
bool invalidate_window(Hwnd hwnd);

}  // namespace vqr::platform::ui
