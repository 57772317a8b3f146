#pragma once
// What the status window reads from the replies of its command channels.
#include <cstddef>
#include <cstdint>

namespace vqr {

// The reset channel's "rj" reply: done, worth sending again (the printer was busy or not ready),
// or anything else.
enum class ResetReply { Other, Ok, Retry };
ResetReply ClassifyResetReply(const std::uint8_t* pReply, std::size_t nSize);

// A reply of the command channel that says the paper or ink request was taken ("pe:01:", "pj:01:").
bool IsCommandAccepted(const std::uint8_t* pReply, std::size_t nSize);

// The cartridge-remain reply "@BDC PS\r\nIR:bbbbcccc;": the black and colour levels, each -1 when
// the reply does not carry it.
struct KTAGREMAIN {
    int iBlack = -1;
    int iColour = -1;
};
KTAGREMAIN ParseKtagRemain(const std::uint8_t* pReply, std::size_t nSize);

}  // namespace vqr
