// scripts/demo run headless with short steps: the status window follows the print job through
// printing, low ink and running out of paper, the watcher reports it, and the forms are saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/test_env.h"
#include "tests/tools/vqrwatch/png_file.h"

namespace vqr::test {
namespace {

namespace fs = std::filesystem;

TEST(Demo, HeadlessRunFollowsTheJobAndSavesEveryForm) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const fs::path shots = test_root() / "shots";
    const auto r = run_program(source_dir() / "scripts/demo",
                               {"--bin", bin_dir().string(), "--screenshots", shots.string(), "--step-ms", "2500"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    // The watcher's lines: form | status | message, one per change.
    for (const char* line : {"progress | Printing |", "popup    | Ink low |", "popup    | Out of paper |",
                             "detail   | Ink low |", "window closed"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    // The printer ends ready, as the host sees it after the window closed by itself.
    const auto after = r.out.find("--- after the window closed");
    ASSERT_NE(after, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ready", after), std::string::npos) << r.out.substr(after);

    for (const char* name : {"popup.png", "detail.png", "progress.png"}) {
        const PngSize size = png_size(shots / name);
        EXPECT_GE(size.width, 200u) << name;
        EXPECT_GE(size.height, 100u) << name;
        EXPECT_LE(size.width, 2000u) << name;
        EXPECT_LE(size.height, 2000u) << name;
    }
    // The detail form shows the ink tank below the status, so it is taller than the pop-up.
    EXPECT_GT(png_size(shots / "detail.png").height, png_size(shots / "popup.png").height);
}

}  // namespace
}  // namespace vqr::test
