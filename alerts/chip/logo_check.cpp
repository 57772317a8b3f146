/*
 * Implements the logo verdicts: an exact lookup in the null-ended accepted-text table, the flag
 * word split into per-cartridge flags through the cartridge table, the same flags taken from chip
 * records, and a test for any flag.
 */
#include "alerts/chip/logo_check.h"

#include "foundation/trace/trace_log.h"

namespace vqr {

const char* const g_AcceptedLogoTable[] = {"VQR", "VQRGENUINE", nullptr};

bool IsAcceptedLogo(std::string_view strLogo) {
    for (const char* const* ppLogo = g_AcceptedLogoTable; *ppLogo != nullptr; ++ppLogo) {
        if (strLogo == *ppLogo) return true;
    }
    return false;
}

namespace {

void TraceFlags(const TraceScope& scope, const int (&aiFlags)[KTAG_CARTRIDGES]) {
    for (int i = 0; i < KTAG_CARTRIDGES; ++i)
        TraceWrite(scope, "*** Bit %d   ink : %s\n", i, aiFlags[i] == 1 ? "Error ***" : "Ok    ***");
}

}  // namespace

std::uint32_t CheckLOGOflagErr(std::uint32_t dwLogoFlags, std::uint32_t dwMask, int (&aiFlags)[KTAG_CARTRIDGES]) {
    TraceScope scope("CheckLOGOflagErr");
    // Example, if KTAG_ALL_CARTRIDGES covers the six low bits: word 0x0201 with mask 0x3F gives
    // (0x0201 | 0x02) & 0x3F = 0x03, flagging the cartridges of bits 0x01 and 0x02.
    const std::uint32_t dwCombined =
        ((dwLogoFlags >> LOGO_FLAG_LOGO_SHIFT) | (dwLogoFlags >> LOGO_FLAG_RC_SHIFT)) & dwMask & KTAG_ALL_CARTRIDGES;
    TraceWrite(scope, "Logo check Result & RC flag = %#x\n", dwCombined);
    // Each slot is set only through its table row; callers pass zeroed arrays so any slot without
    // a row stays 0.
    for (const KTAGCARTRIDGEROW* pRow = g_KtagCartridgeTable; pRow->dwBit != 0; ++pRow)
        aiFlags[pRow->iSlot] = (dwCombined & pRow->dwBit) != 0 ? 1 : 0;
    TraceFlags(scope, aiFlags);
    return dwCombined;
}

void CheckLOGOstringErr(const KTAGINFO (&aRecords)[KTAG_CARTRIDGES], const int (&aiReadResult)[KTAG_CARTRIDGES],
                        std::uint32_t dwMask, int (&aiFlags)[KTAG_CARTRIDGES]) {
    TraceScope scope("CheckLOGOstringErr");
    // A zero mask means all cartridges here, unlike CheckLOGOflagErr where a zero mask flags
    // nothing.
    const std::uint32_t dwChecked = dwMask == 0 ? KTAG_ALL_CARTRIDGES : dwMask;
    for (const KTAGCARTRIDGEROW* pRow = g_KtagCartridgeTable; pRow->dwBit != 0; ++pRow) {
        const int i = pRow->iSlot;
        aiFlags[i] = 0;
        // A failed read (result below 1) or a cartridge outside the mask stays unflagged.
        if (aiReadResult[i] < 1 || (dwChecked & pRow->dwBit) == 0) continue;
        TraceWrite(scope, "%d, Format version = %d\n", i, aRecords[i].byFormatVersion);
        if (aRecords[i].byFormatVersion != 0 && !IsAcceptedLogo(aRecords[i].strLogo)) aiFlags[i] = 1;
    }
    TraceFlags(scope, aiFlags);
}

bool AnyLogoError(const int (&aiFlags)[KTAG_CARTRIDGES]) {
    for (const int iFlag : aiFlags) {
        if (iFlag == 1) return true;
    }
    return false;
}

}  // namespace vqr
