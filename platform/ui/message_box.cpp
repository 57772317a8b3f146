/*
 * Shows a standard message box as a modal Qt dialog that is also registered as a window of its
 * own. message_box looks up the box type in kBoxTypes, builds the QMessageBox with captions, icon,
 * buttons and layout options, then registers a WindowRecord for it. It disables the owner and runs
 * a modal loop until a button sets the answer or the window disappears. Afterwards it re-enables
 * the owner and destroys the window.
 */
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/backend/box_buttons.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/system_texts.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr::platform::ui {

using namespace backend;

namespace {

// Buttons of each box type, left to right, and the answer of Escape (0: the box cannot be escaped).
struct BoxType {
    Uint type;
    int answers[3];
    int escape;
};
// The 0xFFFFFFFF entry ends the search; within a row, a zero in answers ends the button list.
constexpr BoxType kBoxTypes[] = {
    {MB_OK, {IDOK}, IDOK},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
    {MB_YESNO, {IDYES, IDNO}, 0},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
    {0xFFFFFFFFu, {}, 0},
};

QMessageBox::Icon box_icon(Uint type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace

int message_box(Hwnd owner, std::string_view text, std::string_view caption, Uint type) {
    const BoxType* kind = kBoxTypes;
    while (kind->type != 0xFFFFFFFFu && kind->type != (type & MB_TYPEMASK)) ++kind;
    Core* core = Core::start();
    // An unknown type (the search stopped on the end entry) or an owner with no record answers 0
    // before anything is created.
    if (core == nullptr || kind->type == 0xFFFFFFFFu || (owner != 0 && !ui_record(owner))) return 0;

    auto* box = new QMessageBox();
    make_top_level(box, owner, Qt::Dialog | ((type & MB_TOPMOST) ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
    box->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    box->setIcon(box_icon(type));
    if (type & MB_RTLREADING) box->setLayoutDirection(Qt::RightToLeft);
    if (type & MB_RIGHT) {
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // MB_DEFBUTTON2 (0x100) gives index 1, the second button. An index past the last button, such
    // as MB_DEFBUTTON3 with MB_OK, makes no button default here.
    const std::size_t default_index = (type & MB_DEFMASK) >> 8;
    for (std::size_t i = 0; i < 3 && kind->answers[i] != 0; ++i) {
        QPushButton* button = box->addButton(standard_button(kind->answers[i]));
        button->setText(QString::fromStdString(system_text(kind->answers[i])));
        if (i == default_index) box->setDefaultButton(button);
        // Only types whose escape answer is non-zero get an escape button, so Abort/Retry/Ignore
        // and Yes/No cannot be escaped.
        if (kind->answers[i] == kind->escape) box->setEscapeButton(button);
    }

    auto record = std::make_shared<WindowRecord>();
    record->kind = WindowKind::message_box;
    record->parent = owner;
    const Hwnd hwnd = register_window(*core, record, box);
    if (hwnd == 0) return 0;
    int answer = 0;
    // The posted WM_NULL wakes the modal loop so it re-checks its condition once the answer is
    // set.
    QObject::connect(box, &QMessageBox::buttonClicked, [&answer, box, hwnd](QAbstractButton* button) {
        answer = answer_of(box->standardButton(button));
        Core::get()->post(Msg{hwnd, WM_NULL, 0, 0});
    });
    if (owner) enable_window(owner, false);
    box->open();
    if (type & MB_SETFOREGROUND) set_foreground_window(hwnd);
    // The loop also ends if the window's record is gone; the answer is then still 0.
    run_modal_loop(*core, [&] { return answer != 0 || !core->find(hwnd); });
    // The handler holds a reference to the local answer, so it is disconnected before the function
    // returns.
    QObject::disconnect(box, &QMessageBox::buttonClicked, nullptr, nullptr);
    if (owner) enable_window(owner, true);
    destroy_window(hwnd);
    return answer;
}

}  // namespace vqr::platform::ui
