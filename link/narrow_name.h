#pragma once
// Printer names travel to the link library as narrow text (UTF-8).
#include <string>

namespace vqr {

// The error number traced when a name has no narrow form (a lone UTF-16 surrogate).
inline constexpr int ERROR_NO_UNICODE_TRANSLATION = 1113;

// Converts a null-terminated UTF-16 name; false (and *piError set) when it is not valid UTF-16.
bool ConvertToNarrowName(const char16_t* pszName, std::string& strNarrow, int* piError);

}  // namespace vqr
