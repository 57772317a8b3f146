#pragma once
// The widget behind plain windows, windows of registered classes and dialogs: paint and mouse
// input go to the procedure (WM_PAINT with a Painter, WM_?BUTTON*, WM_MOUSEMOVE), so do keys
// (WM_KEYDOWN/UP), focus (WM_SETFOCUS/KILLFOCUS) and enabling (WM_ENABLE); the close box asks it
// (WM_CLOSE) unless the system menu's Close is greyed; in a dialog Escape and Enter become
// WM_COMMAND for IDCANCEL and the default button, F1 becomes WM_HELP and a right click first asks
// the dialog with WM_CONTEXTMENU. A top-level window opens its system menu on a
// right click into it or Alt+Space. A top-level window also hears of its moves (WM_MOVE, with
// the client area's screen position) and of its activation (WM_ACTIVATE, WA_ACTIVE/WA_INACTIVE).
#include <QWidget>

#include "platform/ui/types.h"

namespace vqr::platform::ui::backend {

// Every widget that is a window carries its handle in this property.
inline constexpr char kHwndProperty[] = "vqr.hwnd";
Hwnd hwnd_of(const QObject* object);

// Runs the procedure of a window of this process; 0 when it is gone.
LResult call_window(Hwnd hwnd, Uint message, WParam wParam, LParam lParam);

class ProcWidget : public QWidget {
public:
    ProcWidget(QWidget* parent, bool dialog);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void mouse(QMouseEvent* e, Uint left_message, Uint right_message);

    bool dialog_;
    bool own_enabled_ = true;
};

}  // namespace vqr::platform::ui::backend
