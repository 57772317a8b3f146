#pragma once
// Whether a cartridge's logo is accepted, decided the one way every check of this system uses:
// from the logo flag word of a status reply, or from the logo text of a chip reply.
#include <cstdint>
#include <string_view>

#include "alerts/chip/ktag_data.h"

namespace vqr {

// The two accepted logo texts, compared exactly: the maker's name and the longer name of its own
// ink line. A chip with format version 0 predates logos and is never flagged.
extern const char* const g_AcceptedLogoTable[];  // ended by null
bool IsAcceptedLogo(std::string_view strLogo);

// The logo flag word holds two groups of six per-cartridge bits (bit i of a group is cartridge i):
// the printer's own logo verdict and the verdict of the remaining-ink counter ("RC"). Either one
// set flags the cartridge.
inline constexpr int LOGO_FLAG_LOGO_SHIFT = 0;
inline constexpr int LOGO_FLAG_RC_SHIFT = 8;

// The six flags from the logo flag word, limited to the cartridge bits of `dwMask` (1 = not
// accepted); answers the combined bits that were evaluated.
std::uint32_t CheckLOGOflagErr(std::uint32_t dwLogoFlags, std::uint32_t dwMask, int (&aiFlags)[KTAG_CARTRIDGES]);

// The six flags from the chip records: a cartridge counts when its read result is 1 or more and its
// bit is in `dwMask` (all six when the mask is 0); others stay 0.
void CheckLOGOstringErr(const KTAGINFO (&aRecords)[KTAG_CARTRIDGES], const int (&aiReadResult)[KTAG_CARTRIDGES],
                        std::uint32_t dwMask, int (&aiFlags)[KTAG_CARTRIDGES]);

// True when any of the six flags is 1.
bool AnyLogoError(const int (&aiFlags)[KTAG_CARTRIDGES]);

}  // namespace vqr
