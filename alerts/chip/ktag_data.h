#pragma once
// The cartridge chip ("KTAG"): the six cartridges in the order the checks walk them, the record a
// chip reply fills, and the reader of that reply.
#include <cstdint>
#include <string>

namespace vqr {

inline constexpr int KTAG_CARTRIDGES = 6;
inline constexpr std::uint32_t KTAG_ALL_CARTRIDGES = 0x3F;

// One cartridge: its bit in a cartridge mask, its slot and the parameter of its chip read.
struct KTAGCARTRIDGEROW {
    std::uint32_t dwBit;  // 0 ends the table
    int iSlot;
    int iReadParam;
};
extern const KTAGCARTRIDGEROW g_KtagCartridgeTable[];

// The row of the lowest bit set in `dwMask`, or null when the mask holds no cartridge bit.
const KTAGCARTRIDGEROW* SelectNextCartridge(std::uint32_t dwMask);

// What one cartridge's chip reply says; the initial values mean "not given".
struct KTAGINFO {
    std::uint8_t byFormatVersion = 0xFF;
    std::uint8_t byReserved1 = 0xFF;
    std::uint16_t wReserved2 = 0xFFFF;
    std::uint8_t byPDY = 0xFF;  // production year
    std::uint8_t byPDM = 0xFF;  // production month
    std::uint16_t wIC1 = 0xFFFF;
    std::uint16_t wIC2 = 0xFFFF;
    std::uint8_t byIK1 = 0xFF;
    std::uint8_t byIK2 = 0xFF;
    std::uint8_t abyReserved3[2] = {0xFF, 0xFF};
    std::string strLogo;
};

// Reads a chip reply ("@BDC PS\r\nII:vv;" then "TAG:value;" fields, ended by 0x0C or 0xFF) into
// aRecords[iSlot], which is reset first: 1 parsed, -1 not (also for a slot outside 0 to 5).
int AnalyzeInfomationData(const std::uint8_t* pReply, int iLength, KTAGINFO* aRecords, int iSlot);

}  // namespace vqr
