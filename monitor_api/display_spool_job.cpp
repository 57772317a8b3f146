// PrDisplaySpoolJob: the printer's queue window, run on the caller's thread until it closes.
#include <cstdint>
#include <string>

#include "foundation/trace/trace_log.h"
#include "session/driver_addin.h"
#include "monitor_api/vqrmon.h"
#include "session/export_args.h"
#include "foundation/guards/export_guard.h"
#include "status_window/spool_queue/spool_queue_wnd.h"

namespace vqr {

namespace {

// The window runs on the calling thread under a trace scope named after the export.
int DisplaySpoolJob(const std::string& strPrinter, std::uint32_t hParent) {
    TraceScope cTrace("PrDisplaySpoolJob()");
    TraceWrite(cTrace, "Printer = %s, hParent = %#x\n", strPrinter.c_str(), hParent);
    // An empty printer name, which is also what a null argument becomes, shows nothing and answers
    // -1.
    if (strPrinter.empty()) return -1;
    BindDriverAddinOfPrinter(strPrinter);
    CSpoolQueueWnd cQueue(strPrinter);
    // This blocks until the window is closed; its result is not passed on, so every shown window
    // answers 0.
    cQueue.DoModal(hParent);
    return 0;
}

}  // namespace

}  // namespace vqr

int PrDisplaySpoolJob(const char16_t* pszPrinter, std::uint32_t hParent) {
    return vqr::GuardExport(0, [&] { return vqr::DisplaySpoolJob(vqr::ArgText(pszPrinter), hParent); });
}
