// The trouble-shooting help: the data file's switch per group, the utility module route with the
// utility module stand-ins, and the viewer's data resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "sim/utility/utility_config.h"
#include "status/status_info.h"
#include "status/utility_module.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using namespace test;

// These are the values the support config section and the support-test log are checked against.
constexpr const char* PRINTER = "Office Ink";
constexpr const char* DRIVER = "Vequor Ink Driver";

class TroubleShootTest : public ::testing::Test {
protected:
    // The setup writes an empty vqrres_en.so and a data file that switches on TSS000 to TSS002. No
    // printer identity is registered with the link library, so every case here takes the non-local
    // route.
    void SetUp() override {
        ASSERT_TRUE(platform::write_file(test_root() / "vqrres_en.so", ""));
        WriteDataFile("TSS000=1\nTSS001=1\nTSS002=1\n");
        m_pSession = std::make_shared<StatusSession>();
        m_pSession->strPrinterName = PRINTER;
        m_pSession->strDriverName = DRIVER;
        m_pSession->strPortName = "USB001";
        m_pSession->strDataFile = (test_root() / "VQDATA.INI").string();
        m_pSession->strUtilityModule = (lib_dir() / "libvqrsim_utility.so").string();
        m_pSession->pResource = std::make_shared<platform::res::ResourceModule>(lib_dir() / "libvqrres_en.so");
        ASSERT_TRUE(m_pSession->pResource->is_loaded());
    }

    // WriteDataFile rewrites the whole file under the same language header. A group switch left
    // out is therefore absent, not kept from SetUp.
    void WriteDataFile(const std::string& strGroups) {
        ASSERT_TRUE(platform::write_file(test_root() / "VQDATA.INI",
                                         "[Language]\nEnglish=9,1\n[English]\nResDll=vqrres_en.so\n" + strGroups));
    }
    // SetSupport writes a single SupportN=answer line. The log records the type as text, so
    // UTILITY_SUPPORT_PAPER_JAM appears as "4".
    void SetSupport(int iType, int iAnswer) {
        std::filesystem::create_directories(sim::utility::config_file().parent_path());
        ASSERT_TRUE(platform::write_file(sim::utility::config_file(), std::string("[") + DRIVER + "]\nSupport" +
                                                                          std::to_string(iType) + "=" +
                                                                          std::to_string(iAnswer) + "\n"));
    }

    TroubleShootInfo Help(int iForcedStatusNo) const {
        const auto pStatus = CStatusInfo(m_pSession).CreateStatusObject(0x10000005, nullptr, 0, iForcedStatusNo, false, 0);
        TroubleShootInfo info;
        EXPECT_NE(pStatus, nullptr);
        if (pStatus) {
            // GetTroubleShootInfo must return the same type it stores in the info.
            EXPECT_EQ(pStatus->GetTroubleShootInfo(&info), info.dwType);
        }
        return info;
    }

    std::shared_ptr<StatusSession> m_pSession;
};

struct HelpCase {
    const char* pszName;
    int iStatusNo;
    std::uint32_t dwType;
    int iMode;
    int iResourceId;
};

// The resource data must be present exactly when a resource id is expected. Viewer answers
// therefore carry data, and the other answers carry none.
void ExpectHelp(const TroubleShootInfo& info, const HelpCase& c) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(info.dwType, c.dwType);
    EXPECT_EQ(info.wMode, c.iMode);
    EXPECT_EQ(info.iResourceId, c.iResourceId);
    EXPECT_EQ(info.svResource.empty(), c.iResourceId == 0);
}

// A printer the link library does not reach counts as not local.
TEST_F(TroubleShootTest, PrinterNotLocal) {
    SetSupport(UTILITY_SUPPORT_PAPER_JAM, 1);
    const HelpCase cases[] = {
        {"ink out: ink replacement window", 2, TROUBLESHOOT_TYPE_WINDOW, 0, 0},
        {"low ink: the row's mode", 20, TROUBLESHOOT_TYPE_WINDOW, 1, 0},
        {"ink installation", 19, TROUBLESHOOT_TYPE_WINDOW, 0, 0},
        {"paper jam supported", 6, TROUBLESHOOT_TYPE_PAPERJAM, 0, 0},
        {"no utility for the row: viewer", 14, TROUBLESHOOT_TYPE_RESOURCE, 0, 11010},
    };
    for (const HelpCase& c : cases) ExpectHelp(Help(c.iStatusNo), c);
    const std::vector<std::vector<std::string>> log = sim::utility::read_log();
    ASSERT_EQ(log.size(), 1u);  // only the support test is called, never a utility
    // The one log entry holds the entry name, the printer, the driver and the support type.
    EXPECT_EQ(log[0], (std::vector<std::string>{"UtIsSupportTypeW", PRINTER, DRIVER, "4"}));

    // Rewriting the answer to 0 turns the paper jam help into viewer resource 11012.
    SetSupport(UTILITY_SUPPORT_PAPER_JAM, 0);
    ExpectHelp(Help(6), {"paper jam not supported: viewer", 6, TROUBLESHOOT_TYPE_RESOURCE, 0, 11012});
}

TEST_F(TroubleShootTest, DataFileSwitchesGroups) {
    WriteDataFile("TSS000=1\nTSS002=0\n");
    // Without TSS001, ink out (2) and ink error (60) get no help.
    ExpectHelp(Help(2), {"ink out without TSS001", 2, TROUBLESHOOT_TYPE_NONE, 0, 0});
    ExpectHelp(Help(60), {"ink error without TSS001", 60, TROUBLESHOOT_TYPE_NONE, 0, 0});
    // TSS002=0 switches the paper jam group off just as its absence would.
    ExpectHelp(Help(6), {"paper jam with TSS002=0", 6, TROUBLESHOOT_TYPE_NONE, 0, 0});
    // TSS000 is on, so error 9 still reaches viewer resource 11010.
    ExpectHelp(Help(9), {"error with TSS000", 9, TROUBLESHOOT_TYPE_RESOURCE, 0, 11010});
    // No support test runs for any of these cases, so the log stays empty.
    EXPECT_TRUE(sim::utility::read_log().empty());

    m_pSession->strDataFile.clear();
    // With no data file path, every group is off, including the one TSS000 enabled.
    ExpectHelp(Help(9), {"no data file", 9, TROUBLESHOOT_TYPE_NONE, 0, 0});
}

TEST_F(TroubleShootTest, ModulesWithoutEntryPointsFallBackOnTheViewer) {
    m_pSession->strUtilityModule = (lib_dir() / "libvqrsim_utility_basic.so").string();
    // Without a support test, paper jam falls back to viewer resource 11012. The ink window for
    // status 25 does not depend on the module.
    ExpectHelp(Help(6), {"no support test", 6, TROUBLESHOOT_TYPE_RESOURCE, 0, 11012});
    ExpectHelp(Help(25), {"ink window still there", 25, TROUBLESHOOT_TYPE_WINDOW, 0, 0});

    m_pSession->strUtilityModule = (test_root() / "missing.so").string();
    // A path that does not load and an empty path both give viewer resource 11011.
    ExpectHelp(Help(2), {"module does not load", 2, TROUBLESHOOT_TYPE_RESOURCE, 0, 11011});
    m_pSession->strUtilityModule.clear();
    ExpectHelp(Help(2), {"no utility module", 2, TROUBLESHOOT_TYPE_RESOURCE, 0, 11011});
    m_pSession->pResource.reset();
    // Once the resource module is dropped as well, no help is left.
    ExpectHelp(Help(2), {"no viewer page either", 2, TROUBLESHOOT_TYPE_NONE, 0, 0});
}

TEST_F(TroubleShootTest, ViewerPagesAreWellFormed) {
    // Each group's RcData resource starts with a two-byte little-endian page count. Eight-byte
    // page entries and then a trailing string follow it.
    for (const int iGroup : {0, 1, 2}) {
        const auto data = m_pSession->pResource->data(platform::res::ResourceType::RcData, IDR_TROUBLESHOOT_BASE + iGroup);
        ASSERT_TRUE(data) << iGroup;
        const auto u16 = [&](std::size_t at) {
            return static_cast<int>(static_cast<std::uint8_t>((*data)[at]) | static_cast<std::uint8_t>((*data)[at + 1]) << 8);
        };
        const int nPages = u16(0);
        ASSERT_GT(nPages, 0);
        // The size must be greater than the count plus the entries, so some text follows the page
        // entries.
        ASSERT_GT(data->size(), 2u + 8u * nPages);
        for (int p = 0; p < nPages; ++p) {
            const std::size_t at = 2 + 8 * static_cast<std::size_t>(p);
            // In an entry, bytes 0–1 are a string id, bytes 4–5 a bitmap id and bytes 6–7 the
            // flags.
            EXPECT_FALSE(m_pSession->pResource->string(u16(at)).empty()) << u16(at);
            EXPECT_TRUE(m_pSession->pResource->exists(platform::res::ResourceType::Bitmap, u16(at + 4)));
            const int iFlags = u16(at + 6);
            EXPECT_EQ((iFlags & 4) != 0, p > 0);              // back on every page but the first
            EXPECT_EQ((iFlags & 1) != 0, p == nPages - 1);    // OK on the last
        }
        EXPECT_EQ(data->back(), '\0');
        // The data ends in a NUL, and the tail after the entries is longer than one byte, so it
        // holds more than the terminator.
        EXPECT_GT(std::string(data->substr(2 + 8 * static_cast<std::size_t>(nPages))).size(), 1u);
    }
}

}  // namespace
}  // namespace vqr
