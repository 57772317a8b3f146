#pragma once
// OptionFileBuilder: writes the options for a started program into an option file, which the
// program is then given with "/FU". Set the fields, then create (or write into a file named by
// the directory and file name fields).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vqr {

// Longest line of an option file in UTF-16 units, its "\n" included.
inline constexpr std::size_t OPTION_LINE_MAX = 275;

// "/<name><count> \"<value>\"": the counted form, whose value may hold any character; the count
// is the value's length in UTF-16 units.
std::string FormatCountedOption(std::string_view strName, std::string_view strValue);

// One line of a command file the status window writes for a driver program: `pszPlain` (a format
// with one "%s") filled with the value, or, when the value holds a double quote or a line break
// (which would end its argument early or start another one), " " and the counted form, which the
// reader takes exactly. Ends in "\n".
std::string FormatOptionLine(const char* pszName, std::string_view strValue, const char* pszPlain);

class OptionFileBuilder {
public:
    // Makes a new option file in the temporary folder, sets "/P", "/O" and "/M" and writes every
    // field that is set. 1 when written; 0 when not, and the file is gone again.
    int create(std::string_view strPrinter, std::string_view strPort, std::string_view strModelID);

    // Writes the set fields, one option a line, into m_strDirectory/m_strFileName. False when a
    // line is longer than OPTION_LINE_MAX, a value holds a NUL or the file cannot be written.
    bool write() const;

    // The file's text (UTF-16, without terminating null); nullopt for the same reasons as write.
    std::optional<std::u16string> text() const;

    // m_strDirectory/m_strFileName.
    std::filesystem::path Path() const;

    // Deletes an option file: the name as given, else inside the temporary folder.
    static bool remove(std::string_view strFile);

    std::string m_strDirectory;
    bool m_bRemove = false;    // "/R"
    bool m_bS = false;         // "/S"
    bool m_bE = false;         // "/E"
    bool m_bC = false;         // "/C"
    bool m_bU = false;         // "/U"
    std::string m_strPrinter;  // "/P"
    std::string m_strDriver;   // "/D"
    std::string m_strPort;     // "/O"
    std::string m_strModelID;  // "/M"
    std::string m_strFileName;
    std::string m_strJob;           // "/J"
    std::string m_strProgress;      // "/KLM"
    bool m_bIconInstall = false;    // "/I"
    bool m_bSpooler = false;        // "/SPL"
    std::string m_strWindowHandle;  // "/HWND"
    bool m_bDp = false;             // "/DP"
    bool m_bA = false;              // "/A"
    std::string m_strT;             // "/T"
    std::string m_strL;             // "/L"
    std::string m_strN;             // "/N"
    std::string m_strIc;            // "/IC"
    std::string m_strCn;            // "/CN"
    bool m_bAsmrt = false;          // "/ASMRT"
    std::string m_strTc;            // "/TC"
    bool m_bPpop = false;           // "/PPOP"
    std::string m_strX;             // "/X"
    std::string m_strPs;            // "/PS"
    bool m_bBsr = false;            // "/BSR"
    std::string m_strRp;            // "/RP"
    bool m_bTd = false;             // "/TD"
};

}  // namespace vqr
