/*
 * Classifies and resolves a driver's support page from ReadSupportURL. A missing or empty address
 * means none, the GK_MARKER text means the URL-redirection module supplies the printer's address,
 * and any other text is the address itself.
 */
#include "ink_order/support_url.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "ink_order/go_kalmo_url.h"
#include "ink_order/shop_url.h"
#include "platform/core/text.h"

namespace vqr {

namespace {

constexpr int GK_CT_ELINK = 6;
// Addresses fit the driver's 260-character buffers.
constexpr std::uint32_t MAX_URL_BYTES = 2 * 260;

}  // namespace

int GetSupportKind(std::string_view strDriver) {
    const std::optional<std::string> strURL = ReadSupportURL(strDriver);
    if (!strURL || strURL->empty()) return SUPPORT_KIND_NONE;
    return *strURL == GK_MARKER ? SUPPORT_KIND_MODULE : SUPPORT_KIND_LOCAL;
}

std::string GetSupportAddress(std::string_view strPrinter, std::string_view strDriver) {
    const std::optional<std::string> strURL = ReadSupportURL(strDriver);
    if (!strURL || *strURL != GK_MARKER) return strURL.value_or(std::string());
    // The buffer holds 260 UTF-16 units while nSize passes its size in bytes, 520. Any result
    // other than GK_RES_OK gives an empty address.
    std::vector<char16_t> buffer(MAX_URL_BYTES / 2, u'\0');
    std::uint32_t nSize = MAX_URL_BYTES;
    CGoKalmoUrl cGoKalmo(strPrinter);
    if (cGoKalmo.GetGoKalmoUrl(buffer.data(), nullptr, GK_CT_ELINK, &nSize) != GK_RES_OK) return {};
    return platform::utf16_to_utf8(buffer.data());
}

}  // namespace vqr
