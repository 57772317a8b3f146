// PrIconInstall and PrEntryIconDlg: the tray program's installation for a driver's printers, and
// the question whether a printer gets an icon.
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "foundation/guards/export_guard.h"
#include "session/resource_scope.h"
#include "monitor_api/vqrmon.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/wait.h"
#include "platform/resource/module.h"
#include "platform/ui/window.h"
#include "session/driver_addin.h"
#include "session/export_args.h"
#include "session/library_state.h"
#include "tray_registration/entry_icon_dlg.h"
#include "tray_registration/entry_icon_mutex.h"
#include "tray_registration/tray_registration.h"

namespace vqr {

namespace {

// Takes the machine-wide installation mutex: a caller that finds it blocks until it is gone
// (woken by its release, not by polling), then makes it its own.
std::optional<platform::NamedMutex> AcquireIconInstallMutex() {
    // This loops because another process can create the mutex between the end of the wait and
    // create; bExisted then shows it is not ours, and the wait starts again.
    for (;;) {
        platform::NamedMutex::wait_while_exists(START_CALLING_ICON_MUTEX, platform::kInfinite);
        bool bExisted = false;
        std::optional<platform::NamedMutex> hMutex =
            platform::NamedMutex::create(START_CALLING_ICON_MUTEX, &bExisted, true);
        // When the mutex cannot be made at all, nullopt lets the caller install without it.
        if (!hMutex) return std::nullopt;
        if (!bExisted) return hMutex;
    }
}

// Binds the driver's add-in, then runs StartCallingIcon while holding the installation mutex, or
// without it when the mutex cannot be made; this body always answers 1.
int IconInstall(const std::string& strPrinter, const std::string& strDriver, const std::string& strModelId) {
    TraceScope cTrace("PrIconInstall()");
    TraceWrite(cTrace, "Printer = %s, Driver = %s, ModelID = %s\n", strPrinter.c_str(), strDriver.c_str(),
               strModelId.c_str());
    BindDriverAddin(strDriver);
    std::optional<platform::NamedMutex> hMutex = AcquireIconInstallMutex();
    if (!hMutex) TraceWrite(cTrace, "error : the installation mutex cannot be made\n");
    StartCallingIcon(strPrinter, strDriver, strModelId);
    // The mutex is released only after StartCallingIcon has returned, so installations for
    // different printers run one at a time.
    if (hMutex) hMutex->unlock();
    return 1;
}

// A module the record names by absolute path; nullopt when it does not load.
std::optional<platform::res::ResourceModule> LoadNamedModule(const TraceScope& cTrace, const std::string& strPath) {
    // A relative or empty path is refused without any attempt to load it.
    if (!std::filesystem::path(strPath).is_absolute()) {
        TraceWrite(cTrace, "error : no module path \"%s\"\n", strPath.c_str());
        return std::nullopt;
    }
    std::optional<platform::res::ResourceModule> cModule(std::in_place, std::filesystem::path(strPath));
    if (!cModule->is_loaded()) {
        TraceWrite(cTrace, "error : cannot load %s\n", strPath.c_str());
        return std::nullopt;
    }
    return cModule;
}

// Records the printer in the shared state, takes a copy and releases the lock, so the modal dialog
// never holds the library lock while it waits for the user. It needs both resource modules, the
// printer's user key and the per-printer entry mutex, and it answers -1 when any of them is
// missing. It answers 0 once the dialog has run.
int EntryIconDlg(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                 const std::string& strModelId) {
    TraceScope cTrace("PrEntryIconDlg()");
    TraceWrite(cTrace, "Printer = %s, Driver = %s, Port = %s, ModelID = %s\n", strPrinter.c_str(), strDriver.c_str(),
               strPort.c_str(), strModelId.c_str());
    LibraryState& cState = GetLibraryState();
    std::unique_lock lock = cState.Lock();
    int iCreated = 0;
    if (cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, "", "", &iCreated) < 0) {
        return -1;
    }
    // The copy keeps the printer's values fixed after the lock is released and other exports
    // change the state.
    const CBaseInfo cBaseInfo = cState.BaseInfo();
    lock.unlock();

    const std::optional<platform::res::ResourceModule> cResource =
        LoadNamedModule(cTrace, cBaseInfo.GetResourceModule());
    // The bitmap module is tried only after the resource module has loaded.
    const std::optional<platform::res::ResourceModule> cBitmaps =
        cResource ? LoadNamedModule(cTrace, cBaseInfo.GetBmpResourceModule()) : std::nullopt;
    if (!cResource || !cBitmaps) return -1;
    const ResourceScope cResourceScope(*cResource);
    cState.m_pResourceOverride = &*cBitmaps;

    const RegistryKey cKey(HKEY_CURRENT_USER, cBaseInfo.GetCurrentUserKey(), false, KEY_ALL_ACCESS);
    if (!cKey.isOpen()) {
        TraceWrite(cTrace, "error : the printer's key cannot be opened\n");
        return -1;
    }
    std::optional<platform::NamedMutex> hMutex;
    // A false return is traced as a multiple-execution error and the dialog is not shown.
    if (!CreateEntryIconMutex(cBaseInfo.GetPrinterName(), hMutex)) {
        TraceWrite(cTrace, "Error CreateMutex(muiti execute error)\n");
        return -1;
    }
    CEntryIconDlg cDialog(0, &*cResource, &*cBitmaps);
    if (cDialog.DoModal() == platform::ui::IDOK) {
        TraceWrite(cTrace, "EntryDlg ID = OK\n");
        // After OK the printer is registered for start-up and the tray program is started, both
        // with the values recorded above.
        RegStartupEntry(1, cBaseInfo.GetPrinterName(), cBaseInfo.GetDriverName(), cBaseInfo.GetPortName(),
                        cBaseInfo.GetModelID());
        StartTrayIconExe(1, cBaseInfo.GetPrinterName(), cBaseInfo.GetDriverName(), cBaseInfo.GetPortName(),
                         cBaseInfo.GetModelID());
    } else {
        TraceWrite(cTrace, "EntryDlg ID = Cancel\n");
        // Any result other than IDOK, not only Cancel, records in the printer's key that it gets
        // no tray icon.
        cKey.writeDword("TrayIconEnable", 0);
    }
    return 0;
}

}  // namespace

}  // namespace vqr

int PrIconInstall(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszModelId) {
    return vqr::GuardExport(1, [&] {
        return vqr::IconInstall(vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszModelId));
    });
}

int PrEntryIconDlg(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                   const char16_t* pszModelId) {
    // Every string argument goes through ArgText, so a null argument reaches EntryIconDlg as an
    // empty string.
    return vqr::GuardExport(-1, [&] {
        return vqr::EntryIconDlg(vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                 vqr::ArgText(pszModelId));
    });
}
