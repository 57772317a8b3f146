// The package's resource modules, loaded from the install directory: the German and the Hebrew one
// hold a text for every text, picture, sound and data resource of the English one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/resource/module.h"
#include "platform/resource/templates.h"
#include "resources/include/alert_ids.h"
#include "resources/include/window_ids.h"
#include "tests/sim/install/install_support.h"

namespace vqr::test {
namespace {

using platform::res::ResourceModule;
using platform::res::ResourceType;

std::vector<int> ids_of(const ResourceModule& m, ResourceType type) {
    std::vector<int> ids;
    for (int id = 1; id <= 0xFFFF; ++id)
        if (m.exists(type, id)) ids.push_back(id);
    return ids;
}

TEST(InstalledResourceModules, GermanCoversEveryEnglishResource) {
    install();
    const ResourceModule en(install_dir() / "VQRRES_EN.DLL");
    const ResourceModule de(install_dir() / "VQRRES_DE.DLL");
    ASSERT_TRUE(en.is_loaded()) << en.error();
    ASSERT_TRUE(de.is_loaded()) << de.error();
    for (const ResourceType type : {ResourceType::String, ResourceType::Bitmap, ResourceType::Wave,
                                    ResourceType::RcData, ResourceType::Dialog, ResourceType::Menu})
        EXPECT_EQ(ids_of(de, type), ids_of(en, type)) << static_cast<int>(type);

    // Texts are translated, placeholders kept.
    EXPECT_EQ(de.string(3527), "Status wird geprüft");
    EXPECT_NE(de.string(3024), en.string(3024));
    EXPECT_NE(de.string(3024).find("%s"), std::string::npos);
    EXPECT_EQ(de.version_value("ProductVersion"), en.version_value("ProductVersion"));
}

// The Hebrew module holds every resource of the English one (the dialogs it does not translate are
// the English ones); its status window and job alerts lay out right to left.
TEST(InstalledResourceModules, HebrewCoversEveryEnglishResourceRightToLeft) {
    install();
    const ResourceModule en(install_dir() / "VQRRES_EN.DLL");
    const ResourceModule he(install_dir() / "VQRRES_HE.DLL");
    ASSERT_TRUE(en.is_loaded()) << en.error();
    ASSERT_TRUE(he.is_loaded()) << he.error();
    for (const ResourceType type : {ResourceType::String, ResourceType::Bitmap, ResourceType::Wave,
                                    ResourceType::RcData, ResourceType::Dialog, ResourceType::Menu})
        EXPECT_EQ(ids_of(he, type), ids_of(en, type)) << static_cast<int>(type);
    EXPECT_NE(he.string(3024), en.string(3024));
    EXPECT_NE(he.string(3024).find("%s"), std::string::npos);
    for (const int iDialog :
         {IDD_STATUS_WINDOW, IDD_CDDVD_TRAY_ALERT, IDD_ASF_TRAY_ALERT, IDD_DOUBLE_SIDES, IDD_SCRAPE}) {
        const auto dialog = he.dialog(iDialog);
        ASSERT_TRUE(dialog) << iDialog;
        EXPECT_NE(dialog->exStyle & platform::res::WS_EX_LAYOUTRTL, 0u) << iDialog;
    }
}

}  // namespace
}  // namespace vqr::test
