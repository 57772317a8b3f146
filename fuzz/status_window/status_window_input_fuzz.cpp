// The first byte chooses the reader, the rest is its input. Every reader must answer within the
// bytes it is given; what it answers must be consistent with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/print_job_block.h"
#include "status_window/detail/command_replies.h"
#include "status_window/detail/trouble_viewer_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t* p = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 4) {
        case 0: {
            const auto content = vqr::ReadJobBlock(p, n);
            if (content && content->aFlags.size() > n) std::abort();
            break;
        }
        case 1:
            vqr::ClassifyResetReply(p, n);
            vqr::IsCommandAccepted(p, n);
            break;
        case 2: {
            const vqr::KTAGREMAIN remain = vqr::ParseKtagRemain(p, n);
            if (remain.iBlack < -1 || remain.iBlack > 0xFFFF || remain.iColour < -1 || remain.iColour > 0xFFFF) std::abort();
            break;
        }
        default: {
            const auto ts = vqr::ReadTroubleShootData(std::string_view(reinterpret_cast<const char*>(p), n));
            if (ts && ts->aPages.size() * 8 > n) std::abort();
            break;
        }
    }
    return 0;
}
