/*
 * Tracks which virtual keys are down from two sources, both under one mutex. A KeyTracker event
 * filter on the application records press and release of Qt key events, and set_held_keys replaces
 * the set held by automation. vk_of maps Qt key codes to virtual keys. is_key_down checks both
 * sets and, on the UI thread only, asks Qt about Shift, Control and Alt.
 */
#include "platform/ui/keyboard.h"

#include <QApplication>
#include <QKeyEvent>

#include <mutex>
#include <set>

#include "platform/ui/backend/core.h"
#include "platform/ui/backend/keys.h"

namespace vqr::platform::ui {
namespace {

// Both sets are read and written only while holding mu.
struct KeyState {
    std::mutex mu;
    std::set<int> pressed;  // from Qt's key events
    std::set<int> held;     // from automation
};

KeyState& state() {
    // Created on first use and shared by the event filter, automation and callers on any thread.
    static KeyState s;
    return s;
}

struct KeyMap {
    Qt::Key key;
    int vk;
};
// The Qt::Key_unknown row with vk 0 ends vk_of's scan; Return and Enter both map to VK_RETURN.
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Delete, VK_DELETE}, {Qt::Key_unknown, 0},
};

class KeyTracker : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only key events sent to widgets count. One event seen several times during propagation
        // is harmless, since the sets hold each key once.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(e);
            // Auto-repeats are skipped and unmapped keys (vk 0) are ignored.
            if (const int vk = backend::vk_of(*key); vk != 0 && !key->isAutoRepeat()) {
                std::lock_guard lock(state().mu);
                if (e->type() == QEvent::KeyPress) {
                    state().pressed.insert(vk);
                } else {
                    state().pressed.erase(vk);
                }
            }
        }
        // Answers false so every event continues to its receiver unchanged.
        return false;
    }
};

}  // namespace

namespace backend {

int vk_of(const QKeyEvent& e) {
    const int key = e.key();
    // Qt's codes for A–Z and 0–9 equal their upper-case ASCII codes, which are also their
    // virtual-key codes.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    for (const KeyMap* k = kKeys; k->vk != 0; ++k) {
        if (k->key == key) return k->vk;
    }
    return 0;
}

void install_key_tracker() {
    auto* tracker = new KeyTracker();
    // Parented to the application object so the filter lives as long as it does.
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

void set_held_keys(const std::vector<int>& vks) {
    std::lock_guard lock(state().mu);
    // Replaces rather than adds: an empty vector releases every key automation held.
    state().held = std::set<int>(vks.begin(), vks.end());
}

}  // namespace backend

bool is_key_down(int vk) {
    {
        std::lock_guard lock(state().mu);
        if (state().held.count(vk) || state().pressed.count(vk)) return true;
    }
    // Modifiers held before our windows had the focus are known to the window system only.
    const backend::Core* core = backend::Core::get();
    // The window system is asked only for the three modifiers, and only on the UI thread once a
    // core exists.
    if (core == nullptr || !core->on_ui_thread() || (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU)) return false;
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const Qt::KeyboardModifier wanted = vk == VK_SHIFT ? Qt::ShiftModifier : vk == VK_CONTROL ? Qt::ControlModifier : Qt::AltModifier;
    return mods.testFlag(wanted);
}

}  // namespace vqr::platform::ui
