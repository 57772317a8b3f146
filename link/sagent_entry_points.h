#pragma once
// The entry points of the link library's monitoring-agent control module, each given the
// printer's name (UTF-8). Install, start and uninstall answer 0 when done; the check answers
// 1 (installed) or 2 (running) when the agent allows monitoring of the printer.
extern "C" {
using PFN_InstallSAgent = int(const char* pszPrinter);
using PFN_StartSAgent = int(const char* pszPrinter);
using PFN_CheckSAgent = int(const char* pszPrinter);
using PFN_UninstallSAgent = int(const char* pszPrinter);
}
