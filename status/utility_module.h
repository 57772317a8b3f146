#pragma once
// The maintenance utility module's entry points as this system calls them. All texts are
// UTF-16; every call returns when the utility has finished.
#include <cstdint>

namespace vqr {

// Support types asked of UtIsSupportTypeW.
inline constexpr int UTILITY_SUPPORT_INK_REPLACEMENT = 0;
inline constexpr int UTILITY_SUPPORT_PAPER_JAM = 4;

extern "C" {
// Nonzero when the utility supports the type for the printer.
using PFN_UtIsSupportTypeW = int(const char16_t* pszPrinter, const char16_t* pszDriver, int iType);
// The utilities that take the printer, driver, port and model names (the tray program passes the
// printer name and three empty texts).
using PFN_UtilityW = int(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                         const char16_t* pszModel);
// The ink replacement window: the four names and the mode of the status row.
using PFN_WndInkReplacementW = int(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                                   const char16_t* pszModel, std::int16_t wMode);
}

}  // namespace vqr
