/*
 * Decides whether the driver's ink monitor program should show a low-ink or ink-end pop-up for one
 * ink, and starts it. InkMonitorExec checks in order the ink index range, the per-ink named mutex
 * that the running program holds, and the per-ink registry key under the printer's current-user
 * key. It then reads the program name from the driver's data, writes the command text to an option
 * file and starts the program with it. Only after a start does it write "Popup", which makes
 * PopupCheck refuse the same state, or a lower one, afterwards. CommandText and PopupCheck are
 * static and keep no state.
 */
#include "alerts/ink_monitor/ink_monitor.h"

#include <filesystem>
#include <optional>

#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_file_builder.h"
#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "session/library_state.h"

namespace vqr {

namespace {

// Ink indexes run from 0 to 9, so the "%.2d" form always gives two digits.
constexpr int INK_INDEX_MAX = 9;
// Values of "Popup": nothing shown yet, low-ink shown, ink-end shown.
constexpr std::uint32_t POPUP_NONE = 0;
constexpr std::uint32_t POPUP_LOW = 1;
constexpr std::uint32_t POPUP_END = 2;

// The printer's current-user key: the session's, else the printer's target key.
std::string CurrentUserKey(std::string_view strPrinter, std::string_view strPort) {
    const CBaseInfo info = GetLibraryState().CopyBaseInfo();
    // The session's key is used only when it is set and belongs to this very printer; otherwise
    // the target key of printer and port is used, or "" when there is none.
    if (!info.GetCurrentUserKey().empty() && info.GetPrinterName() == strPrinter) return info.GetCurrentUserKey();
    return FindTargetKey(TargetNameOf(strPrinter, strPort)).value_or("");
}

}  // namespace

// For example printer "\\srv\P1" with "03" gives "//srv/P103".
std::string InkMonitorMutexName(std::string_view strPrinter, std::string_view strInkNumber) {
    std::string strName(strPrinter);
    for (char& c : strName) {
        if (c == '\\') c = '/';
    }
    return strName.append(strInkNumber);
}

std::string InkMonitorMutexName(std::string_view strPrinter, int iInk) {
    return InkMonitorMutexName(strPrinter, platform::format("%.2d", iInk));
}

bool CInkMonitor::PopupCheck(std::string_view strInkKey, std::string_view strState) {
    const RegistryKey key(HKEY_CURRENT_USER, strInkKey, false, KEY_READ);
    // "IsPopup" reads as 1 when the value is missing, so the pop-up is due only when it is
    // explicitly 0; a key that cannot be opened refuses too.
    if (!key.isOpen() || key.readDword("IsPopup", 1) != 0) return false;
    // An empty state skips the "Popup" history and depends on "IsPopup" alone.
    if (strState.empty()) return true;
    const std::uint32_t dwPopup = key.readDword("Popup", POPUP_NONE);
    if (strState == "L") return dwPopup == POPUP_NONE;
    // Ink-end may still follow an earlier low-ink pop-up once, but neither state is due after
    // ink-end was shown; a state text other than "L" or "E" always passes.
    if (strState == "E") return dwPopup == POPUP_NONE || dwPopup == POPUP_LOW;
    return true;
}

std::optional<std::string> CInkMonitor::CommandText(std::string_view strPrinter, std::string_view strDriver,
                                                    std::string_view strPort, std::string_view strModelId,
                                                    std::string_view strState, int iInk) {
    TraceScope scope("CInkMonitor::CommandText");
    struct ARGROW {
        std::string_view strValue;
        const char* pszName;
        const char* pszPlain;
        const char* pszMissing;
    };
    // Formatted first so the "X" option is never empty; only the other five values can stop the
    // text.
    const std::string strInk = platform::format("%.2d", iInk);
    const ARGROW aArgs[] = {
        {strPrinter, "p", " /p\"%s\"", "Printer Name don't find\n"},
        {strDriver, "d", " /d\"%s\"", "Driver Name don't find\n"},
        {strPort, "o", " /o\"%s\"", "Port Name don't find\n"},
        {strModelId, "m", " /m\"%s\"", "ModelID Name don't find\n"},
        {strState, "PS", " /PS \"%s\"", nullptr},
        {strInk, "X", " /X \"%s\"", nullptr},
    };
    std::string strText = "/PPOP\n";
    // The order of the rows fixes the order of the lines, and the first empty value drops the
    // whole text; the state row has no trace message.
    for (const ARGROW& arg : aArgs) {
        if (arg.strValue.empty()) {
            if (arg.pszMissing != nullptr) TraceWrite(scope, "%s", arg.pszMissing);
            return std::nullopt;
        }
        strText += FormatOptionLine(arg.pszName, arg.strValue, arg.pszPlain);
    }
    return strText;
}

bool CInkMonitor::InkMonitorExec(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                                 std::string_view strModelId, std::string_view strState, int iInk) {
    TraceScope scope("CInkMonitor::InkMonitorExec");
    // Rejected before any mutex or registry access.
    if (iInk < 0 || iInk > INK_INDEX_MAX) return false;
    // A mutex that exists means the program is already showing this ink's pop-up.
    if (platform::NamedMutex::exists(InkMonitorMutexName(strPrinter, iInk))) {
        TraceWrite(scope, "Mutex Find\n");
        return false;
    }
    const std::string strInkKey = PopupInkKeyPath(CurrentUserKey(strPrinter, strPort), iInk);
    // The mutex check above runs even for an empty printer name; only here does an empty name stop
    // the call.
    if (strPrinter.empty() || !PopupCheck(strInkKey, strState)) {
        TraceWrite(scope, "PopupCheck FALSE\n");
        return false;
    }
    DatReader cDatReader;
    const std::string strProgram =
        cDatReader.GetPrivateRegString(DatSource::Printer(strPrinter), DriverKeyPath(strDriver), "INKMONITOR_NAME");
    TraceWrite(scope, "cDatReader.GetPrivateRegString : csInstallPath : %s\n", strProgram.c_str());

    const std::optional<std::string> strText = CommandText(strPrinter, strDriver, strPort, strModelId, strState, iInk);
    if (!strText) return false;
    // The command text is written as UTF-16.
    const std::optional<std::filesystem::path> file = WriteOptionFileString(platform::utf8_to_utf16(*strText));
    if (!file) return false;
    const std::optional<std::string> strCommand = OptionFileCommand(strProgram, *file);
    TraceWrite(scope, "CmdLine = %s\n", strCommand ? strCommand->c_str() : "");
    if (!StartWithOptionFile(strCommand, *file)) {
        TraceWrite(scope, "can't start the ink monitor\n");
        return false;
    }
    // "Popup" is written only after a successful start, so a start that fails leaves the pop-up
    // due the next time. "L" records 1 and any other state records 2; for example, after "L" a
    // later "E" still passes, and after that neither passes.
    const RegistryKey key(HKEY_CURRENT_USER, strInkKey, false, KEY_ALL_ACCESS);
    key.writeDword("Popup", strState == "L" ? POPUP_LOW : POPUP_END);
    return true;
}

}  // namespace vqr
