// The ink-order pop-up on the virtual driver package: the order information it is built from
// (levels, names, the main message), the checks of the ink-order program's call (only the driver's
// program, one pop-up per printer, known modes), what its buttons store, the shop page it opens,
// and the pop-up shown by the real ink-order program stand-in.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/ink_order.h"
#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/kernel/named_mutex.h"
#include "platform/resource/module.h"
#include "platform/ui/automation.h"
#include "platform/ui/types.h"
#include "session/library_state.h"
#include "sim/inkorder/requests.h"
#include "status_window/ink_order_popup/ink_order_dialog.h"
#include "status_window/ink_order_popup/ink_order_info.h"
#include "status_window/ink_order_popup/ink_order_popup.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace am = platform::ui::automation;

constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr const char* kPort = "USB001";
constexpr const char* kModel = "VQR-IJ100";
constexpr int kWaitMs = 30000;

TEST(InkOrderInfo, InkLeftTextsGiveAmounts) {
    struct Case {
        const char* text;
        int count;
        std::array<std::uint8_t, INKORDER_INKS> amounts;
    };
    const Case cases[] = {
        {"NA4F", 2, {255, 79, 0, 0, 0, 0}},
        {"REWECI0A", 4, {254, 254, 253, 10, 0, 0}},
        {"", 0, {0, 0, 0, 0, 0, 0}},
        {"641", 1, {100, 0, 0, 0, 0, 0}},           // a half pair is not read
        {"01020304050607", 6, {1, 2, 3, 4, 5, 6}},  // at most six inks
        {"zz10", 2, {0, 16, 0, 0, 0, 0}},           // an unreadable pair is 0
    };
    for (const Case& c : cases) {
        CInkOrderInfo info;
        info.SetInkRemain(c.text);
        EXPECT_EQ(info.GetRemainCount(), c.count) << c.text;
        for (int i = 0; i < INKORDER_INKS; ++i) EXPECT_EQ(info.GetRemain(i), c.amounts[i]) << c.text << " ink " << i;
    }
}

class InkOrderPopup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::install());
        {
            LibraryState& state = GetLibraryState();
            const std::unique_lock lock = state.Lock();
            ASSERT_EQ(state.BaseInfo().SetPrinterInformation(kPrinter, test::kDriver, kPort, kModel, "", "", nullptr),
                      1);
            m_strKey = state.BaseInfo().GetCurrentUserKey();
        }
        ASSERT_FALSE(m_strKey.empty());
        // After the library state's first use, which reads the trace switch.
        SetTraceEnabled(true);
        m_module = std::make_unique<platform::res::ResourceModule>(test::lib_dir() / "libvqrres_en.so");
        ASSERT_TRUE(m_module->is_loaded());
    }

    RegistryKey Key() const { return RegistryKey(HKEY_CURRENT_USER, m_strKey, false, KEY_ALL_ACCESS); }
    static void SetInkOrderValue(const char* pszName, const char* pszText) {
        ASSERT_TRUE(
            RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(test::kDriver), true).writeString(pszName, pszText));
    }
    // The pop-up is shown only inside the driver's ink-order program: here, this test.
    static void MakeThisTheInkOrderProgram() { test::set_driver_value("DepExe", platform::self_exe_path().string()); }

    INKORDERREQUEST Request(int iOrderFlag, const char* pszInkLeft) const {
        INKORDERREQUEST request;
        request.strPrinter = kPrinter;
        request.strDriver = test::kDriver;
        request.strPort = kPort;
        request.strModelID = kModel;
        request.iOrderFlag = iOrderFlag;
        request.strInkLeft = pszInkLeft;
        request.strNotifyCode = "04010506";
        request.strInkCode = "05010607";
        return request;
    }

    static INKORDERCALL Call(const char* pszMode, const char* pszInkLeft = "1E0F3C64") {
        return INKORDERCALL{kPrinter, test::kDriver, kPort, kModel, pszMode, pszInkLeft, "04010506", "05010607"};
    }

    // Runs CallInkOrder2 on this thread while `act` works the pop-up from another; false when no
    // pop-up appeared.
    static bool WithPopup(const INKORDERCALL& call, const std::function<void(am::WindowInfo)>& act) {
        std::atomic<bool> bShown{false};
        std::atomic<bool> bReturned{false};
        std::thread worker([&] {
            std::optional<am::WindowInfo> window;
            test::wait_until(
                [&] {
                    return bReturned ||
                           ((window = am::find_window(platform::current_process_id(), IDD_INKORDER_DIALOG)) &&
                            window->visible);
                },
                kWaitMs);
            if (bReturned || !window) return;
            bShown = true;
            act(*window);
        });
        CallInkOrder2(call);
        bReturned = true;
        worker.join();
        return bShown;
    }

    static std::string Text(const am::WindowInfo& window, int id) {
        return am::control(window.hwnd, id).value_or(am::ControlInfo{}).text;
    }
    static bool Enabled(const am::WindowInfo& window, int id) {
        return am::control(window.hwnd, id).value_or(am::ControlInfo{}).enabled;
    }
    std::vector<std::uint32_t> Levels() const {
        std::vector<std::uint32_t> levels;
        const RegistryKey key = Key();
        for (int i = 1; i <= 8; ++i) levels.push_back(key.readDwordOrMinusOne("InkOrderLevel_" + std::to_string(i)));
        return levels;
    }

    std::string m_strKey;
    std::unique_ptr<platform::res::ResourceModule> m_module;
};

TEST_F(InkOrderPopup, NamesAndTheMainMessage) {
    // Amounts 30, 15, 60 and 100 of yellow, black, light cyan and light magenta at the first border.
    CInkOrderInfo info;
    ASSERT_TRUE(info.ReBuildOrderInfo(m_module.get(), Request(ORDER_TYPE_AUTO20, "1E0F3C64")));
    ASSERT_EQ(info.GetInkCount(), 4);
    EXPECT_EQ(info.GetFirstName(1), "Black (K)");
    EXPECT_EQ(info.GetSecondName(1), "KT-44BK");
    std::string strMessage;
    ASSERT_TRUE(info.GetMainMessage(m_module.get(), {0, 1, 0, 0, 0, 0}, 0, strMessage));
    // Only black is below 20; its second name is asked for. The normal layout names the printer.
    EXPECT_NE(strMessage.find("\r\nBlack (K) KT-44BK\r\n"), std::string::npos) << strMessage;
    EXPECT_EQ(strMessage.find("Yellow"), std::string::npos) << strMessage;
    EXPECT_NE(strMessage.find(kPrinter), std::string::npos) << strMessage;
    EXPECT_NE(strMessage.find("Order Ink"), std::string::npos) << strMessage;
    EXPECT_NE(strMessage.find("Remind Me Later"), std::string::npos) << strMessage;
    // The shut-off layout's message; without the flag only the first name.
    ASSERT_TRUE(info.GetMainMessage(m_module.get(), {}, 1, strMessage));
    EXPECT_NE(strMessage.find("\r\nBlack (K)\r\n"), std::string::npos) << strMessage;
    EXPECT_FALSE(info.GetMainMessage(m_module.get(), {}, INKORDER_SHUTOFF_UNKNOWN, strMessage));
    EXPECT_TRUE(strMessage.empty());

    // The driver's replacements: names of the second ink, captions and the message of the type.
    SetInkOrderValue("012", "Black XL");
    SetInkOrderValue("112", "KT-99");
    SetInkOrderValue("Custom_BtnWhereToBuy", "Shop");
    SetInkOrderValue("Custom_Msg20", "[%s|%s|%s]");
    ASSERT_TRUE(info.ReBuildOrderInfo(m_module.get(), Request(ORDER_TYPE_AUTO20, "1E0F3C64")));
    EXPECT_EQ(info.GetFirstName(1), "Black XL");
    ASSERT_TRUE(info.GetMainMessage(m_module.get(), {0, 1, 0, 0, 0, 0}, 1, strMessage));
    EXPECT_EQ(strMessage, "[Shop|\r\nBlack XL KT-99\r\n|Remind Me Later]");
}

TEST_F(InkOrderPopup, TheBordersDecideWhichInksTheMessageNames) {
    SetInkOrderValue("BorderLine", "40,20,10,0");
    struct Case {
        int type;
        const char* levels;
        const char* named;  // first letters of the named inks, in order
    };
    const Case cases[] = {
        {ORDER_TYPE_AUTO20, "1E0F3C64", "YB"},  // below 40: 30 and 15
        {ORDER_TYPE_AUTO10, "1E0F3C64", "B"},   // below 20
        {ORDER_TYPE_AUTO00, "1E003C64", "B"},   // empty
        {ORDER_TYPE_MENU, "", "YBCM"},          // no levels: every ink
    };
    for (const Case& c : cases) {
        CInkOrderInfo info;
        ASSERT_TRUE(info.ReBuildOrderInfo(m_module.get(), Request(c.type, c.levels)));
        std::string strMessage;
        ASSERT_TRUE(info.GetMainMessage(m_module.get(), {}, 1, strMessage)) << c.type;
        std::string named;
        for (const auto& [letter, name] :
             {std::pair{'Y', "Yellow"}, {'B', "Black"}, {'C', "Light Cyan"}, {'M', "Light Magenta"}}) {
            if (strMessage.find(name) != std::string::npos) named += letter;
        }
        EXPECT_EQ(named, c.named) << "type " << c.type << ": " << strMessage;
    }
}

TEST_F(InkOrderPopup, ShownOnlyInTheDriversProgramForKnownModes) {
    // Another program (the package's own stand-in is the driver's) shows nothing.
    EXPECT_FALSE(WithPopup(Call("AUTO20"), [](am::WindowInfo) {}));
    MakeThisTheInkOrderProgram();
    EXPECT_FALSE(WithPopup(Call("AUTO15"), [](am::WindowInfo) {}));
    // A mode in lower-case letters is known; Remind me later lowers every level to the next border.
    std::string strSecond;
    bool bRemindEnabled = false;
    EXPECT_TRUE(WithPopup(Call("auto10"), [&](am::WindowInfo window) {
        // A second call for the printer while the pop-up is up returns at once.
        CallInkOrder2(Call("AUTO20"));
        strSecond = Text(window, IDC_IO_WARNING);
        bRemindEnabled = Enabled(window, IDC_IO_REMIND_ME_LATER);
        am::click(window.hwnd, IDC_IO_REMIND_ME_LATER);
    }));
    EXPECT_EQ(strSecond, "Ink is running low");
    EXPECT_TRUE(bRemindEnabled);
    EXPECT_EQ(Levels(), std::vector<std::uint32_t>(8, 5u));
    EXPECT_EQ(Key().readDword("IoEnablePopup", 7), 1u) << "the check box is stored";
}

TEST_F(InkOrderPopup, CancelStopsOffersAndStoresTheCheckBox) {
    MakeThisTheInkOrderProgram();
    bool bRemindEnabled = true;
    std::string strWarning;
    EXPECT_TRUE(WithPopup(Call("AUTO00", "1E003C64"), [&](am::WindowInfo window) {
        bRemindEnabled = Enabled(window, IDC_IO_REMIND_ME_LATER);
        strWarning = Text(window, IDC_IO_WARNING);
        am::click(window.hwnd, IDC_IO_ENABLE_CHECK);
        am::click(window.hwnd, IDC_IO_CANCEL);
    }));
    EXPECT_FALSE(bRemindEnabled);
    EXPECT_EQ(strWarning, "Ink is out");
    EXPECT_EQ(Key().readDword("InkOrderDisable", 0), 1u);
    EXPECT_EQ(Key().readDword("IoEnablePopup", 7), 0u);
    // Nothing else is changed: the levels stay as the window set them.
    EXPECT_EQ(Levels(), std::vector<std::uint32_t>(8, INK_ORDER_NO_LEVEL));
}

TEST_F(InkOrderPopup, WhereToBuyAsksAndOpensTheShopWithTheLevels) {
    MakeThisTheInkOrderProgram();
    std::vector<std::string> opened;
    EXPECT_TRUE(WithPopup(Call("MENU"), [&](am::WindowInfo window) {
        EXPECT_FALSE(Enabled(window, IDC_IO_REMIND_ME_LATER)) << "a menu offer has no reminder";
        am::click(window.hwnd, IDC_IO_WHERE_TO_BUY);
        std::optional<am::WindowInfo> box;
        const std::uint32_t pid = platform::current_process_id();
        ASSERT_TRUE(test::wait_until(
            [&] {
                for (const am::WindowInfo& w : am::top_level_windows(pid)) {
                    if (w.kind == am::Kind::message_box) box = w;
                }
                return box.has_value();
            },
            kWaitMs));
        EXPECT_EQ(box->caption, "Online Ink Purchase Utility");
        am::answer_message_box(box->hwnd, platform::ui::IDOK);
        ASSERT_TRUE(test::wait_until([&] { return !(opened = am::opened_addresses(pid)).empty(); }, kWaitMs));
        am::close_window(window.hwnd);
    }));
    ASSERT_EQ(opened.size(), 1u);
    // The menu offer read the printer itself: four inks are not the six the text needs, so the
    // levels are unknown ("NA").
    EXPECT_EQ(opened[0].rfind("https://redirect.shop.example/?to=https://www.example.com/vqr/ink", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("NA"), std::string::npos) << opened[0];
    EXPECT_EQ(Key().readDword("InkOrderDisable", 0), 1u) << "closing counts as Cancel";
}

TEST_F(InkOrderPopup, TheInkOrderProgramShowsThePopupAndEndsWithIt) {
    // The decision starts the driver's ink-order program (the stand-in), which calls the library's
    // pop-up; Remind me later ends it and lowers the levels.
    const CInkOrder order(GetLibraryState().CopyBaseInfo());
    StatusBuff buff{};
    buff.byInkCount = 4;
    const std::uint8_t amounts[] = {30, 15, 60, 100};
    const std::uint16_t codes[] = {5, 1, 6, 7};
    for (int i = 0; i < 4; ++i) {
        buff.Ink[i] = amounts[i];
        buff.wInkId[i] = codes[i];
    }
    ASSERT_TRUE(order.CallInkOrder(buff, 20));
    std::optional<std::uint32_t> pid;
    std::optional<am::WindowInfo> window;
    ASSERT_TRUE(test::wait_until(
        [&] {
            for (const std::uint32_t p : sim::inkorder::recorded_pids()) pid = p;
            return pid && (window = am::find_window(*pid, IDD_INKORDER_DIALOG)) && window->visible;
        },
        kWaitMs));
    EXPECT_TRUE(order.CheckPopupState(m_strKey)) << "the pop-up holds the printer's mutex";
    EXPECT_NE(Text(*window, IDC_IO_MESSAGE).find("Black (K)"), std::string::npos);
    EXPECT_EQ(Text(*window, IDC_IO_NAME1_FIRST), "Yellow (Y)");
    ASSERT_TRUE(am::click(window->hwnd, IDC_IO_REMIND_ME_LATER));
    EXPECT_TRUE(test::wait_until([&] { return !order.CheckPopupState(m_strKey); }, kWaitMs));
    EXPECT_EQ(Levels(), std::vector<std::uint32_t>(8, 10u));
}

}  // namespace
}  // namespace vqr
