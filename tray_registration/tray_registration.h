#pragma once
// The library's side of the tray program: which printers get one, their log-on entries (the Run
// value and its autostart mirror) and starting the program now. Failures are results and trace
// lines; nothing here shows a window.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/config/driver_files.h"

namespace vqr {

// The mutex that lets one icon installation run at a time on the machine.
inline constexpr const char* START_CALLING_ICON_MUTEX = "VQR3 StartCallingIcon /I";

// Installs the tray program for every printer of the driver that runs this program (or only for
// the printer the option names): default settings, log-on entry, program start. 1 when the
// printers were walked; 0 without a model ID or when a printer's tray icon setting is missing.
int StartCallingIcon(std::string_view strPrinterOption, std::string_view strDriver, std::string_view strModelId);

// Starts the tray program for the printer; iKeep 0 asks it to remove its icon and entry ("/R").
// 1 when it was started.
int StartTrayIconExe(int iKeep, std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                     std::string_view strModelId);

// Writes (iRegister 1) or removes the printer's log-on entry, deleting the option file of the
// entry it replaces. 1 when done.
int RegStartupEntry(int iRegister, std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                    std::string_view strModelId);
// Writes the log-on entry with the driver's tray program and an option file of its own form.
int RegStartupEntry2(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                     std::string_view strModelId);

// Starts the driver's tray program for the printer ("/R" when its icon is off, "/I" on install).
// 1 when it was started.
int ExecuteIcon(std::string_view strPrinter, std::string_view strDriver, std::string_view strModelId,
                bool bTrayIconEnabled, int iInstall);

// True when the running program is the one the driver's "DepExe" names (letter case aside): the
// name is a driver name (PARAM_TYPE_DRIVERNAME) or a printer whose driver the spooler knows.
bool IsMyTargetPrinter(std::string_view strName, int iKind);

// 1 when the printer's target key exists and holds "TrayIconEnable" (into dwEnabled); else 0.
int GetTrayIconInfo(std::string_view strPrinter, std::uint32_t& dwEnabled);

// The spooler's own spelling of a printer's name (also for "\\\\server\\name" forms); strDefault
// when the spooler does not know it.
std::string GetRealFriendlyName(std::string_view strName, std::string_view strDefault);

// The name up to its first comma.
std::string SplitPrinterFriendlyName(std::string_view strName);

// Whether a 32-bit build runs on a 64-bit kernel.
bool IsWow64();

// Starts a program from a command line, without waiting; true when it started.
bool Execute(std::string_view strCommandLine);

}  // namespace vqr
