/*
 * Tests how POSIX locale strings map to 16-bit language ids and to territory codes, and which
 * environment variables decide the current user's values. Suffixes after '.' or '@' do not change
 * the result, and a bare language takes a default territory. Empty, C, POSIX and unknown locales
 * give 0x0409 as the id and an empty territory. The environment tests run inside a
 * test::ScopedLocale and then change single variables with setenv and unsetenv.
 */
#include "platform/core/user_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

TEST(UserLanguage, LocaleNamesGiveLanguageIds) {
    struct Case {
        const char* locale;
        std::uint16_t id;
    } const cases[] = {
        {"ja_JP.UTF-8", 0x0411}, {"en_US", 0x0409},       {"en_GB.UTF-8", 0x0809}, {"de_DE@euro", 0x0407},
        {"de", 0x0407},          {"de_CH", 0x0807},       {"fr_CA.UTF-8", 0x0C0C}, {"zh_CN.GB2312", 0x0804},
        {"C", 0x0409},           {"C.UTF-8", 0x0409},     {"POSIX", 0x0409},       {"", 0x0409},
        {"xx_YY", 0x0409},       {"he_IL.UTF-8", 0x040D}, {"iw_IL", 0x040D},
    };
    for (const Case& c : cases) EXPECT_EQ(lang_id_from_locale(c.locale), c.id) << c.locale;
    EXPECT_EQ(primary_lang_id(0x0411), 0x11);
    EXPECT_EQ(sub_lang_id(0x0411), 0x01);
    // The id holds the sub-language in its top six bits and the primary language in its low ten:
    // 0x03 << 10 is 0x0C00, plus 0x07 gives 0x0C07, and 0x0411 splits back into 0x11 and 0x01.
    EXPECT_EQ(make_lang_id(0x07, 0x03), 0x0C07);
}

// LC_ALL, then LC_MESSAGES, then LANG: the first one set and not empty decides.
TEST(UserLanguage, EnvironmentOrder) {
    test::ScopedLocale locale("de_DE.UTF-8");
    EXPECT_EQ(user_default_lang_id(), 0x0407);
    ::setenv("LC_MESSAGES", "ja_JP", 1);
    EXPECT_EQ(user_default_lang_id(), 0x0411);
    ::setenv("LC_ALL", "fr_FR", 1);
    EXPECT_EQ(user_default_lang_id(), 0x040C);
    ::setenv("LC_ALL", "", 1);
    // An LC_ALL that is set but empty is skipped, so LC_MESSAGES decides again.
    EXPECT_EQ(user_default_lang_id(), 0x0411);
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(user_default_lang_id(), 0x0409) << "no locale named: English";
}

TEST(UserTerritory, LocaleNamesGiveTerritories) {
    struct Case {
        const char* locale;
        const char* territory;
    } const cases[] = {
        {"de_DE.UTF-8", "DE"}, {"pt_br", "BR"}, {"sr_RS@latin", "RS"}, {"es_419.UTF-8", "419"}, {"de", ""}, {"C", ""},
        {"POSIX", ""},         {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(territory_from_locale(c.locale), c.territory) << c.locale;
}

// LC_ALL, then LC_ADDRESS, then LANG: LC_MESSAGES says nothing about where the user is.
TEST(UserTerritory, EnvironmentOrder) {
    test::ScopedLocale locale("en_AU.UTF-8");
    EXPECT_EQ(user_territory(), "AU");
    ::setenv("LC_MESSAGES", "ja_JP", 1);
    EXPECT_EQ(user_territory(), "AU");
    ::setenv("LC_ADDRESS", "de_CH", 1);
    EXPECT_EQ(user_territory(), "CH");
    ::setenv("LC_ALL", "fr_CA", 1);
    EXPECT_EQ(user_territory(), "CA");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_ADDRESS");
    ::setenv("LANG", "C.UTF-8", 1);
    EXPECT_EQ(user_territory(), "");
}

}  // namespace
}  // namespace vqr::platform
