// PrVendixPopUp and PrPackagePopUp: the ink-order pop-up, called by the driver's ink-order program,
// and the package pop-up of an ink, called by the driver's programs.
#include "foundation/guards/export_guard.h"
#include "foundation/trace/trace_log.h"
#include "monitor_api/vqrmon.h"
#include "session/driver_addin.h"
#include "session/export_args.h"
#include "status_window/ink_order_popup/ink_order_popup.h"
#include "status_window/package_popup/package_popup.h"

int PrVendixPopUp(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                  const char16_t* pszModelId, const char16_t* pszMode, const char16_t* pszInkLeft,
                  const char16_t* pszNotifyCode, const char16_t* pszInkCode) {
    vqr::GuardExport(1, [&] {
        vqr::TraceScope scope("PrVendixPopUp");
        const vqr::INKORDERCALL call{vqr::ArgText(pszPrinter),    vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                     vqr::ArgText(pszModelId),    vqr::ArgText(pszMode),   vqr::ArgText(pszInkLeft),
                                     vqr::ArgText(pszNotifyCode), vqr::ArgText(pszInkCode)};
        // Registry reads that fail directly can go through the driver's add-in module.
        vqr::BindDriverAddin(call.strDriver);
        vqr::CallInkOrder2(call);
        return 1;
    });
    return 1;
}

int PrPackagePopUp(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                   const char16_t* pszModelId, const char16_t* pszInkNumber, const char16_t* pszInkStatus) {
    vqr::GuardExport(1, [&] {
        vqr::CallPackagePopUp(vqr::PACKAGECALL{vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                               vqr::ArgText(pszModelId), vqr::ArgText(pszInkNumber),
                                               vqr::ArgText(pszInkStatus)});
        return 1;
    });
    return 1;
}
