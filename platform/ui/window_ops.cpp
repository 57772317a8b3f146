/*
 * Carries out window operations on the Qt widget behind a handle. Every function resolves the
 * handle through ui_widget, or checks on_ui_thread itself, so off the UI thread or for a handle
 * not of this process it fails or answers false, empty or 0. Text goes to a control's own text
 * where its widget type has one, to the title for a top-level window, and otherwise to
 * kTextProperty followed by a repaint. Geometry passes through to_qrect and from_qrect in both
 * directions, and visibility and activation follow the SW_ show commands.
 */
#include "platform/ui/window_ops.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVariant>

#include "platform/ui/backend/proc_widget.h"
#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/windows.h"

namespace vqr::platform::ui {

using namespace backend;

// Control types are tested before the isWindow case, so a top-level button still gets button text.
// A label keeps the raw text, with its '&' markers, in kTextProperty and shows it stripped of them
// unless kNoPrefixProperty is set.
bool set_window_text(Hwnd hwnd, std::string_view utf8) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setProperty(kTextProperty, text);
        l->setText(l->property(kNoPrefixProperty).toBool() ? text : without_mnemonics(text));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(text);
    } else if (w->isWindow()) {
        w->setWindowTitle(text);
    } else {
        w->setProperty(kTextProperty, text);
        w->update();
    }
    return true;
}

// Labels have no case here: a non-window label falls through to kTextProperty, which
// set_window_text filled with the text including its '&' markers.
std::string get_window_text(Hwnd hwnd) {
    const QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return {};
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        text = g->title();
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        text = e->text();
    } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
        text = p->toPlainText();
    } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
        text = t->toPlainText();
    } else if (w->isWindow()) {
        text = w->windowTitle();
    } else {
        text = w->property(kTextProperty).toString();
    }
    return text.toStdString();
}

bool show_window(Hwnd hwnd, int command) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    const bool was_visible = w->isVisible();
    // The no-activate attribute is set or cleared on every call, so an earlier SW_SHOWNA does not
    // carry over into a later SW_SHOW.
    w->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_SHOWMINNOACTIVE);
    switch (command) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->showNormal();
        break;
    // Covers SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE and any unknown command.
    default:
        w->show();
        break;
    }
    // Only SW_SHOW, SW_SHOWNORMAL and SW_RESTORE activate, and only top-level windows.
    if ((command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE) && w->isWindow()) w->activateWindow();
    // Gives the visibility before the call, not success, so false can mean a hidden window or an
    // unknown handle.
    return was_visible;
}

bool is_window_visible(Hwnd hwnd) {
    const QWidget* w = ui_widget(hwnd);
    return w && w->isVisible();
}

bool is_iconic(Hwnd hwnd) {
    const QWidget* w = ui_widget(hwnd);
    return w && w->isMinimized();
}

bool enable_window(Hwnd hwnd, bool enable) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    w->setEnabled(enable);
    return true;
}

bool is_window_enabled(Hwnd hwnd) {
    const QWidget* w = ui_widget(hwnd);
    return w && w->isEnabled();
}

bool move_window(Hwnd hwnd, const Rect& rect) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    w->setGeometry(to_qrect(rect));
    return true;
}

std::optional<Rect> get_window_rect(Hwnd hwnd) {
    const QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return std::nullopt;
    return from_qrect(w->geometry());
}

Rect screen_work_area() {
    // An empty Rect when Qt cannot start or there is no primary screen.
    if (Core::start() == nullptr || QGuiApplication::primaryScreen() == nullptr) return {};
    return from_qrect(QGuiApplication::primaryScreen()->availableGeometry());
}

bool center_window(Hwnd hwnd) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr || !w->isWindow()) return false;
    // Centers on the primary screen's work area, whichever screen the window is on.
    const QRect area = to_qrect(screen_work_area());
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    return true;
}

bool set_window_icon(Hwnd hwnd, const Image& image) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr || !w->isWindow()) return false;
    w->setWindowIcon(QIcon(QPixmap::fromImage(image.data().image)));
    return true;
}

bool set_focus(Hwnd hwnd) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

// 0 off the UI thread or before the Core exists.
Hwnd get_focus() { return Core::get() && Core::get()->on_ui_thread() ? hwnd_of(QApplication::focusWidget()) : 0; }

bool set_foreground_window(Hwnd hwnd) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    // Acts on the top-level window that holds the widget, so a control's handle raises and
    // activates its window.
    w->window()->raise();
    w->window()->activateWindow();
    return true;
}

bool set_topmost(Hwnd hwnd, bool topmost) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr || !w->isWindow()) return false;
    // change_window_flag shows a visible window again without activating it, because changing the
    // flag hides it.
    change_window_flag(w, Qt::WindowStaysOnTopHint, topmost);
    return true;
}

bool raise_window(Hwnd hwnd) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr || !w->isWindow()) return false;
    // A hidden window is first shown without taking activation, so the call raises it without
    // moving the focus.
    if (!w->isVisible()) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
    }
    w->raise();
    return true;
}

bool set_capture(Hwnd hwnd) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    // True whenever the handle resolves; the grab itself is not checked.
    w->grabMouse();
    return true;
}

bool release_capture() {
    // Releases whichever widget holds the grab, even one without a handle; false when none holds
    // it or off the UI thread.
    QWidget* w = Core::get() && Core::get()->on_ui_thread() ? QWidget::mouseGrabber() : nullptr;
    if (w == nullptr) return false;
    w->releaseMouse();
    return true;
}

Hwnd get_capture() { return Core::get() && Core::get()->on_ui_thread() ? hwnd_of(QWidget::mouseGrabber()) : 0; }

bool invalidate_window(Hwnd hwnd) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    // update asks the event loop for a repaint instead of painting at once.
    w->update();
    return true;
}

}  // namespace vqr::platform::ui
