#pragma once
// The state block of one ink meter (KLInkMeterLIB) and what its commands do to it.
//
// The caller's data block is an array of ints: [0] the ink count (for single-ink styles the
// number of the ink's colour, for single-slot styles the slot), [1..12] the twelve levels, and
// from [64] on the colour, the current slot, the full scale, the first and the second mark value.
#include <cstdint>

#include "platform/ui/types.h"

namespace vqr {

inline constexpr int INKMETER_SLOTS = 12;
inline constexpr int INKMETER_PALETTE = 64;
inline constexpr int INKMETER_LAST_STYLE = 27;  // IMC_OPAQUE
inline constexpr platform::ui::ColorRef INKMETER_TRANSPARENT = 0x808000;

// Indices of the data block.
enum : int {
    INKBLOCK_COUNT = 0,
    INKBLOCK_COLOUR = 64,
    INKBLOCK_CURRENT = 65,
    INKBLOCK_FULLSCALE = 66,
    INKBLOCK_MARK1 = 67,
    INKBLOCK_MARK2 = 68,
    INKBLOCK_SIZE = 69,
};

// Commands of the meter (wParam of WM_USER). The last command taken is also the meter's style:
// the kind of meter it draws and which marks it shows (warning, error, or the two error marks).
enum : int {
    // One ink.
    IMC_ONE_INIT = 0,            // ink count and colour; the level cleared
    IMC_ONE_LEVEL = 1,           // the level from the block
    IMC_ONE_WARNING = 2,         // low level, warning mark
    IMC_ONE_ERROR = 3,           // empty, error mark
    IMC_ONE_REPAINT = 4,
    // An ink group: five levels, six when the meter shows seven inks.
    IMC_GROUP_INIT = 5,
    IMC_GROUP_LEVELS = 6,
    IMC_GROUP_WARNING = 7,       // the levels of a pair, low levels otherwise
    IMC_GROUP_ERROR = 8,
    // One ink of several, the block's count naming its slot.
    IMC_SINGLE_INIT = 9,
    IMC_SINGLE_LEVEL = 10,
    IMC_SINGLE_WARNING = 11,
    IMC_SINGLE_ERROR = 12,
    // The tank.
    IMC_TANK_INIT = 13,          // count, colour, current slot, full scale, warning mark, click command
    IMC_TANK_LEVEL = 14,
    IMC_TANK_WARNING = 15,       // level and warning mark
    IMC_TANK_ERROR = 16,         // the current slot cleared
    IMC_TANK_CLEAR_MARK = 17,    // the warning mark cleared
    IMC_TANK_ERROR_MARKS = 18,   // level and the two error marks
    IMC_ONE_ERROR_MARKS = 19,
    IMC_GROUP_ERROR_MARKS = 20,
    // The isometric tank: the tank's commands in the isometric style.
    IMC_ISO_INIT = 21,
    IMC_ISO_LEVEL = 22,
    IMC_ISO_WARNING = 23,
    IMC_ISO_ERROR = 24,          // current slot 1
    IMC_ISO_ERROR_MARKS = 25,
    // How the meter is drawn.
    IMC_OWN_COLOUR = 26,         // repaint its own area; the colour index from the block's first value
    IMC_OPAQUE = 27,
};

// Which drawing a style uses.
enum InkStyleKind { INKKIND_NONE, INKKIND_ONE, INKKIND_PAIR, INKKIND_SET, INKKIND_GROUP, INKKIND_SINGLE, INKKIND_TANK, INKKIND_ISOMETRIC };

struct INKMETERINFO {
    int nInkCount = 0;
    int aLevel[INKMETER_SLOTS] = {};  // slot n is aLevel[n - 1]
    int iStyle = 0;
    int bEnable = 1;
    int iCurrent = 0;
    int iWarnMark = 0;
    int aErrMark[2] = {};
    int iClickCommand = -1;
    int iFullScale = 0;
    int bOwnArea = 0;
    int bOpaque = 0;
    int iColour = 0;       // the block's colour value, kept for the caller
    int iColourIndex = 0;  // command 26: the ink colour drawn in own-area mode
    platform::ui::ColorRef crTransparent = INKMETER_TRANSPARENT;
    platform::ui::ColorRef aPalette[INKMETER_PALETTE] = {};
    platform::ui::Rect rcClient;

    // Slot n (1..12); null outside.
    int* Slot(int n);
    int SlotLevel(int n) const;

    friend bool operator==(const INKMETERINFO&, const INKMETERINFO&) = default;
};

// The 64-entry grey palette: entry i is i * 255 / 64 in red, green and blue.
void InitInkMeterPalette(INKMETERINFO& info);

InkStyleKind GetInkStyleKind(int iStyle, int nInkCount);

// Styles that show the warning mark, the error mark, or the further mark when its value is set.
bool HasWarningMark(int iStyle);
bool HasErrorMark(int iStyle);
bool HasFurtherMark(int iStyle);

// Applies command iCommand (0..27) with the caller's block (INKBLOCK_SIZE ints, may be null for
// commands that read none). False, changing nothing, for an unknown command, or a command that
// needs a block or names a slot outside 1..12 when it has none.
bool ApplyInkMeterCommand(INKMETERINFO& info, int iCommand, const int* pBlock);

// The level the style shows and prints as "%d%%"; -1 for the styles that draw nothing.
int GetDisplayedLevel(const INKMETERINFO& info);

// WM_ENABLE: stores the flag; disabling clears the twelve slots.
void SetInkMeterEnabled(INKMETERINFO& info, bool bEnable);

}  // namespace vqr
