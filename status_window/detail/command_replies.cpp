/*
 * Reads the replies that come back on the status window's command channels. ClassifyResetReply and
 * IsCommandAccepted only compare fixed ASCII prefixes. ParseKtagRemain reads the cartridge-remain
 * reply at fixed byte offsets after its nine-byte header. It accepts two four-digit hexadecimal
 * levels only when the ";" after them is there. On any other shape it returns the default -1 pair.
 */
#include "status_window/detail/command_replies.h"

#include <cstring>
#include <string_view>

namespace vqr {

namespace {

// A null or too-short reply is false before memcmp runs, so callers may pass whatever size the
// channel reported.
bool StartsWith(const std::uint8_t* pReply, std::size_t nSize, std::string_view prefix) {
    return pReply != nullptr && nSize >= prefix.size() && std::memcmp(pReply, prefix.data(), prefix.size()) == 0;
}

// No length check here, so the caller must already know that nSize covers nOffset plus the text
// length.
bool At(const std::uint8_t* pReply, std::size_t nOffset, std::string_view text) {
    return std::memcmp(pReply + nOffset, text.data(), text.size()) == 0;
}

// Four hexadecimal digits, the first pair the high byte; -1 when one is not a digit.
int HexLevel(const std::uint8_t* pDigits) {
    // Worked example: "012C" gives ((0*16+1)*16+2)*16+12 = 300.
    int iValue = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = pDigits[i];
        int iDigit;
        if (c >= '0' && c <= '9') iDigit = c - '0';
        else if (c >= 'A' && c <= 'F') iDigit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') iDigit = c - 'a' + 10;
        else return -1;
        iValue = iValue * 16 + iDigit;
    }
    return iValue;
}

// Offsets: header bytes 0-8, "IR:" at 9-11, black digits 12-15, colour digits 16-19, ";" at 20.
constexpr std::string_view kRemainHeader = "@BDC PS\r\n";
constexpr std::size_t kRemainItem = 9;    // "IR:"
constexpr std::size_t kRemainBlack = 12;  // four digits each
constexpr std::size_t kRemainColour = 16;
constexpr std::size_t kRemainEnd = 20;    // ";"

}  // namespace

ResetReply ClassifyResetReply(const std::uint8_t* pReply, std::size_t nSize) {
    if (StartsWith(pReply, nSize, "rj:OK;")) return ResetReply::Ok;
    if (StartsWith(pReply, nSize, "rj:NA;") || StartsWith(pReply, nSize, "rj:BUSY;")) return ResetReply::Retry;
    return ResetReply::Other;
}

bool IsCommandAccepted(const std::uint8_t* pReply, std::size_t nSize) {
    return StartsWith(pReply, nSize, "pe:01:") || StartsWith(pReply, nSize, "pj:01:");
}

KTAGREMAIN ParseKtagRemain(const std::uint8_t* pReply, std::size_t nSize) {
    KTAGREMAIN remain;
    // nSize above 11 means at least 12 bytes, which is enough for the "IR:" comparison at offset
    // 9.
    if (!StartsWith(pReply, nSize, kRemainHeader) || nSize <= 11 || !At(pReply, kRemainItem, "IR:")) return remain;
    if (nSize < kRemainEnd) return remain;
    // A NAVL or BUSY marker in either slot leaves both levels at -1, not just the marked one.
    for (const std::size_t nOffset : {kRemainBlack, kRemainColour})
        if (At(pReply, nOffset, "NAVL") || At(pReply, nOffset, "BUSY")) return remain;
    // The ";" closes the two levels; without it the digits are not trusted.
    if (nSize <= kRemainEnd || pReply[kRemainEnd] != ';') return remain;
    // Reaching here means at least 21 bytes, so both four-digit reads stay inside the reply.
    const int iBlack = HexLevel(pReply + kRemainBlack);
    const int iColour = HexLevel(pReply + kRemainColour);
    if (iBlack < 0 || iColour < 0) return remain;
    // Both levels are set together or not at all, so a caller never sees one level without the
    // other.
    remain.iBlack = iBlack;
    remain.iColour = iColour;
    return remain;
}

}  // namespace vqr
