/*
 * Parses a command line into a CommandInfo. The text is tokenised into options, and each option
 * name is matched case-insensitively against a table of rules whose functions store the value in a
 * field. Every option is also kept in m_aOptions. parse first resets the object and applies the
 * command line, then applies the options of a "/FU" file on top, then fills a missing driver and
 * port from the spooler and a missing model ID from the driver's "ModelID" value.
 */
#include "foundation/cmdline/command_info.h"

#include <charconv>
#include <optional>

#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_tokenizer.h"
#include "foundation/profile/install_profile.h"
#include "platform/core/text.h"
#include "platform/spooler/spooler.h"

namespace vqr {

namespace {

using platform::utf16_to_utf8;

// What an option does with its value (empty for a flag).
struct OptionRule {
    const char16_t* pszName;
    // Each rule gets the whole CommandInfo and the raw value; flag rules ignore the value.
    void (*pfnApply)(CommandInfo& info, std::u16string_view value);
};

// A decimal number; 0 when the text does not start with one.
std::uint32_t DecimalValue(std::u16string_view value) {
    // The text is trimmed and from_chars stops at the first non-digit, so " 42x" gives 42, while
    // "x", "-1" or a value above the uint32 range gives 0.
    const std::string text(platform::trim(utf16_to_utf8(value)));
    std::uint32_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() ? number : 0;
}

// The null entry ends the table, and each name is compared without case, so "/p" and "/P" set the
// same field.
const OptionRule s_aOptionRules[] = {
    {u"P", [](CommandInfo& info, std::u16string_view value) { info.m_szPrinterName = utf16_to_utf8(value); }},
    {u"D", [](CommandInfo& info, std::u16string_view value) { info.m_szDriverName = utf16_to_utf8(value); }},
    {u"O", [](CommandInfo& info, std::u16string_view value) { info.m_szPortName = utf16_to_utf8(value); }},
    {u"M", [](CommandInfo& info, std::u16string_view value) { info.m_szModelID = utf16_to_utf8(value); }},
    {u"FU", [](CommandInfo& info, std::u16string_view value) { info.m_szOptionFile = utf16_to_utf8(value); }},
    {u"R", [](CommandInfo& info, std::u16string_view) { info.m_fRemove = true; }},
    {u"I", [](CommandInfo& info, std::u16string_view) { info.m_fIconInstall = true; }},
    {u"HWND", [](CommandInfo& info, std::u16string_view value) { info.m_hWnd = DecimalValue(value); }},
    {u"EF",
     [](CommandInfo& info, std::u16string_view value) {
         // Any other value leaves m_IconFrom as it was, so an earlier "/EF" still holds.
         if (platform::equals_nocase(value, u"HKCU")) info.m_IconFrom = ICON_FROM_HKCU;
         if (platform::equals_nocase(value, u"HKLM")) info.m_IconFrom = ICON_FROM_HKLM;
     }},
    {nullptr, nullptr},
};

}  // namespace

void CommandInfo::ApplyOptions(std::u16string_view text) {
    for (CommandOption& option : TokeniseOptions(text)) {
        for (const OptionRule* pRule = s_aOptionRules; pRule->pszName != nullptr; ++pRule) {
            if (platform::equals_nocase(option.m_strName, pRule->pszName)) {
                pRule->pfnApply(*this, option.m_strValue);
                break;
            }
        }
        // The option is recorded even when no rule matched, and after its rule has run.
        m_aOptions.push_back(std::move(option));
    }
}

bool CommandInfo::parse(std::string_view strCommandLine) {
    *this = CommandInfo();
    ApplyOptions(platform::utf8_to_utf16(strCommandLine));
    if (!m_szOptionFile.empty()) {
        const std::string strFile = m_szOptionFile;
        const std::optional<std::u16string> fileText = ReadOptionFile(strFile);
        if (!fileText) {
            *this = CommandInfo();
            return false;
        }
        ApplyOptions(*fileText);
        m_szOptionFile = strFile;
        // A log-on entry starts the program with the same file at every log-on.
        if (m_IconFrom == ICON_FROM_NONE) DeleteOptionFile(strFile);
    }
    // Both driver and port are then replaced, so a "/D" given without "/O" is overwritten by the
    // spooler's driver.
    if ((m_szDriverName.empty() || m_szPortName.empty()) && !m_szPrinterName.empty()) CompletePrinterInfo();
    if (m_szModelID.empty() && !m_szDriverName.empty()) {
        // The model ID is looked up only after the spooler may have supplied the driver.
        m_szModelID = GetDriverValue(m_szDriverName, m_szPrinterName, "ModelID");
    }
    return true;
}

// Driver and port from the spooler's information for the printer; unchanged when it is unknown.
void CommandInfo::CompletePrinterInfo() {
    namespace spool = platform::spool;
    const std::shared_ptr<spool::Spooler> spooler = spool::spooler();
    // Without a spooler, the parsed fields stay as they are.
    if (!spooler) return;
    spool::PrinterHandle printer;
    spool::PrinterInfo info;
    if (spooler->open_printer(m_szPrinterName, printer) != spool::ERROR_SUCCESS ||
        printer.get_printer(info) != spool::ERROR_SUCCESS) {
        return;
    }
    m_szDriverName = info.driverName;
    m_szPortName = info.portName;
}

}  // namespace vqr
