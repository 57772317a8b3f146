// vqrtask: the tray program of one printer. Its options arrive as the Windows-style command line
// gave them, values in double quotes; the arguments are joined back into that form.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "tray/tray_icon_app.h"

namespace {

// An option name: "/" and letters, perhaps followed by a count ("/P12"); anything else, a path
// beginning with "/" among them, is a value.
bool IsOptionName(std::string_view strArg) {
    if (strArg.size() < 2 || strArg[0] != '/' || !std::isalpha(static_cast<unsigned char>(strArg[1]))) return false;
    const auto nDigits = std::find_if(strArg.begin() + 1, strArg.end(),
                                      [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); });
    return std::all_of(nDigits, strArg.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

int main(int argc, char** argv) {
    std::string strCommandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (!strCommandLine.empty()) strCommandLine += ' ';
        strCommandLine += IsOptionName(strArg) ? strArg : "\"" + strArg + "\"";
    }
    return vqr::TrayProgramMain(strCommandLine);
}
