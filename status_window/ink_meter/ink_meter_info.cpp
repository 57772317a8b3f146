/*
 * Holds an ink meter's state and applies the commands the meter window receives.
 * ApplyInkMeterCommand checks the command and its block, then sends it through kCommandGroups to
 * one of the per-kind handlers, working on a copy. It records the command as the style, re-enables
 * the meter, limits the levels and commits the result. GetInkStyleKind maps that style and the ink
 * count to a kind of drawing. GetDisplayedLevel and the mark tests read the state for painting.
 * Levels are addressed as slots 1 to INKMETER_SLOTS through Slot and SlotLevel.
 */
#include "status_window/ink_meter/ink_meter_info.h"

#include <algorithm>

namespace vqr {

namespace {

// Levels a clearing or a low-ink command sets.
constexpr int LEVEL_EMPTY = 0;
// The level a warning command sets; for example, IMC_ONE_WARNING leaves slot 1 at 5.
constexpr int LEVEL_LOW = 5;

// Commands that leave the slots as they are rather than limiting them to 0-100.
constexpr int kUnlimitedCommands[] = {IMC_ONE_WARNING, IMC_ONE_ERROR, IMC_GROUP_ERROR, IMC_SINGLE_ERROR, IMC_TANK_ERROR,
                                      IMC_TANK_CLEAR_MARK, IMC_ISO_ERROR, IMC_OWN_COLOUR, IMC_OPAQUE, -1};

// Style ranges and their kind, searched in order; a pair/set/group row is refined by the count.
struct StyleRow {
    // iFirst and iLast form an inclusive range of styles.
    int iFirst;
    int iLast;
    InkStyleKind eKind;
};
// GetInkStyleKind stops at the first row that holds the style, and the -1 row ends its search.
constexpr StyleRow kStyleRows[] = {
    {IMC_ONE_INIT, IMC_ONE_ERROR, INKKIND_ONE},
    {IMC_ONE_ERROR_MARKS, IMC_ONE_ERROR_MARKS, INKKIND_ONE},
    {IMC_GROUP_INIT, IMC_GROUP_ERROR, INKKIND_GROUP},
    {IMC_GROUP_ERROR_MARKS, IMC_GROUP_ERROR_MARKS, INKKIND_GROUP},
    {IMC_SINGLE_INIT, IMC_SINGLE_ERROR, INKKIND_SINGLE},
    {IMC_TANK_INIT, IMC_TANK_ERROR, INKKIND_TANK},
    {IMC_TANK_ERROR_MARKS, IMC_TANK_ERROR_MARKS, INKKIND_TANK},
    {IMC_ISO_INIT, IMC_ISO_ERROR_MARKS, INKKIND_ISOMETRIC},
    {-1, -1, INKKIND_NONE},
};

// The search stops only at -1, so each list passed here must end with that value.
bool InList(const int* pList, int iValue) {
    for (; *pList != -1; ++pList) {
        if (*pList == iValue) return true;
    }
    return false;
}

// Five levels, or six when the meter shows seven inks.
int CopyCount(const INKMETERINFO& info) { return info.nInkCount == 7 ? 6 : 5; }

// The block's count and colour entries are taken as they are, without any check.
void TakeCountAndColour(INKMETERINFO& info, const int* pBlock) {
    info.nInkCount = pBlock[INKBLOCK_COUNT];
    info.iColour = pBlock[INKBLOCK_COLOUR];
}

// Block entry n goes to slot n. nSlots must not exceed INKMETER_SLOTS, since Slot gives null past
// it.
void CopyLevels(INKMETERINFO& info, const int* pBlock, int nSlots) {
    for (int n = 1; n <= nSlots; ++n) *info.Slot(n) = pBlock[n];
}

void FillLevels(INKMETERINFO& info, int nSlots, int iLevel) {
    for (int n = 1; n <= nSlots; ++n) *info.Slot(n) = iLevel;
}

// The group warning needs a block only for a pair: a count of 3 needs one, while a count of 6 is a
// group and needs none.
bool NeedsBlock(int iCommand, const INKMETERINFO& info) {
    static constexpr int kNoBlock[] = {IMC_ONE_WARNING, IMC_ONE_ERROR, IMC_ONE_REPAINT, IMC_GROUP_ERROR, IMC_SINGLE_ERROR, IMC_TANK_ERROR, IMC_TANK_CLEAR_MARK, IMC_ISO_ERROR, IMC_OPAQUE, -1};
    if (iCommand == IMC_GROUP_WARNING) return GetInkStyleKind(IMC_GROUP_WARNING, info.nInkCount) == INKKIND_PAIR;
    return !InList(kNoBlock, iCommand);
}

// The current slot's level from the block.
bool TakeCurrentLevel(INKMETERINFO& info, const int* pBlock) {
    // Slot is null when iCurrent is outside 1 to INKMETER_SLOTS, and the command is then refused.
    int* pSlot = info.Slot(info.iCurrent);
    if (pSlot == nullptr) return false;
    *pSlot = pBlock[info.iCurrent];
    return true;
}

// Commands 0-4 and 19: the one-ink meter.
bool ApplyOneInk(INKMETERINFO& info, int iCommand, const int* pBlock) {
    // This handler works only on slot 1.
    switch (iCommand) {
    case IMC_ONE_INIT:
        TakeCountAndColour(info, pBlock);
        *info.Slot(1) = LEVEL_EMPTY;
        return true;
    case IMC_ONE_LEVEL:
        *info.Slot(1) = pBlock[1];
        return true;
    case IMC_ONE_WARNING:
        *info.Slot(1) = LEVEL_LOW;
        return true;
    case IMC_ONE_ERROR:
        *info.Slot(1) = LEVEL_EMPTY;
        return true;
    case IMC_ONE_REPAINT:
        return true;
    case IMC_ONE_ERROR_MARKS:
        *info.Slot(1) = pBlock[1];
        info.aErrMark[0] = pBlock[INKBLOCK_MARK1];
        info.aErrMark[1] = pBlock[INKBLOCK_MARK2];
        return true;
    default:
        return false;
    }
}

// Commands 5-8 and 20: the meters of an ink group.
bool ApplyGroup(INKMETERINFO& info, int iCommand, const int* pBlock) {
    switch (iCommand) {
    case IMC_GROUP_INIT:
        TakeCountAndColour(info, pBlock);
        // Init clears six slots, whatever the count.
        FillLevels(info, 6, LEVEL_EMPTY);
        return true;
    case IMC_GROUP_LEVELS:
        // CopyCount gives 5 slots, or 6 when the count is 7; for example, a count of 7 copies
        // block entries 1 to 6.
        CopyLevels(info, pBlock, CopyCount(info));
        return true;
    case IMC_GROUP_WARNING:
        // Only a pair takes its levels from the block; a block passed to any other kind is ignored.
        if (GetInkStyleKind(IMC_GROUP_WARNING, info.nInkCount) == INKKIND_PAIR) {
            CopyLevels(info, pBlock, CopyCount(info));
        } else {
            // For a group or set, a warning sets each of the first CopyCount slots to LEVEL_LOW.
            FillLevels(info, CopyCount(info), LEVEL_LOW);
        }
        return true;
    case IMC_GROUP_ERROR:
        FillLevels(info, CopyCount(info), LEVEL_EMPTY);
        return true;
    case IMC_GROUP_ERROR_MARKS:
        // This command copies every slot, not just CopyCount of them.
        CopyLevels(info, pBlock, INKMETER_SLOTS);
        info.aErrMark[0] = pBlock[INKBLOCK_MARK1];
        info.aErrMark[1] = pBlock[INKBLOCK_MARK2];
        return true;
    default:
        return false;
    }
}

// Commands 9-12: one ink of several, the count naming its slot.
bool ApplySingle(INKMETERINFO& info, int iCommand, const int* pBlock) {
    switch (iCommand) {
    case IMC_SINGLE_INIT:
        // The count names the slot this meter shows.
        if (info.Slot(pBlock[INKBLOCK_COUNT]) == nullptr) return false;
        TakeCountAndColour(info, pBlock);
        // The count doubles as the shown slot: a count of 4 makes iCurrent 4 and clears slot 4.
        info.iCurrent = info.nInkCount;
        *info.Slot(info.iCurrent) = LEVEL_EMPTY;
        return true;
    case IMC_SINGLE_LEVEL:
    case IMC_SINGLE_WARNING:
        if (info.Slot(pBlock[INKBLOCK_COUNT]) == nullptr) return false;
        // Level and warning pick the slot again from the block, then take that slot's entry; a
        // count of 3 copies pBlock[3] into slot 3.
        info.nInkCount = info.iCurrent = pBlock[INKBLOCK_COUNT];
        *info.Slot(info.iCurrent) = pBlock[info.iCurrent];
        return true;
    case IMC_SINGLE_ERROR:
        // The error command clears the slot that nInkCount names.
        if (info.Slot(info.nInkCount) == nullptr) return false;
        *info.Slot(info.nInkCount) = LEVEL_EMPTY;
        return true;
    default:
        return false;
    }
}

// Commands 13-18 and 21-25: the tank and the isometric tank, with their marks.
bool ApplyTank(INKMETERINFO& info, int iCommand, const int* pBlock) {
    switch (iCommand) {
    case IMC_TANK_INIT:
    case IMC_ISO_INIT:
        // The block's current entry names the slot. Its mark entries give the reserve mark and the
        // click command, and the meter window sends the click command as WM_COMMAND unless it is
        // -1.
        if (info.Slot(pBlock[INKBLOCK_CURRENT]) == nullptr) return false;
        TakeCountAndColour(info, pBlock);
        info.iCurrent = pBlock[INKBLOCK_CURRENT];
        *info.Slot(info.iCurrent) = LEVEL_EMPTY;
        // Painting treats a full scale of 0 or less as 100.
        info.iFullScale = pBlock[INKBLOCK_FULLSCALE];
        info.iWarnMark = pBlock[INKBLOCK_MARK1];
        info.iClickCommand = pBlock[INKBLOCK_MARK2];
        return true;
    case IMC_TANK_LEVEL:
    case IMC_ISO_LEVEL:
        return TakeCurrentLevel(info, pBlock);
    case IMC_TANK_WARNING:
    case IMC_ISO_WARNING:
        if (!TakeCurrentLevel(info, pBlock)) return false;
        // A warning also moves the reserve mark.
        info.iWarnMark = pBlock[INKBLOCK_MARK1];
        return true;
    case IMC_TANK_ERROR:
        if (info.Slot(info.iCurrent) == nullptr) return false;
        *info.Slot(info.iCurrent) = LEVEL_EMPTY;
        return true;
    case IMC_TANK_CLEAR_MARK:
        // A mark of 0 draws no reserve line.
        info.iWarnMark = 0;
        return true;
    case IMC_TANK_ERROR_MARKS:
    case IMC_ISO_ERROR_MARKS:
        if (!TakeCurrentLevel(info, pBlock)) return false;
        info.aErrMark[0] = pBlock[INKBLOCK_MARK1];
        info.aErrMark[1] = pBlock[INKBLOCK_MARK2];
        return true;
    case IMC_ISO_ERROR:
        // This command only resets the shown slot to 1 and leaves the levels as they are.
        info.iCurrent = 1;
        return true;
    default:
        return false;
    }
}

// Commands 26 and 27: how the meter is drawn.
bool ApplyLook(INKMETERINFO& info, int iCommand, const int* pBlock) {
    switch (iCommand) {
    case IMC_OWN_COLOUR:
        // The block's count position carries the colour index in own-area mode.
        info.bOwnArea = 1;
        info.iColourIndex = pBlock[INKBLOCK_COUNT];
        return true;
    case IMC_OPAQUE:
        info.bOpaque = 1;
        return true;
    default:
        return false;
    }
}

// The command groups, searched in order.
struct CommandGroupRow {
    // Inclusive range of command numbers, and the handler for it.
    int iFirst;
    int iLast;
    bool (*pfnApply)(INKMETERINFO& info, int iCommand, const int* pBlock);
};
// Apply takes the first row that holds the command, so each command belongs to the first range
// that contains it.
constexpr CommandGroupRow kCommandGroups[] = {
    {IMC_ONE_INIT, IMC_ONE_REPAINT, ApplyOneInk}, {IMC_GROUP_INIT, IMC_GROUP_ERROR, ApplyGroup}, {IMC_SINGLE_INIT, IMC_SINGLE_ERROR, ApplySingle}, {IMC_TANK_INIT, IMC_TANK_ERROR_MARKS, ApplyTank},
    {IMC_ONE_ERROR_MARKS, IMC_ONE_ERROR_MARKS, ApplyOneInk}, {IMC_GROUP_ERROR_MARKS, IMC_GROUP_ERROR_MARKS, ApplyGroup}, {IMC_ISO_INIT, IMC_ISO_ERROR_MARKS, ApplyTank}, {IMC_OWN_COLOUR, IMC_OPAQUE, ApplyLook},
};

// A command in no range is refused, and the meter stays unchanged.
bool Apply(INKMETERINFO& info, int iCommand, const int* pBlock) {
    for (const CommandGroupRow& row : kCommandGroups) {
        if (iCommand >= row.iFirst && iCommand <= row.iLast) return row.pfnApply(info, iCommand, pBlock);
    }
    return false;
}

}  // namespace

// Slots are 1-based: slot 1 is aLevel[0], and any other number gives null.
int* INKMETERINFO::Slot(int n) { return n >= 1 && n <= INKMETER_SLOTS ? &aLevel[n - 1] : nullptr; }
// The read-only form gives 0 for a slot out of range.
int INKMETERINFO::SlotLevel(int n) const { return n >= 1 && n <= INKMETER_SLOTS ? aLevel[n - 1] : 0; }

void InitInkMeterPalette(INKMETERINFO& info) {
    for (int i = 0; i < INKMETER_PALETTE; ++i) {
        // Entry 0 is black, and the grey rises evenly but never reaches 255, because i stays below
        // INKMETER_PALETTE.
        const auto v = static_cast<std::uint8_t>(i * 255 / INKMETER_PALETTE);
        info.aPalette[i] = platform::ui::rgb(v, v, v);
    }
}

// Group rows are refined by the count: 2 or 3 gives a pair, 5 or 8 a set, and any other count a
// group; for example, a count of 8 gives INKKIND_SET.
InkStyleKind GetInkStyleKind(int iStyle, int nInkCount) {
    for (const StyleRow* pRow = kStyleRows; pRow->iFirst != -1; ++pRow) {
        if (iStyle < pRow->iFirst || iStyle > pRow->iLast) continue;
        if (pRow->eKind != INKKIND_GROUP) return pRow->eKind;
        if (nInkCount == 2 || nInkCount == 3) return INKKIND_PAIR;
        if (nInkCount == 5 || nInkCount == 8) return INKKIND_SET;
        return INKKIND_GROUP;
    }
    return INKKIND_NONE;
}

// The style is the last command taken, so the warning mark shows until another command replaces
// it.
bool HasWarningMark(int iStyle) {
    static constexpr int kStyles[] = {IMC_ONE_WARNING, IMC_GROUP_WARNING, IMC_SINGLE_WARNING, IMC_TANK_WARNING, IMC_ISO_WARNING, -1};
    return InList(kStyles, iStyle);
}

bool HasErrorMark(int iStyle) {
    static constexpr int kStyles[] = {IMC_ONE_ERROR, IMC_GROUP_ERROR, IMC_SINGLE_ERROR, IMC_TANK_ERROR, IMC_ISO_ERROR, -1};
    return InList(kStyles, iStyle);
}

// An inclusive range of styles plus the isometric one; the painter also needs a non-zero error
// mark before it draws.
bool HasFurtherMark(int iStyle) {
    return (iStyle >= IMC_TANK_ERROR_MARKS && iStyle <= IMC_GROUP_ERROR_MARKS) || iStyle == IMC_ISO_ERROR_MARKS;
}

bool ApplyInkMeterCommand(INKMETERINFO& info, int iCommand, const int* pBlock) {
    // Commands outside 0 to INKMETER_LAST_STYLE are refused before anything is read.
    if (iCommand < 0 || iCommand > INKMETER_LAST_STYLE) return false;
    // A null block is accepted only for commands that read none.
    if (pBlock == nullptr && NeedsBlock(iCommand, info)) return false;
    // Work on a copy so a refused command leaves the meter as it was.
    INKMETERINFO next = info;
    if (!Apply(next, iCommand, pBlock)) return false;
    // The command becomes the style, and from then on it decides the kind, the displayed level and
    // the marks.
    next.iStyle = iCommand;
    // Any accepted command re-enables the meter.
    next.bEnable = 1;
    // Except for the listed commands, every slot is limited to 0-100; for example, 130 becomes 100
    // and -5 becomes 0.
    if (!InList(kUnlimitedCommands, iCommand)) {
        for (int& iLevel : next.aLevel) iLevel = std::clamp(iLevel, 0, 100);
    }
    info = next;
    return true;
}

int GetDisplayedLevel(const INKMETERINFO& info) {
    switch (GetInkStyleKind(info.iStyle, info.nInkCount)) {
    case INKKIND_ONE:
        return info.SlotLevel(1);
    case INKKIND_GROUP: {
        // Slot 1 is left out; with a count of 4 and slots 2 to 4 at 60, 20 and 80, the result is
        // 20.
        int iLow = info.SlotLevel(2);
        for (int n = 3; n <= std::min(info.nInkCount, INKMETER_SLOTS); ++n) iLow = std::min(iLow, info.SlotLevel(n));
        return iLow;
    }
    case INKKIND_PAIR:
        // A pair shows the lower of slot iCurrent and the slot three further on, so iCurrent 1
        // compares slots 1 and 4.
        return std::min(info.SlotLevel(info.iCurrent), info.SlotLevel(info.iCurrent + 3));
    case INKKIND_SET:
        // A set shows the lowest of slots 2 to 5.
        return std::min({info.SlotLevel(2), info.SlotLevel(3), info.SlotLevel(4), info.SlotLevel(5)});
    case INKKIND_SINGLE:
    case INKKIND_TANK:
    case INKKIND_ISOMETRIC:
        return info.SlotLevel(info.iCurrent);
    case INKKIND_NONE:
        break;
    }
    // -1 is returned for a style that has no kind.
    return -1;
}

void SetInkMeterEnabled(INKMETERINFO& info, bool bEnable) {
    info.bEnable = bEnable ? 1 : 0;
    // Disabling zeroes every level, and enabling again does not bring the levels back.
    if (!bEnable) std::fill(std::begin(info.aLevel), std::end(info.aLevel), 0);
}

}  // namespace vqr
