#pragma once
// CommandInfo: the tray program's command line, with the options of a "/FU" option file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cmdline/option_tokenizer.h"

namespace vqr {

// Where a start from a log-on entry comes from ("/EF").
enum : int {
    ICON_FROM_NONE = 0,
    ICON_FROM_HKCU = 1,
    ICON_FROM_HKLM = 2,
};

class CommandInfo {
public:
    // Parses the command line (UTF-8). With "/FU" the option file's text is parsed on top by the
    // same rules ("/FU" inside it is not followed again); the file is deleted afterwards unless
    // "/EF" named a log-on entry. Then a missing driver or port is taken from the spooler for a
    // known printer, and a missing model ID from the driver value "ModelID".
    // False when the option file cannot be read: every field is then empty.
    bool parse(std::string_view strCommandLine);

    // Applies the options of `text` (up to its first NUL), later options overriding earlier ones;
    // unknown names are ignored.
    void ApplyOptions(std::u16string_view text);

    std::string m_szPrinterName;   // "/P"
    std::string m_szDriverName;    // "/D"
    std::string m_szPortName;      // "/O"
    std::string m_szModelID;       // "/M"
    std::string m_szOptionFile;    // "/FU"
    int m_IconFrom = ICON_FROM_NONE;  // "/EF": "HKCU" or "HKLM"
    bool m_fRemove = false;           // "/R"
    bool m_fIconInstall = false;      // "/I"
    std::uint32_t m_hWnd = 0;         // "/HWND", decimal
    // Every option applied, in order, for programs that read options of their own.
    std::vector<CommandOption> m_aOptions;

private:
    void CompletePrinterInfo();
};

}  // namespace vqr
