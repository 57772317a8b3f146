/*
 * Parses a cartridge chip reply into a KTAGINFO record and maps cartridge mask bits to slots.
 * AnalyzeInfomationData checks a fixed header, the item tag, a two-digit hex version and its ';'.
 * It then scans the rest for tagged fields: fixed-width hex fields are matched through
 * g_KtagFieldTable and stored by StoreField, and a free LOG text runs up to its ';'. The scan
 * succeeds only on an end byte; every other stop returns -1.
 */
#include "alerts/chip/ktag_data.h"

#include <cstring>
#include <string_view>

#include "foundation/trace/trace_log.h"

namespace vqr {

// Rows run in ascending bit order, with slot and read parameter equal to the row index; the zero
// row ends the table.
const KTAGCARTRIDGEROW g_KtagCartridgeTable[] = {
    {0x01, 0, 0}, {0x02, 1, 1}, {0x04, 2, 2}, {0x08, 3, 3}, {0x10, 4, 4}, {0x20, 5, 5}, {0, -1, -1},
};

// Example: mask 0x0C returns the row for 0x04, slot 2. Bits above 0x20 are never matched, so 0x40
// returns null.
const KTAGCARTRIDGEROW* SelectNextCartridge(std::uint32_t dwMask) {
    for (const KTAGCARTRIDGEROW* pRow = g_KtagCartridgeTable; pRow->dwBit != 0; ++pRow) {
        if ((dwMask & pRow->dwBit) != 0) return pRow;
    }
    return nullptr;
}

namespace {

constexpr std::string_view kReplyHeader = "@BDC PS\r\n";
// The header is 9 bytes, so the item tag follows it directly: in "@BDC PS\r\nII:0A;" the version
// reads 0x0A, and the fields start at byte 15.
constexpr int kItemOffset = 9;      // "II:"
constexpr int kVersionOffset = 12;  // two digits
constexpr int kVersionEnd = 14;     // ";"
constexpr int kFieldsOffset = 15;
constexpr int kTagLength = 4;  // "PDY:"

int HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `iDigits` hexadecimal digits at iPos, the first the highest; -1 when one is not a digit.
long HexValue(const std::uint8_t* pReply, int iPos, int iDigits) {
    long lValue = 0;
    for (int i = 0; i < iDigits; ++i) {
        const int iDigit = HexDigit(pReply[iPos + i]);
        if (iDigit < 0) return -1;
        // The most significant digit comes first: "1F" gives 1*16+15 = 31. Callers check that all
        // iDigits bytes lie inside the reply.
        lValue = lValue * 16 + iDigit;
    }
    return lValue;
}

// The fixed-length fields: tag, number of digits, where the value goes.
enum class KtagField { PDY, PDM, IC1, IC2, IK1, IK2 };
struct KTAGFIELDROW {
    const char* pszTag;  // null ends the table
    int iDigits;
    KtagField field;
};
const KTAGFIELDROW g_KtagFieldTable[] = {
    {"PDY:", 2, KtagField::PDY}, {"PDM:", 2, KtagField::PDM}, {"IC1:", 4, KtagField::IC1},  {"IC2:", 4, KtagField::IC2},
    {"IK1:", 2, KtagField::IK1}, {"IK2:", 2, KtagField::IK2}, {nullptr, 0, KtagField::PDY},
};

void StoreField(KTAGINFO& info, KtagField field, long lValue) {
    switch (field) {
    case KtagField::PDY:
        info.byPDY = static_cast<std::uint8_t>(lValue);
        break;
    case KtagField::PDM:
        info.byPDM = static_cast<std::uint8_t>(lValue);
        break;
    case KtagField::IC1:
        info.wIC1 = static_cast<std::uint16_t>(lValue);
        break;
    case KtagField::IC2:
        info.wIC2 = static_cast<std::uint16_t>(lValue);
        break;
    case KtagField::IK1:
        info.byIK1 = static_cast<std::uint8_t>(lValue);
        break;
    case KtagField::IK2:
        info.byIK2 = static_cast<std::uint8_t>(lValue);
        break;
    }
}

bool TagAt(const std::uint8_t* pReply, int iLength, int iPos, const char* pszTag) {
    // The length test comes first, so a tag is never compared past the reply's end.
    return iLength - iPos >= kTagLength && std::memcmp(pReply + iPos, pszTag, kTagLength) == 0;
}

}  // namespace

int AnalyzeInfomationData(const std::uint8_t* pReply, int iLength, KTAGINFO* aRecords, int iSlot) {
    TraceScope scope("AnalyzeInfomationData");
    if (aRecords == nullptr || iSlot < 0 || iSlot >= KTAG_CARTRIDGES) return -1;
    KTAGINFO& info = aRecords[iSlot];
    // The record is reset even when the header check then fails; fields stored before a later
    // failure remain in it.
    info = KTAGINFO{};
    if (pReply == nullptr || iLength < static_cast<int>(kReplyHeader.size()) ||
        std::memcmp(pReply, kReplyHeader.data(), kReplyHeader.size()) != 0)
        return -1;
    // Fewer than 12 bytes cannot hold the item tag at bytes 9 to 11.
    if (iLength <= 11) {
        TraceWrite(scope, "error 1\n");
        return -1;
    }
    if (std::memcmp(pReply + kItemOffset, "II:", 3) != 0 && std::memcmp(pReply + kItemOffset, "ii:", 3) != 0) {
        TraceWrite(scope, "error 6\n");
        return -1;
    }
    const long lVersion = iLength > 13 ? HexValue(pReply, kVersionOffset, 2) : -1;
    if (lVersion < 0) {
        TraceWrite(scope, "error 2\n");
        return -1;
    }
    // The version is stored before its ';' is checked, so a reply that fails there keeps it.
    info.byFormatVersion = static_cast<std::uint8_t>(lVersion);
    if (iLength <= kVersionEnd) {
        TraceWrite(scope, "error 3\n");
        return -1;
    }
    if (pReply[kVersionEnd] != ';') {
        TraceWrite(scope, "error 4\n");
        return -1;
    }
    int iPos = kFieldsOffset;
    while (iPos < iLength) {
        // An end byte only counts where a field could start; one inside a LOG text is consumed
        // with the text.
        if (pReply[iPos] == 0x0C || pReply[iPos] == 0xFF) return 1;
        if (TagAt(pReply, iLength, iPos, "LOG:")) {
            const int iStart = iPos + kTagLength;
            const void* pEnd = std::memchr(pReply + iStart, ';', static_cast<std::size_t>(iLength - iStart));
            if (pEnd == nullptr) return -1;
            const int iEnd = static_cast<int>(static_cast<const std::uint8_t*>(pEnd) - pReply);
            // Several LOG fields are appended into one text.
            info.strLogo.append(reinterpret_cast<const char*>(pReply + iStart),
                                static_cast<std::size_t>(iEnd - iStart));
            iPos = iEnd + 1;
            continue;
        }
        const KTAGFIELDROW* pRow = g_KtagFieldTable;
        while (pRow->pszTag != nullptr && !TagAt(pReply, iLength, iPos, pRow->pszTag)) ++pRow;
        if (pRow->pszTag == nullptr) {
            ++iPos;  // not a field: look again one byte on
            continue;
        }
        const int iValue = iPos + kTagLength;
        // A two-digit field at iPos 15 needs a length of at least 22: digits at 19 and 20, and ';'
        // at 21.
        if (iLength - iValue <= pRow->iDigits) return -1;  // the digits and the ";" must fit
        const long lValue = HexValue(pReply, iValue, pRow->iDigits);
        if (lValue < 0 || pReply[iValue + pRow->iDigits] != ';') return -1;
        StoreField(info, pRow->field, lValue);
        iPos = iValue + pRow->iDigits + 1;
    }
    // The reply stopped before its end byte: cut off, so not trusted.
    return -1;
}

}  // namespace vqr
