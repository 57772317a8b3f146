// PrStartView: the status window of one printer, run on the caller's thread until it closes.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_file_builder.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/run_entry.h"
#include "foundation/config/target_keys.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/guards/export_guard.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "monitor_api/vqrmon.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/resource/module.h"
#include "session/export_args.h"
#include "session/library_state.h"
#include "session/resource_scope.h"
#include "session/timer_num.h"
#include "status_window/detail/detail.h"
#include "status_window/ink_meter/ink_meter.h"
#include "tray_registration/entry_icon_mutex.h"

namespace vqr {

namespace {

// The status window form whose job block is handed over only when it holds more than a header word.
constexpr int VIEW_TYPE_PROGRESS = 3;

struct MODELSETTING {
    const char* pszKey;  // nullptr ends the table
    std::atomic<int> LibraryState::*pField;
    int iDefault;
};

// The model's settings the status window reads from LibraryState, with their defaults.
const MODELSETTING g_ModelSettingTable[] = {
    {"INKCOLORNUM", &LibraryState::m_iInkColorNum, 4},
    {"SetupUtility", &LibraryState::m_iSetupUtility, 0},
    {"Language", &LibraryState::m_iLanguage, 0},
    {"SendRScommand", &LibraryState::m_iSendResetCommand, 0},
    {"CommErrDisableTime", &LibraryState::m_iCommErrDisableTime, 0},
    {"MaintenanceTankNum", &LibraryState::m_iMaintenanceTankNum, 0},
    {"InkTankViewCtrl", &LibraryState::m_iInkTankViewCtrl, 0},
    {nullptr, nullptr, 0},
};

// Clears the current status window when the window's run ends, however it ends.
class CurrentDetailScope {
public:
    explicit CurrentDetailScope(CDetail& cDetail) { SetCurrentDetail(&cDetail); }
    ~CurrentDetailScope() { SetCurrentDetail(nullptr); }
    CurrentDetailScope(const CurrentDetailScope&) = delete;
    CurrentDetailScope& operator=(const CurrentDetailScope&) = delete;
};

// A printer whose tray icon is enabled but has no log-on entry yet gets the runner with "/TD",
// which asks the user whether to set the icon up.
void KickEntryIconDialog(const TraceScope& cTrace, const CBaseInfo& cBaseInfo) {
    const RegistryKey cKey(HKEY_CURRENT_USER, cBaseInfo.GetCurrentUserKey(), false, KEY_ALL_ACCESS);
    if (cKey.readDword("TrayIconEnable", 0) == 0) return;
    const std::string& strPrinter = cBaseInfo.GetPrinterName();
    if (!ReadRunEntry(strPrinter.empty() ? cBaseInfo.GetPortName() : strPrinter).empty()) return;
    std::string strRunner;
    if (!GetModulePath(cBaseInfo.GetDriverName(), cBaseInfo.GetModelID(), strPrinter, "K_SRUN", "VQRVIEW1.EXE",
                       strRunner) ||
        strRunner.empty() || MultiEntryIconDlgCheck(strPrinter)) {
        return;
    }
    const std::optional<std::filesystem::path> file =
        WriteOptionFileString(platform::utf8_to_utf16("/TD\n" + FormatCountedOption("P", strPrinter)));
    const std::optional<std::string> strCommand = file ? OptionFileCommand(strRunner, *file) : std::nullopt;
    if (!strCommand) {
        TraceWrite(cTrace, "Kick Error Entry icon dialog\n");
        if (file) platform::delete_file(*file);
        return;
    }
    TraceWrite(cTrace, "Entry icon param : %s\n", strCommand->c_str());
    if (!StartWithOptionFile(strCommand, *file)) TraceWrite(cTrace, "Kick Error Entry icon dialog\n");
}

int StartView(int iViewType, const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
              const std::string& strModelId, const std::string& strDataFile, const std::string& strResource,
              const void* pJobBlock, std::uint32_t dwJobBlockSize) {
    TraceScope cTrace("PrStartView()");
    TraceWrite(cTrace,
               "ViewType = %d, Printer = %s, Driver = %s, Port = %s, ModelID = %s, DataFile = %s, Res = %s, "
               "JobBlockSize = %u\n",
               iViewType, strPrinter.c_str(), strDriver.c_str(), strPort.c_str(), strModelId.c_str(),
               strDataFile.c_str(), strResource.c_str(), dwJobBlockSize);
    if (IsMonitoringOff(strPrinter)) {
        TraceWrite(cTrace, "func = PrStartView, Vqr is Invalid.\n");
        return 1;
    }
    LibraryState& cState = GetLibraryState();
    // The window runs on this thread for as long as it is open, without the state's lock: it and
    // the rest of this export work on a copy of the record.
    std::unique_lock lock = cState.Lock();
    int iCreated = 0;
    if (cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, strDataFile, strResource,
                                                &iCreated) < 0) {
        return 1;
    }
    const CBaseInfo cBaseInfo = cState.BaseInfo();
    lock.unlock();
    const std::filesystem::path resourcePath(cBaseInfo.GetResourceModule());
    if (!resourcePath.is_absolute()) {
        TraceWrite(cTrace, "error : no resource module\n");
        return 1;
    }
    const platform::res::ResourceModule cResource(resourcePath);
    if (!cResource.is_loaded()) {
        TraceWrite(cTrace, "error : cannot load %s\n", resourcePath.c_str());
        return 1;
    }
    const ResourceScope cResourceScope(cResource);
    cState.m_iTimerDef = GetTimerNum(cResource);
    TraceWrite(cTrace, "TIMERDEF = %d\n", cState.m_iTimerDef.load());

    std::optional<platform::res::ResourceModule> cBitmaps;
    if (const std::string& strBmp = cBaseInfo.GetBmpResourceModule(); !strBmp.empty()) {
        TraceWrite(cTrace, "BmpResName : %s\n", strBmp.c_str());
        cBitmaps = platform::res::load_module(strBmp);
        if (cBitmaps) cState.m_pResourceOverride = &*cBitmaps;
    }

    KickEntryIconDialog(cTrace, cBaseInfo);

    for (const MODELSETTING* pRow = g_ModelSettingTable; pRow->pszKey != nullptr; ++pRow) {
        cState.*pRow->pField =
            platform::profile::read_int(cBaseInfo.GetDataFileName(), strModelId, pRow->pszKey, pRow->iDefault);
    }

    // The window's meters are controls of classes of ours; a second run finds them registered.
    RegisterInkMeterClasses();
    const bool bDropJobBlock = iViewType == VIEW_TYPE_PROGRESS && (pJobBlock == nullptr || dwJobBlockSize <= 3);
    {
        CDetail cDetail;
        const CurrentDetailScope cCurrent(cDetail);
        cDetail.DoModal(cBaseInfo.GetPrinterName(), cBaseInfo.GetPortName(), cBaseInfo.GetModelID(),
                        cBaseInfo.GetDataFileName(), iViewType, bDropJobBlock ? nullptr : pJobBlock,
                        bDropJobBlock ? 0 : dwJobBlockSize, &cResource);
    }
    TraceWrite(cTrace, "PrStartView() Exit\n");
    return 0;
}

}  // namespace

}  // namespace vqr

int PrStartView(int iViewType, const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                const char16_t* pszModelId, const char16_t* pszDataFile, const char16_t* pszResource,
                const void* pJobBlock, std::uint32_t dwJobBlockSize) {
    return vqr::GuardExport(1, [&] {
        return vqr::StartView(iViewType, vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                              vqr::ArgText(pszModelId), vqr::ArgText(pszDataFile), vqr::ArgText(pszResource), pJobBlock,
                              dwJobBlockSize);
    });
}
