// The link generation of a driver and the monitoring agent's permission.
#include "link/check_bid.h"

#include <vector>

#include "foundation/config/registry_key.h"
#include "link/s_agent_control.h"
#include "link/twapi_entry_points.h"
#include "tests/link/link_fixture.h"

namespace vqr::test {
namespace {

using CheckBidTest = LinkTest;

TEST_F(CheckBidTest, TheGenerationComesFromTheVersionValueElseFromTheLibraryName) {
    struct Case {
        std::optional<std::uint32_t> version;
        const char* twapi32;
        int generation;
    };
    // A nonzero version value decides (a 7 yields 4), while a version of 0 or none falls back to
    // the digit in the library name, read case-insensitively; a name without a digit, or no name,
    // gives 1.
    const std::vector<Case> cases = {
        {std::nullopt, "TWAPI4.DLL", 4}, {7, "TWAPI.DLL", 4},        {2, "TWAPI4.DLL", 2},
        {1, "TWAPI3.DLL", 1},            {0, "TWAPI3.DLL", 3},        {std::nullopt, "twapi2.dll", 2},
        {std::nullopt, "TWAPI.DLL", 1},  {std::nullopt, "", 1},
    };
    for (const Case& c : cases) {
        // The trace names the library and the version, or a dash when no version is written.
        SCOPED_TRACE(std::string(c.twapi32) + " " + (c.version ? std::to_string(*c.version) : "-"));
        Configure({.twapi32 = c.twapi32, .twapiVersion = c.version});
        EXPECT_EQ(CCheckBid(kDriver, kPrinter).GetGeneration(), c.generation);
    }
    // An empty driver or printer name gives generation 1 even with a generation-four library.
    Configure({.twapi32 = "TWAPI4.DLL"});
    EXPECT_EQ(CCheckBid(kDriver, "").GetGeneration(), 1);
    EXPECT_EQ(CCheckBid("", kPrinter).GetGeneration(), 1);
}

TEST_F(CheckBidTest, OlderGenerationsAskTheRegistry) {
    // Generation 1 allows monitoring as soon as the SAgent key exists; constructing the
    // RegistryKey with true creates it, with no value written.
    Configure({.twapiVersion = 1});
    EXPECT_FALSE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());
    RegistryKey(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWPrinter\\SAgent", true);
    EXPECT_TRUE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());

    // Generation 2 needs AllowMonitoring set to 1 under SAgent2; a missing value or 0 refuses.
    Configure({.twapiVersion = 2});
    EXPECT_FALSE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());
    RegistryKey agent2(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWPrinter\\SAgent2", true);
    agent2.writeDword("AllowMonitoring", 0);
    EXPECT_FALSE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());
    agent2.writeDword("AllowMonitoring", 1);
    EXPECT_TRUE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());

    // With version 3 configured, monitoring is refused in this setup.
    Configure({.twapiVersion = 3});
    EXPECT_FALSE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());
}

TEST_F(CheckBidTest, GenerationFourAsksTheAgentControlModuleWhenItBinds) {
    Configure({.twapiVersion = 4, .sagentType = 1, .agentModule = true});
    CSAgentControl agent(kDriver, kPrinter);
    ASSERT_TRUE(agent.IsBound());
    const CCheckBid bid(kDriver, kPrinter);
    EXPECT_FALSE(bid.IsMonitoringAllowed());
    EXPECT_EQ(agent.StartSAgent(kPrinter), -1);  // not installed yet
    EXPECT_EQ(agent.InstallSAgent(kPrinter), 0);
    // After installing, CheckSAgent reports 1 and monitoring is allowed; after starting it reports
    // 2, which also allows it.
    EXPECT_EQ(agent.CheckSAgent(kPrinter), 1);
    EXPECT_TRUE(bid.IsMonitoringAllowed());
    EXPECT_EQ(agent.StartSAgent(kPrinter), 0);
    EXPECT_EQ(agent.CheckSAgent(kPrinter), 2);
    EXPECT_TRUE(bid.IsMonitoringAllowed());
    EXPECT_EQ(agent.CheckSAgent("VQR Test 2"), 0);  // per printer
    // Uninstalling takes the permission away again, so the same bid object follows the module's
    // current state.
    EXPECT_EQ(agent.UninstallSAgent(kPrinter), 0);
    EXPECT_FALSE(bid.IsMonitoringAllowed());
    // The fallback value is not asked while the module binds.
    RegistryKey(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWPrinter4\\SAgent4", true).writeDword("AllowMonitoring", 1);
    EXPECT_FALSE(bid.IsMonitoringAllowed());
}

TEST_F(CheckBidTest, GenerationFourFallsBackToTheRegistryWhenTheModuleDoesNotBind) {
    const std::vector<LinkConfig> unbound = {
        {.twapiVersion = 4, .sagentType = 0, .agentModule = true},   // agent type not 1
        {.twapiVersion = 4, .sagentType = 1, .agentModule = false},  // no module named
    };
    for (const LinkConfig& config : unbound) {
        // Each configuration leaves the module unbound, so the permission comes from
        // AllowMonitoring under SAgent4 and follows that value as it changes.
        Configure(config);
        EXPECT_FALSE(CSAgentControl(kDriver, kPrinter).IsBound());
        RegistryKey fallback(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWPrinter4\\SAgent4", true);
        fallback.writeDword("AllowMonitoring", 0);
        EXPECT_FALSE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());
        fallback.writeDword("AllowMonitoring", 1);
        EXPECT_TRUE(CCheckBid(kDriver, kPrinter).IsMonitoringAllowed());
        // An unbound control reports TW_ERR_NO_LIBRARY instead of an agent state.
        EXPECT_EQ(CSAgentControl(kDriver, kPrinter).CheckSAgent(kPrinter), TW_ERR_NO_LIBRARY);
    }
}

}  // namespace
}  // namespace vqr::test
