#pragma once
// The preferences' entry routine: picks the page, loads the modules and runs the dialog.
#include <string>

namespace vqr {

// Results of StatusMonitorSetting.
enum : int {
    PREF_OK = 0,           // OK: the tray icon is then registered for start-up and started
    PREF_CANCEL = 1,       // the dialog ended with 2
    PREF_OTHER = 253,      // any other end
    PREF_NO_DIALOG = 255,  // the dialog cannot be created
};

int StatusMonitorSetting(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                         const std::string& strSection, const std::string& strDataFile, const std::string& strResource);

}  // namespace vqr
