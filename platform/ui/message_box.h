#pragma once
// Standard message boxes. Each box is a window of its own while shown, so the automation
// interface can find, read and answer it.
#include <string_view>

#include "platform/ui/types.h"

namespace vqr::platform::ui {

enum : Uint {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
    MB_RIGHT = 0x80000,        // text aligned to the right
    MB_RTLREADING = 0x100000,  // laid out and read right to left
};

// Shows a modal box (UI thread; the owner is disabled meanwhile) and answers the button
// pressed: IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES or IDNO. 0 when it cannot be shown
// or WM_QUIT arrives first (the quit stays queued).
int message_box(Hwnd owner, std::string_view text, std::string_view caption, Uint type);

}  // namespace vqr::platform::ui
