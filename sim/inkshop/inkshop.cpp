// The ink-shop module stand-in: the one export the tray program calls when a printer is gone.
// It forgets the printer (records it in its log) and answers 1.
#include "platform/core/text.h"
#include "sim/inkshop/inkshop_log.h"

extern "C" __attribute__((visibility("default"))) int FY07VendixCloseExW(const char16_t* printer) {
    if (printer == nullptr) return 0;
    vqr::sim::inkshop::log_closed_printer(vqr::platform::utf16_to_utf8(printer));
    return 1;
}
