#pragma once
// Window messages of the progress meter and the watchdog's owner.
#include "platform/ui/types.h"

namespace vqr {

enum : platform::ui::Uint {
    WM_USERADDJOB = platform::ui::WM_USER + 5,          // wParam option, lParam spooler job id
    WM_PROGRESSIF_STATUS = platform::ui::WM_USER + 30,  // wParam 0 from the meter, lParam spooler job id
    WM_PROGRESSIF_WAIT = platform::ui::WM_USER + 31,    // wParam 0, lParam spooler job id
    WM_USERUPDATE = platform::ui::WM_USER + 50,         // wParam 1: status update request after a stall
};

}  // namespace vqr
