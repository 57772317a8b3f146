/*
 * Turns the ink-order program's call into the ink-order pop-up. CallInkOrder2 checks the call's
 * texts and the printer, finds or creates the printer's target entry, holds a named mutex for that
 * entry and program while it runs, and gathers order type, order address, tank type and resource
 * path into an INKORDERREQUEST. CInkOrderDlgCall::DoModal loads the resource module and passes it
 * with the request to ExpInkOrderDoModal. That function records the printer in the shared library
 * state, sets up resources and the ink meters, builds CInkOrderInfo and runs CInkOrderDialog until
 * it closes.
 */
#include "status_window/ink_order_popup/ink_order_popup.h"

#include <filesystem>
#include <optional>

#include "foundation/config/dat_reader.h"
#include "foundation/config/default_settings.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/ink_order.h"
#include "ink_order/shop_url.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "session/library_state.h"
#include "session/resource_scope.h"
#include "status_window/ink_meter/ink_meter.h"
#include "status_window/ink_order_popup/ink_order_dialog.h"
#include "tray_registration/tray_registration.h"

namespace vqr {

namespace {

// Mode texts and their order types.
struct ORDERMODEROW {
    const char* pszMode;  // null ends the table
    int iOrderType;
};
constexpr ORDERMODEROW g_OrderModeTable[] = {
    {"MENU", ORDER_TYPE_MENU},     {"AUTO20", ORDER_TYPE_AUTO20}, {"AUTO10", ORDER_TYPE_AUTO10},
    {"AUTO05", ORDER_TYPE_AUTO05}, {"AUTO00", ORDER_TYPE_AUTO00}, {nullptr, 0},
};

constexpr int DIALOG_FAILED = 2;

}  // namespace

int OrderTypeOfMode(std::string_view strMode) {
    // Compares without letter case against each row up to the null one, so "auto10" gives the
    // AUTO10 type; any other text gives 0, which CallInkOrder2 takes as a reason to show nothing.
    for (const ORDERMODEROW* pRow = g_OrderModeTable; pRow->pszMode != nullptr; ++pRow) {
        if (platform::equals_nocase(strMode, pRow->pszMode)) return pRow->iOrderType;
    }
    return 0;
}

bool GetInkTankType(std::string_view strValueName, std::string_view strName, int iKind, std::string& strTankType) {
    TraceScope scope("GetInkTankType");
    TraceWrite(scope, "GetInkTankType() : start");
    // Cleared first, so every false return leaves the output empty.
    strTankType.clear();
    const std::string strDriver = DriverNameOf(scope, strName, iKind);
    if (strDriver.empty()) return false;
    const std::string strKey = DriverKeyPath(strDriver) + "\\InkOrder";
    TraceWrite(scope, "szOrderReg = %s\n", strKey.c_str());
    // Only the printer-name kind reads through the printer; any other kind reads through the
    // driver name.
    const DatSource source = iKind == PARAM_TYPE_PRINTERNAME ? DatSource::Printer(strName) : DatSource::Driver(strName);
    strTankType = DatReader().GetPrivateRegString(source, strKey, strValueName);
    if (strTankType.empty()) {
        TraceWrite(scope, "can't query value resigtry. (%s)\n", std::string(strValueName).c_str());
        return false;
    }
    TraceWrite(scope, "Exit GetInkTankType sInkTankType = %s\n", strTankType.c_str());
    return true;
}

bool GetTargetPrinterKey(std::string_view strPrinter, std::string& strKeyName) {
    const RegistryKey cList(HKEY_CURRENT_USER, REG_KLL_TARGET, false, KEY_READ);
    if (!cList.isOpen()) return false;
    // Subkeys are read by index until an empty name marks the end, so the first match wins when
    // two entries share a printer name. A matching entry whose name is not shorter than
    // MAX_PATH_UNITS is passed over and the search goes on.
    for (std::uint32_t i = 0;; ++i) {
        const std::string strSubkey = cList.enumSubkey(i);
        if (strSubkey.empty()) return false;
        RegistryKey cEntry;
        if (cEntry.openSubkey(cList, strSubkey, KEY_READ) && cEntry.readString("Name") == strPrinter &&
            strSubkey.size() < MAX_PATH_UNITS) {
            strKeyName = strSubkey;
            return true;
        }
    }
}

int ExpInkOrderDoModal(const platform::res::ResourceModule* pModule, const INKORDERREQUEST* pRequest) {
    TraceScope scope("ExpInkOrderDoModal");
    TraceWrite(scope, "Resource = %#x, lpExpInfo = %#x\n", pModule != nullptr ? 1u : 0u, pRequest != nullptr ? 1u : 0u);
    if (pModule == nullptr || pRequest == nullptr) return DIALOG_FAILED;
    LibraryState& cState = GetLibraryState();
    {
        // Written under the state's lock; CopyBaseInfo below reads it back to find the bitmap
        // module's name.
        const std::unique_lock lock = cState.Lock();
        cState.BaseInfo().SetPrinterInformation(pRequest->strPrinter, pRequest->strDriver, pRequest->strPort,
                                                pRequest->strModelID, {}, {}, nullptr);
    }
    // The bitmap module outlives the scope, which takes the override back at its end.
    std::optional<platform::res::ResourceModule> cBitmaps;
    const ResourceScope cResourceScope(*pModule);
    if (const std::string strBmp = cState.CopyBaseInfo().GetBmpResourceModule(); !strBmp.empty()) {
        TraceWrite(scope, "BmpResName : %s\n", strBmp.c_str());
        cBitmaps = platform::res::load_module(strBmp);
        if (cBitmaps) cState.m_pResourceOverride = &*cBitmaps;
    }
    // The meters are controls of classes of ours; a second run finds them registered.
    RegisterInkMeterClasses();
    CInkOrderInfo cInfo;
    if (!cInfo.ReBuildOrderInfo(pModule, *pRequest)) return DIALOG_FAILED;
    std::string strKeyName;
    // Empty when the printer has no target entry, otherwise the entry's full path under
    // REG_KLL_TARGET.
    const std::string strUserKey = GetTargetPrinterKey(pRequest->strPrinter, strKeyName)
                                       ? std::string(REG_KLL_TARGET) + "\\" + strKeyName
                                       : std::string();
    CInkOrderDialog cDialog(pModule, cInfo, strUserKey);
    return static_cast<int>(cDialog.DoModal());
}

int CInkOrderDlgCall::DoModal(const std::string& strResourcePath, const INKORDERREQUEST& request) {
    TraceScope scope("CInkOrderDlgCall::DoModal");
    TraceWrite(scope, "CInkOrderDlgCall::DoModal() : start");
    const std::optional<platform::res::ResourceModule> cModule =
        strResourcePath.empty() ? std::nullopt : platform::res::load_module(strResourcePath);
    // An empty path is never loaded; it and a module that fails to load both give 2. The module
    // stays in this frame until ExpInkOrderDoModal returns, so the dialog can use it throughout.
    if (!cModule) return DIALOG_FAILED;
    TraceWrite(scope, "Before InkOrder DoModal\n");
    const int iResult = ExpInkOrderDoModal(&*cModule, &request);
    TraceWrite(scope, "After InkOrder DoModal\n");
    return iResult;
}

void CallInkOrder2(const INKORDERCALL& call) {
    TraceScope scope("CallInkOrder2");
    TraceWrite(scope, "CallInkOrder2() : start");
    // All four names must be non-empty and the printer must pass IsMyTargetPrinter before anything
    // is read or created.
    if (call.strPrinter.empty() || call.strDriver.empty() || call.strPort.empty() || call.strModelID.empty() ||
        !IsMyTargetPrinter(call.strPrinter, PARAM_TYPE_PRINTERNAME))
        return;
    const std::string strProgram = platform::self_exe_path().filename().string();

    std::string strKeyName;
    if (!GetTargetPrinterKey(call.strPrinter, strKeyName)) {
        TraceWrite(scope, "GetTargetPrinterKey : error\n");
        TraceWrite(scope, "Printer = %s\n", call.strPrinter.c_str());
        std::string strPath;
        if (!CreateDefaultRegistry(call.strPrinter, call.strDriver, call.strModelID, call.strPort, &strPath)) {
            TraceWrite(scope, "CreateDefaultRegistry : error\n");
            return;
        }
        // The new entry's key name is the text after the last backslash of the returned path; a
        // path without one gives npos, npos + 1 wraps to 0, and the whole path is used.
        strKeyName = strPath.substr(strPath.find_last_of('\\') + 1);
    }

    // The name joins the target entry and this program's file name, so a second call for the same
    // printer from the same program finds it taken.
    const std::string strMutexName = InkOrderMutexName(strKeyName, strProgram);
    TraceWrite(scope, "mutex name : %s\n", strMutexName.c_str());
    bool bExisted = false;
    const std::optional<platform::NamedMutex> cMutex = platform::NamedMutex::create(strMutexName, &bExisted);
    // A failed create or an existing mutex shows nothing. cMutex is held until this function
    // returns, that is, until the dialog closes.
    if (!cMutex || bExisted) {
        TraceWrite(scope, "hMutex = %#x\n", cMutex ? 1u : 0u);
        return;
    }

    TraceWrite(scope, "sMode = %s\n", call.strMode.c_str());
    INKORDERREQUEST request;
    request.iOrderFlag = OrderTypeOfMode(call.strMode);
    // The mode is checked only after the mutex is taken; an unknown mode returns here and releases
    // it.
    if (request.iOrderFlag == 0) return;
    request.strPrinter = call.strPrinter;
    request.strDriver = call.strDriver;
    request.strPort = call.strPort;
    request.strModelID = call.strModelID;
    // An offer opened from a menu shows the levels the printer reports now.
    request.strInkLeft = request.iOrderFlag == ORDER_TYPE_MENU ? std::string() : call.strInkLeft;
    TraceWrite(scope, "PrinterName = %s\n", request.strPrinter.c_str());
    TraceWrite(scope, "DriverName = %s\n", request.strDriver.c_str());
    TraceWrite(scope, "PortName = %s\n", request.strPort.c_str());
    TraceWrite(scope, "ModelID = %s\n", request.strModelID.c_str());
    TraceWrite(scope, "iOderFlag = %d\n", request.iOrderFlag);
    TraceWrite(scope, "InkLeft = %s\n", request.strInkLeft.c_str());

    // Each lookup must succeed in turn: order address, tank type, then a resource path, for which
    // GetResPath must return 1 and give a non-empty path.
    if (!GetNewInkOrderURL("INK_OrderURL", call.strDriver, PARAM_TYPE_DRIVERNAME, request.strOrderURL)) return;
    TraceWrite(scope, "URL = %s\n", request.strOrderURL.c_str());
    if (!GetInkTankType("InkTankType", call.strPrinter, PARAM_TYPE_PRINTERNAME, request.strInkTankType)) {
        TraceWrite(scope, "After GetInkTankType\n");
        return;
    }
    TraceWrite(scope, "sInkTankType = %s, length = %d\n", request.strInkTankType.c_str(),
               static_cast<int>(request.strInkTankType.size()));
    std::string strResourcePath;
    if (GetResPath(call.strDriver, call.strModelID, call.strPrinter, strResourcePath) != 1 || strResourcePath.empty())
        return;
    TraceWrite(scope, "Resource path:%s\n", strResourcePath.c_str());
    TraceWrite(scope, "Color notify code:%s\n", call.strNotifyCode.empty() ? "empty" : call.strNotifyCode.c_str());
    request.strNotifyCode = call.strNotifyCode;
    request.strInkCode = call.strInkCode;
    // The dialog's result is not used.
    CInkOrderDlgCall().DoModal(strResourcePath, request);
}

}  // namespace vqr
