/*
 * Starts the tray program. InitInstance parses the command line and binds the driver's add-in
 * registry by driver name. It waits according to where the log-on entry came from, requires the
 * names a run needs, then builds a CMainFrame and acts on StartUp's three results.
 * DeleteStartupReg and DelOldIconRegFile remove log-on entries and option files. TrayProgramMain
 * runs the message loop only when InitInstance returns true.
 */
#include "tray/tray_icon_app.h"

#include <chrono>
#include <thread>

#include "foundation/cmdline/command_info.h"
#include "foundation/cmdline/option_file.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/run_entry.h"
#include "foundation/trace/tray_log.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/ui/loop.h"
#include "platform/ui/window_ops.h"

namespace vqr {
namespace {

// DelOldIconRegFile ignores a registry value this long or longer, counted in UTF-16 units.
constexpr std::size_t kMaxValue = 260;

// Waits before competing with an older instance.
constexpr auto kMachineEntryWait = std::chrono::milliseconds(2000);
constexpr auto kStartWait = std::chrono::milliseconds(100);
constexpr auto kRunningTrayWait = std::chrono::milliseconds(1500);

// Gives log text only: any value other than the two known sources logs "0".
const char* IconFromText(int iFrom) { return iFrom == ICON_FROM_HKLM ? "2" : iFrom == ICON_FROM_HKCU ? "1" : "0"; }

}  // namespace

CTrayIconApp::CTrayIconApp() = default;

// The frame goes first because it keeps a pointer to m_cAddinRegistry (SetAddinRegistry); only
// then is the registry's binding released.
CTrayIconApp::~CTrayIconApp() {
    m_pMainFrame.reset();
    m_cAddinRegistry.Release();
}

// Returns false when binding fails, the model id is empty, required names are missing, the window
// cannot be made, a name is too long, or StartUp ends the program.
bool CTrayIconApp::InitInstance(std::string_view strCommandLine) {
    TrayLog("CTrayIconApp::InitInstance");
    TrayLog("CmdLine", std::string(strCommandLine).c_str());
    CommandInfo cmdInfo;
    cmdInfo.parse(strCommandLine);
    if (!m_cAddinRegistry.Bind(cmdInfo.m_szDriverName)) {
        TrayLog("Driver add-in module not bound");
        return false;
    }
    if (cmdInfo.m_szModelID.empty()) return false;
    TrayLog("cmdInfo.m_szPrinterName", cmdInfo.m_szPrinterName.c_str());
    TrayLog("cmdInfo.m_szDriverName", cmdInfo.m_szDriverName.c_str());
    TrayLog("cmdInfo.m_szPortName", cmdInfo.m_szPortName.c_str());
    TrayLog("cmdInfo.m_szModelID", cmdInfo.m_szModelID.c_str());
    TrayLog("cmdInfo.m_IconFrom", IconFromText(cmdInfo.m_IconFrom));
    TrayLog("cmdInfo.m_fRemove", cmdInfo.m_fRemove ? 1 : 0);
    TrayLog("cmdInfo.m_fIconInstall", cmdInfo.m_fIconInstall ? 1 : 0);

    // A start from the machine-wide entry waits 2000 ms. Any other start waits 100 ms, plus 1500
    // ms more when it is not a removal and a tray window already exists.
    if (cmdInfo.m_IconFrom == ICON_FROM_HKLM) {
        std::this_thread::sleep_for(kMachineEntryWait);
    } else {
        std::this_thread::sleep_for(kStartWait);
        if (!cmdInfo.m_fRemove && CMainFrame::AnyTrayWindow()) std::this_thread::sleep_for(kRunningTrayWait);
    }

    // Without a printer name only the port is required; with one, both driver and port are. For
    // example, printer "P" with port "X" but no driver does not run.
    const bool bRun = cmdInfo.m_szPrinterName.empty()
                          ? !cmdInfo.m_szPortName.empty()
                          : !cmdInfo.m_szDriverName.empty() && !cmdInfo.m_szPortName.empty();
    if (!bRun) return false;

    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pMainFrame->SetAddinRegistry(&m_cAddinRegistry);
    // The window is made before the names are set; either failure discards the frame so no
    // half-built window stays.
    if (!m_pMainFrame->Create() || !m_pMainFrame->SetNames(cmdInfo.m_szModelID, cmdInfo.m_szPrinterName,
                                                           cmdInfo.m_szPortName, cmdInfo.m_szDriverName)) {
        m_pMainFrame.reset();
        return false;
    }
    m_pMainFrame->SetFlags(cmdInfo.m_fRemove, cmdInfo.m_fIconInstall);
    const int iResult = m_pMainFrame->StartUp();
    TrayLog("MainFrame.StartUp() : Result", iResult);
    // A removal deletes the log-on entry, then any option file, then the icon registration, and
    // the program ends.
    if (iResult == STARTUP_END_REMOVE) {
        DeleteStartupReg(cmdInfo.m_szPrinterName, cmdInfo.m_szOptionFile);
        if (!cmdInfo.m_szOptionFile.empty()) DeleteOptionFile(cmdInfo.m_szOptionFile);
        m_pMainFrame->DisableIconReg();
        m_pMainFrame.reset();
        return false;
    }
    if (iResult == STARTUP_END) {
        m_pMainFrame.reset();
        return false;
    }
    // The window stays hidden; returning true lets TrayProgramMain enter the message loop.
    platform::ui::show_window(m_pMainFrame->GetSafeHwnd(), platform::ui::SW_HIDE);
    return true;
}

void CTrayIconApp::DeleteStartupReg(std::string_view strPrinter, std::string_view strOptionFile) {
    // With a printer name, the entry named after the printer is removed and nothing else is
    // searched.
    if (!strPrinter.empty()) {
        DeleteRunEntry(strPrinter);
        return;
    }
    if (strOptionFile.empty()) return;
    const RegistryKey cRun(HKEY_CURRENT_USER, REG_RUN, false, KEY_ALL_ACCESS);
    // Scans HKEY_CURRENT_USER's Run values in index order until enumValue gives an empty name, and
    // deletes only the first match.
    for (std::uint32_t i = 0;; ++i) {
        const std::string strName = cRun.enumValue(i);
        if (strName.empty()) return;
        // A plain substring test against the value's data, so the path may appear anywhere in the
        // command line.
        if (cRun.readString(strName).find(strOptionFile) != std::string::npos) {
            DeleteRunEntry(strName);
            return;
        }
    }
}

void CTrayIconApp::DelOldIconRegFile(Hive eRoot, std::string_view strKeyPath, std::string_view strValueName) {
    TrayLog("SubKey", std::string(strKeyPath).c_str());
    TrayLog("Entry", std::string(strValueName).c_str());
    // For example, `prog /F "dir\opt.txt"` yields `dir\opt.txt`, the first quoted text after "/F".
    std::string strParam = RegistryKey(eRoot, strKeyPath).readString(strValueName);
    if (platform::utf8_to_utf16(strParam).size() >= kMaxValue) return;
    TrayLog("csParam", strParam.c_str());
    // "/F" finds "/FU" as well.
    const std::size_t nOption = strParam.find("/F");
    // A value without "/F" or without both quotes deletes nothing.
    if (nOption == std::string::npos) return;
    const std::size_t nOpen = strParam.find('"', nOption);
    if (nOpen == std::string::npos) return;
    const std::size_t nClose = strParam.find('"', nOpen + 1);
    if (nClose == std::string::npos) return;
    const std::string strPath = strParam.substr(nOpen + 1, nClose - nOpen - 1);
    TrayLog("Path", strPath.c_str());
    // Option files are only ever looked for in the temporary folder.
    DeleteOptionFile(strPath);
}

int TrayProgramMain(std::string_view strCommandLine) {
    TrayLogOpen();
    TrayLogStart();
    int iExit = 0;
    {
        // The app lives in an inner scope so it, and its frame, are destroyed before TrayLogEnd
        // and TrayLogClose; the exit code is 0 when InitInstance fails.
        CTrayIconApp app;
        if (app.InitInstance(strCommandLine)) iExit = platform::ui::run_message_loop(nullptr);
    }
    TrayLogEnd();
    TrayLogClose();
    return iExit;
}

}  // namespace vqr
