#pragma once
// Dialogs built from resource templates. Template coordinates are dialog units, converted with
// a fixed base of 6 x 13 pixels per 4 x 8 units (the base of an 8-point dialog font): 1 unit
// across is 1.5 px, 1 unit down 1.625 px.
#include <functional>
#include <optional>
#include <string>

#include "platform/resource/templates.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace vqr::platform::ui {

// Dialog units to pixels (1 unit = 1.5 px across, 1.625 px down); results beyond int saturate.
int dlu_to_px_x(int dlu);
int dlu_to_px_y(int dlu);

// Picture bytes (PNG and other formats Qt reads) of a resource id; nullopt when missing.
using ImageResolver = std::function<std::optional<std::string>(int resource_id)>;

struct DialogParams {
    Hwnd owner = 0;
    // The dialog procedure; nonzero means handled. Unhandled WM_CLOSE becomes WM_COMMAND IDCANCEL.
    // It gets WM_INITDIALOG (lParam = initParam) once the controls exist, WM_COMMAND
    // (make_wparam(id, BN_CLICKED), control) for clicks, WM_DRAWITEM for owner-drawn buttons.
    WindowProc proc;
    ImageResolver images;  // for SS_BITMAP and SS_ICON statics; may be empty
    LParam initParam = 0;
};

// Controls by class (case-insensitive): STATIC (text, SS_BITMAP/SS_ICON pictures, SS_BLACKRECT),
// BUTTON (push, default, check box, radio, group box, owner-drawn), EDIT (single or multi-line),
// RichEdit20W / RICHEDIT50W (read-only rich text; WS_EX_RTLREADING reads right to left),
// SysListView32 and LISTBOX (lists), msctls_progress32, and registered classes.
// Controls follow WS_VISIBLE and WS_DISABLED, as in the template.

// A template with WS_EX_LAYOUTRTL lays out and reads right to left (text aligned to the right).
// A modeless dialog, shown when the template has WS_VISIBLE. 0 when it cannot be made (unknown
// control class, Qt running on another thread).
Hwnd create_dialog(const res::DialogTemplate& tmpl, const DialogParams& params);

// A modal dialog: disables the owner, shows the dialog and handles messages until end_dialog;
// then destroys it, enables the owner and answers the end code. -1 when it cannot be made; 0
// when it went away otherwise (destroyed, or WM_QUIT, which is left queued for the outer loop).
LResult dialog_box(const res::DialogTemplate& tmpl, const DialogParams& params);

// Ends a modal run with `code`; hides a modeless dialog (its owner destroys it).
bool end_dialog(Hwnd dialog, LResult code);

}  // namespace vqr::platform::ui
