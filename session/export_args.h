#pragma once
// Arguments of the exports: UTF-16 texts that may be null.
#include <string>
#include <string_view>

namespace vqr {

// The text as UTF-8; a null pointer is the empty text.
std::string ArgText(const char16_t* pszText);

// The decimal number that starts a configured text before its first ","; 0 when there is none
// (polling periods are written "30" or "30,5").
int LeadingNumber(std::string_view strText);

}  // namespace vqr
