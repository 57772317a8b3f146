// scripts/demo run headless with short steps: the status window follows the print job through
// printing, low ink and running out of paper, the watcher reports it in the user's language, and
// the forms are saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_env.h"
#include "tests/tools/vqrwatch/png_file.h"

namespace vqr::test {
namespace {

namespace fs = std::filesystem;

// The demo in the test's own language (English) and with --lang de.
struct DemoCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<const char*> lines;  // the watcher's lines: form | status | message, one per change
    const char* ready;               // the status vqrstat prints once the window closed by itself
};

class Demo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(Demo, HeadlessRunFollowsTheJobAndSavesEveryForm) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const fs::path shots = test_root() / "shots";
    std::vector<std::string> args = {"--bin", bin_dir().string(), "--screenshots", shots.string(), "--step-ms", "2500"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const auto r = run_program(source_dir() / "scripts/demo", args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    for (const char* line : GetParam().lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_NE(r.out.find("window closed"), std::string::npos) << r.out;
    // The printer ends ready, as the host sees it after the window closed by itself.
    const auto after = r.out.find("--- after the window closed");
    ASSERT_NE(after, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("text:     ") + GetParam().ready, after), std::string::npos)
        << r.out.substr(after);

    for (const char* name : {"popup.png", "detail.png", "progress.png"}) {
        const PngSize size = png_size(shots / name);
        EXPECT_GE(size.width, 200u) << name;
        EXPECT_GE(size.height, 100u) << name;
        EXPECT_LE(size.width, 2000u) << name;
        EXPECT_LE(size.height, 2000u) << name;
    }
    // The detail form shows the ink tank below the status, so it is taller than the pop-up.
    EXPECT_GT(png_size(shots / "detail.png").height, png_size(shots / "popup.png").height);

    // Then the tray programs: the menu chose a nozzle check, which printed its page.
    EXPECT_NE(r.out.find("chose 920"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Nozzle Check Pattern"), std::string::npos) << r.out;
    EXPECT_GE(png_size(shots / "tray-menu.png").height, 100u);
    EXPECT_GE(png_size(shots / "from-tray" / "detail.png").height, 100u);
}

INSTANTIATE_TEST_SUITE_P(Languages, Demo,
                         ::testing::Values(DemoCase{"English",
                                                    {},
                                                    {"progress | Printing |", "popup    | Ink low |",
                                                     "popup    | Out of paper |", "detail   | Ink low |"},
                                                    "Ready"},
                                           DemoCase{"German",
                                                    {"--lang", "de"},
                                                    {"progress | Druckt |", "popup    | Wenig Tinte |",
                                                     "popup    | Kein Papier |", "detail   | Wenig Tinte |"},
                                                    "Bereit"}),
                         [](const ::testing::TestParamInfo<DemoCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vqr::test
