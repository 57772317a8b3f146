// Menus: built in code and from templates, shown and chosen through automation, owner-drawn
// items painted by their owner, and the system menu with its greyed Close.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/menu.h"
#include "platform/ui/painter.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;
namespace res = platform::res;
using ui::Hwnd;
using ui::LResult;

// Upper bound in milliseconds for every wait on a shown menu, a window state or a pumped message.
constexpr int kWaitMs = 10000;
// Automation finds shown menus by process, so this process's id addresses the menus the tests
// open.
const std::uint32_t kSelf = platform::current_process_id();
// The owner paints owner-drawn items in this colour; the screenshot check counts pixels equal to
// these same components.
constexpr ui::ColorRef kItemColour = ui::rgb(0x10, 0x90, 0x30);

// Builds a bar whose first entry is the pop-up &Printer with four entries, the last a nested
// pop-up holding greyed 902, and whose second entry is the plain command 903; pop-ups and the
// separator carry id 0.
res::MenuTemplate tray_template() {
    res::MenuTemplate t;
    t.items = {{0, "&Printer", res::MF_POPUP,
                {{900, "&Status window", 0, {}},
                 {901, "&Preferences", res::MF_CHECKED, {}},
                 {0, "", res::MF_SEPARATOR, {}},
                 {0, "More", res::MF_POPUP, {{902, "Deep", res::MF_GRAYED, {}}}}}},
               {903, "E&xit", 0, {}}};
    return t;
}

TEST(UiMenu, TemplatesAndEditsReadBackAsWindowsReportsThem) {
    const ui::Hmenu bar = ui::load_menu(tray_template());
    ASSERT_NE(bar, 0u);
    // Position 0 of the bar is &Printer, so popup is the four-entry menu that every case below
    // reads.
    const ui::Hmenu popup = ui::get_sub_menu(bar, 0);
    ASSERT_NE(popup, 0u);
    EXPECT_EQ(ui::get_menu_item_count(bar), 2);
    EXPECT_EQ(ui::get_menu_item_count(popup), 4);
    EXPECT_EQ(ui::get_sub_menu(bar, 1), 0u) << "a plain item has no sub-menu";

    struct Case {
        ui::Uint item;
        ui::Uint by;
        ui::Uint state;
        const char* text;
    };
    // MF_BYCOMMAND also searches nested sub-menus, while MF_BYPOSITION indexes only popup's own
    // entries; an unknown id or a position past the end gives kNoMenuItem and an empty string.
    const Case cases[] = {
        {900, ui::MF_BYCOMMAND, 0, "&Status window"},
        {901, ui::MF_BYCOMMAND, ui::MF_CHECKED, "&Preferences"},
        {902, ui::MF_BYCOMMAND, ui::MF_GRAYED, "Deep"},  // found in a sub-menu of a sub-menu
        {2, ui::MF_BYPOSITION, ui::MF_SEPARATOR, ""},
        {3, ui::MF_BYPOSITION, ui::MF_POPUP | (1u << 8), "More"},
        {999, ui::MF_BYCOMMAND, ui::kNoMenuItem, ""},
        {9, ui::MF_BYPOSITION, ui::kNoMenuItem, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(ui::get_menu_state(popup, c.item, c.by), c.state);
        EXPECT_EQ(ui::get_menu_string(popup, c.item, c.by), c.text);
    }
    // get_menu_item_id answers the command id, 0 for the separator and -1 for a pop-up entry.
    EXPECT_EQ(ui::get_menu_item_id(popup, 0), 900);
    EXPECT_EQ(ui::get_menu_item_id(popup, 2), 0) << "separator";
    EXPECT_EQ(ui::get_menu_item_id(popup, 3), -1) << "pop-up";

    // enable_menu_item returns the state before the change, so greying then enabling reads back
    // the opposite flags; an id not in the menu gives -1.
    EXPECT_EQ(ui::enable_menu_item(popup, 900, ui::MF_GRAYED), static_cast<int>(ui::MF_ENABLED));
    EXPECT_EQ(ui::enable_menu_item(popup, 900, ui::MF_ENABLED), static_cast<int>(ui::MF_GRAYED));
    EXPECT_EQ(ui::enable_menu_item(popup, 4242, ui::MF_GRAYED), -1);

    EXPECT_TRUE(ui::append_menu(popup, ui::MF_OWNERDRAW, 920, "Utility"));
    EXPECT_EQ(ui::get_menu_state(popup, 920, ui::MF_BYCOMMAND), ui::MF_OWNERDRAW);
    // A pop-up entry must name a menu other than its target; the menu itself and 0xFFFF are both
    // refused here.
    EXPECT_FALSE(ui::append_menu(popup, ui::MF_POPUP, popup, "self")) << "a menu cannot hold itself";
    EXPECT_FALSE(ui::append_menu(popup, ui::MF_POPUP, 0xFFFFu, "none"));
    // Deleting position 3 removes More together with its sub-menu, so 902 can no longer be found
    // by command.
    EXPECT_TRUE(ui::delete_menu(popup, 3, ui::MF_BYPOSITION));
    EXPECT_EQ(ui::get_menu_state(popup, 902, ui::MF_BYCOMMAND), ui::kNoMenuItem) << "the sub-menu went with its item";
    EXPECT_TRUE(ui::delete_menu(popup, 901, ui::MF_BYCOMMAND));
    EXPECT_FALSE(ui::delete_menu(popup, 901, ui::MF_BYCOMMAND));
    // Four entries, plus 920, minus More, minus 901, leave three.
    EXPECT_EQ(ui::get_menu_item_count(popup), 3);
    EXPECT_TRUE(ui::destroy_menu(bar));
    // After the bar is destroyed the sub-menu handle reports a count of -1, the answer for a menu
    // that no longer exists.
    EXPECT_EQ(ui::get_menu_item_count(popup), -1) << "sub-menus are freed with their menu";
}

// A hidden window that sizes and paints owner-drawn items and records what it gets.
struct MenuOwner {
    // The procedure writes into this object's vectors through the captured this, so the object has
    // to stay where it was built for as long as its window lives.
    MenuOwner() {
        ui::WindowParams params;
        params.caption = "menu owner";
        params.proc = [this](Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> LResult {
            if (m == ui::WM_MEASUREITEM) {
                // lParam carries a MeasureItem to fill in; every owner-drawn item gets 140 by 26,
                // the size the screenshot check relies on.
                auto* item = reinterpret_cast<ui::MeasureItem*>(l);
                measured.push_back(item->itemId);
                item->itemWidth = 140;
                item->itemHeight = 26;
                return 1;
            }
            if (m == ui::WM_DRAWITEM) {
                const auto* item = reinterpret_cast<const ui::DrawItem*>(l);
                // Only menu items are painted and recorded, but every WM_DRAWITEM is answered with
                // 1.
                if (item->ctlType == ui::ODT_MENU) {
                    item->painter->fill_rect(item->rcItem, kItemColour);
                    drawn.push_back(item->itemId);
                }
                return 1;
            }
            if (m == ui::WM_COMMAND) commands.push_back(ui::loword(w));
            if (m == ui::WM_SYSCOMMAND) syscommands.push_back(w);
            // Recorded WM_COMMAND and WM_SYSCOMMAND still fall through to def_window_proc, the
            // only route by which an enabled SC_CLOSE can close this window.
            return ui::def_window_proc(h, m, w, l);
        };
        hwnd = ui::create_window(params);
    }
    ~MenuOwner() { ui::destroy_window(hwnd); }

    Hwnd hwnd = 0;
    std::vector<ui::Uint> measured, drawn;
    std::vector<int> commands;
    std::vector<ui::WParam> syscommands;
};

// Waits (off the UI thread) until process `pid` shows a menu.
std::vector<am::MenuItemInfo> wait_for_menu(std::uint32_t pid = kSelf) {
    std::vector<am::MenuItemInfo> items;
    // The assignment inside the predicate keeps the last read; if no menu appears within kWaitMs
    // the list comes back empty.
    wait_until([&] { return !(items = am::shown_menu(pid)).empty(); }, kWaitMs);
    return items;
}

TEST(UiMenu, AShownMenuIsReadPaintedAndChosenThroughAutomation) {
    MenuOwner owner;
    const ui::Hmenu menu = ui::create_popup_menu();
    ASSERT_TRUE(ui::append_menu(menu, ui::MF_STRING, 900, "&Status window"));
    ASSERT_TRUE(ui::append_menu(menu, ui::MF_SEPARATOR, 0, ""));
    ASSERT_TRUE(ui::append_menu(menu, ui::MF_OWNERDRAW, 920, "Utility"));
    ASSERT_TRUE(ui::append_menu(menu, ui::MF_GRAYED, 930, "Greyed"));

    std::vector<am::MenuItemInfo> items;
    bool greyed_chosen = true, missing_chosen = true, saved = false;
    const std::filesystem::path png = std::filesystem::path(VQR_SCREENSHOT_DIR) / "owner_drawn_menu.png";
    std::filesystem::create_directories(png.parent_path());
    // track_popup_menu blocks this thread while the menu is up, so the driver thread does all
    // reading and choosing; the flags start opposite to the expected values so a driver that never
    // reaches them fails.
    std::thread driver([&] {
        items = wait_for_menu();
        // The screenshot is taken while the menu is still shown, before any choice closes it.
        saved = am::save_menu_screenshot(kSelf, png);
        // Choosing the greyed 930 and the unknown 4242 must both fail and leave the menu open for
        // the choice of 920.
        greyed_chosen = am::choose_menu_item(kSelf, 930);
        missing_chosen = am::choose_menu_item(kSelf, 4242);
        am::choose_menu_item(kSelf, 920);
    });
    // With TPM_RETURNCMD the chosen id 920 is the return value and no WM_COMMAND is posted.
    EXPECT_EQ(ui::track_popup_menu(menu, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON, 20, 20, owner.hwnd), 920u);
    driver.join();

    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, 900);
    EXPECT_EQ(items[0].text, "&Status window");
    EXPECT_EQ(items[1].flags, ui::MF_SEPARATOR);
    EXPECT_EQ(items[2].flags, ui::MF_OWNERDRAW);
    EXPECT_EQ(items[3].flags, ui::MF_GRAYED);
    EXPECT_FALSE(greyed_chosen);
    EXPECT_FALSE(missing_chosen);
    // Only the owner-drawn entry is measured, and exactly once.
    EXPECT_EQ(owner.measured, std::vector<ui::Uint>{920});
    EXPECT_FALSE(owner.drawn.empty());
    EXPECT_TRUE(owner.commands.empty()) << "TPM_RETURNCMD answers instead of posting";
    ASSERT_TRUE(saved);
    const QImage shot(QString::fromStdString(png.string()));
    int item_pixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) item_pixels += shot.pixelColor(x, y) == QColor(0x10, 0x90, 0x30);
    }
    // The item covers 140 × 26 = 3640 pixels, so more than 1820 in the exact colour shows the
    // owner's painting reached the screen.
    EXPECT_GT(item_pixels, 140 * 26 / 2) << "the owner painted its item";

    // Without TPM_RETURNCMD the choice is posted to the owner as WM_COMMAND.
    std::thread chooser([&] {
        wait_for_menu();
        am::choose_menu_item(kSelf, 900);
    });
    // The call itself only returns 1; the command 900 shows up once the posted message is pumped
    // below.
    EXPECT_EQ(ui::track_popup_menu(menu, 0, 20, 20, owner.hwnd), 1u);
    chooser.join();
    ASSERT_TRUE(pump_until([&] { return !owner.commands.empty(); }, kWaitMs));
    EXPECT_EQ(owner.commands, std::vector<int>{900});
    EXPECT_TRUE(ui::destroy_menu(menu));
}

// The system menu's own items are the system's, in the user's language; English where it is no
// German.
TEST(UiMenu, TheSystemMenuSpeaksTheUsersLanguage) {
    struct Case {
        const char* lang;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"de_DE.UTF-8",
         {"&Wiederherstellen", "&Verschieben", "&Größe ändern", "Mi&nimieren", "Ma&ximieren", "", "&Schließen"}},
        {"C", {"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "", "&Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The locale is set before the window exists, so its system menu is built in that
        // language; "C" gives English.
        const ScopedLocale locale(c.lang);
        MenuOwner owner;
        ASSERT_NE(ui::get_system_menu(owner.hwnd, false), 0u);
        std::vector<am::MenuItemInfo> items;
        std::atomic<bool> read{false};
        // Reading the system menu needs this thread to answer, so the test pumps until the driver
        // flags that it has read, and only then joins.
        std::thread driver([&] {
            items = am::system_menu(owner.hwnd);
            read = true;
        });
        ASSERT_TRUE(pump_until([&] { return read.load(); }, kWaitMs));
        driver.join();
        std::vector<std::string> texts;
        for (const am::MenuItemInfo& i : items) texts.push_back(i.text);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(UiMenu, TheSystemMenuCarriesExtraItemsAndGreyedCloseRefusesToClose) {
    MenuOwner owner;
    const ui::Hmenu sys = ui::get_system_menu(owner.hwnd, false);
    ASSERT_NE(sys, 0u);
    // Asking again without a reset returns the same handle, and destroy_menu refuses it because
    // the window owns it.
    EXPECT_EQ(ui::get_system_menu(owner.hwnd, false), sys) << "one system menu per window";
    EXPECT_FALSE(ui::destroy_menu(sys)) << "the window owns it";
    ASSERT_TRUE(ui::append_menu(sys, ui::MF_SEPARATOR, 0, ""));
    ASSERT_TRUE(ui::append_menu(sys, ui::MF_STRING, 912, "&Version information..."));
    ASSERT_TRUE(ui::delete_menu(sys, ui::SC_SIZE, ui::MF_BYCOMMAND));
    ASSERT_TRUE(ui::delete_menu(sys, ui::SC_MAXIMIZE, ui::MF_BYCOMMAND));
    // A result of 0 or more means SC_CLOSE was found and greyed.
    ASSERT_GE(ui::enable_menu_item(sys, ui::SC_CLOSE, ui::MF_GRAYED), 0);

    std::vector<am::MenuItemInfo> items;
    bool close_taken = true, version_taken = false;
    std::thread driver([&] {
        items = am::system_menu(owner.hwnd);
        close_taken = am::system_command(owner.hwnd, ui::SC_CLOSE);
        version_taken = am::system_command(owner.hwnd, 912);
    });
    // Only the 912 choice reaches the procedure; the greyed Close never arrives as a
    // WM_SYSCOMMAND.
    ASSERT_TRUE(pump_until([&] { return !owner.syscommands.empty(); }, kWaitMs));
    driver.join();
    std::vector<int> ids;
    for (const am::MenuItemInfo& i : items) ids.push_back(i.id);
    // SC_SIZE and SC_MAXIMIZE are gone; the first 0 is the system menu's own separator, the second
    // the one appended above, and 912 comes last.
    const std::vector<int> wanted = {static_cast<int>(ui::SC_RESTORE), static_cast<int>(ui::SC_MOVE), static_cast<int>(ui::SC_MINIMIZE), 0,
                                     static_cast<int>(ui::SC_CLOSE), 0, 912};
    EXPECT_EQ(ids, wanted);
    EXPECT_FALSE(close_taken);
    EXPECT_TRUE(version_taken);
    EXPECT_EQ(owner.syscommands, std::vector<ui::WParam>{912});

    // Close enabled again: choosing it closes the window through WM_CLOSE.
    ASSERT_EQ(ui::enable_menu_item(sys, ui::SC_CLOSE, ui::MF_ENABLED), static_cast<int>(ui::MF_GRAYED));
    std::thread closer([&] { am::system_command(owner.hwnd, ui::SC_CLOSE); });
    // Re-enabling first reported the earlier MF_GRAYED state; the window is only destroyed while
    // this thread pumps the queued close.
    ASSERT_TRUE(pump_until([&] { return !ui::is_window(owner.hwnd); }, kWaitMs));
    closer.join();
    // Once the window is gone its system menu handle reports a count of -1.
    EXPECT_EQ(ui::get_menu_item_count(sys), -1) << "the system menu goes with its window";
}

TEST(UiMenu, AutomationOpensTheSystemMenuWhoseChoiceArrivesAsASystemCommand) {
    MenuOwner owner;
    ASSERT_TRUE(ui::append_menu(ui::get_system_menu(owner.hwnd, false), ui::MF_STRING, 912, "&Version information..."));
    bool opened = false;
    std::vector<am::MenuItemInfo> items;
    std::thread driver([&] {
        // open_system_menu puts the system menu on screen, so wait_for_menu finds it by process
        // and the appended 912 is chosen from it.
        opened = am::open_system_menu(owner.hwnd);
        items = wait_for_menu();
        am::choose_menu_item(kSelf, 912);
    });
    ASSERT_TRUE(pump_until([&] { return !owner.syscommands.empty(); }, kWaitMs));
    driver.join();
    EXPECT_TRUE(opened);
    ASSERT_FALSE(items.empty());
    // The appended item is the last entry of the shown menu.
    EXPECT_EQ(items.back().id, 912);
    EXPECT_EQ(owner.syscommands, std::vector<ui::WParam>{912});
}

}  // namespace
}  // namespace vqr::test
