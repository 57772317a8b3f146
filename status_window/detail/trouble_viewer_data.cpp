/*
 * Parses the viewer's data resource and turns a page's flags into button states. The reader checks
 * the whole page table's length before reading any word, so each Word call is in range. The title
 * is whatever follows the table, up to its first zero byte.
 */
#include "status_window/detail/trouble_viewer_data.h"

#include "platform/ui/types.h"
#include "resources/include/window_ids.h"

namespace vqr {

namespace {

// Little-endian: for example, bytes 0x03 0x00 give 3. The caller must make sure nOffset + 1 is
// inside data.
std::uint16_t Word(std::string_view data, std::size_t nOffset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[nOffset]) |
                                      (static_cast<std::uint8_t>(data[nOffset + 1]) << 8));
}

}  // namespace

std::optional<TSDATA> ReadTroubleShootData(std::string_view data) {
    if (data.size() < 2) return std::nullopt;
    const std::size_t nPages = Word(data, 0);
    // For example, 3 pages put the title at 2 + 3 * 8 = 26.
    const std::size_t nTitle = 2 + nPages * 8;
    if (nPages == 0 || data.size() < nTitle) return std::nullopt;
    TSDATA ts;
    for (std::size_t i = 0; i < nPages; ++i) {
        const std::size_t nAt = 2 + i * 8;
        ts.aPages.push_back({Word(data, nAt), Word(data, nAt + 2), Word(data, nAt + 4), Word(data, nAt + 6)});
    }
    const std::string_view title = data.substr(nTitle);
    // Without a zero byte, find gives npos, and the title takes the rest of the data.
    ts.strTitle = std::string(title.substr(0, title.find('\0')));
    return ts;
}

TSBUTTONS GetTroubleShootButtons(std::uint16_t wFlags, bool bFirstPage) {
    TSBUTTONS b;
    b.bMoreShown = (wFlags & TSPAGE_MORE) != 0;
    b.bBackEnabled = (wFlags & TSPAGE_BACK) != 0;
    // Next takes precedence over OK. When neither flag is set, Next is shown but disabled, and no
    // default is chosen.
    if (wFlags & TSPAGE_NEXT) {
        b.bNextShown = b.bNextEnabled = true;
    } else if (wFlags & TSPAGE_OK) {
        b.bOkShown = true;
        b.iDefault = platform::ui::IDOK;
    } else {
        b.bNextShown = true;
    }
    // The first page always makes Next the default, overriding the OK branch's choice.
    if (bFirstPage) b.iDefault = IDC_TS_NEXT;
    return b;
}

}  // namespace vqr
