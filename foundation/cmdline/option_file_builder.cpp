/*
 * Serialises OptionFileBuilder's fields into option-file text. A table of member pointers fixes
 * each option's name and its place in the output. text() walks that table, writing a set flag as
 * "/NAME" and a non-empty string as a quoted value in plain or counted form, one line each.
 * write() encodes the result as UTF-16LE without a terminating null into Path(). create() first
 * makes a new file in the temporary folder and stores its folder and name in the fields, then sets
 * printer, port and model and calls write(); it deletes the file again on failure.
 */
#include "foundation/cmdline/option_file_builder.h"

#include "foundation/cmdline/option_file.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/root.h"
#include "platform/core/text.h"

namespace vqr {

namespace {

// One option of the file, written when its string is not empty or its flag is set.
struct OptionRow {
    // Each named row has exactly one of pString and pFlag set, and text() picks the string member
    // when pFlag is null. The all-null last row ends the table.
    const char* pszName;
    std::string OptionFileBuilder::*pString;
    bool OptionFileBuilder::*pFlag;
};

// The options in the order they are written.
const OptionRow s_aOptionRows[] = {
    {"P", &OptionFileBuilder::m_strPrinter, nullptr},
    {"D", &OptionFileBuilder::m_strDriver, nullptr},
    {"O", &OptionFileBuilder::m_strPort, nullptr},
    {"M", &OptionFileBuilder::m_strModelID, nullptr},
    {"J", &OptionFileBuilder::m_strJob, nullptr},
    {"S", nullptr, &OptionFileBuilder::m_bS},
    {"R", nullptr, &OptionFileBuilder::m_bRemove},
    {"E", nullptr, &OptionFileBuilder::m_bE},
    {"U", nullptr, &OptionFileBuilder::m_bU},
    {"C", nullptr, &OptionFileBuilder::m_bC},
    {"KLM", &OptionFileBuilder::m_strProgress, nullptr},
    {"I", nullptr, &OptionFileBuilder::m_bIconInstall},
    {"HWND", &OptionFileBuilder::m_strWindowHandle, nullptr},
    {"SPL", nullptr, &OptionFileBuilder::m_bSpooler},
    {"DP", nullptr, &OptionFileBuilder::m_bDp},
    {"A", nullptr, &OptionFileBuilder::m_bA},
    {"T", &OptionFileBuilder::m_strT, nullptr},
    {"L", &OptionFileBuilder::m_strL, nullptr},
    {"N", &OptionFileBuilder::m_strN, nullptr},
    {"IC", &OptionFileBuilder::m_strIc, nullptr},
    {"CN", &OptionFileBuilder::m_strCn, nullptr},
    {"ASMRT", nullptr, &OptionFileBuilder::m_bAsmrt},
    {"TC", &OptionFileBuilder::m_strTc, nullptr},
    {"PPOP", nullptr, &OptionFileBuilder::m_bPpop},
    {"X", &OptionFileBuilder::m_strX, nullptr},
    {"PS", &OptionFileBuilder::m_strPs, nullptr},
    {"BSR", nullptr, &OptionFileBuilder::m_bBsr},
    {"RP", &OptionFileBuilder::m_strRp, nullptr},
    {"TD", nullptr, &OptionFileBuilder::m_bTd},
    {nullptr, nullptr, nullptr},
};

// The line of a value option. A plain value ends at the next double quote, so a value holding
// one is written in the counted form, which the readers take exactly.
std::string ValueLine(const char* pszName, const std::string& strValue) {
    // A value holding a quote takes the counted form. For example, name "P" with value a"b gives
    // /P3 "a"b" followed by "\n", and the reader takes exactly 3 units.
    if (strValue.find('"') != std::string::npos) return FormatCountedOption(pszName, strValue) + "\n";
    // Plain form. For example, "Printer 1" for "P" gives /P "Printer 1" followed by "\n".
    return platform::format("/%s \"%s\"\n", pszName, strValue.c_str());
}

}  // namespace

std::string FormatCountedOption(std::string_view strName, std::string_view strValue) {
    std::string strOption = "/";
    // The count is in UTF-16 units, not UTF-8 bytes, because the tokenizer reads UTF-16 text. For
    // example, "é" is 2 bytes in UTF-8 but has a count of 1.
    strOption.append(strName).append(std::to_string(platform::utf16_length(strValue))).append(" \"");
    return strOption.append(strValue).append("\"");
}

std::string FormatOptionLine(const char* pszName, std::string_view strValue, const char* pszPlain) {
    // Line breaks also force the counted form here. For example, name "N" with value a, newline, b
    // gives " /N3 " and the quoted value, followed by "\n".
    if (strValue.find_first_of("\"\r\n") != std::string_view::npos)
        return " " + FormatCountedOption(pszName, strValue) + "\n";
    return platform::format(pszPlain, std::string(strValue).c_str()) + "\n";
}

std::optional<std::u16string> OptionFileBuilder::text() const {
    std::u16string text;
    // Rows are written in table order until the row with a null name.
    for (const OptionRow* pRow = s_aOptionRows; pRow->pszName != nullptr; ++pRow) {
        std::string strLine;
        if (pRow->pFlag != nullptr) {
            // A flag that is not set writes nothing.
            if (!(this->*pRow->pFlag)) continue;
            strLine = platform::format("/%s\n", pRow->pszName);
        } else {
            const std::string& strValue = this->*pRow->pString;
            if (strValue.empty()) continue;
            // A NUL would end the text for every reader.
            if (strValue.find('\0') != std::string::npos) return std::nullopt;
            strLine = ValueLine(pRow->pszName, strValue);
        }
        // The limit is checked after conversion, in UTF-16 units with the "\n" included. One line
        // that is too long fails the whole text; nothing is shortened.
        const std::u16string line = platform::utf8_to_utf16(strLine);
        if (line.size() > OPTION_LINE_MAX) return std::nullopt;
        text += line;
    }
    return text;
}

bool OptionFileBuilder::write() const {
    const std::optional<std::u16string> fileText = text();
    // Nothing is written when no file name is set, as happens before create() or without assigning
    // m_strFileName.
    return fileText && !m_strFileName.empty() && platform::write_file(Path(), platform::utf16le_bytes(*fileText));
}

std::filesystem::path OptionFileBuilder::Path() const { return std::filesystem::path(m_strDirectory) / m_strFileName; }

int OptionFileBuilder::create(std::string_view strPrinter, std::string_view strPort, std::string_view strModelID) {
    const std::filesystem::path directory = platform::temp_dir();
    const std::optional<std::filesystem::path> file = platform::create_temp_file(directory, OPTION_FILE_PREFIX);
    if (!file) return 0;
    // Stored so that Path() names the file just created and write() fills it.
    m_strDirectory = directory.string();
    m_strFileName = file->filename().string();
    m_strPrinter = strPrinter;
    m_strPort = strPort;
    m_strModelID = strModelID;
    // Returns 1 or 0 rather than a bool. On 0 the new file has been removed.
    if (write()) return 1;
    platform::delete_file(*file);
    return 0;
}

// Goes through DeleteOptionFile, so only a file directly in the temporary folder can be deleted.
bool OptionFileBuilder::remove(std::string_view strFile) { return DeleteOptionFile(strFile); }

}  // namespace vqr
