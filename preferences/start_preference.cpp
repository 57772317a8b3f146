/*
 * Runs the printer preferences. It chooses which of two dialog classes to show, then loads the
 * resource module, which is required, and the bitmap module, which is optional and falls back to
 * the resource module. It resolves the service name with a default, runs the dialog modally and
 * maps its end code to a PREF_* result. Only after OK does it bring the tray program in line with
 * the stored tray-icon setting: its start-up entry is registered or removed, and the program is
 * started or asked to stop.
 */
#include "preferences/start_preference.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include "foundation/dialog/dialog_base.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/profile/profile.h"
#include "platform/resource/module.h"
#include "platform/ui/message_box.h"
#include "preferences/service_program.h"
#include "preferences/vqr_env_dlg2.h"
#include "tray_registration/tray_registration.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// True for a model with the ink-shop options.
bool UsesPageTwo(const TraceScope& scope, const std::string& strPrinter, const std::string& strDriver,
                 const std::string& strSection, const std::string& strDataFile) {
    // When the driver names an SMRT_VENDIX file, page two is used only if that path exists as a
    // regular file. Without such a name, a non-empty VendixJpSiteNum entry in the data file
    // decides.
    const std::string strSmart = GetDriverValue(strDriver, strPrinter, "SMRT_VENDIX");
    TraceWrite(scope, "Smart VENDIX dll = %s\n", strSmart.c_str());
    if (strSmart.empty()) return !platform::profile::read_string(strDataFile, strSection, "VendixJpSiteNum").empty();
    std::error_code ec;
    return std::filesystem::is_regular_file(strSmart, ec);
}

}  // namespace

int StatusMonitorSetting(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                         const std::string& strSection, const std::string& strDataFile,
                         const std::string& strResource) {
    TraceScope scope("StatusMonitorSetting");
    const bool bPageTwo = UsesPageTwo(scope, strPrinter, strDriver, strSection, strDataFile);
    // Without the resource module no dialog can be built, so the user is told and PREF_NO_DIALOG
    // is returned.
    const std::optional<platform::res::ResourceModule> cResource = platform::res::load_module(strResource);
    if (!cResource) {
        ui::message_box(0, "Cannot link Resource Dll", "Vequor", ui::MB_OK | ui::MB_ICONERROR);
        return PREF_NO_DIALOG;
    }
    std::string strBmp;
    GetBmpDllPath(strDriver, strSection, strPrinter, strBmp);
    // This module may fail to load; the pictures then come from the resource module (see param
    // below).
    const std::optional<platform::res::ResourceModule> cBitmaps = platform::res::load_module(strBmp);
    // An empty internal name from the driver falls back to DEFAULT_SERVICE_NAME.
    std::string strService = GetDriverValue(strDriver, strPrinter, "VQRSRV_INTERNALNAME");
    if (strService.empty()) strService = DEFAULT_SERVICE_NAME;

    // The dialog loads its templates and pictures from the resource module for as long as it runs.
    const CResourceModuleScope cScope(&*cResource);
    const ENVDLGPARAM param{strPrinter,  strDriver,  strPort,     strSection,
                            strDataFile, strService, &*cResource, cBitmaps ? &*cBitmaps : &*cResource};
    // DoModal giving -1 means the dialog could not be created, which maps to PREF_NO_DIALOG below.
    LResult nResult = -1;
    if (bPageTwo) {
        nResult = CVqrEnvDlg2(param).DoModal();
    } else {
        nResult = CVqrEnvDlg(param).DoModal();
    }
    TraceWrite(scope, "DoModal = %d\n", static_cast<int>(nResult));
    switch (nResult) {
    case ui::IDOK: {
        // The tray program follows the choice just stored: registered for log-on and started, or,
        // with the icon switched off, its entry removed and the running program asked to go.
        std::uint32_t dwTrayIcon = 1;
        GetTrayIconInfo(strPrinter, dwTrayIcon);
        // Any nonzero setting keeps the tray program (1); 0 removes it.
        const int iKeep = dwTrayIcon != 0 ? 1 : 0;
        RegStartupEntry(iKeep, strPrinter, strDriver, strPort, strSection);
        StartTrayIconExe(iKeep, strPrinter, strDriver, strPort, strSection);
        return PREF_OK;
    }
    case ui::IDCANCEL:
        return PREF_CANCEL;
    case -1:
        return PREF_NO_DIALOG;
    default:
        // Any end code other than OK, Cancel or -1 becomes PREF_OTHER.
        return PREF_OTHER;
    }
}

}  // namespace vqr
