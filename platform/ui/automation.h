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
};

// Top-level windows of process `pid`, oldest first; empty when it has none or cannot be reached.
std::vector<WindowInfo> top_level_windows(std::uint32_t pid);
std::optional<WindowInfo> find_window(std::uint32_t pid, int template_id);
std::optional<WindowInfo> find_window(std::uint32_t pid, std::string_view caption);

std::vector<ControlInfo> controls(Hwnd dialog);
std::optional<ControlInfo> control(Hwnd dialog, int id);

// False when the control is missing, hidden or disabled.
bool click(Hwnd dialog, int id);
// `answer` is IDOK, IDYES, ...; false when the box has no such button.
bool answer_message_box(Hwnd box, int answer);
// Sends WM_CLOSE, as the close box does.
bool close_window(Hwnd hwnd);
// Writes the window as it looks now to a PNG file.
bool save_screenshot(Hwnd hwnd, const std::filesystem::path& png);

}  // namespace vqr::platform::ui::automation
