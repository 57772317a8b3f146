/*
 * Bridges Qt widget events to window procedures. Each ProcWidget turns paint, mouse, close and key
 * events into WM_ messages for the procedure of the record its hwnd property names. hwnd_of reads
 * that property. call_window looks up the record and calls it through Core, answering 0 when the
 * object, the property or the record is absent. A widget made as a dialog also maps Escape to an
 * IDCANCEL click and Enter to a click on the record's default button id.
 */
#include "platform/ui/detail/proc_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>

#include "platform/ui/detail/core.h"
#include "platform/ui/detail/qt_painter.h"
#include "platform/ui/detail/windows.h"

namespace vqr::platform::ui::detail {
namespace {

// Key-state bits that mouse() ORs into the wParam of mouse messages.
constexpr WParam MK_LBUTTON = 0x1;
constexpr WParam MK_RBUTTON = 0x2;

}  // namespace

Hwnd hwnd_of(const QObject* object) { return object ? object->property(kHwndProperty).toUInt() : 0; }

LResult call_window(Hwnd hwnd, Uint message, WParam wParam, LParam lParam) {
    const RecordPtr record = local_record(hwnd);
    return record ? Core::get()->call(record, message, wParam, lParam) : 0;
}

ProcWidget::ProcWidget(QWidget* parent, bool dialog) : QWidget(parent), dialog_(dialog) { setMouseTracking(true); }

void ProcWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    QtPainter painter(p, e->rect());
    // The Painter pointer travels in wParam and lives only during this call, so a procedure must
    // not keep it.
    call_window(hwnd_of(this), WM_PAINT, reinterpret_cast<WParam>(static_cast<Painter*>(&painter)), 0);
}

void ProcWidget::mouse(QMouseEvent* e, Uint left_message, Uint right_message) {
    // Any button other than the right one picks the left message, including no button at all for
    // moves.
    const Uint message = e->button() == Qt::RightButton ? right_message : left_message;
    WParam keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    const QPoint pos = e->position().toPoint();
    // Coordinates are cast to 16 bits before packing, so positions outside -32768..32767 wrap.
    call_window(hwnd_of(this), message, keys, make_lparam(static_cast<std::int16_t>(pos.x()), static_cast<std::int16_t>(pos.y())));
}

void ProcWidget::mousePressEvent(QMouseEvent* e) { mouse(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN); }
void ProcWidget::mouseReleaseEvent(QMouseEvent* e) { mouse(e, WM_LBUTTONUP, WM_RBUTTONUP); }
void ProcWidget::mouseDoubleClickEvent(QMouseEvent* e) { mouse(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK); }
void ProcWidget::mouseMoveEvent(QMouseEvent* e) { mouse(e, WM_MOUSEMOVE, WM_MOUSEMOVE); }

void ProcWidget::closeEvent(QCloseEvent* e) {
    // The procedure decides; a window goes away only through destroy_window.
    e->ignore();
    call_window(hwnd_of(this), WM_CLOSE, 0, 0);
}

void ProcWidget::keyPressEvent(QKeyEvent* e) {
    const Hwnd hwnd = hwnd_of(this);
    const RecordPtr record = local_record(hwnd);
    // Widgets not made as dialogs, and widgets whose record is gone, get Qt's default key
    // handling.
    if (!dialog_ || !record) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        call_window(hwnd, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED), 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The default id is cast to 16 bits to fit the low word of wParam.
        call_window(hwnd, WM_COMMAND, make_wparam(static_cast<std::uint16_t>(record->defaultId), BN_CLICKED), 0);
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

}  // namespace vqr::platform::ui::detail
