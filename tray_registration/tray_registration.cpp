/*
 * Decides whether the running program is the driver's dependent program, writes or removes a
 * printer's HKCU Run entry that starts the tray program with an option file, and starts the tray
 * program now. StartCallingIcon drives the install path: it enumerates local and connected
 * printers and filters them by driver, by IsMyTargetPrinter and by an optional printer name. For
 * each match it writes default settings, reads the tray icon setting, writes the log-on entry,
 * waits briefly for the ink order key and starts the program. An option file is deleted when its
 * entry is replaced or its start fails.
 */
#include "tray_registration/tray_registration.h"

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_file_builder.h"
#include "foundation/config/default_settings.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/run_entry.h"
#include "foundation/config/target_keys.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "platform/core/sysinfo.h"
#include "platform/core/text.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/spooler/spooler.h"

namespace vqr {

namespace spool = platform::spool;

namespace {

// File name GetModulePath falls back to in the install directory.
constexpr const char* TRAY_PROGRAM_DEFAULT = "VQRTRAY1.EXE";
// Given after "/EF" in every log-on entry's command line.
constexpr const char* RUN_ENTRY_SOURCE = "HKCU";
// The driver's ink order key may still be on its way while the driver installs.
constexpr int IO_URL_TRIES = 3;
// With three tries, the wait adds at most about three seconds.
constexpr std::chrono::milliseconds IO_URL_WAIT{1000};

// The Run value's name: the printer, or the port for a session without printer name.
std::string_view RunValueName(std::string_view strPrinter, std::string_view strPort) {
    // Example: empty printer name and port "USB001" gives the value name "USB001".
    return strPrinter.empty() ? strPort : strPrinter;
}

// The tray program: the driver's "K_SICN" when that file exists, else the default file of the
// install directory; the value as it stands when neither exists yet (an entry outlives a
// missing program, which the next log-on may find).
std::string TrayProgramPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter) {
    std::string strPath;
    // GetModulePath's path is used only when it reports success; otherwise the raw driver value is
    // returned, even if it is empty.
    if (GetModulePath(strDriver, strModelId, strPrinter, "K_SICN", TRAY_PROGRAM_DEFAULT, strPath)) return strPath;
    return GetDriverValue(strDriver, strPrinter, "K_SICN");
}

// The log-on entry's option file is the argument after "/FU" (or "/F"); it is deleted with the
// entry. The entry is split by the command-line rules, so a program path in quotes is never
// taken for it.
void DeleteEntryOptionFile(const TraceScope& cTrace, std::string_view strEntry) {
    // Index 0 is the program and is skipped; i + 1 < size ensures a file argument follows. Only
    // the first "/FU" or "/F" counts, and an empty entry deletes nothing.
    const std::vector<std::string> aArgs = platform::split_command_line(strEntry);
    for (std::size_t i = 1; i + 1 < aArgs.size(); ++i) {
        if (platform::equals_nocase(aArgs[i], "/FU") || platform::equals_nocase(aArgs[i], "/F")) {
            if (DeleteOptionFile(aArgs[i + 1])) TraceWrite(cTrace, "delete option file : %s\n", aArgs[i + 1].c_str());
            return;
        }
    }
}

// Starts `strCommand`; on failure the option file made for it is deleted.
bool StartWithOptionFile(const TraceScope& cTrace, const std::optional<std::string>& strCommand,
                         const std::filesystem::path& optionFile) {
    if (vqr::StartWithOptionFile(strCommand, optionFile)) return true;
    // This wrapper adds only the trace line on failure.
    TraceWrite(cTrace, "can't start : %s\n", strCommand ? strCommand->c_str() : "(no command line)");
    return false;
}

void WaitForInkOrderKey(const TraceScope& cTrace, std::string_view strDriver) {
    // The driver's IO_URL key under HKEY_LOCAL_MACHINE.
    const std::string strKey = std::string("software\\KALMO\\").append(strDriver).append(" IO_URL");
    // Returns on the first successful open; after the third failure it returns anyway, so a
    // missing key only delays the caller.
    for (int i = 0; i < IO_URL_TRIES; ++i) {
        if (RegistryKey(HKEY_LOCAL_MACHINE, strKey, false, KEY_READ).isOpen()) return;
        TraceWrite(cTrace, "wait for %s\n", strKey.c_str());
        std::this_thread::sleep_for(IO_URL_WAIT);
    }
}

// The printer option cut at its first comma, without the one blank or control character that
// stood before the comma.
std::string CutPrinterOption(std::string_view strOption) {
    std::string strName = SplitPrinterFriendlyName(strOption);
    // Only one character is removed: "Laser ,USB001" gives "Laser", but "Laser  ,USB001" keeps one
    // blank.
    if (!strName.empty() && static_cast<unsigned char>(strName.back()) <= 0x20) strName.pop_back();
    return strName;
}

}  // namespace

std::string SplitPrinterFriendlyName(std::string_view strName) {
    // With no comma find returns npos, and substr keeps the whole name; an empty name stays empty.
    return std::string(strName.substr(0, strName.find(',')));
}

bool IsWow64() { return platform::is_wow64(); }

bool Execute(std::string_view strCommandLine) { return platform::Process::start(strCommandLine).has_value(); }

std::string GetRealFriendlyName(std::string_view strName, std::string_view strDefault) {
    // The exact name is tried first, then the part after the last backslash: "\\srv\Laser" also
    // tries "Laser".
    if (const auto info = GetPrinterInfo(strName)) return info->printerName;
    if (const std::size_t pos = strName.rfind('\\'); pos != std::string_view::npos) {
        if (const auto info = GetPrinterInfo(strName.substr(pos + 1))) return info->printerName;
    }
    return std::string(strDefault);
}

bool IsMyTargetPrinter(std::string_view strName, int iKind) {
    TraceScope cTrace("IsMyTargetPrinter");
    TraceWrite(cTrace, "IsMyTargetPrinter() : start");
    TraceWrite(cTrace, "lpTarget = %s\n", std::string(strName).c_str());
    const std::string strDriver = DriverNameOf(cTrace, strName, iKind);
    // A printer the spooler does not know has no driver to ask.
    if (strDriver.empty() && iKind != PARAM_TYPE_DRIVERNAME) return false;
    // DepExe is read with an empty printer name, so it is the driver-wide value.
    const std::string strDepexeName = GetDriverValue(strDriver, "", "DepExe");
    TraceWrite(cTrace, "strDepexeName = %s\n", strDepexeName.c_str());
    if (strDepexeName.empty()) {
        TraceWrite(cTrace, "can't open resigtry. (V_RUN)\n");
        return false;
    }
    const std::string strModule = platform::self_exe_path().string();
    if (strModule.empty()) {
        TraceWrite(cTrace, "can't get module name.\n");
        return false;
    }
    // The full path of the running program must match, letter case aside; the same file at another
    // path does not count.
    if (!platform::equals_nocase(strModule, strDepexeName)) {
        TraceWrite(cTrace, "can't match module name.\n");
        return false;
    }
    TraceWrite(cTrace, "IsMyTargetPrinter() : end\n");
    return true;
}

int GetTrayIconInfo(std::string_view strPrinter, std::uint32_t& dwEnabled) {
    RegistryKey cKey;
    // A missing key or a zero-size value returns 0 and leaves dwEnabled untouched.
    if (!OpenTargetKey(TargetNameOf(strPrinter, ""), KEY_READ, cKey) || cKey.valueSize("TrayIconEnable") == 0) return 0;
    dwEnabled = cKey.readDword("TrayIconEnable", 0);
    return 1;
}

int RegStartupEntry(int iRegister, std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                    std::string_view strModelId) {
    TraceScope cTrace("RegStartupEntry");
    const std::string strName(RunValueName(strPrinter, strPort));
    const std::string strOld = ReadRunEntry(strName);
    // The old entry's option file is deleted on both paths, before the new entry exists.
    DeleteEntryOptionFile(cTrace, strOld);
    if (iRegister != 1) {
        // Removal returns 1 whether or not there was an entry.
        if (!strOld.empty()) DeleteRunEntry(strName);
        return 1;
    }
    OptionFileBuilder cBuilder;
    std::string strEntry;
    // When no option file or command could be made, strEntry stays empty and an empty entry is
    // written.
    if (cBuilder.create(strPrinter, strPort, strModelId)) {
        const std::optional<std::string> strCommand = OptionFileCommand(
            TrayProgramPath(strDriver, strModelId, strPrinter), cBuilder.Path(), {"/EF", RUN_ENTRY_SOURCE});
        if (strCommand) strEntry = *strCommand;
        else platform::delete_file(cBuilder.Path());
    }
    TraceWrite(cTrace, "entry = %s\n", strEntry.c_str());
    return WriteRunEntry(strName, strEntry) ? 1 : 0;
}

int RegStartupEntry2(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                     std::string_view strModelId) {
    TraceScope cTrace("RegStartupEntry2");
    const std::string strName(RunValueName(strPrinter, strPort));
    // The entry it replaces would leave its option file behind for good.
    DeleteEntryOptionFile(cTrace, ReadRunEntry(strName));
    // Three lines: printer, port and the model ID in quotes.
    const std::string strText = FormatCountedOption("P", strPrinter) + "\n" + FormatCountedOption("O", strPort) +
                                "\n/M \"" + std::string(strModelId) + "\"";
    const std::optional<std::filesystem::path> file = WriteOptionFileString(platform::utf8_to_utf16(strText));
    if (!file) {
        TraceWrite(cTrace, "can't make the option file.\n");
        return 0;
    }
    const std::optional<std::string> strCommand =
        OptionFileCommand(GetDriverValue(strDriver, strPrinter, "K_SICN"), *file, {"/EF", RUN_ENTRY_SOURCE});
    // On either failure the new file is deleted and 0 returned.
    if (!strCommand || !WriteRunEntry(strName, *strCommand)) {
        platform::delete_file(*file);
        return 0;
    }
    TraceWrite(cTrace, "entry = %s\n", strCommand->c_str());
    return 1;
}

int StartTrayIconExe(int iKeep, std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                     std::string_view strModelId) {
    TraceScope cTrace("StartTrayIconExe");
    std::string strProgram;
    // The result is ignored: strProgram holds whatever GetModulePath left in it.
    GetModulePath(strDriver, strModelId, strPrinter, "K_SICN", TRAY_PROGRAM_DEFAULT, strProgram);
    OptionFileBuilder cBuilder;
    // The iKeep == 0 case that adds "/R" on the fallback command line sets the builder's m_bRemove
    // here.
    cBuilder.m_bRemove = iKeep == 0;
    if (cBuilder.create(strPrinter, strPort, strModelId)) {
        return StartWithOptionFile(cTrace, OptionFileCommand(strProgram, cBuilder.Path()), cBuilder.Path()) ? 1 : 0;
    }
    // Without an option file the options go on the command line itself.
    const std::optional<std::string> strQuotedProgram = platform::quote_command_line({strProgram});
    // A failed quote ends with 0 and starts nothing.
    if (!strQuotedProgram) return 0;
    std::string strCommand = *strQuotedProgram + " " + FormatCountedOption("P", strPrinter) + " " +
                             FormatCountedOption("O", strPort) + " /M \"" + std::string(strModelId) + "\"";
    if (iKeep == 0) strCommand += " /R";
    TraceWrite(cTrace, "command = %s\n", strCommand.c_str());
    if (Execute(strCommand)) return 1;
    TraceWrite(cTrace, "can't start : %s\n", strCommand.c_str());
    return 0;
}

int ExecuteIcon(std::string_view strPrinter, std::string_view strDriver, std::string_view strModelId,
                bool bTrayIconEnabled, int iInstall) {
    TraceScope cTrace("ExecuteIcon");
    // "/R" is added when the icon is off, and "/I" when iInstall is 1.
    std::string strText = FormatCountedOption("P", strPrinter) + "\n" + FormatCountedOption("M", strModelId) + "\n";
    if (!bTrayIconEnabled) strText += "/R\n";
    if (iInstall == 1) strText += "/I\n";
    const std::string strProgram = GetDriverValue(strDriver, strPrinter, "K_SICN");
    // The program path is checked before the option file is written, so this failure leaves no
    // file behind.
    if (strProgram.empty()) {
        TraceWrite(cTrace, "can't get icon path.\n");
        return 0;
    }
    const std::optional<std::filesystem::path> file = WriteOptionFileString(platform::utf8_to_utf16(strText));
    if (!file) {
        TraceWrite(cTrace, "can't make the option file.\n");
        return 0;
    }
    return StartWithOptionFile(cTrace, OptionFileCommand(strProgram, *file), *file) ? 1 : 0;
}

int StartCallingIcon(std::string_view strPrinterOption, std::string_view strDriver, std::string_view strModelId) {
    TraceScope cTrace("StartCallingIcon");
    std::string strPrinter;
    if (!strPrinterOption.empty()) {
        const std::string strCut = CutPrinterOption(strPrinterOption);
        // Example: option "Laser ,USB001" becomes "Laser", then the spooler's spelling, or "Laser"
        // itself when the spooler does not know it. An empty option leaves strPrinter empty, so
        // every matching printer is handled.
        strPrinter = GetRealFriendlyName(strCut, strCut);
    }
    std::string strModel(strModelId);
    // Without /M, the driver-wide ModelID is used.
    if (strModel.empty()) strModel = GetDriverValue(strDriver, "", "ModelID");
    if (strModel.empty()) {
        TraceWrite(cTrace, "invalid /M parameter.\n");
        return 0;
    }
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    std::vector<spool::PrinterInfo> aPrinters;
    if (pSpooler == nullptr || pSpooler->enum_printers(spool::PRINTER_ENUM_LOCAL | spool::PRINTER_ENUM_CONNECTIONS,
                                                       aPrinters) != spool::ERROR_SUCCESS) {
        TraceWrite(cTrace, "can't enumerate the printers.\n");
        return 0;
    }
    for (const spool::PrinterInfo& info : aPrinters) {
        if (!platform::equals_nocase(info.driverName, strDriver)) {
            TraceWrite(cTrace, "invalid my target driver. (drvname:%s)\n", info.driverName.c_str());
            continue;
        }
        // The full DepExe check runs again for each printer of the driver.
        if (!IsMyTargetPrinter(info.printerName, PARAM_TYPE_PRINTERNAME)) {
            TraceWrite(cTrace, "invalid my target printer. (drvname:%s)\n", info.driverName.c_str());
            continue;
        }
        if (!strPrinter.empty() && !platform::equals_nocase(info.printerName, strPrinter)) continue;
        // Default settings are written before the tray icon setting is read.
        CreateDefaultRegistry(info.printerName, info.driverName, strModel, info.portName);
        std::uint32_t dwEnabled = 0;
        if (!GetTrayIconInfo(info.printerName, dwEnabled)) {
            TraceWrite(cTrace, "faild get trayicon info. \n");
            // The first printer without the setting ends the walk with 0; printers before it have
            // already been set up.
            return 0;
        }
        // The entry's result is ignored, and the program starts even when the entry could not be
        // written.
        RegStartupEntry2(info.printerName, info.driverName, info.portName, strModel);
        WaitForInkOrderKey(cTrace, info.driverName);
        ExecuteIcon(info.printerName, info.driverName, strModel, dwEnabled != 0, 1);
    }
    // Returns 1 even when no printer matched.
    return 1;
}

}  // namespace vqr
