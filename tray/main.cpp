// vqrtask: the tray program of one printer. Its options arrive as the Windows-style command line
// gave them, values in double quotes; the arguments are joined back into that form.
#include <string>

#include "tray/tray_icon_app.h"

int main(int argc, char** argv) {
    std::string strCommandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (!strCommandLine.empty()) strCommandLine += ' ';
        strCommandLine += strArg.starts_with('/') ? strArg : "\"" + strArg + "\"";
    }
    return vqr::TrayProgramMain(strCommandLine);
}
