/*
 * Tests the status window's sound player against the simulated driver package that vqrsim installs
 * before each test. Each test builds a player for one driver, model and printer over the English
 * resource module, plays wave ids, and compares the play requests this process recorded with
 * expected "module#id" labels. The WAVRES line in the model's section of the install's INI picks
 * another wave module, and a name with a folder part falls back to the resource module. The count
 * of earlier requests is taken first, so only new requests are compared.
 */
#include "status_window/detail/status_sound.h"

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/profile/profile.h"
#include "platform/ui/automation.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

constexpr const char* kDriver = "VQR Inkjet Series";
constexpr const char* kModel = "VQR-IJ100";
constexpr const char* kPrinter = "VQR Inkjet 1";

class StatusSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh install for each test gives InstallDir, its INI and its modules; a failing
        // install stops the test.
        const auto r = test::run_program(test::bin_dir() / "vqrsim", {"install", "--root", test::test_root().string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // The player falls back to this module when WAVRES names none.
        m_cResource = platform::res::ResourceModule(InstallDir() / "VQRRES_EN.DLL");
        ASSERT_TRUE(m_cResource.is_loaded()) << m_cResource.error();
    }

    static std::filesystem::path InstallDir() { return test::test_root() / "opt" / "vqr3"; }

    static void SetWavRes(const std::string& strValue) {
        ASSERT_TRUE(platform::profile::write_string(InstallDir() / "VQR3.INI", kModel, "WAVRES", strValue));
    }

    // The play requests this process made since `nBefore` requests.
    static std::vector<std::string> RequestsSince(std::size_t nBefore) {
        std::vector<std::string> all = platform::ui::automation::played_sounds(platform::current_process_id());
        // The start is clamped to the list's size, so an nBefore larger than the list gives an
        // empty result rather than an iterator past the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(nBefore, all.size())), all.end()};
    }

    platform::res::ResourceModule m_cResource;
};

TEST_F(StatusSoundTest, PlaysFromTheWaveModuleOrElseTheResourceModule) {
    struct Case {
        const char* pszWavRes;  // nullptr: no "WAVRES" line
        bool bHasModule;
        const char* pszLabel;   // what a Play(16003) asks for, nullptr when nothing plays
    };
    const Case aCases[] = {
        {nullptr, true, "VQRRES_EN.DLL#16003"},
        {"", true, "VQRRES_EN.DLL#16003"},
        {"VQRRES_DE.DLL", true, "VQRRES_DE.DLL#16003"},
        {"NOWAVES.DLL", false, nullptr},
        // A name with a folder part could leave the install directory; it counts as no name.
        {"../vqr3/VQRRES_DE.DLL", true, "VQRRES_EN.DLL#16003"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszWavRes ? c.pszWavRes : "(none)");
        // A nullptr case leaves the INI untouched, so it relies on coming first, before any case
        // has written a line; each later case overwrites the one before.
        if (c.pszWavRes) SetWavRes(c.pszWavRes);
        const std::size_t nBefore = platform::ui::automation::played_sounds(platform::current_process_id()).size();
        CStatusSound cSound(kDriver, kModel, kPrinter, &m_cResource);
        EXPECT_EQ(cSound.HasModule(), c.bHasModule);
        // Play returns true only when a request is expected; with NOWAVES.DLL there is no module
        // and nothing plays.
        EXPECT_EQ(cSound.Play(16003), c.pszLabel != nullptr);
        const std::vector<std::string> vecExpected = c.pszLabel ? std::vector<std::string>{c.pszLabel} : std::vector<std::string>{};
        EXPECT_EQ(RequestsSince(nBefore), vecExpected);
    }
}

TEST_F(StatusSoundTest, AMissingWaveIsNotPlayed) {
    CStatusSound cSound(kDriver, kModel, kPrinter, &m_cResource);
    ASSERT_TRUE(cSound.HasModule());
    const std::size_t nBefore = platform::ui::automation::played_sounds(platform::current_process_id()).size();
    // 16099 lies past 16001 to 16011, the waves played below, so Play fails and records nothing.
    EXPECT_FALSE(cSound.Play(16099));
    EXPECT_TRUE(RequestsSince(nBefore).empty());
    cSound.Stop();
}

TEST_F(StatusSoundTest, EverySoundOfTheWindowCanBePlayed) {
    CStatusSound cSound(kDriver, kModel, kPrinter, &m_cResource);
    const std::size_t nBefore = platform::ui::automation::played_sounds(platform::current_process_id()).size();
    std::vector<std::string> vecExpected;
    // Eleven waves, each expected as exactly one request, in order.
    for (int iWave = 16001; iWave <= 16011; ++iWave) {
        EXPECT_TRUE(cSound.Play(iWave)) << iWave;
        vecExpected.push_back("VQRRES_EN.DLL#" + std::to_string(iWave));
    }
    cSound.Stop();
    EXPECT_EQ(RequestsSince(nBefore), vecExpected);
}

TEST_F(StatusSoundTest, WithoutAResourceModuleOrWaveModuleThereIsNone) {
    // A default-constructed module is not loaded, so the player reports no module and Play fails.
    const platform::res::ResourceModule cEmpty;
    CStatusSound cSound(kDriver, kModel, kPrinter, &cEmpty);
    EXPECT_FALSE(cSound.HasModule());
    EXPECT_FALSE(cSound.Play(16001));
}

}  // namespace
}  // namespace vqr
