// CInkTankView: meters against the model's ink count, levels and condition marks as the meters
// hold them, the ink information buttons and the cartridge-remain text.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>

#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "status_window/ink_meter/ink_meter.h"
#include "tests/status_window/views/view_host.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;

// Reads the meter data of the k-th meter; meter control ids are consecutive from
// IDC_INKMETER_FIRST. The returned pointer is dereferenced unchecked, so the control must carry
// meter data.
const INKMETERINFO& Meter(const ViewHost& host, int k) { return *GetInkMeterInfo(ui::get_dlg_item(host.hwnd(), IDC_INKMETER_FIRST + k)); }

// The default host's model expects four inks. Three or five inks, no ink field, or a forced stored
// status without inks all hide the meters, and only the forced stored status also disables the ink
// information button.
TEST(InkTankView, MetersFollowTheModelsInkCount) {
    struct Case {
        const char* pszName;
        Bytes reply;
        int iForced;
        bool bMeters;
        bool bInfoEnabled;  // detail form, ink information button
    } cases[] = {
        {"fewer inks than the model", BinaryReply({StatusField(0x04), Inks({50, 50, 50})}), 0, false, true},
        {"more inks than the model", BinaryReply({StatusField(0x04), Inks({50, 50, 50, 50, 50})}), 0, false, true},
        {"no ink field", BinaryReply({StatusField(0x04)}), 0, false, true},
        {"stored status without inks", {}, STATUS_NO_STORED, false, false},
        {"the model's count", BinaryReply({StatusField(0x04), Inks({50, 50, 50, 50})}), 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ViewHost host;
        ASSERT_TRUE(host.ok());
        host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
        host.view().ShowForm();
        // A full set first, so hiding has something to clear.
        host.Show(host.Status(BinaryReply({StatusField(0x04), Inks({90, 90, 90, 90})})));
        host.Show(host.Status(c.reply, 0x10000005, 0, c.iForced));
        // Even when meters are shown, only the first four are visible, matching the model's ink
        // count.
        for (int k = 0; k < INKTANK_METERS; ++k) EXPECT_EQ(host.Control(IDC_INKMETER_FIRST + k).visible, c.bMeters && k < 4) << k;
        EXPECT_EQ(host.Control(IDC_INKLABEL_FIRST).visible, c.bMeters);
        EXPECT_EQ(host.Control(IDC_INKTANK_FRAME).visible, c.bMeters);
        if (!c.bMeters) {
            // Hidden meters are expected to have their level reset to 0 rather than keep the
            // earlier 90.
            for (int k = 0; k < INKTANK_METERS; ++k) EXPECT_EQ(Meter(host, k).aLevel[0], 0) << "cleared " << k;
            EXPECT_FALSE(host.Control(IDC_KTAGINFO_ALT_BTN).enabled);
        }
        EXPECT_TRUE(host.Control(IDC_KTAGINFO_BTN).visible);
        EXPECT_EQ(host.Control(IDC_KTAGINFO_BTN).enabled, c.bInfoEnabled);
    }
}

TEST(InkTankView, LevelsAndConditionMarks) {
    // A six-ink model, so all six positions of the reply get a meter.
    ViewHost host("libvqrres_en.so", 6);
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
    host.view().ShowForm();
    // Ink 1 also has the low-ink warning 0x11.
    host.Show(host.Status(BinaryReply({StatusField(0x04), WarnField({0x11}), Inks({50, 30, 0x69, 0x72, 0, 120})})));
    struct Case {
        int k;
        int iLevel;
        int iStyle;
        int aErrMark[2];
        const char* pszWhat;
    } cases[] = {
        {0, 50, 22, {0, 0}, "a level"},
        {1, 30, 23, {0, 0}, "a level with the warning mark"},
        {2, 100, 25, {0, 1}, "0xFD: drawn full and marked invalid"},
        {3, 100, 25, {1, 1}, "end state: full with the error mark"},
        {4, 0, 24, {0, 0}, "ink end"},
        {5, 100, 22, {0, 0}, "more than 100 is 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const INKMETERINFO& m = Meter(host, c.k);
        EXPECT_EQ(m.aLevel[0], c.iLevel);
        EXPECT_EQ(m.iStyle, c.iStyle);
        EXPECT_EQ(m.aErrMark[0], c.aErrMark[0]);
        EXPECT_EQ(m.aErrMark[1], c.aErrMark[1]);
        EXPECT_EQ(m.bOwnArea, 1);
        EXPECT_TRUE(host.Control(IDC_INKMETER_FIRST + c.k).visible);
    }
    // The view's GetLevel reports the same 100 that meter 2 draws.
    EXPECT_EQ(host.view().GetInkTankView().GetLevel(2), 100);
    // Ink 4 ends and also carries the warning 0x14: the error rows are applied first, so the
    // warning row has the last word.
    host.Show(host.Status(BinaryReply({StatusField(0x04), WarnField({0x11, 0x14}), Inks({50, 30, 0x69, 0x72, 0, 120})})));
    // Meter 4 now has style 23, the warning style seen on meter 1, replacing the ink-end style 24.
    // Meter 3 keeps style 25.
    EXPECT_EQ(Meter(host, 4).iStyle, 23);
    EXPECT_EQ(Meter(host, 3).iStyle, 25);
    // Colour indices of the ink codes and the cartridge names of the positions.
    EXPECT_EQ(Meter(host, 0).iColourIndex, GetInkColorIndex(0x05));
    // Expected mappings: code 0x05 gives 4, 0x01 and 0x42 both give 0, and an unknown 0xFFFF gives
    // -1.
    EXPECT_EQ(GetInkColorIndex(0x05), 4);
    EXPECT_EQ(GetInkColorIndex(0x01), 0);
    EXPECT_EQ(GetInkColorIndex(0xFFFF), -1);
    EXPECT_EQ(GetInkColorIndex(0x42), 0);
    // The first position's label names the yellow cartridge.
    EXPECT_EQ(host.Control(IDC_INKLABEL_FIRST).text, "Yellow ink cartridge");
    EXPECT_EQ(host.Control(IDC_INKLABEL_FIRST + 1).text, "Black ink cartridge");
    EXPECT_TRUE(host.Screenshot("ink_marks"));
}

// ChangeTankKtagRemain records the black and colour figures, but the text appears only once a
// status is shown. The lower figure is named, and a tie goes to black: 40/20 names colour, 30/30
// names black. 100 or more reads as full and 0 as empty, and -1 on either side gives no text. A
// reply whose levels include 51 or 0x69 also gives no text.
TEST(InkTankView, RemainText) {
    struct Case {
        std::initializer_list<std::uint8_t> levels;
        int iBlack, iColour;
        const char* pszText;
    } cases[] = {
        {{40, 40, 40, 40}, 40, 20, "Colour ink: about 20% left."},
        {{40, 40, 40, 40}, 20, 40, "Black ink: about 20% left."},
        {{40, 40, 40, 40}, 30, 30, "Black ink: about 30% left."},
        {{40, 40, 40, 40}, 100, 120, "Black ink: the cartridge is full."},
        {{40, 40, 40, 40}, 50, 0, "Colour ink: the cartridge is empty."},
        {{40, 40, 40, 40}, 0, 10, "Black ink: the cartridge is empty."},
        {{40, 40, 40, 40}, -1, 20, ""},
        {{40, 40, 40, 40}, 20, -1, ""},
        {{40, 51, 40, 40}, 40, 20, ""},
        {{40, 40, 40, 0x69}, 40, 20, ""},  // an invalid ink counts as full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.iBlack << "/" << c.iColour);
        ViewHost host;
        ASSERT_TRUE(host.ok());
        host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
        // Recorded before any status is shown, so the text must still be empty.
        host.view().ChangeTankKtagRemain(c.iBlack, c.iColour);
        EXPECT_EQ(host.Control(IDC_KTAGREMAIN_TEXT).text, "") << "no record, no text";
        host.Show(host.Status(BinaryReply({StatusField(0x04), Inks(c.levels)})));
        EXPECT_EQ(host.Control(IDC_KTAGREMAIN_TEXT).text, c.pszText);
    }
}

// Each meter shows its cartridge's colour: the ink codes of the six positions in the reply, full.
TEST(InkTankView, MetersAreDrawnInTheirInksColours) {
    // All six inks are full so each meter is drawn over its whole height.
    ViewHost host("libvqrres_en.so", 6);
    ASSERT_TRUE(host.ok());
    host.view().ChangeDialogType(VQR_DLGTYPE_DETAIL);
    host.view().ShowForm();
    host.Show(host.Status(BinaryReply({StatusField(0x04), Inks({100, 100, 100, 100, 100, 100})})));
    ASSERT_TRUE(host.Screenshot("ink_colours"));
    // Reads the saved screenshot back from the status_views folder under the screenshot directory.
    const QImage shot(QString::fromStdString((std::filesystem::path(VQR_SCREENSHOT_DIR) / "status_views" / "ink_colours.png").string()));
    ASSERT_FALSE(shot.isNull());
    // Light cyan shares the cyan colour index.
    const auto yellow = [](const QColor& c) { return c.red() > 120 && c.green() > 100 && c.blue() < c.red() / 2; };
    const auto black = [](const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 80; };
    const auto cyan = [](const QColor& c) { return c.blue() > 150 && c.red() < 80; };
    const auto light_magenta = [](const QColor& c) { return c.red() > 170 && c.blue() > 110 && c.green() < c.red() - 40; };
    const auto magenta = [](const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() > 60; };
    struct Case {
        const char* pszInk;
        bool (*pfnIs)(const QColor&);
    } cases[] = {{"yellow", yellow}, {"black", black}, {"light cyan", cyan}, {"light magenta", light_magenta}, {"magenta", magenta}, {"cyan", cyan}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(cases[k].pszInk);
        // The meter rectangle read from the window gives the pixel positions to sample in the
        // screenshot.
        const ui::Rect rc = ui::get_window_rect(ui::get_dlg_item(host.hwnd(), IDC_INKMETER_FIRST + k)).value();
        // Some pixel down the meter's middle column (its rectangle is in dialog coordinates) shows the ink.
        bool bFound = false;
        // Samples the middle half of the meter's centre column and stops at the first pixel that
        // matches.
        for (int y = rc.top + rc.height() / 4; y < rc.top + rc.height() * 3 / 4 && !bFound; ++y) {
            bFound = cases[k].pfnIs(shot.pixelColor(rc.left + rc.width() / 2, y));
        }
        EXPECT_TRUE(bFound);
    }
}

}  // namespace
}  // namespace vqr::test
