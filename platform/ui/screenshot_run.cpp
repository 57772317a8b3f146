/*
 * Drives a screenshot run from timers on the Qt event loop. schedule_screenshots starts the window
 * layer, creates the folder and queues wait_for_window. wait_for_window polls every kPollMs until
 * a visible top-level window of this process exists, then waits settle_ms once and calls take_all.
 * take_all saves each visible top-level window under the name screenshot_name gives and posts it
 * WM_CLOSE. take_screenshot_option stands apart: it only strips the option from the argument list.
 */
#include "platform/ui/screenshot_run.h"

#include <QTimer>

#include "platform/core/format.h"
#include "platform/ui/automation.h"
#include "platform/core/clock.h"
#include "platform/ui/backend/core.h"
#include "platform/ui/messages.h"

namespace vqr::platform::ui {
namespace {

using backend::Core;

// How often the run looks for a first visible window.
constexpr int kPollMs = 50;

void take_all(const std::filesystem::path& dir) {
    for (const automation::WindowInfo& w : automation::top_level_windows(current_process_id())) {
        if (!w.visible) continue;
        automation::save_screenshot(w.hwnd, dir / screenshot_name(w.hwnd, w.templateId, w.caption));
        post_message(w.hwnd, WM_CLOSE, 0, 0);
    }
}

// One visible window is enough to start the settle timer, and take_all then shoots every window
// visible at that later moment. With none visible this re-arms itself every kPollMs, with no limit
// on the number of tries.
void wait_for_window(const std::filesystem::path& dir, Uint settle_ms) {
    for (const automation::WindowInfo& w : automation::top_level_windows(current_process_id())) {
        if (!w.visible) continue;
        QTimer::singleShot(static_cast<int>(settle_ms), [dir] { take_all(dir); });
        return;
    }
    QTimer::singleShot(kPollMs, [dir, settle_ms] { wait_for_window(dir, settle_ms); });
}

}  // namespace

std::optional<std::filesystem::path> take_screenshot_option(std::vector<std::string>& args) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != "--screenshot") continue;
        // A trailing "--screenshot", or one followed by an empty value, gives nullopt and leaves
        // args untouched; only the first occurrence is looked at.
        if (it + 1 == args.end() || it[1].empty()) return std::nullopt;
        std::filesystem::path dir = it[1];
        // The option and its value are erased together so the program never sees them, and the
        // function returns at once because the erase invalidates the iterator.
        args.erase(it, it + 2);
        return dir;
    }
    return std::nullopt;
}

bool schedule_screenshots(const std::filesystem::path& dir, Uint settle_ms) {
    if (Core::start() == nullptr) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    // A zero-delay timer puts the first poll off until the event loop runs, so windows created
    // after this call are still found.
    QTimer::singleShot(0, [dir, settle_ms] { wait_for_window(dir, settle_ms); });
    return true;
}

std::string screenshot_name(Hwnd hwnd, int template_id, const std::string& caption) {
    // The template id wins over the caption: template 101 gives "dialog-101.png". An untitled
    // window gets its handle in eight hex digits: handle 0x00100003 gives "window-00100003.png".
    if (template_id != 0) return format("dialog-%d.png", template_id);
    if (caption.empty()) return format("window-%08x.png", hwnd);
    std::string name;
    for (const char c : caption) {
        // Every byte outside [A-Za-z0-9._-] becomes '_', so "Save As..." gives "Save_As....png"
        // and each byte of a multibyte UTF-8 character becomes its own '_'. Different captions can
        // therefore end in the same file name.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        name += plain ? c : '_';
    }
    return name + ".png";
}

}  // namespace vqr::platform::ui
