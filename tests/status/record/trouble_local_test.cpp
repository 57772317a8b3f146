// The utility route for a printer the link library reaches: local or over the network, decided
// by the command channel the virtual printer lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "link/tw_api.h"
#include "platform/core/file.h"
#include "sim/utility/utility_config.h"
#include "status/local_printer.h"
#include "status/status_info.h"
#include "tests/link/link_fixture.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using namespace test;

// This fixture runs on the link fixture. Its setup registers the printer identity with the link
// library, so the session's printer can be reached. It also writes a data file that switches on
// TSS001 and TSS002.
class LocalTroubleShootTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        CTwApiBase::Instance().SetPrinterIdentity(kPrinter, kDriver, kModel);
        const auto dataFile = test_root() / "TSDATA.INI";
        // The data file's English section names res.so as its ResDll, so an empty file with that
        // name is written in the test root.
        ASSERT_TRUE(platform::write_file(test_root() / "res.so", ""));
        ASSERT_TRUE(platform::write_file(dataFile, "[Language]\nEnglish=9,1\n[English]\nResDll=res.so\n"
                                                   "TSS001=1\nTSS002=1\n"));
        m_pSession = std::make_shared<StatusSession>();
        m_pSession->strPrinterName = kPrinter;
        m_pSession->strDriverName = kDriver;
        m_pSession->strPortName = kPort;
        m_pSession->strModelID = kModel;
        m_pSession->strDataFile = dataFile.string();
        m_pSession->strUtilityModule = (lib_dir() / "libvqrsim_utility.so").string();
        m_pSession->pResource = std::make_shared<platform::res::ResourceModule>(lib_dir() / "libvqrres_en.so");
    }

    void SetSupport(const std::string& strSupport) {
        std::filesystem::create_directories(sim::utility::config_file().parent_path());
        ASSERT_TRUE(platform::write_file(sim::utility::config_file(), std::string("[") + kDriver + "]\n" + strSupport));
    }

    // Help forces the status number with no reply bytes. If creation fails, it records the failure
    // and returns a default-built TroubleShootInfo.
    TroubleShootInfo Help(int iStatusNo) const {
        TroubleShootInfo info;
        const auto pStatus = CStatusInfo(m_pSession).CreateStatusObject(0x10000005, nullptr, 0, iStatusNo, false, 0);
        EXPECT_NE(pStatus, nullptr);
        if (pStatus) {
            pStatus->GetTroubleShootInfo(&info);
        }
        return info;
    }

    std::shared_ptr<StatusSession> m_pSession;
};

TEST_F(LocalTroubleShootTest, LocalPrinterRoutes) {
    struct Case {
        const char* pszName;
        const char* pszSupport;
        int iSetupUtility;
        int iStatusNo;
        std::uint32_t dwType;
        int iMode;
    } cases[] = {
        {"ink utility when supported", "Support0=1\n", 0, 2, TROUBLESHOOT_TYPE_UTILITY, 0},
        {"ink window when not supported", "Support0=0\n", 0, 20, TROUBLESHOOT_TYPE_WINDOW, 1},
        {"setup utility", "Support0=0\n", 1, 19, TROUBLESHOOT_TYPE_SETUP, 0},
        {"no setup switch: as any status", "Support0=1\n", 0, 19, TROUBLESHOOT_TYPE_UTILITY, 0},
        {"paper jam window", "Support4=1\n", 0, 6, TROUBLESHOOT_TYPE_PAPERJAM, 0},
        {"paper jam not supported: viewer", "Support0=1\n", 0, 6, TROUBLESHOOT_TYPE_RESOURCE, 0},
    };
    // This is a precondition: if the printer were not local, the cases below would measure the
    // non-local route instead.
    ASSERT_TRUE(IsLocalPrinter(*m_pSession));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SetSupport(c.pszSupport);
        // With the set-up switch at 0, status 19 goes the same way as any other status: the ink
        // utility when Support0 answers 1.
        m_pSession->iSetupUtility = c.iSetupUtility;
        const TroubleShootInfo info = Help(c.iStatusNo);
        EXPECT_EQ(info.dwType, c.dwType);
        EXPECT_EQ(info.wMode, c.iMode);
    }

    // A module without the set-up entry chooses nothing for the set-up: the viewer answers.
    m_pSession->strUtilityModule = (lib_dir() / "libvqrsim_utility_basic.so").string();
    m_pSession->iSetupUtility = 1;
    const TroubleShootInfo setup = Help(19);
    EXPECT_EQ(setup.dwType, TROUBLESHOOT_TYPE_RESOURCE);
    EXPECT_EQ(setup.iResourceId, 11011);
    // Without the support test the ink utility is taken.
    m_pSession->iSetupUtility = 0;
    // With the set-up switch off, the same basic module still yields the ink utility for ink out.
    EXPECT_EQ(Help(2).dwType, TROUBLESHOOT_TYPE_UTILITY);
}

TEST_F(LocalTroubleShootTest, NetworkOrCommandlessPrintersAreNotLocal) {
    SetSupport("Support0=1\n");
    // A network printer is not local. Ink out then gets the window even though Support0 answers 1.
    SetPrinter(kPrinter, [](sim::printer::PrinterState& s) { s.network = true; });
    EXPECT_FALSE(IsLocalPrinter(*m_pSession));
    EXPECT_EQ(Help(2).dwType, TROUBLESHOOT_TYPE_WINDOW);

    SetPrinter(kPrinter, [](sim::printer::PrinterState& s) {
        s.network = false;
        // Replacing the channel list with this single entry also makes the printer not local.
        s.channels = std::vector<sim::printer::Channel>{{0x10000005, 0x0004, {}}};
    });
    EXPECT_FALSE(IsLocalPrinter(*m_pSession));

    // By port name when the printer name is empty.
    SetPrinter(kPrinter, [](sim::printer::PrinterState& s) { s.channels.reset(); });
    m_pSession->strPrinterName.clear();
    EXPECT_EQ(IsLocalPrinter(*m_pSession), IsLocalPrinter(StatusSession{kPrinter, kDriver, kPort}));
}

}  // namespace
}  // namespace vqr
