/*
 * Maps message-box answer codes to Qt standard buttons in both directions through one table; its
 * last entry {0, NoButton} stops both searches, so any lookup with no match returns that entry.
 */
#pragma once
// Message box answers and the Qt buttons that give them.
#include <QMessageBox>

#include "platform/ui/types.h"

namespace vqr::platform::ui::backend {

struct BoxButton {
    int answer;
    QMessageBox::StandardButton button;
};
inline constexpr BoxButton kBoxButtons[] = {
    {IDOK, QMessageBox::Ok},         {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry},   {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},         {0, QMessageBox::NoButton},
};

// Example: IDRETRY stops at the fourth entry and gives Retry; an answer not in the table reaches
// the end and gives NoButton.
inline QMessageBox::StandardButton standard_button(int answer) {
    const BoxButton* b = kBoxButtons;
    while (b->answer != 0 && b->answer != answer) ++b;
    return b->button;
}

inline int answer_of(QMessageBox::StandardButton button) {
    const BoxButton* b = kBoxButtons;
    while (b->answer != 0 && b->button != button) ++b;
    return b->answer;
}

}  // namespace vqr::platform::ui::backend
