#pragma once
// The ink-order pop-up's way in: the driver's ink-order program calls the library with the texts
// it was started with, and the library checks the caller and the printer, keeps a second pop-up
// for the printer from opening, gathers the order address, tank type and resource module, and
// runs CInkOrderDialog.
#include <string>
#include <string_view>

#include "platform/resource/module.h"
#include "status_window/ink_order_popup/ink_order_info.h"

namespace vqr {

// The eight texts of the ink-order program's call.
struct INKORDERCALL {
    std::string strPrinter;
    std::string strDriver;
    std::string strPort;
    std::string strModelID;
    std::string strMode;  // "MENU", "AUTO20", "AUTO10", "AUTO05" or "AUTO00", any letter case
    std::string strInkLeft;
    std::string strNotifyCode;
    std::string strInkCode;
};

// The order type of a mode text; 0 for an unknown mode.
int OrderTypeOfMode(std::string_view strMode);

// Shows the pop-up when every check passes; returns after it closed or when nothing is shown.
void CallInkOrder2(const INKORDERCALL& call);

// "InkTankType" under the driver's "InkOrder" key (the driver of a printer for kind 1, the name
// itself for kind 2). False when it is empty.
bool GetInkTankType(std::string_view strValueName, std::string_view strName, int iKind, std::string& strTankType);

// The name of the printer's "KLLTarget" entry (its "Name" equal to the printer, letter case
// counting). False when there is none.
bool GetTargetPrinterKey(std::string_view strPrinter, std::string& strKeyName);

// Runs the dialog on the module at `strResourcePath`: its result, or 2 when the module is missing.
class CInkOrderDlgCall {
public:
    int DoModal(const std::string& strResourcePath, const INKORDERREQUEST& request);
};

// Runs the dialog on `pModule` for `request`; 2 when either is missing or the order information
// cannot be built.
int ExpInkOrderDoModal(const platform::res::ResourceModule* pModule, const INKORDERREQUEST* pRequest);

}  // namespace vqr
