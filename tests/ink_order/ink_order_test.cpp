// The ink-order decision on the virtual driver package: borders and buckets, when an offer is due
// and how the stored levels, last amounts and the disable flag keep it from repeating, the command
// file, and the real start of the ink-order program stand-in.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "ink_order/ink_order.h"
#include "platform/core/root.h"
#include "platform/kernel/named_mutex.h"
#include "session/base_info.h"
#include "sim/inkorder/requests.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace fs = std::filesystem;

// The printer, port and model given to SetPrinterInformation in SetUp; the command-file and launch
// tests expect them back verbatim under /P, /M and /O and in the program's request.
constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr const char* kPort = "USB001";
constexpr const char* kModel = "VQR-IJ100";
constexpr int kWaitMs = 30000;

class InkOrder : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the driver package is installed before the printer is registered
        // against test::kDriver, and the per-user key is read only after that registration.
        ASSERT_NO_FATAL_FAILURE(test::install());
        ASSERT_EQ(m_info.SetPrinterInformation(kPrinter, test::kDriver, kPort, kModel, "", "", nullptr), 1);
        m_strKey = m_info.GetCurrentUserKey();
        // Every per-user value the tests write or read (levels, last amounts, the disable flag,
        // IoEnablePopup) lives under this key, which is also passed to each CInkOrder call.
        ASSERT_FALSE(m_strKey.empty());
    }

    // Opens the printer's per-user key with full access; each call gives a new handle on the same
    // key.
    RegistryKey Key() const { return RegistryKey(HKEY_CURRENT_USER, m_strKey, false, KEY_ALL_ACCESS); }
    // Writes the border list under the driver's machine-wide ink-order key; CInkOrder reads it
    // when constructed, so each border check builds a new object after writing.
    static void SetBorderLine(const char* pszText) {
        ASSERT_TRUE(
            RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(test::kDriver), true).writeString("BorderLine", pszText));
    }
    // A binary-reply record with these remaining amounts and the usual ink codes.
    static StatusBuff Record(const std::vector<std::uint8_t>& aAmounts) {
        // Ink i gets the i-th code here; the /IC expectations in the command-file tests read these
        // back as 01, 05, 06 and 07 for the first four inks.
        static constexpr std::uint16_t s_awCodes[] = {1, 5, 6, 7, 4, 3};
        StatusBuff buff{};
        // byInkCount tells the code how many Ink and wInkId entries are real; entries past it stay
        // zero from the value-initialisation above.
        buff.byInkCount = static_cast<std::uint8_t>(aAmounts.size());
        for (std::size_t i = 0; i < aAmounts.size(); ++i) {
            buff.Ink[i] = aAmounts[i];
            buff.wInkId[i] = s_awCodes[i];
        }
        return buff;
    }
    static std::vector<std::string> CommandFiles() {
        std::vector<std::string> names;
        // Lists every entry of the temporary directory, not only command files, so the emptiness
        // checks assume nothing else is left there.
        for (const auto& e : fs::directory_iterator(platform::temp_dir()))
            names.push_back(e.path().filename().string());
        return names;
    }

    CBaseInfo m_info;
    std::string m_strKey;
};

TEST_F(InkOrder, BordersBucketsAndNotifyCodes) {
    const CInkOrder cDefault(m_info);
    ASSERT_TRUE(cDefault.IsAvailable());
    // These are the defaults when no BorderLine value is set: four borders in falling order.
    EXPECT_EQ(cDefault.GetBorders(), (std::array<std::uint32_t, 4>{20, 10, 5, 0}));
    struct Case {
        std::uint32_t dwAmount;
        std::uint32_t dwAbove;
        std::uint32_t dwBucket;
    };
    // GetBucket returns the largest border not above the amount, so 19 falls in bucket 10 and 4 in
    // bucket 0; GetBorderAbove gives 0 both for amounts at or above the first border and for an
    // empty ink.
    for (const Case& c : {Case{100, 0, 20}, Case{20, 0, 20}, Case{19, 20, 10}, Case{10, 20, 10}, Case{9, 10, 5},
                          Case{5, 10, 5}, Case{4, 5, 0}, Case{1, 5, 0}, Case{0, 0, 0}}) {
        EXPECT_EQ(cDefault.GetBorderAbove(c.dwAmount), c.dwAbove) << c.dwAmount;
        EXPECT_EQ(cDefault.GetBucket(c.dwAmount), c.dwBucket) << c.dwAmount;
    }
    // Only the four border values have a code, so 7 gets an empty string.
    EXPECT_EQ(cDefault.GetNotifyCode(20), "AUTO20");
    EXPECT_EQ(cDefault.GetNotifyCode(0), "AUTO00");
    EXPECT_EQ(cDefault.GetNotifyCode(7), "");

    // Spaces around the numbers are accepted, and a repeated value is kept as given rather than
    // merged.
    ASSERT_NO_FATAL_FAILURE(SetBorderLine(" 30, 15,15 ,2"));
    const CInkOrder cCustom(m_info);
    EXPECT_EQ(cCustom.GetBorders(), (std::array<std::uint32_t, 4>{30, 15, 15, 2}));
    EXPECT_EQ(cCustom.GetBorderAbove(2), 2u) << "equal to the fourth border";
    EXPECT_EQ(cCustom.GetBorderAbove(1), 15u);
    // The code follows the border's position: the third border yields the same code that the
    // default border 5 gets in the command-file test.
    EXPECT_EQ(cCustom.GetNotifyCode(15), "AUTO05") << "equal borders take the later code";

    // Three values, five values, a word, an empty field and a negative number are each rejected as
    // a whole, and the object falls back to all four default borders.
    for (const char* pszBad : {"20,10,5", "20,10,5,0,1", "20,ten,5,0", "20,,5,0", "-1,10,5,0"}) {
        ASSERT_NO_FATAL_FAILURE(SetBorderLine(pszBad));
        EXPECT_EQ(CInkOrder(m_info).GetBorders(), (std::array<std::uint32_t, 4>{20, 10, 5, 0})) << pszBad;
    }
}

TEST_F(InkOrder, DecisionAndSuppression) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> dwLevel;  // every "InkOrderLevel_n", or none stored
        std::vector<std::uint32_t> aLast;      // stored last amounts (none: absent)
        std::uint32_t dwDisable;
        std::optional<std::uint32_t> dwUserEnable;  // "IoEnablePopup"
        std::vector<std::uint8_t> aAmounts;
        std::optional<std::uint32_t> dwOffer;  // the border offered
        // The value GetNextLevel reports after Decide; 0xFFFFFFFF when no level is stored, as the
        // two cases without levels show.
        std::uint32_t dwLevelAfter;
        // Whether Decide overwrote the stored last amounts; only the case with IoEnablePopup at 0
        // leaves them alone.
        bool bLastStored;
    };
    // Tracing the first rows: at level 20 the amount 15 falls into bucket 10, below the stored
    // level, so the border above it, 20, is offered; after Remind me later the level is 10, 12
    // sits in bucket 10 and nothing is offered, while 9 in bucket 5 then offers 10. When an amount
    // rises over its last value the level is re-armed, here to 20 with all inks full and to 5
    // while an ink holds 8.
    const Case cases[] = {
        {"below the first border", 20u, {}, 0, std::nullopt, {30, 15, 60}, 20u, 20, true},
        {"the same amounts again", 20u, {30, 15, 60}, 0, std::nullopt, {30, 15, 60}, 20u, 20, true},
        {"offers disabled after Cancel", 20u, {30, 15, 60}, 1, std::nullopt, {30, 15, 60}, std::nullopt, 20, true},
        {"after Remind me later at 20", 10u, {30, 15, 60}, 0, std::nullopt, {30, 12, 60}, std::nullopt, 10, true},
        {"then below the second border", 10u, {30, 12, 60}, 0, std::nullopt, {30, 9, 60}, 10u, 10, true},
        {"a replaced cartridge re-arms", 5u, {3, 50, 50}, 0, std::nullopt, {100, 50, 50}, std::nullopt, 20, true},
        {"replaced while another is low", 0u, {0, 8, 50}, 0, std::nullopt, {100, 8, 50}, std::nullopt, 5, true},
        {"an empty ink whatever the level", 0u, {}, 0, std::nullopt, {0, 40, 40}, 0u, 0, true},
        {"no levels stored", std::nullopt, {}, 0, std::nullopt, {15, 40}, 20u, 0xFFFFFFFF, true},
        {"no levels and no low ink", std::nullopt, {}, 0, std::nullopt, {60, 40}, std::nullopt, 0xFFFFFFFF, true},
        {"amounts that are not levels", 20u, {}, 0, std::nullopt, {255, 254, 253}, std::nullopt, 20, true},
        {"the user switched offers off", 20u, {}, 0, 0u, {30, 15, 60}, std::nullopt, 20, false},
        {"the user switched offers on", 20u, {}, 0, 1u, {30, 15, 60}, 20u, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RegistryKey cKey = Key();
        // All eight slots are written or deleted in each case, because the registry key outlives
        // the loop and a value left by the previous case would change the decision.
        for (int i = 1; i <= 8; ++i) {
            const std::string strLevel = "InkOrderLevel_" + std::to_string(i);
            const std::string strLast = "InkOrderLast_" + std::to_string(i);
            if (c.dwLevel) {
                ASSERT_TRUE(cKey.writeDword(strLevel, *c.dwLevel));
            } else {
                cKey.deleteValue(strLevel);
            }
            if (i <= static_cast<int>(c.aLast.size())) {
                ASSERT_TRUE(cKey.writeDword(strLast, c.aLast[i - 1]));
            } else {
                cKey.deleteValue(strLast);
            }
        }
        // The disable flag is written every time, 0 included, so the 1 from the Cancel case does
        // not carry over.
        ASSERT_TRUE(cKey.writeDword("InkOrderDisable", c.dwDisable));
        if (c.dwUserEnable) {
            ASSERT_TRUE(cKey.writeDword("IoEnablePopup", *c.dwUserEnable));
        } else {
            cKey.deleteValue("IoEnablePopup");
        }

        const CInkOrder cOrder(m_info);
        // The next level and the last amounts are read back after Decide, so they show what it
        // stored, not what the case wrote beforehand.
        EXPECT_EQ(cOrder.Decide(m_strKey, Record(c.aAmounts)), c.dwOffer);
        EXPECT_EQ(cOrder.GetNextLevel(m_strKey), c.dwLevelAfter);
        for (std::size_t i = 0; i < c.aAmounts.size(); ++i) {
            // An ink with no stored last amount reads back as 100 from GetLastAmount.
            const std::uint32_t dwExpected = c.bLastStored ? c.aAmounts[i] : (i < c.aLast.size() ? c.aLast[i] : 100u);
            EXPECT_EQ(cOrder.GetLastAmount(m_strKey, static_cast<int>(i)), dwExpected) << "ink " << i;
        }
    }
}

TEST_F(InkOrder, NoOfferWhileThePopupIsOpen) {
    const CInkOrder cOrder(m_info);
    // The name is built from the per-user key and the program path; the checks below pin its
    // prefix and the program's file name after /M.
    const std::string strName = InkOrderMutexName(m_strKey, cOrder.GetProgramPath());
    EXPECT_EQ(strName.rfind("/P ", 0), 0u);
    EXPECT_NE(strName.find("/M VQRINKOR.EXE"), std::string::npos) << strName;
    EXPECT_EQ(strName.find('\\'), std::string::npos) << "only the key's last component: " << strName;
    // Holding this mutex for the rest of the test stands for an open popup window.
    const std::optional<platform::NamedMutex> popup = platform::NamedMutex::create(strName);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(cOrder.CheckPopupState(m_strKey));
    // The same amounts that draw an offer in the decision table draw none while the mutex exists.
    EXPECT_EQ(cOrder.Decide(m_strKey, Record({30, 15, 60})), std::nullopt);
}

TEST_F(InkOrder, WindowOpeningInitialisesOnlyAbsentLevels) {
    const RegistryKey cKey = Key();
    // A preset value in slot 2 must survive InitLevels.
    ASSERT_TRUE(cKey.writeDword("InkOrderLevel_2", 5));
    const CInkOrder cOrder(m_info);
    cOrder.InitLevels(m_strKey);
    // Absent slots are filled with the first default border, 20.
    EXPECT_EQ(cKey.readDword("InkOrderLevel_1", 0), 20u);
    EXPECT_EQ(cKey.readDword("InkOrderLevel_2", 0), 5u);
    // With slot 1 at 20 and slot 2 at 5, the next level reported is 5, the lowest stored one.
    EXPECT_EQ(cOrder.GetNextLevel(m_strKey), 5u);
}

TEST_F(InkOrder, WithoutAnInkTankTypeNothingIsReadOrWritten) {
    // Clearing InkTankType in the INKORDER section leaves the printer without ink-order support.
    ASSERT_NO_FATAL_FAILURE(test::set_driver_value("InkTankType", "", "INKORDER"));
    const CInkOrder cOrder(m_info);
    EXPECT_FALSE(cOrder.IsAvailable());
    // Two empty inks would otherwise be offered, as the empty-ink case of the decision table
    // shows.
    EXPECT_EQ(cOrder.Decide(m_strKey, Record({0, 0})), std::nullopt);
    cOrder.InitLevels(m_strKey);
    cOrder.SetDisableState(m_strKey, 1);
    const RegistryKey cKey = Key();
    // Each absent value reads back as INK_ORDER_NO_LEVEL, so these checks show that neither
    // InitLevels nor SetDisableState wrote anything.
    EXPECT_EQ(cKey.readDwordOrMinusOne("InkOrderLevel_1"), INK_ORDER_NO_LEVEL);
    EXPECT_EQ(cKey.readDwordOrMinusOne("InkOrderLast_1"), INK_ORDER_NO_LEVEL);
    EXPECT_EQ(cKey.readDwordOrMinusOne("InkOrderDisable"), INK_ORDER_NO_LEVEL);
}

TEST_F(InkOrder, CommandFileNamesTheOffer) {
    const CInkOrder cOrder(m_info);
    // Four inks with amounts 30, 15, 60 and 5: /L carries them as two hex digits each (1E0F3C05),
    // /IC carries the ink codes 1, 5, 6 and 7, and /T carries the offered border's code.
    StatusBuff buff = Record({30, 15, 60, 5});
    EXPECT_EQ(cOrder.CommandText(buff, 20).value_or(""),
              " /A\n /T \"AUTO20\"\n /P \"VQR Inkjet 1\"\n /D \"VQR Inkjet Series\"\n /M \"VQR-IJ100\"\n"
              " /O \"USB001\"\n/L \"1E0F3C05\"\n/N \"01040506\"\n/IC \"01050607\"\n");
    buff.wInkId[1] = 42;  // a code without a colour number
    // The 42 shows as "42" in /IC, so the codes are written in decimal while the /L amounts are
    // hex.
    EXPECT_NE(cOrder.CommandText(buff, 5).value_or("").find("/T \"AUTO05\"\n"), std::string::npos);
    EXPECT_NE(cOrder.CommandText(buff, 5).value_or("").find("/N \"01000506\"\n/IC \"01420607\"\n"), std::string::npos);
    // Without a notify code for 7, no command text is produced at all.
    EXPECT_EQ(cOrder.CommandText(buff, 7), std::nullopt) << "a border that is none of the four";
}

TEST_F(InkOrder, AnOfferStartsTheInkOrderProgram) {
    const CInkOrder cOrder(m_info);
    // The first decision case's amounts plus a fourth ink at 45, which appears as 2D in the levels
    // field.
    ASSERT_TRUE(cOrder.CheckInkOrder(m_strKey, Record({30, 15, 60, 45})));
    std::vector<sim::inkorder::Request> requests;
    ASSERT_TRUE(test::wait_until([&] { return !(requests = sim::inkorder::requests()).empty(); }, kWaitMs));
    // A single CheckInkOrder call must start the program exactly once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["mode"], "AUTO20");
    EXPECT_EQ(requests[0]["printer"], kPrinter);
    EXPECT_EQ(requests[0]["driver"], test::kDriver);
    EXPECT_EQ(requests[0]["model"], kModel);
    EXPECT_EQ(requests[0]["port"], kPort);
    EXPECT_EQ(requests[0]["levels"], "1E0F3C2D");
    EXPECT_EQ(requests[0]["colours"], "01040506");
    EXPECT_EQ(requests[0]["codes"], "01050607");
    EXPECT_TRUE(CommandFiles().empty()) << "the program deletes its command file";
}

TEST_F(InkOrder, AProgramThatDoesNotStartLeavesNoCommandFile) {
    // Pointing DepExe at a file that does not exist makes the program start fail.
    ASSERT_NO_FATAL_FAILURE(test::set_driver_value("DepExe", (test::install_dir() / "MISSING.EXE").string()));
    const CInkOrder cOrder(m_info);
    EXPECT_FALSE(cOrder.CheckInkOrder(m_strKey, Record({30, 15})));
    // A command file written before the failed start must not be left in the temporary directory.
    EXPECT_TRUE(CommandFiles().empty());
    EXPECT_EQ(cOrder.GetLastAmount(m_strKey, 1), 15u) << "the amounts are stored anyway";
}

}  // namespace
}  // namespace vqr
