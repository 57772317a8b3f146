#pragma once
// OpenBuyNowURL: opens the ink shop's order page for the library's current printer, after asking
// the user when the model wants that asked.
#include <string_view>

#include "platform/ui/types.h"

namespace vqr {

inline constexpr int IDS_BUYINK_ASK = 31080;
inline constexpr int IDS_BUYINK_ASK_CAPTION = 31090;
inline constexpr int IDS_BUYINK_URL_PREFIX = 31085;

// The order address ("INK_OrderURL" of the driver's ink-order key, empty when absent) behind the
// resource module's prefix, with `strExtra` (the ink levels) appended. `hWnd` (may be 0) owns the
// question and is repainted after it. Nothing is reported when the desktop cannot open it.
void OpenBuyNowURL(platform::ui::Hwnd hWnd, std::string_view strExtra);

}  // namespace vqr
