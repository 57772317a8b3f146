// The ink meter's commands and displayed levels, the track bar's commands and the remain-ink
// gauge's geometry, on their state alone.
#include <gtest/gtest.h>

#include <array>

#include "status_window/ink_meter/ink_meter_info.h"
#include "status_window/ink_meter/sector_graph.h"
#include "status_window/ink_meter/track_bar.h"

namespace vqr::test {
namespace {

// A data block: count, levels 1..n, then the values from 64 on.
std::array<int, INKBLOCK_SIZE> Block(int iCount, std::initializer_list<int> levels, int iCurrent = 0, int iFullScale = 100, int iMark1 = 0,
                                     int iMark2 = -1) {
    // Zero-filled, so levels past the list and unset values read as 0.
    std::array<int, INKBLOCK_SIZE> a{};
    a[INKBLOCK_COUNT] = iCount;
    int n = 1;
    // Levels start at index 1; Block(3, {0, 42}) puts 42 at index 2, where a command on slot 2
    // reads it.
    for (int v : levels) a[n++] = v;
    // The same colour value goes into every block, so the check after command 27 can compare
    // against 0x1234.
    a[INKBLOCK_COLOUR] = 0x1234;
    a[INKBLOCK_CURRENT] = iCurrent;
    a[INKBLOCK_FULLSCALE] = iFullScale;
    a[INKBLOCK_MARK1] = iMark1;
    a[INKBLOCK_MARK2] = iMark2;
    return a;
}

// Command 21 with count 3, the given slot current, full scale 100, warning mark 20 and no click
// command (-1); the cases below start from this state.
INKMETERINFO Initialised(int iSlot) {
    INKMETERINFO info;
    const auto init = Block(3, {}, iSlot, 100, 20, -1);
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // returns a value.
    EXPECT_TRUE(ApplyInkMeterCommand(info, 21, init.data()));
    return info;
}

TEST(InkMeter, LevelsAreLimitedExceptByTheCommandsThatSkipIt) {
    struct Case {
        const char* what;
        int iCommand;
        std::initializer_list<int> levels;
        int iShown;
    };
    // Each case sets the current slot 2 from the second list value, and the level is shown held to
    // 0..100: 120 as 100 and -7 as 0.
    const Case cases[] = {
        {"120 is shown as 100", 22, {0, 120}, 100},
        {"a negative level as 0", 22, {0, -7}, 0},
        {"in range unchanged", 22, {0, 64}, 64},
        {"with the warning mark", 23, {0, 250}, 100},
        {"with error marks", 25, {0, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INKMETERINFO info = Initialised(2);
        const auto block = Block(3, c.levels, 2);
        ASSERT_TRUE(ApplyInkMeterCommand(info, c.iCommand, block.data()));
        EXPECT_EQ(GetDisplayedLevel(info), c.iShown);
        EXPECT_EQ(info.iStyle, c.iCommand) << "the command becomes the style";
    }
    // Command 20 copies all twelve levels, 2 and 3 set slot 1, 24 only moves the current slot.
    INKMETERINFO info;
    // Current slot 0 and first mark 1: 150 is held to 100, -5 to 0 and 120 to 100, and the first
    // error mark becomes 1.
    const auto twelve = Block(12, {150, -5, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, 0, 100, 1, 0);
    ASSERT_TRUE(ApplyInkMeterCommand(info, 20, twelve.data()));
    EXPECT_EQ(info.aLevel[0], 100);
    EXPECT_EQ(info.aLevel[1], 0);
    EXPECT_EQ(info.aLevel[11], 100);
    EXPECT_EQ(info.aErrMark[0], 1);
    // Commands 2 and 3 need no block, so a null pointer is accepted.
    ASSERT_TRUE(ApplyInkMeterCommand(info, 2, nullptr));
    EXPECT_EQ(info.aLevel[0], 5);
    ASSERT_TRUE(ApplyInkMeterCommand(info, 3, nullptr));
    EXPECT_EQ(info.aLevel[0], 0);
}

TEST(InkMeter, EveryCommandAndItsEffect) {
    struct Case {
        int iCommand;
        std::array<int, INKBLOCK_SIZE> block;
        std::array<int, 6> slots;  // slots 1..6 afterwards
        int iCurrent;
        int iWarn;
        int iClick;
    };
    // Each starts from a meter with count 3, slot 2 current, slots 1..6 = 11..16, warning 20.
    const Case cases[] = {
        {0, Block(4, {}), {0, 12, 13, 14, 15, 16}, 2, 20, -1},
        {1, Block(3, {77}), {77, 12, 13, 14, 15, 16}, 2, 20, -1},
        {5, Block(6, {}), {0, 0, 0, 0, 0, 0}, 2, 20, -1},
        {6, Block(3, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5, 16}, 2, 20, -1},
        {7, Block(3, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5, 16}, 2, 20, -1},  // count 3: a pair copies
        {8, Block(0, {}), {0, 0, 0, 0, 0, 16}, 2, 20, -1},
        {9, Block(4, {}), {11, 12, 13, 0, 15, 16}, 4, 20, -1},
        {10, Block(5, {1, 2, 3, 4, 99}), {11, 12, 13, 14, 99, 16}, 5, 20, -1},
        {13, Block(7, {}, 6, 100, 35, 310), {11, 12, 13, 14, 15, 0}, 6, 35, 310},
        {14, Block(3, {0, 42}), {11, 42, 13, 14, 15, 16}, 2, 20, -1},
        {15, Block(3, {0, 42}, 0, 100, 9), {11, 42, 13, 14, 15, 16}, 2, 9, -1},
        {16, Block(0, {}), {11, 0, 13, 14, 15, 16}, 2, 20, -1},
        {17, Block(0, {}), {11, 12, 13, 14, 15, 16}, 2, 0, -1},
        {24, Block(0, {}), {11, 12, 13, 14, 15, 16}, 1, 20, -1},
    };
    // Worked rows: command 10 with count 5 copies index 5's 99 into slot 5 and makes slot 5
    // current; command 9 with count 4 clears slot 4; command 13 clears the current slot 6 and
    // takes warning 35 and click command 310 from the marks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iCommand);
        INKMETERINFO info = Initialised(2);
        // The slots are overwritten after initialisation so that any slot a command changes shows
        // against 11 to 16.
        for (int n = 1; n <= 6; ++n) *info.Slot(n) = 10 + n;
        // Cleared so that the check below shows the command itself sets the meter enabled.
        info.bEnable = 0;
        ASSERT_TRUE(ApplyInkMeterCommand(info, c.iCommand, c.block.data()));
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(info.SlotLevel(n), c.slots[static_cast<std::size_t>(n - 1)]) << "slot " << n;
        EXPECT_EQ(info.iCurrent, c.iCurrent);
        EXPECT_EQ(info.iWarnMark, c.iWarn);
        EXPECT_EQ(info.iClickCommand, c.iClick);
        EXPECT_EQ(info.bEnable, 1) << "every command marks the meter enabled";
    }
    // Command 7 copies only into a pair; a set of five shows its inks low, block or not.
    INKMETERINFO set = Initialised(2);
    // The ink count is set directly to 5, a set rather than a pair, before command 7 runs.
    set.nInkCount = 5;
    const auto levels = Block(5, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(ApplyInkMeterCommand(set, 7, levels.data()));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(set.SlotLevel(n), 5) << "slot " << n;
    INKMETERINFO info = Initialised(2);
    const auto own = Block(4, {});
    // Command 26 takes its colour index from the count, 4 here, and switches the meter to its own
    // area.
    ASSERT_TRUE(ApplyInkMeterCommand(info, 26, own.data()));
    EXPECT_EQ(info.bOwnArea, 1);
    EXPECT_EQ(info.iColourIndex, 4);
    ASSERT_TRUE(ApplyInkMeterCommand(info, 27, nullptr));
    EXPECT_EQ(info.bOpaque, 1);
    EXPECT_EQ(info.iColour, 0x1234) << "the block's colour value is kept from initialisation";
}

TEST(InkMeter, RefusedCommandsChangeNothing) {
    struct Case {
        const char* what;
        int iCommand;
        bool bBlock;
        int iCount;
    };
    // Commands 28 and -1 are unknown, 21 and 22 need a block, and commands 10 and 9 refuse a count
    // that names a slot outside 1..12.
    const Case cases[] = {
        {"unknown command", 28, true, 3},        {"negative command", -1, true, 3},
        {"a level command without block", 22, false, 3}, {"initialise without block", 21, false, 3},
        {"slot 0 named by the count", 10, true, 0},     {"slot 13 named by the count", 9, true, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INKMETERINFO info = Initialised(2);
        // A copy taken before the command, so that the style, the ink count and all levels can be
        // compared after the refusal.
        const INKMETERINFO before = info;
        const auto block = Block(c.iCount, {50, 50});
        EXPECT_FALSE(ApplyInkMeterCommand(info, c.iCommand, c.bBlock ? block.data() : nullptr));
        EXPECT_EQ(info.iStyle, before.iStyle);
        EXPECT_EQ(info.nInkCount, before.nInkCount);
        EXPECT_TRUE(std::equal(std::begin(info.aLevel), std::end(info.aLevel), std::begin(before.aLevel)));
    }
    // A default meter has no current slot, so a level command for the current slot is refused even
    // when it has a block.
    INKMETERINFO uninitialised;
    const auto block = Block(3, {0, 50});
    EXPECT_FALSE(ApplyInkMeterCommand(uninitialised, 22, block.data())) << "no current slot chosen yet";
}

TEST(InkMeter, DisplayedLevelFollowsTheStyleKind) {
    struct Case {
        const char* what;
        int iStyle;
        int nCount;
        int iCurrent;
        InkStyleKind eKind;
        int iShown;
    };
    // Slots 1..8 hold 80, 30, 60, 20, 90, 10, 70, 40.
    const Case cases[] = {
        {"one level", 1, 0, 0, INKKIND_ONE, 80},       {"one level 19", 19, 0, 0, INKKIND_ONE, 80},
        {"pair of two", 6, 2, 1, INKKIND_PAIR, 20},    {"pair of three", 20, 3, 2, INKKIND_PAIR, 30},
        {"set of five", 6, 5, 0, INKKIND_SET, 20},     {"set of eight", 7, 8, 0, INKKIND_SET, 20},
        {"group of seven", 5, 7, 0, INKKIND_GROUP, 10}, {"group of four", 8, 4, 0, INKKIND_GROUP, 20},
        {"single slot", 10, 0, 5, INKKIND_SINGLE, 90}, {"tank", 18, 0, 3, INKKIND_TANK, 60},
        {"isometric", 23, 0, 7, INKKIND_ISOMETRIC, 70}, {"nothing 4", 4, 0, 1, INKKIND_NONE, -1},
        {"nothing 17", 17, 0, 1, INKKIND_NONE, -1},
    };
    // The kind depends on style and count together: style 6 with count 2 is a pair but with count
    // 5 a set. Single, tank and isometric styles show the current slot (current 5 shows slot 5's
    // 90), styles 1 and 19 show slot 1's 80, and styles 4 and 17 have no kind and show -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INKMETERINFO info;
        const int levels[] = {80, 30, 60, 20, 90, 10, 70, 40};
        // Slot is 1-based, so slot n receives levels[n - 1].
        for (int n = 1; n <= 8; ++n) *info.Slot(n) = levels[n - 1];
        info.iStyle = c.iStyle;
        info.nInkCount = c.nCount;
        info.iCurrent = c.iCurrent;
        EXPECT_EQ(GetInkStyleKind(c.iStyle, c.nCount), c.eKind);
        EXPECT_EQ(GetDisplayedLevel(info), c.iShown);
    }
}

TEST(InkMeter, MarksPaletteAndDisabling) {
    for (int s : {2, 7, 11, 15, 23}) EXPECT_TRUE(HasWarningMark(s)) << s;
    for (int s : {3, 8, 12, 16, 24}) EXPECT_TRUE(HasErrorMark(s)) << s;
    for (int s : {18, 19, 20, 25}) EXPECT_TRUE(HasFurtherMark(s)) << s;
    EXPECT_FALSE(HasWarningMark(22));
    EXPECT_FALSE(HasErrorMark(25));
    EXPECT_FALSE(HasFurtherMark(21));

    INKMETERINFO info = Initialised(1);
    // Fills the palette as a grey ramp and sets the transparent colour.
    InitInkMeterPalette(info);
    EXPECT_EQ(info.aPalette[0], 0u);
    EXPECT_EQ(info.aPalette[32], platform::ui::rgb(127, 127, 127));
    EXPECT_EQ(info.aPalette[63], platform::ui::rgb(251, 251, 251));
    EXPECT_EQ(info.crTransparent, 0x808000u);
    *info.Slot(1) = 50;
    *info.Slot(12) = 9;
    // Disabling zeroes every level entry, including slot 12's 9, and not only the slots in use.
    SetInkMeterEnabled(info, false);
    EXPECT_EQ(info.bEnable, 0);
    for (int v : info.aLevel) EXPECT_EQ(v, 0);
    SetInkMeterEnabled(info, true);
    EXPECT_EQ(info.bEnable, 1);
}

TEST(TrackBar, CommandsKeepTheRangeAndPosition) {
    struct Step {
        int iCommand;
        platform::ui::LParam lParam;
        int iAnswer;
        int iMin, iMax, iPos, iMark;
    };
    // The steps run in order on one track bar. Command 0 packs the minimum and maximum into the
    // low and high words (0x00320005 is 5 to 50); 2 sets the position; 3 and 9 answer with the
    // position and the maximum; 5 sets the mark; 7 with 0 moves one step up and with 1 one step
    // down; 8 sets the maximum.
    const Step steps[] = {
        {0, 0x00320005, 0, 5, 50, 5, -1},   // range 5-50; position 0 falls outside: the minimum
        {2, 40, 0, 5, 50, 40, -1},
        {3, 0, 40, 5, 50, 40, -1},
        {2, 51, 0, 5, 50, 5, -1},           // outside: the minimum
        {5, 30, 1, 5, 50, 5, 30},
        {5, 60, 0, 5, 50, 5, -1},           // outside: the mark is cleared
        {7, 0, 0, 5, 50, 6, -1},
        {7, 1, 0, 5, 50, 5, -1},
        {7, 1, 0, 5, 50, 5, -1},            // at the minimum already
        {8, 20, 0, 5, 20, 5, -1},
        {9, 0, 20, 5, 20, 5, -1},
        {0, 0x00070007, 0, 0, 1, 0, -1},    // equal minimum and maximum: 0-1
        {8, 0, 0, 0, 1, 0, -1},             // a maximum equal to the minimum: 0-1 again
    };
    TRACKBARINFO info;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.iCommand);
        EXPECT_EQ(ApplyTrackBarCommand(info, s.iCommand, s.lParam), s.iAnswer);
        EXPECT_EQ(info.iMin, s.iMin);
        EXPECT_EQ(info.iMax, s.iMax);
        EXPECT_EQ(info.iPos, s.iPos);
        EXPECT_EQ(info.iMark, s.iMark);
    }
    // 0x00640000 is the range 0 to 100.
    ApplyTrackBarCommand(info, 0, 0x00640000);
    // Turning a pixel into a position, that position into a thumb x and back again gives the same
    // position at both ends of a 200-pixel track.
    for (int x : {0, 200}) EXPECT_EQ(TrackBarPosAt(info, TrackBarThumbX(info, TrackBarPosAt(info, x, 200), 200), 200), TrackBarPosAt(info, x, 200));
    EXPECT_EQ(TrackBarPosAt(info, 0, 200), 100) << "the maximum is at the left end";
    EXPECT_EQ(TrackBarPosAt(info, 199, 200), 0);
    // Positions run from the maximum at the left to the minimum at the right, so a lower position
    // sits further right.
    EXPECT_GT(TrackBarThumbX(info, 10, 200), TrackBarThumbX(info, 90, 200));
}

TEST(SectorGraph, LevelAnglesAndGeometry) {
    struct Case {
        int iLevel;
        double dAngle;
    };
    // Levels are held to 0..100, so -5 is drawn like 0 at -180 degrees and 140 like 100 at 180,
    // with 50 at 0.
    for (const Case& c : {Case{0, -180.0}, Case{1, -175.5}, Case{2, -172.8}, Case{50, 0.0}, Case{99, 176.4}, Case{100, 180.0}, Case{-5, -180.0},
                          Case{140, 180.0}}) {
        EXPECT_NEAR(GetLevelAngle(c.iLevel), c.dAngle, 1e-9) << c.iLevel;
    }
    const SECTORGEOMETRY g = GetSectorGeometry(200, 80);
    EXPECT_EQ(g.ptCentre.x, 100);
    EXPECT_EQ(g.ptCentre.y, 70);
    EXPECT_EQ(g.iRadiusX, 70);
    EXPECT_EQ(g.iRadiusY, 64);
    CSectorGraph graph;
    graph.SetWarningLevel(20);
    // A level at or below the warning level takes the warning colour: 21 is normal and 20 is a
    // warning.
    graph.SetLevel(21);
    EXPECT_EQ(graph.GetSectorColour(), SECTOR_NORMAL);
    graph.SetLevel(20);
    EXPECT_EQ(graph.GetSectorColour(), SECTOR_WARNING) << "at the warning level";
    // The unknown state turns the sector grey whatever the level.
    graph.SetState(CSectorGraph::STATE_UNKNOWN);
    EXPECT_EQ(graph.GetSectorColour(), SECTOR_GREY);
}

}  // namespace
}  // namespace vqr::test
