#pragma once
// StatusBuff: the fixed record one status reply decodes into. Plain data, copied whole into every
// CPrinterStatus; the views read ink levels from it and classification derives the status from it.
#include <cstdint>

namespace vqr {

// Remaining-amount values that are not percentages.
inline constexpr std::uint8_t INK_REMAIN_NOT_AVAILABLE = 0xFF;  // binary 'n', text "NA"
inline constexpr std::uint8_t INK_REMAIN_END = 0xFE;            // binary 'r' or 'w', text "RE" or "WE"
inline constexpr std::uint8_t INK_REMAIN_CARTRIDGE = 0xFD;      // binary 'i', text "CI"

inline constexpr int STATUS_MAX_INKS = 10;
inline constexpr int STATUS_MAX_INK_IDS = 20;
inline constexpr int STATUS_MAX_WARNINGS = 30;
inline constexpr int STATUS_JOB_NAME_BYTES = 32;
inline constexpr int STATUS_SERIAL_BYTES = 20;

struct StatusBuff {
    std::uint8_t byStatus;
    std::uint8_t byError;
    std::uint8_t byInkCount;
    std::uint8_t Ink[STATUS_MAX_INKS];
    std::uint8_t byInkIdCount;
    // Binary reply: entry j is the ink code of ink j, entry 10 + j its colour code.
    // Text reply: the "INK:" items in order.
    std::uint16_t wInkId[STATUS_MAX_INK_IDS];
    std::uint32_t dwInkBits;
    std::uint32_t dwWarnBits;
    std::uint8_t byWarnCount;
    std::uint8_t byWarn[STATUS_MAX_WARNINGS];
    std::uint8_t byRC;
    std::uint32_t bCancel;
    std::uint32_t dwJobID;
    std::uint8_t JobName[STATUS_JOB_NAME_BYTES + 1];  // always ends in a zero byte
    std::uint32_t bPath2;
    std::uint32_t bPath1;
    std::uint32_t dwLogoFlags;
    std::uint32_t dwCartridgeMask;
    std::uint32_t dwSerialLen;
    std::uint8_t bySerial[STATUS_SERIAL_BYTES];
    std::uint8_t byInkExtra[STATUS_MAX_INKS];
};

}  // namespace vqr
