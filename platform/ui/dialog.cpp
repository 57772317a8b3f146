/*
 * Builds dialogs from resource templates as Qt widgets registered as windows. create_dialog makes
 * a top-level ProcWidget whose procedure wraps the caller's, then adds each template control in
 * order. make_control matches class name and style against kControlKinds to pick a factory,
 * falling back to a registered window class. add_control registers the widget, sets its text,
 * routes button clicks to the dialog as WM_COMMAND and applies WS_DISABLED and WS_VISIBLE.
 * dialog_box runs a modal loop over create_dialog until end_dialog marks the record ended or the
 * window goes away.
 */
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/core/text.h"
#include "platform/ui/backend/menus.h"
#include "platform/ui/backend/proc_widget.h"
#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_ops.h"

namespace vqr::platform::ui {

using namespace backend;
using res::ControlTemplate;

namespace {

// Coordinates come from resource modules, so any int may arrive: the product is taken in 64
// bits and a result beyond int stops at its limit.
int scale_saturated(int dlu, int numerator, int denominator) {
    // Division truncates toward zero: 7 units across gives 42 / 4 = 10 px, and -7 gives -10 px.
    const std::int64_t px = static_cast<std::int64_t>(dlu) * numerator / denominator;
    return static_cast<int>(
        std::clamp<std::int64_t>(px, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// For example, 100 units across give 600 / 4 = 150 px.
int dlu_to_px_x(int dlu) { return scale_saturated(dlu, 6, 4); }
// For example, 100 units down give 1300 / 8 = 162 px; the half pixel is dropped.
int dlu_to_px_y(int dlu) { return scale_saturated(dlu, 13, 8); }

namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

// A check box or radio button the program checks itself (BS_CHECKBOX, BS_RADIOBUTTON).
template <class Button>
class ManualButton : public Button {
public:
    using Button::Button;

protected:
    // The empty override keeps a click from changing the check state, though clicked is still
    // emitted, so the procedure sets the state itself on WM_COMMAND.
    void nextCheckState() override {}
};

// BS_OWNERDRAW: the dialog procedure paints it on WM_DRAWITEM.
class OwnerDrawButton : public QAbstractButton {
public:
    OwnerDrawButton(QWidget* parent, int id) : QAbstractButton(parent), id_(id) {}

protected:
    // Each repaint asks the dialog procedure to draw. State bits come from press, enable and
    // focus, the rectangle is in the widget's own coordinates, and the painter is valid only
    // during the call.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QtPainter painter(p, rect());
        Uint state = 0;
        if (isDown()) state |= ODS_SELECTED;
        if (!isEnabled()) state |= ODS_DISABLED;
        if (hasFocus()) state |= ODS_FOCUS;
        DrawItem item{ODT_BUTTON, id_, state, hwnd_of(this), &painter, from_qrect(rect())};
        // WM_DRAWITEM goes to the parent's hwnd with the control id in wParam and a pointer to the
        // stack DrawItem in lParam.
        call_window(hwnd_of(parentWidget()), WM_DRAWITEM, static_cast<WParam>(id_), reinterpret_cast<LParam>(&item));
    }

private:
    int id_;
};

// What each control factory gets. The members are references, so a Build must not outlive the
// template, dialog widget and params it was made from.
struct Build {
    const ControlTemplate& ctl;
    QWidget* dialog;
    const DialogParams& params;
};

// Accepts "123" or "#123". Empty text, trailing characters or a value beyond int give nullopt.
std::optional<int> resource_id(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    int id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

QWidget* make_picture(const Build& b) {
    auto* label = new QLabel(b.dialog);
    const auto id = resource_id(b.ctl.text);
    // Without a numeric text, without a resolver, or when the resolver has nothing, the label
    // simply stays empty.
    const auto bytes = id && b.params.images ? b.params.images(*id) : std::nullopt;
    // Bytes that do not decode also leave the label without a picture.
    const auto image = bytes ? Image::decode(*bytes) : std::nullopt;
    if (image) label->setPixmap(QPixmap::fromImage(image->data().image));
    if (b.ctl.style & res::SS_CENTERIMAGE) label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* make_black_rect(const Build& b) {
    auto* frame = new QFrame(b.dialog);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::black);
    frame->setPalette(palette);
    return frame;
}

QWidget* make_label(const Build& b) {
    auto* label = new QLabel(b.dialog);
    // The masked type is compared with SS_CENTER and SS_RIGHT; any other type, SS_LEFT included,
    // aligns left.
    const Uint align = b.ctl.style & res::SS_TYPEMASK;
    label->setAlignment((align == res::SS_CENTER  ? Qt::AlignHCenter
                         : align == res::SS_RIGHT ? Qt::AlignRight
                                                  : Qt::AlignLeft) |
                        Qt::AlignTop);
    label->setWordWrap(true);
    label->setProperty(kNoPrefixProperty, (b.ctl.style & res::SS_NOPREFIX) != 0);
    if (b.ctl.style & res::SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QWidget* make_push(const Build& b) {
    auto* button = new QPushButton(b.dialog);
    // Auto-default is off so that focus does not make a button the default. Only the template's
    // BS_DEFPUSHBUTTON is drawn as the default.
    button->setAutoDefault(false);
    button->setDefault((b.ctl.style & res::BS_TYPEMASK) == res::BS_DEFPUSHBUTTON);
    return button;
}

QWidget* make_check(const Build& b) {
    const Uint type = b.ctl.style & res::BS_TYPEMASK;
    // The non-automatic types get a ManualButton that ignores clicks for its state; the automatic
    // types toggle themselves.
    QCheckBox* box = type == res::BS_CHECKBOX || type == res::BS_3STATE ? new ManualButton<QCheckBox>(b.dialog)
                                                                        : new QCheckBox(b.dialog);
    box->setTristate(type == res::BS_3STATE || type == res::BS_AUTO3STATE);
    return box;
}

QWidget* make_radio(const Build& b) {
    if ((b.ctl.style & res::BS_TYPEMASK) == res::BS_AUTORADIOBUTTON) return new QRadioButton(b.dialog);
    auto* radio = new ManualButton<QRadioButton>(b.dialog);
    // Manual radio buttons are not auto-exclusive, so checking one does not uncheck its siblings.
    // Automatic ones keep Qt's exclusivity among buttons of the same parent.
    radio->setAutoExclusive(false);
    return radio;
}

QWidget* make_group(const Build& b) { return new QGroupBox(b.dialog); }
QWidget* make_owner_draw(const Build& b) { return new OwnerDrawButton(b.dialog, b.ctl.id); }

QWidget* make_edit(const Build& b) {
    const bool read_only = (b.ctl.style & res::ES_READONLY) != 0;
    // ES_MULTILINE picks a plain-text editor; otherwise a single-line edit is made, with
    // ES_READONLY applied to either.
    if (b.ctl.style & res::ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(b.dialog);
        edit->setReadOnly(read_only);
        return edit;
    }
    auto* edit = new QLineEdit(b.dialog);
    edit->setReadOnly(read_only);
    return edit;
}

QWidget* make_rich(const Build& b) {
    auto* edit = new QTextEdit(b.dialog);
    // Rich text controls are read-only whatever the template style says.
    edit->setReadOnly(true);
    // WS_EX_RTLREADING sets both the widget's layout direction and the document's default text
    // direction.
    if (b.ctl.exStyle & res::WS_EX_RTLREADING) {
        edit->setLayoutDirection(Qt::RightToLeft);
        QTextOption option = edit->document()->defaultTextOption();
        option.setTextDirection(Qt::RightToLeft);
        edit->document()->setDefaultTextOption(option);
    }
    return edit;
}

QWidget* make_list(const Build& b) { return new QListWidget(b.dialog); }

QWidget* make_progress(const Build& b) {
    auto* bar = new QProgressBar(b.dialog);
    // The range always starts as 0..100 at position 0 with no text, whatever the template holds.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    if (b.ctl.style & res::PBS_VERTICAL) bar->setOrientation(Qt::Vertical);
    return bar;
}

// Standard control classes, searched in order; a zero mask matches every style.
struct ControlKind {
    // Compared case-insensitively with the template's class name.
    const char* className;
    // Style bits tested; a value must match under this mask.
    Uint mask;
    Uint value;
    // Factory that creates the widget with the dialog as parent.
    QWidget* (*make)(const Build&);
};
// The first matching row wins, so the specific STATIC and BUTTON styles must precede the mask-0
// catch-alls. For example, a BUTTON with BS_GROUPBOX reaches make_group before make_push, while
// BS_DEFPUSHBUTTON and any unlisted type fall to make_push. The nullptr row ends the search.
constexpr ControlKind kControlKinds[] = {
    {"STATIC", res::SS_TYPEMASK, res::SS_BITMAP, make_picture},
    {"STATIC", res::SS_TYPEMASK, res::SS_ICON, make_picture},
    {"STATIC", res::SS_TYPEMASK, res::SS_BLACKRECT, make_black_rect},
    {"STATIC", 0, 0, make_label},
    {"BUTTON", res::BS_TYPEMASK, res::BS_CHECKBOX, make_check},
    {"BUTTON", res::BS_TYPEMASK, res::BS_AUTOCHECKBOX, make_check},
    {"BUTTON", res::BS_TYPEMASK, res::BS_3STATE, make_check},
    {"BUTTON", res::BS_TYPEMASK, res::BS_AUTO3STATE, make_check},
    {"BUTTON", res::BS_TYPEMASK, res::BS_RADIOBUTTON, make_radio},
    {"BUTTON", res::BS_TYPEMASK, res::BS_AUTORADIOBUTTON, make_radio},
    {"BUTTON", res::BS_TYPEMASK, res::BS_GROUPBOX, make_group},
    {"BUTTON", res::BS_TYPEMASK, res::BS_OWNERDRAW, make_owner_draw},
    {"BUTTON", 0, 0, make_push},
    {"EDIT", 0, 0, make_edit},
    {"RichEdit20W", 0, 0, make_rich},
    {"RICHEDIT50W", 0, 0, make_rich},
    {"SysListView32", 0, 0, make_list},
    {"LISTBOX", 0, 0, make_list},
    {"msctls_progress32", 0, 0, make_progress},
    {nullptr, 0, 0, nullptr},
};

// The widget and procedure of a control; no widget when the class is unknown.
std::pair<QWidget*, WindowProc> make_control(const Build& b) {
    // A catch-all row has mask 0, so (style & 0) == 0 matches any style of that class.
    for (const ControlKind* k = kControlKinds; k->className != nullptr; ++k) {
        if (equals_nocase(b.ctl.className, k->className) && (b.ctl.style & k->mask) == k->value)
            return {k->make(b), {}};
    }
    // Only when no built-in class matches is the name looked up among registered classes. Such a
    // control gets a plain ProcWidget running that class's procedure, while built-in factories
    // leave the procedure empty.
    WindowProc proc = find_window_class(b.ctl.className);
    // An unknown class makes add_control fail, which makes create_dialog destroy the whole dialog.
    if (!proc) return {nullptr, {}};
    return {new ProcWidget(b.dialog, false), std::move(proc)};
}

Qt::WindowFlags dialog_flags(const res::DialogTemplate& t) {
    // WS_EX_TOOLWINDOW makes a tool window; anything else is a dialog, frameless when the template
    // has no WS_CAPTION.
    Qt::WindowFlags flags = (t.exStyle & res::WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog;
    if (!(t.style & res::WS_CAPTION)) flags |= Qt::FramelessWindowHint;
    if (t.exStyle & res::WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    // CustomizeWindowHint drops the default buttons, so only those added next appear: close and
    // system menu for WS_SYSMENU, minimize for WS_MINIMIZEBOX, never maximize.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.style & res::WS_SYSMENU) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (t.style & res::WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// The dialog procedure plus the default handling of a dialog.
WindowProc dialog_proc(WindowProc user) {
    // The user procedure runs first; the defaults below apply only when it answers 0 or is empty.
    return [user = std::move(user)](Hwnd h, Uint m, WParam w, LParam l) -> LResult {
        const LResult handled = user ? user(h, m, w, l) : 0;
        // An unhandled close is sent back as an IDCANCEL click, so the user procedure sees it
        // again as WM_COMMAND, and that answer is returned.
        if (handled == 0 && m == WM_CLOSE) return call_window(h, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED), 0);
        // An unhandled WM_SYSCOMMAND gets default handling, but 0 is still returned.
        if (handled == 0 && m == WM_SYSCOMMAND) default_system_command(h, w);
        return handled;
    };
}

bool add_control(Core& core, Hwnd dialog, const Build& b) {
    auto [widget, proc] = make_control(b);
    if (widget == nullptr) return false;
    auto record = std::make_shared<WindowRecord>();
    record->kind = WindowKind::control;
    record->parent = dialog;
    record->id = b.ctl.id;
    record->className = b.ctl.className;
    record->proc = std::move(proc);
    // Position and size are both scaled from dialog units and are relative to the dialog widget.
    widget->setGeometry(dlu_to_px_x(b.ctl.x), dlu_to_px_y(b.ctl.y), dlu_to_px_x(b.ctl.cx), dlu_to_px_y(b.ctl.cy));
    const Hwnd hwnd = register_window(core, record, widget);
    if (hwnd == 0) return false;
    // A picture's text names its image.
    const Uint static_type = b.ctl.style & res::SS_TYPEMASK;
    // Mirrors the STATIC picture rows of kControlKinds, whose text is a resource id rather than a
    // caption.
    const bool picture =
        equals_nocase(b.ctl.className, "STATIC") && (static_type == res::SS_BITMAP || static_type == res::SS_ICON);
    if (!picture) set_window_text(hwnd, b.ctl.text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Clicks call the dialog synchronously with the id in the low word and the control's hwnd
        // in lParam. The lambda copies everything it needs, so it does not depend on the Build.
        QObject::connect(button, &QAbstractButton::clicked, [dialog, hwnd, id = b.ctl.id] {
            call_window(dialog, WM_COMMAND, make_wparam(static_cast<std::uint16_t>(id), BN_CLICKED),
                        static_cast<LParam>(hwnd));
        });
    }
    // Only controls of registered classes have a procedure, so only they get WM_CREATE, after
    // their text is set and before enabled and visible states are applied.
    if (record->proc) core.call(record, WM_CREATE, 0, 0);
    widget->setEnabled(!(b.ctl.style & res::WS_DISABLED));
    // A control without WS_VISIBLE stays hidden.
    widget->setVisible((b.ctl.style & res::WS_VISIBLE) != 0);
    return true;
}

}  // namespace

Hwnd create_dialog(const res::DialogTemplate& tmpl, const DialogParams& params) {
    Core* core = Core::start();
    // Fails without a core, or when an owner is given that is not a UI window.
    if (core == nullptr || (params.owner != 0 && !ui_record(params.owner))) return 0;
    auto record = std::make_shared<WindowRecord>();
    record->kind = WindowKind::dialog;
    record->parent = params.owner;
    record->templateId = tmpl.id;
    record->proc = dialog_proc(params.proc);
    // Scanning runs over all controls, so the last BUTTON with BS_DEFPUSHBUTTON in template order
    // becomes the Enter target.
    for (const ControlTemplate& c : tmpl.controls) {
        if ((c.style & res::BS_TYPEMASK) == res::BS_DEFPUSHBUTTON && equals_nocase(c.className, "BUTTON"))
            record->defaultId = c.id;
    }
    auto* widget = new ProcWidget(nullptr, true);
    make_top_level(widget, params.owner, dialog_flags(tmpl));
    widget->setWindowTitle(qtext(tmpl.caption));
    // The template font is applied only when it names a face or a size, built on the widget's
    // current font.
    if (!tmpl.fontFace.empty() || tmpl.fontPoints > 0)
        widget->setFont(to_qfont(Font{tmpl.fontFace, tmpl.fontPoints}, widget->font()));
    widget->resize(dlu_to_px_x(tmpl.cx), dlu_to_px_y(tmpl.cy));
    widget->move(dlu_to_px_x(tmpl.x), dlu_to_px_y(tmpl.y));
    // A right-to-left layout reads and aligns every control's text from the right; controls keep
    // the places the template gives them.
    if (tmpl.exStyle & res::WS_EX_LAYOUTRTL) widget->setLayoutDirection(Qt::RightToLeft);
    const Hwnd hwnd = register_window(*core, record, widget);
    // Registration failure returns before any control exists.
    if (hwnd == 0) return 0;
    for (const ControlTemplate& c : tmpl.controls) {
        // One failing control destroys the dialog and every control added so far, and 0 is
        // returned.
        if (!add_control(*core, hwnd, Build{c, widget, params})) {
            destroy_window(hwnd);
            return 0;
        }
    }
    // Centring is done once the controls exist and before WM_INITDIALOG.
    if (tmpl.style & res::DS_CENTER) center_window(hwnd);
    // WM_INITDIALOG comes once all controls exist, with initParam in lParam and before the dialog
    // is shown; its answer is ignored.
    core->call(record, WM_INITDIALOG, 0, params.initParam);
    // The dialog is shown only when the template says WS_VISIBLE and the record still has its
    // widget after WM_INITDIALOG.
    if ((tmpl.style & res::WS_VISIBLE) && record->widget) widget->show();
    return hwnd;
}

LResult dialog_box(const res::DialogTemplate& tmpl, const DialogParams& params) {
    const Hwnd hwnd = create_dialog(tmpl, params);
    // -1 when creation fails, as opposed to 0 for a dialog that went away without end_dialog.
    if (hwnd == 0) return -1;
    Core& core = *Core::get();
    const RecordPtr record = core.find(hwnd);
    // The owner stays disabled for the whole modal run and is enabled again before the dialog is
    // destroyed.
    if (params.owner) enable_window(params.owner, false);
    // A procedure that called end_dialog during WM_INITDIALOG keeps the dialog from ever being
    // shown.
    if (!record->ended) show_window(hwnd, SW_SHOW);
    // The loop ends on end_dialog or once the hwnd is no longer found. The shared record stays
    // readable after the window has gone.
    run_modal_loop(core, [&] { return record->ended || !core.find(hwnd); });
    if (params.owner) enable_window(params.owner, true);
    destroy_window(hwnd);
    // 0 when the dialog went away without end_dialog.
    return record->ended ? record->endCode : 0;
}

bool end_dialog(Hwnd dialog, LResult code) {
    const RecordPtr record = ui_record(dialog);
    // Only dialogs can be ended; controls, other windows and unknown handles give false.
    if (!record || record->kind != WindowKind::dialog) return false;
    record->ended = true;
    record->endCode = code;
    // The widget is hidden, not destroyed; dialog_box or the owner destroys it.
    if (record->widget) record->widget->hide();
    // Lets a modal loop waiting for messages see the end.
    Core::get()->post(Msg{dialog, WM_NULL, 0, 0});
    return true;
}

}  // namespace vqr::platform::ui
