#pragma once
// The status window's support page: configured for the driver, or the URL-redirection module's.
#include <string>
#include <string_view>

namespace vqr {

// How a driver offers its support page.
inline constexpr int SUPPORT_KIND_NONE = 0;    // no support page
inline constexpr int SUPPORT_KIND_LOCAL = 1;   // an address configured for the driver
inline constexpr int SUPPORT_KIND_MODULE = 2;  // the marker: the URL-redirection module answers

int GetSupportKind(std::string_view strDriver);

// The support page of the printer; empty when there is none.
std::string GetSupportAddress(std::string_view strPrinter, std::string_view strDriver);

}  // namespace vqr
