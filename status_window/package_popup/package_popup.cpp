/*
 * Decides whether and how to show the package pop-up for one ink. CallPackagePopUp checks the six
 * call texts and binds the driver add-in. It then requires the user's IC_JP key to be open and not
 * disabled, and holds a named mutex keyed by printer and ink for as long as the pop-up runs. Next
 * it reads the install path and model ID from the printer's driver data, loads the resource and
 * bitmap modules, and fills a PACKAGEPOPUP. It picks version 2 only when the site number, URL
 * format, second dialog and ink table are all present. GetShopSiteNo and PackageStateText supply
 * the site number and the state text, and the chosen frame runs modally.
 */
#include "status_window/package_popup/package_popup.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "alerts/ink_monitor/ink_monitor.h"
#include "foundation/config/dat_reader.h"
#include "foundation/config/default_settings.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/root.h"
#include "platform/kernel/named_mutex.h"
#include "platform/profile/profile.h"
#include "session/driver_addin.h"
#include "session/resource_scope.h"
#include "status_window/package_popup/main_frame.h"

namespace vqr {

namespace {

constexpr int IDS_PACKAGE_URL = 31139;
constexpr const char* SHOP_DATA_FILE = "KALMO/VENDIXJP.DAT";
constexpr const char* SHOP_KEY = "software\\KALMO\\VENDIX_JP";

}  // namespace

// Only "L" and, in version 2, "LH" are matched; everything else, including an empty or unknown
// status, gives "End". For example ("LH", false) gives "End" and ("LH", true) gives "Low2".
std::string PackageStateText(const std::string& strInkStatus, bool bVersion2) {
    if (strInkStatus == "L") return "Low";
    if (bVersion2 && strInkStatus == "LH") return "Low2";
    return "End";
}

// Each source is read only when the one before gave an empty string. The profile step is skipped
// when strProfile is empty, and the result is empty when all three are empty.
std::string GetShopSiteNo(const std::string& strProfile, const std::string& strModelID) {
    std::string strSiteNo =
        platform::profile::read_string(platform::common_appdata_dir() / SHOP_DATA_FILE, "ShopInfo", "SiteNo", "");
    if (strSiteNo.empty()) strSiteNo = RegistryKey(HKEY_LOCAL_MACHINE, SHOP_KEY, false, KEY_READ).readString("SiteNo");
    if (strSiteNo.empty() && !strProfile.empty())
        strSiteNo = platform::profile::read_string(strProfile, strModelID, "VendixJpSiteNum", "");
    return strSiteNo;
}

void CallPackagePopUp(const PACKAGECALL& call) {
    TraceScope scope("CallPackagePopUp");
    TraceWrite(scope, "CallPackagePopUp() : start");
    TraceWrite(scope, "csPrinterName = %s\n", call.strPrinter.c_str());
    TraceWrite(scope, "csDriverName = %s\n", call.strDriver.c_str());
    TraceWrite(scope, "csPortName = %s\n", call.strPort.c_str());
    TraceWrite(scope, "csMdlID = %s\n", call.strModelID.c_str());
    TraceWrite(scope, "csInkNumber = %s\n", call.strInkNumber.c_str());
    TraceWrite(scope, "csInkStatus = %s\n", call.strInkStatus.c_str());
    // Any empty call text or a failed driver binding ends the call silently; only the values
    // traced above show what came in.
    if (call.strPrinter.empty() || call.strDriver.empty() || call.strPort.empty() || call.strModelID.empty() ||
        call.strInkNumber.empty() || call.strInkStatus.empty() || !BindDriverAddin(call.strDriver))
        return;

    std::string strUserKey;
    // EnsureTargetKey fills strUserKey, the per-user key path that IC_JP is opened under and that
    // the pop-up keeps.
    if (EnsureTargetKey(call.strPrinter, call.strPort, call.strModelID, strUserKey, nullptr) != ENSURE_TARGET_OK)
        return;
    const RegistryKey cIcKey(HKEY_CURRENT_USER, strUserKey + "\\IC_JP", false, KEY_READ);
    // A missing IC_JP key counts like Disable == 1. An absent Disable value reads as 0 and lets
    // the pop-up show.
    if (!cIcKey.isOpen() || cIcKey.readDword("Disable", 0) == 1) return;

    // The ink's pop-up, or the ink monitor program's for the same ink, is up already.
    const std::string strMutexName = InkMonitorMutexName(call.strPrinter, call.strInkNumber);
    bool bExisted = false;
    // bExisted is tested before the optional, so when the name already exists the call returns
    // even if a handle came back. cMutex lives to the end of the function, so the name stays held
    // while the modal frame runs.
    const std::optional<platform::NamedMutex> cMutex = platform::NamedMutex::create(strMutexName, &bExisted);
    if (bExisted) {
        TraceWrite(scope, "OpenMutex success !!\n");
        return;
    }
    if (!cMutex) {
        TraceWrite(scope, "CreateMutex failed !!\n");
        return;
    }

    DatReader cDatReader;
    const DatSource source = DatSource::Printer(call.strPrinter);
    const std::string strDriverKey = DriverKeyPath(call.strDriver);
    const std::string strInstallPath = cDatReader.GetPrivateRegString(source, strDriverKey, "InstallPath");
    // This model ID, read from the printer's driver data, replaces call.strModelID, which is only
    // checked for being non-empty. All later lookups and the pop-up use it.
    const std::string strModelID = cDatReader.GetPrivateRegString(source, strDriverKey, "ModelID");
    std::string strProfile;
    GetProfilePath(call.strDriver, strModelID, call.strPrinter, strProfile);
    if (strProfile.empty() || strInstallPath.empty() || strModelID.empty()) return;

    std::string strResourcePath;
    std::string strBitmapPath;
    GetResPath(call.strDriver, strModelID, call.strPrinter, strResourcePath);
    GetBmpDllPath(call.strDriver, strModelID, call.strPrinter, strBitmapPath);
    // Both modules must load. They are declared before pFrame, so they are destroyed after the
    // frame that holds raw pointers to them.
    const std::optional<platform::res::ResourceModule> cResource = platform::res::load_module(strResourcePath);
    const std::optional<platform::res::ResourceModule> cBitmaps = platform::res::load_module(strBitmapPath);
    if (!cResource || !cBitmaps) return;

    PACKAGEPOPUP popup;
    popup.strPrinter = call.strPrinter;
    popup.strDriver = call.strDriver;
    popup.strPort = call.strPort;
    popup.strInkNumber = call.strInkNumber;
    popup.strModelID = strModelID;
    popup.strUserKey = strUserKey;
    popup.strSiteNo = GetShopSiteNo(strProfile, strModelID);
    popup.strUrlFormat = cResource->string(IDS_PACKAGE_URL);
    const bool bDialog2 = cResource->exists(platform::res::ResourceType::Dialog, IDD_PACKAGE_POPUP2);
    const bool bInkTable = cResource->exists(platform::res::ResourceType::RcData, IDR_PACKAGE_INK_TABLE);
    TraceWrite(scope, "csSiteNo = %s\n", popup.strSiteNo.c_str());
    TraceWrite(scope, "csUrl(for resource) = %s\n", popup.strUrlFormat.c_str());
    TraceWrite(scope, "hDlgV2Rsrc(for resource) = %d\n", bDialog2 ? 1 : 0);
    TraceWrite(scope, "hInkTblRsrc(for resource) = %d\n", bInkTable ? 1 : 0);
    // Version 2 needs all four: a site number, a URL format string, the second dialog template and
    // the ink table resource. Missing any one falls back to version 1, where "LH" shows as "End".
    const bool bVersion2 = !popup.strSiteNo.empty() && !popup.strUrlFormat.empty() && bDialog2 && bInkTable;
    popup.strState = PackageStateText(call.strInkStatus, bVersion2);

    // The scope object lives until the function returns, so it covers both the frame's
    // construction and DoModal.
    const ResourceScope cResourceScope(*cResource);
    std::unique_ptr<CMainFrameBase> pFrame;
    if (bVersion2) {
        TraceWrite(scope, "Execute VENDIX Version 2\n");
        // popup is moved into the frame and is not touched after this branch.
        pFrame = std::make_unique<CMainFrame2>(&*cResource, &*cBitmaps, std::move(popup));
    } else {
        TraceWrite(scope, "Execute VENDIX Version 1\n");
        pFrame = std::make_unique<CMainFrame>(&*cResource, &*cBitmaps, std::move(popup));
    }
    pFrame->DoModal();
}

}  // namespace vqr
