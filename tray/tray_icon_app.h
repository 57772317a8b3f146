#pragma once
// CTrayIconApp: the tray program's start-up. It reads the command line, binds the driver's
// add-in module, decides whether to run and makes the main window; TrayProgramMain is the
// program's entry around it.
#include <memory>
#include <string>
#include <string_view>

#include "foundation/config/registry_key.h"
#include "tray/addin_registry.h"
#include "tray/main_frame.h"

namespace vqr {

class CTrayIconApp {
public:
    CTrayIconApp();
    ~CTrayIconApp();
    CTrayIconApp(const CTrayIconApp&) = delete;
    CTrayIconApp& operator=(const CTrayIconApp&) = delete;

    // True when the program is to run its message loop.
    bool InitInstance(std::string_view strCommandLine);

    // Removes the printer's log-on entry; without a printer name, the first whose command line
    // holds the option file's path.
    static void DeleteStartupReg(std::string_view strPrinter, std::string_view strOptionFile);
    // Deletes the option file the log-on entry `strValueName` under the key names after "/F".
    static void DelOldIconRegFile(Hive eRoot, std::string_view strKeyPath, std::string_view strValueName);

private:
    CAddinRegistry m_cAddinRegistry;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};

// The program: the tray log around InitInstance and the message loop; the quit message's code.
// `strCommandLine` holds the options as the program's command line gives them.
int TrayProgramMain(std::string_view strCommandLine);

}  // namespace vqr
