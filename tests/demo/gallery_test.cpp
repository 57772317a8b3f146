// scripts/demo --gallery run headless with the programs of this build: every window is saved as a
// picture that shows something, and the German and Hebrew windows are not the English ones.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <set>
#include <string>

#include "platform/core/file.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace fs = std::filesystem;

// A blank or half-drawn window shows a handful of colours; every window here shows text and pictures.
constexpr std::size_t kFewestColours = 16;

// Counts distinct pixel values by putting every pixel into a set. The cost grows with width times
// height, and a blank window gives a count near 1.
std::size_t colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    }
    return seen.size();
}

TEST(Gallery, SavesEveryWindowAndTheStatusWindowInGerman) {
    const fs::path shots = test_root() / "gallery";
    // The script writes every picture into `shots`. A nonzero exit stops the test before any file
    // is read, so the script's own output explains the failure.
    const auto r =
        run_program(source_dir() / "scripts/demo", {"--bin", bin_dir().string(), "--gallery", shots.string()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    // Each name must exist as `<name>.png` in the gallery folder.
    const char* const kNames[] = {"status-detail",
                                  "status-popup",
                                  "status-progress",
                                  "status-detail-de",
                                  "status-popup-de",
                                  "status-progress-de",
                                  "status-detail-he",
                                  "status-menu",
                                  "version",
                                  "trouble-viewer",
                                  "print-queue",
                                  "document-properties",
                                  "entry-icon",
                                  "entry-icon-de",
                                  "preferences",
                                  "preferences-de",
                                  "preferences-shop",
                                  "preferences-shop-de",
                                  "agent-wait",
                                  "ktag-wait",
                                  "ktag-warning",
                                  "ktag-warning-de",
                                  "ktag-warning-region1",
                                  "ktag-warning-region2",
                                  "ktag-warning-region3",
                                  "job-double-sided",
                                  "job-cd-tray",
                                  "job-feeder-tray",
                                  "job-scrape",
                                  "job-double-sided-he",
                                  "ink-info",
                                  "ink-info-de",
                                  "ink-monitor-low",
                                  "ink-monitor-end",
                                  "ink-order",
                                  "ink-order-de",
                                  "ink-order-shut-off",
                                  "package-popup",
                                  "package-popup2",
                                  "package-popup2-de",
                                  "package-confirm",
                                  "tray-menu",
                                  "tray-menu-de",
                                  "tray-menu-he"};
    for (const char* name : kNames) {
        const fs::path png = shots / (std::string(name) + ".png");
        // A QImage built from a path is null when the file is missing or cannot be decoded. The
        // ASSERT then stops at the first bad picture, and later names go unchecked.
        const QImage image(QString::fromStdString(png.string()));
        ASSERT_FALSE(image.isNull()) << png;
        EXPECT_GE(image.width(), 150) << name;
        EXPECT_GE(image.height(), 80) << name;
        // A loaded picture whose colour count is below kFewestColours counts as blank or half
        // drawn.
        EXPECT_GE(colours(image), kFewestColours) << name;
    }
    // Compares the raw bytes of each English picture with its `-de` picture. read_file returns an
    // optional, so if both files are missing, both sides are empty and equal, and the check fails
    // for them too.
    for (const std::string form : {"status-detail", "status-popup", "status-progress", "entry-icon", "preferences",
                                   "preferences-shop", "ink-info", "ink-order", "package-popup2", "tray-menu"}) {
        EXPECT_NE(platform::read_file(shots / (form + ".png")), platform::read_file(shots / (form + "-de.png")))
            << form;
    }
    // Only these three forms have a Hebrew (`-he`) picture to compare against.
    for (const std::string shot : {"status-detail", "job-double-sided", "tray-menu"}) {
        EXPECT_NE(platform::read_file(shots / (shot + ".png")), platform::read_file(shots / (shot + "-he.png")))
            << shot;
    }
}

}  // namespace
}  // namespace vqr::test
