/*
 * Keeps one process-wide table of tray icons keyed by window and icon id, guarded by a mutex.
 * shell_notify_icon adds, changes or removes entries. Each entry holds the recorded TrayEntry and,
 * only where a notification area exists, a QSystemTrayIcon whose activations become mouse messages
 * posted through post_tray_mouse. Automation reads the same state with tray_entries and can fake
 * clicks with post_tray_mouse; destroy_window calls forget_tray_icons to drop a window's icons.
 */
#include "platform/ui/tray_icon.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/tray.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/messages.h"

namespace vqr::platform::ui {

using namespace backend;

namespace {

struct Icon {
    TrayEntry entry;
    std::unique_ptr<QSystemTrayIcon> qt;  // null without a notification area
};

struct IconTable {
    std::mutex mu;
    // Ordered by (window, id), so all icons of one window sit next to each other, which
    // forget_tray_icons relies on.
    std::map<std::pair<Hwnd, Uint>, Icon> icons;
};

IconTable& table() {
    static IconTable t;
    return t;
}

// The mouse messages a tray activation stands for, in order; none for the middle button.
std::vector<Uint> mouse_messages(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
        return {WM_LBUTTONDBLCLK};
    case QSystemTrayIcon::Context:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    default:
        return {};
    }
}

// Only fields whose NIF_ flag is set change, and NIF_ICON without an image keeps the old icon. The
// recorded entry is updated even without a Qt icon, so automation sees the same tip and callback
// either way.
void apply(Icon& icon, const NotifyIconData& data) {
    if (data.flags & NIF_MESSAGE) icon.entry.callbackMessage = data.callbackMessage;
    if (data.flags & NIF_TIP) icon.entry.tip = data.tip;
    if ((data.flags & NIF_ICON) && data.icon) icon.entry.hasIcon = true;
    if (!icon.qt) return;
    if ((data.flags & NIF_ICON) && data.icon) icon.qt->setIcon(QIcon(QPixmap::fromImage(data.icon->data().image)));
    if (data.flags & NIF_TIP) icon.qt->setToolTip(QString::fromStdString(data.tip));
}

}  // namespace

namespace backend {

std::vector<TrayEntry> tray_entries() {
    IconTable& t = table();
    std::lock_guard lock(t.mu);
    std::vector<TrayEntry> out;
    for (const auto& [key, icon] : t.icons) out.push_back(icon.entry);
    return out;
}

// The callback message is copied under the lock and posted after the lock is released. An icon
// whose callback is 0 posts nothing and gives false; wParam carries the icon id and lParam the
// mouse message.
bool post_tray_mouse(Hwnd hwnd, Uint id, Uint mouse_message) {
    Uint callback = 0;
    {
        IconTable& t = table();
        std::lock_guard lock(t.mu);
        const auto it = t.icons.find({hwnd, id});
        if (it == t.icons.end()) return false;
        callback = it->second.entry.callbackMessage;
    }
    return callback != 0 && post_message(hwnd, callback, id, static_cast<LParam>(mouse_message));
}

void forget_tray_icons(Hwnd hwnd) {
    // The Qt icons are moved into gone so they are destroyed when gone leaves scope, after the
    // lock has been released.
    std::vector<std::unique_ptr<QSystemTrayIcon>> gone;
    {
        IconTable& t = table();
        std::lock_guard lock(t.mu);
        // lower_bound on (hwnd, 0) reaches the window's first icon because ids are unsigned; the
        // loop stops at the first key of another window.
        for (auto it = t.icons.lower_bound({hwnd, 0}); it != t.icons.end() && it->first.first == hwnd;) {
            gone.push_back(std::move(it->second.qt));
            it = t.icons.erase(it);
        }
    }
}

}  // namespace backend

bool is_tray_available() { return Core::start() != nullptr && QSystemTrayIcon::isSystemTrayAvailable(); }

bool shell_notify_icon(Uint message, const NotifyIconData& data) {
    // ui_record fails off the UI thread and for windows not of this process, so such calls touch
    // nothing.
    if (!ui_record(data.hwnd)) return false;
    IconTable& t = table();
    // removed is declared before the lock_guard, and locals are destroyed in reverse order, so a
    // deleted Qt icon dies after the lock is released.
    std::unique_ptr<QSystemTrayIcon> removed;
    std::lock_guard lock(t.mu);
    const auto key = std::make_pair(data.hwnd, data.id);
    const auto it = t.icons.find(key);
    switch (message) {
    case NIM_ADD: {
        if (it != t.icons.end()) return false;
        Icon icon;
        icon.entry.hwnd = data.hwnd;
        icon.entry.id = data.id;
        if (is_tray_available()) {
            icon.qt = std::make_unique<QSystemTrayIcon>();
            // The lambda captures the key rather than the Icon, which is moved into the map;
            // post_tray_mouse looks the icon up again and gives false once it is gone.
            QObject::connect(icon.qt.get(), &QSystemTrayIcon::activated, [hwnd = data.hwnd, id = data.id](QSystemTrayIcon::ActivationReason r) {
                for (Uint m : mouse_messages(r)) post_tray_mouse(hwnd, id, m);
            });
        }
        apply(icon, data);
        if (icon.qt) {
            icon.qt->show();
            // inTray records whether the desktop really shows the icon, which can be false even
            // when a Qt icon exists.
            icon.entry.inTray = icon.qt->isVisible();
        }
        t.icons.emplace(key, std::move(icon));
        return true;
    }
    case NIM_MODIFY:
        if (it == t.icons.end()) return false;
        apply(it->second, data);
        return true;
    case NIM_DELETE:
        if (it == t.icons.end()) return false;
        removed = std::move(it->second.qt);
        t.icons.erase(it);
        return true;
    default:
        return false;
    }
}

}  // namespace vqr::platform::ui
