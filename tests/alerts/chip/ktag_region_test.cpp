// The region table, the user's location, today's date and the date throttle.
#include <gtest/gtest.h>

#include <set>

#include "alerts/chip/ktag_region.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

using platform::reg::Hive;

TEST(KtagRegion, LookupsByGeoId) {
    struct Case {
        std::int32_t lGeoId;
        int iKind, iDate, iParam;
    };
    // Each row gives the region kind, date kind and parameter for a GeoID. Ids not in the table
    // read 0, 0, 0, while GEOID_NOT_SET reads -1, -1, 0.
    const Case cases[] = {
        {39, 1, 0, 0},
        {183, 1, 0, 0},
        {11, 2, 1, 0},
        {166, 2, 1, 0},
        {134, 1, 2, 1},
        {122, 1, 2, 1},
        {45, 3, 3, 1},
        {154, 3, 3, 1},
        {237, 1, 3, 1},
        {113, 2, 3, 1},
        {7299303, 2, 3, 1},
        {94, 0, 3, 1},
        {125, 0, 3, 1},
        {209, 0, 3, 1},
        {19618, 0, 3, 1},
        {271, 0, 0, 0},
        {0, 0, 0, 0},
        {99999, 0, 0, 0},
        {GEOID_NOT_SET, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lGeoId);
        const KTAGREGION r = LookupKtagRegion(c.lGeoId);
        EXPECT_EQ(r.iRegionKind, c.iKind);
        EXPECT_EQ(r.iDateKind, c.iDate);
        EXPECT_EQ(r.iRegionParam, c.iParam);
    }
    int iRows = 0;
    std::set<std::int32_t> ids;
    // The table ends at a row with GeoID 0. Counting 170 rows with 170 distinct ids shows that no
    // GeoID appears twice.
    for (const KTAGREGIONROW* p = g_KtagRegionTable; p->lGeoId != 0; ++p, ++iRows) ids.insert(p->lGeoId);
    EXPECT_EQ(iRows, 170);
    EXPECT_EQ(ids.size(), 170u);
}

TEST(KtagRegion, EveryTableGeoIdWithATerritoryIsReachedFromALocale) {
    struct Case {
        const char* pszTerritory;
        std::int32_t lGeoId;
    };
    const Case cases[] = {
        {"US", 244},         {"CA", 39},      {"JP", 122},   {"KR", 134},   {"CN", 45},  {"DE", 94},
        {"GB", 242},         {"TL", 7299303}, {"MK", 19618}, {"IM", 15126}, {"RS", 271}, {"XX", GEOID_NOT_SET},
        {"", GEOID_NOT_SET},
    };
    // Unknown and empty territories both give GEOID_NOT_SET.
    for (const Case& c : cases) EXPECT_EQ(GeoIdFromTerritory(c.pszTerritory), c.lGeoId) << c.pszTerritory;
    // Each GeoID of the table but Jan Mayen (which has no code of its own) has a territory.
    const char* const apszAll[] = {
        "AD", "AE", "AF", "AL", "AM", "AO", "AR", "AT", "AU", "AZ", "BA", "BB", "BD", "BE", "BF", "BG", "BH",
        "BI", "BJ", "BN", "BO", "BR", "BT", "BV", "BW", "BY", "CA", "CG", "CH", "CL", "CM", "CN", "CO", "CR",
        "CS", "CV", "CY", "CZ", "DE", "DJ", "DK", "DO", "DZ", "EC", "EE", "EG", "ER", "ES", "ET", "FI", "FO",
        "FR", "GA", "GB", "GE", "GH", "GI", "GL", "GM", "GN", "GQ", "GR", "GT", "GW", "HK", "HN", "HR", "HU",
        "ID", "IE", "IL", "IM", "IN", "IQ", "IS", "IT", "JM", "JO", "JP", "KE", "KH", "KM", "KR", "KW", "LA",
        "LB", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MD", "MG", "MK", "ML", "MM", "MN", "MO",
        "MR", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE", "NG", "NI", "NL", "NO", "NP", "NZ",
        "OM", "PA", "PE", "PH", "PK", "PL", "PS", "PT", "PY", "QA", "RE", "RO", "RU", "RW", "SA", "SC", "SE",
        "SG", "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "ST", "SV", "SZ", "TD", "TG", "TH", "TL", "TN",
        "TR", "TT", "TW", "TZ", "UA", "UG", "US", "UY", "VA", "VE", "VN", "YE", "YT", "ZA", "ZM", "ZW",
    };
    std::set<std::int32_t> reached;
    // Collects the GeoID of every listed territory, so each table row can be looked up among them.
    for (const char* psz : apszAll) reached.insert(GeoIdFromTerritory(psz));
    for (const KTAGREGIONROW* p = g_KtagRegionTable; p->lGeoId != 0; ++p) {
        // 125 is the one row that no territory reaches.
        if (p->lGeoId != 125) {
            EXPECT_TRUE(reached.count(p->lGeoId)) << p->lGeoId;
        }
    }
}

TEST(KtagRegion, UserGeoIdFromDebugValueThenNationThenLocale) {
    ScopedLocale locale("pt_BR.UTF-8");
    // With no registry value set, the locale's territory decides, giving 32 here.
    EXPECT_EQ(GetUserGeoID(), 32) << "the locale's territory";
    const RegistryKey geo(Hive::CurrentUser, "Control Panel\\International\\Geo", true);
    ASSERT_TRUE(geo.writeString("Nation", "122"));
    EXPECT_EQ(GetUserGeoID(), 122) << "the user's own setting wins over the locale";
    const RegistryKey debug(Hive::CurrentUser, REG_VQR_DEBUG, true);
    // Debug_Nation under REG_VQR_DEBUG takes precedence over the Geo key's Nation, which in turn
    // takes precedence over the locale.
    ASSERT_TRUE(debug.writeString("Debug_Nation", "45"));
    EXPECT_EQ(GetUserGeoID(), 45) << "the debug value wins over both";
    // A non-numeric debug value and an empty Nation are both skipped, so the lookup falls back to
    // the locale.
    ASSERT_TRUE(debug.writeString("Debug_Nation", "not a number"));
    ASSERT_TRUE(geo.writeString("Nation", ""));
    EXPECT_EQ(GetUserGeoID(), 32) << "texts that are no numbers count as unset";
    // The C locale has no territory, so every source is unset.
    use_locale("C.UTF-8");
    EXPECT_EQ(GetUserGeoID(), GEOID_NOT_SET);
}

TEST(KtagRegion, TodayFromTheDebugValueWhenItReadsAsADate) {
    const RegistryKey debug(Hive::LocalMachine, REG_VQR_DEBUG, true);
    // Spaces around the numbers are accepted. The three fields are year, month and day.
    ASSERT_TRUE(debug.writeString("DebugSysTimeStr", "2024, 2 ,29"));
    const KTAGDATE today = GetKtagToday();
    EXPECT_EQ(today.iYear, 2024);
    EXPECT_EQ(today.iMonth, 2);
    EXPECT_EQ(today.iDay, 29);
    // Month 13 is refused and the system clock is used instead, checked here only by a lower bound
    // on its year.
    ASSERT_TRUE(debug.writeString("DebugSysTimeStr", "2024,13,1"));
    EXPECT_GE(GetKtagToday().iYear, 2025) << "an impossible date gives the system's";
    // Month and day are padded to four digits, and the year is written as it is.
    EXPECT_EQ(FormatKtagDate({2024, 3, 7}), "2024,0003,0007");
    // Refused: an empty text, too few or too many fields, another separator, non-numbers, month 0
    // and day 32.
    for (const char* psz : {"", "2024,3", "2024,3,7,1", "2024;3;7", "a,b,c", "2024,0,1", "2024,1,32"})
        EXPECT_FALSE(ParseKtagDate(psz).has_value()) << psz;
}

TEST(KtagRegion, DateThrottle) {
    // The value that stands for an absent cartridge word, matching what GetRCcode reports.
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Case {
        const char* what;
        int iDateKind;
        std::uint32_t dwRC;
        KTAGDATE today;
        std::optional<KTAGDATE> last;
        bool bDue;
    };
    // Date kind 1 is due after seven days or more, counted across a year's end as well. Kind 2 is
    // due on any earlier day, so a stored date later than today is not due. Kind 3 is always due.
    // Kind 0 ignores the dates: an absent cartridge word or one without a cartridge bit is not
    // due, while 0 or any cartridge bit is due. Kind -1 with a cartridge is due as well.
    const Case cases[] = {
        {"weekly, never checked", 1, 0x40, {2025, 3, 10}, std::nullopt, true},
        {"weekly, 3 days ago", 1, 0x40, {2025, 3, 10}, KTAGDATE{2025, 3, 7}, false},
        {"weekly, 6 days ago", 1, 0x40, {2025, 3, 10}, KTAGDATE{2025, 3, 4}, false},
        {"weekly, 7 days ago", 1, 0x40, {2025, 3, 10}, KTAGDATE{2025, 3, 3}, true},
        {"weekly, 8 days ago", 1, 0x40, {2025, 3, 10}, KTAGDATE{2025, 3, 2}, true},
        {"weekly, across the year's end", 1, 0x40, {2025, 1, 3}, KTAGDATE{2024, 12, 27}, true},
        {"weekly, across the year's end, 5 days", 1, 0x40, {2025, 1, 3}, KTAGDATE{2024, 12, 29}, false},
        {"weekly, same month a year earlier", 1, 0x40, {2025, 3, 10}, KTAGDATE{2024, 3, 10}, true},
        {"weekly, no leap day counted (6 days)", 1, 0x40, {2024, 3, 5}, KTAGDATE{2024, 2, 27}, false},
        {"daily, today", 2, 0x40, {2025, 3, 10}, KTAGDATE{2025, 3, 10}, false},
        {"daily, yesterday", 2, 0x40, {2025, 3, 10}, KTAGDATE{2025, 3, 9}, true},
        {"daily, same month a year earlier", 2, 0x40, {2025, 3, 10}, KTAGDATE{2024, 3, 10}, true},
        {"daily, a date ahead", 2, 0x40, {2025, 3, 10}, KTAGDATE{2025, 4, 11}, false},
        {"daily, never checked", 2, 0x40, {2025, 3, 10}, std::nullopt, true},
        {"always", 3, kNone, {2025, 3, 10}, KTAGDATE{2025, 3, 10}, true},
        {"no kind, cartridge word absent", 0, kNone, {2025, 3, 10}, std::nullopt, false},
        {"no kind, no cartridge bit", 0, 0x40, {2025, 3, 10}, std::nullopt, false},
        {"no kind, cartridge word 0", 0, 0, {2025, 3, 10}, std::nullopt, true},
        {"no kind, a cartridge", 0, 0x41, {2025, 3, 10}, std::nullopt, true},
        {"GeoID unknown, a cartridge", -1, 0x01, {2025, 3, 10}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null last date means the check was never made, which is due for kinds 1 and 2.
        EXPECT_EQ(IsKtagCheckDue(c.iDateKind, c.dwRC, c.today, c.last ? &*c.last : nullptr), c.bDue);
    }
}

}  // namespace
}  // namespace vqr::test
