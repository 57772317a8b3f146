#pragma once
// The texts the desktop itself puts around our windows, the system menu's items and the message
// boxes' buttons, in the user's language as the system shows them: German for a German user,
// English for everyone else.
#include <string>

namespace vqr::platform::ui {

// The label of a message box button by its answer (IDOK ... IDNO), or of a system menu item by
// its command (SC_RESTORE ... SC_CLOSE), with "&" before its access key; empty for another id.
std::string system_text(int id);

}  // namespace vqr::platform::ui
