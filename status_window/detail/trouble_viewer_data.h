#pragma once
// The trouble-shooting viewer's data resource and the rules that turn a page's flags into the
// viewer's buttons.
//
// Layout, 16-bit little-endian: the page count N, then N pages of (text string id, frame count,
// first frame bitmap id, flags), then the viewer's title as 8-bit text ending with a zero byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr {

// Page flags.
inline constexpr std::uint16_t TSPAGE_OK = 0x1;
inline constexpr std::uint16_t TSPAGE_NEXT = 0x2;
inline constexpr std::uint16_t TSPAGE_BACK = 0x4;
inline constexpr std::uint16_t TSPAGE_MORE = 0x8;

struct TSPAGE {
    std::uint16_t wTextId = 0;
    std::uint16_t wFrames = 0;
    std::uint16_t wFirstBitmap = 0;
    std::uint16_t wFlags = 0;
};

struct TSDATA {
    std::vector<TSPAGE> aPages;
    std::string strTitle;
};

// The pages and title; nullopt when the resource has no page or ends inside the page table. A
// title without its zero byte runs to the end of the resource.
std::optional<TSDATA> ReadTroubleShootData(std::string_view data);

// How a page sets the viewer's buttons: 234 more help, 232 back, 233 next and OK.
struct TSBUTTONS {
    bool bMoreShown = false;  // shown and enabled, or hidden
    bool bBackEnabled = false;
    bool bNextShown = false;
    bool bNextEnabled = false;
    bool bOkShown = false;    // shown and enabled, or hidden
    int iDefault = 0;         // the default button that takes the focus; 0 leaves both alone
};
TSBUTTONS GetTroubleShootButtons(std::uint16_t wFlags, bool bFirstPage);

}  // namespace vqr
