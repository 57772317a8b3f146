// The status window's resources in both language modules: templates with every control the
// views use, the pictures at the sizes the views show them, the icons and the sounds.
#include <gtest/gtest.h>

#include "platform/resource/module.h"
#include "platform/ui/painter.h"
#include "status_window/views/view_defs.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace res = platform::res;

// Each language module must hold both dialog templates, every picture at its listed size and
// eleven WAV sounds; the same lists are checked against each module in turn.
TEST(StatusWindowResources, PicturesIconsAndSoundsInEveryLanguage) {
    // A picture's resource type and id, with the width and height in pixels that its decoded image
    // must have.
    struct Picture {
        res::ResourceType type;
        int id;
        int cx, cy;
    };
    std::vector<Picture> pictures = {
        {res::ResourceType::Bitmap, IDB_HEADER, 120, 42},
        {res::ResourceType::Icon, IDI_STATUS_WINDOW, 32, 32},
        {res::ResourceType::Icon, IDI_STATUS_SMALL, 16, 16},
        {res::ResourceType::Bitmap, 770, 111, 88},
        {res::ResourceType::Bitmap, 823, 111, 88},
    };
    // Both loops include their last id, so they add 3 and then 13 bitmaps, all 111 by 88.
    for (int id = 589; id <= 591; ++id) pictures.push_back({res::ResourceType::Bitmap, id, 111, 88});
    for (int id = 750; id <= 762; ++id) pictures.push_back({res::ResourceType::Bitmap, id, 111, 88});
    for (const char* pszModule : {"libvqrres_en.so", "libvqrres_de.so"}) {
        SCOPED_TRACE(pszModule);
        const res::ResourceModule module(lib_dir() / pszModule);
        // An ASSERT inside these loops ends the whole test, so a failure in the first module
        // leaves the second one unchecked.
        ASSERT_TRUE(module.is_loaded()) << module.error();
        EXPECT_TRUE(module.dialog(IDD_STATUS_WINDOW).has_value());
        EXPECT_TRUE(module.dialog(IDD_TROUBLE_VIEWER).has_value());
        for (const Picture& p : pictures) {
            const auto bytes = module.data(p.type, p.id);
            ASSERT_TRUE(bytes.has_value()) << p.id;
            const auto image = platform::ui::Image::decode(*bytes);
            ASSERT_TRUE(image.has_value()) << p.id;
            EXPECT_EQ(image->width(), p.cx) << p.id;
            EXPECT_EQ(image->height(), p.cy) << p.id;
        }
        for (int id = 16001; id <= 16011; ++id) {
            const auto wave = module.data(res::ResourceType::Wave, id);
            ASSERT_TRUE(wave.has_value()) << id;
            // A WAV file starts with "RIFF", then a four-byte size, then "WAVE", which is why the
            // checks read offsets 0 and 8.
            EXPECT_EQ(wave->substr(0, 4), "RIFF") << id;
            EXPECT_EQ(wave->substr(8, 4), "WAVE") << id;
        }
    }
}

}  // namespace
}  // namespace vqr::test
