#pragma once
// Arguments of the exports: UTF-16 texts that may be null.
#include <string>

namespace vqr {

// The text as UTF-8; a null pointer is the empty text.
std::string ArgText(const char16_t* pszText);

}  // namespace vqr
