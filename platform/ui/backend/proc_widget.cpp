/*
 * Turns Qt events on a window's widget into calls of that window's procedure. Each handler reads
 * the handle from the widget's property, finds the record in this process and runs the procedure
 * at once through Core::call. Points travel in LParam as two 16-bit values.
 */
#include "platform/ui/backend/proc_widget.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>

#include "platform/ui/backend/core.h"
#include "platform/ui/backend/keys.h"
#include "platform/ui/backend/menus.h"
#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/window.h"

namespace vqr::platform::ui::backend {
namespace {

// Mouse-button bits in WParam, set from the buttons held when the event arrives.
constexpr WParam MK_LBUTTON = 0x1;
constexpr WParam MK_RBUTTON = 0x2;

// The control of `dialog` that has the focus, or the dialog itself.
Hwnd focus_control(const QWidget* dialog) {
    // Walks up from the focus widget, so focus inside a control's inner widgets still names that
    // control.
    for (const QWidget* w = dialog->focusWidget(); w != nullptr && w != dialog; w = w->parentWidget()) {
        if (const Hwnd h = hwnd_of(w)) return h;
    }
    return hwnd_of(dialog);
}

}  // namespace

// An object without the property gives an invalid QVariant, which converts to 0.
Hwnd hwnd_of(const QObject* object) { return object ? object->property(kHwndProperty).toUInt() : 0; }

LResult call_window(Hwnd hwnd, Uint message, WParam wParam, LParam lParam) {
    const RecordPtr record = local_record(hwnd);
    return record ? Core::get()->call(record, message, wParam, lParam) : 0;
}

ProcWidget::ProcWidget(QWidget* parent, bool dialog) : QWidget(parent), dialog_(dialog) { setMouseTracking(true); }

void ProcWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    QtPainter painter(p, e->rect());
    // The Painter pointer in WParam is only valid until the procedure returns, since the QPainter
    // lives on this stack.
    call_window(hwnd_of(this), WM_PAINT, reinterpret_cast<WParam>(static_cast<Painter*>(&painter)), 0);
}

void ProcWidget::mouse(QMouseEvent* e, Uint left_message, Uint right_message) {
    // Any button other than the right one, including none for moves, picks the left message.
    const Uint message = e->button() == Qt::RightButton ? right_message : left_message;
    WParam keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    // Positions are in widget coordinates, cut to 16 bits each.
    const QPoint pos = e->position().toPoint();
    call_window(hwnd_of(this), message, keys, make_lparam(static_cast<std::int16_t>(pos.x()), static_cast<std::int16_t>(pos.y())));
}

void ProcWidget::mousePressEvent(QMouseEvent* e) { mouse(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN); }
void ProcWidget::mouseReleaseEvent(QMouseEvent* e) { mouse(e, WM_LBUTTONUP, WM_RBUTTONUP); }
void ProcWidget::mouseDoubleClickEvent(QMouseEvent* e) { mouse(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK); }
void ProcWidget::mouseMoveEvent(QMouseEvent* e) { mouse(e, WM_MOUSEMOVE, WM_MOUSEMOVE); }

void ProcWidget::closeEvent(QCloseEvent* e) {
    // The procedure decides; a window goes away only through destroy_window.
    e->ignore();
    const Hwnd hwnd = hwnd_of(this);
    if (system_close_enabled(hwnd)) call_window(hwnd, WM_CLOSE, 0, 0);
}

void ProcWidget::keyPressEvent(QKeyEvent* e) {
    const Hwnd hwnd = hwnd_of(this);
    const RecordPtr record = local_record(hwnd);
    // Alt+Space on a top-level window opens the system menu; child windows other than dialogs get
    // WM_KEYDOWN for keys that have a code; anything else outside a dialog goes to Qt.
    if (record && isWindow() && e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
        show_system_menu(hwnd, mapToGlobal(QPoint(0, 0)).x(), mapToGlobal(QPoint(0, 0)).y());
        return;
    }
    if (record && !dialog_ && !isWindow()) {
        if (const int vk = vk_of(*e)) {
            call_window(hwnd, WM_KEYDOWN, static_cast<WParam>(vk), e->isAutoRepeat() ? 0x40000001 : 1);
            return;
        }
    }
    if (!dialog_ || !record) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_F1: {
        const Hwnd focus = focus_control(this);
        // WParam is the focused control's id, or 0 when the dialog itself has the focus; LParam is
        // that handle.
        call_window(hwnd, WM_HELP, static_cast<WParam>(focus != hwnd ? get_dlg_ctrl_id(focus) : 0), focus);
        break;
    }
    case Qt::Key_Escape:
        call_window(hwnd, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED), 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter names the record's default button, IDOK until it is changed.
        call_window(hwnd, WM_COMMAND, make_wparam(static_cast<std::uint16_t>(record->defaultId), BN_CLICKED), 0);
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ProcWidget::keyReleaseEvent(QKeyEvent* e) {
    const int vk = vk_of(*e);
    // Mirrors keyPressEvent: only child windows other than dialogs get WM_KEYUP, and only for keys
    // with a code.
    if (dialog_ || isWindow() || vk == 0) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    call_window(hwnd_of(this), WM_KEYUP, static_cast<WParam>(vk), static_cast<LParam>(0xC0000001u));
}

void ProcWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Qt's handling runs first, so the widget already has the focus when the procedure hears of
    // it.
    call_window(hwnd_of(this), WM_SETFOCUS, 0, 0);
}

void ProcWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    call_window(hwnd_of(this), WM_KILLFOCUS, 0, 0);
}

void ProcWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Activation reaches only top-level windows and ends here, never also counting as an enable
    // change.
    if (e->type() == QEvent::ActivationChange && isWindow()) {
        call_window(hwnd_of(this), WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
        return;
    }
    // Only the window's own state counts: a disabled parent leaves its children's alone.
    const bool own = !testAttribute(Qt::WA_ForceDisabled);
    // own_enabled_ remembers the last state sent, so WM_ENABLE goes out once per real change of
    // the window's own state.
    if (e->type() != QEvent::EnabledChange || own == own_enabled_) return;
    own_enabled_ = own;
    call_window(hwnd_of(this), WM_ENABLE, own ? 1 : 0, 0);
}

void ProcWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (!isWindow()) return;
    // The screen position of the widget's origin, not of its frame.
    const QPoint pos = mapToGlobal(QPoint(0, 0));
    call_window(hwnd_of(this), WM_MOVE, 0, make_lparam(static_cast<std::int16_t>(pos.x()), static_cast<std::int16_t>(pos.y())));
}

void ProcWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (!isWindow()) {
        // Ignored events go on to the parent, so a right click in a child reaches the top-level
        // window.
        e->ignore();
        return;
    }
    const Hwnd hwnd = hwnd_of(this);
    if (dialog_) {
        // The control under the cursor is the nearest widget with a handle, the dialog at the last.
        Hwnd target = hwnd;
        for (const QWidget* w = childAt(e->pos()); w != nullptr && w != this; w = w->parentWidget()) {
            if (const Hwnd h = hwnd_of(w)) {
                target = h;
                break;
            }
        }
        const LParam at = make_lparam(static_cast<std::int16_t>(e->globalPos().x()), static_cast<std::int16_t>(e->globalPos().y()));
        // A nonzero answer means the dialog handled it; otherwise, as for other top-level windows,
        // the system menu opens.
        if (call_window(hwnd, WM_CONTEXTMENU, target, at) != 0) return;
    }
    show_system_menu(hwnd, e->globalPos().x(), e->globalPos().y());
}

}  // namespace vqr::platform::ui::backend
