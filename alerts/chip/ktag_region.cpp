/*
 * Decides where and when a cartridge chip check applies. The user's GeoID comes from a debug
 * registry value, else the user's Geo Nation registry value, else the locale territory mapped
 * through g_TerritoryTable. LookupKtagRegion turns that GeoID into a region kind, a date kind and
 * a parameter from g_KtagRegionTable. Dates travel as "year,month,day" text, and today's date
 * comes from a debug registry value or the UTC clock. IsKtagCheckDue picks its rule by date kind.
 */
#include "alerts/chip/ktag_region.h"

#include <charconv>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/core/user_language.h"

namespace vqr {

// clang-format off
const KTAGREGIONROW g_KtagRegionTable[] = {
    // (1, 0, 0)
    {39, 1, 0, 0}, {244, 1, 0, 0}, {12, 1, 0, 0}, {183, 1, 0, 0},
    // (2, 1, 0)
    {11, 2, 1, 0}, {246, 2, 1, 0}, {66, 2, 1, 0}, {72, 2, 1, 0}, {99, 2, 1, 0}, {54, 2, 1, 0}, {51, 2, 1, 0},
    {124, 2, 1, 0}, {46, 2, 1, 0}, {65, 2, 1, 0}, {225, 2, 1, 0}, {182, 2, 1, 0}, {192, 2, 1, 0}, {185, 2, 1, 0},
    {18, 2, 1, 0}, {32, 2, 1, 0}, {249, 2, 1, 0}, {187, 2, 1, 0}, {26, 2, 1, 0}, {106, 2, 1, 0}, {166, 2, 1, 0},
    // (1, 2, 1)
    {134, 1, 2, 1}, {122, 1, 2, 1},
    // (3, 3, 1)
    {154, 3, 3, 1}, {45, 3, 3, 1},
    // (1, 3, 1)
    {151, 1, 3, 1}, {104, 1, 3, 1}, {237, 1, 3, 1},
    // (2, 3, 1)
    {113, 2, 3, 1}, {111, 2, 3, 1}, {40, 2, 3, 1}, {215, 2, 3, 1}, {42, 2, 3, 1}, {227, 2, 3, 1}, {178, 2, 3, 1},
    {190, 2, 3, 1}, {23, 2, 3, 1}, {201, 2, 3, 1}, {34, 2, 3, 1}, {37, 2, 3, 1}, {251, 2, 3, 1}, {167, 2, 3, 1},
    {27, 2, 3, 1}, {165, 2, 3, 1}, {138, 2, 3, 1}, {7299303, 2, 3, 1},
    // (0, 3, 1)
    {110, 0, 3, 1}, {68, 0, 3, 1}, {5, 0, 3, 1}, {3, 0, 3, 1}, {224, 0, 3, 1}, {4, 0, 3, 1}, {6, 0, 3, 1},
    {7, 0, 3, 1}, {9, 0, 3, 1}, {8, 0, 3, 1}, {261, 0, 3, 1}, {117, 0, 3, 1}, {118, 0, 3, 1}, {121, 0, 3, 1},
    {240, 0, 3, 1}, {241, 0, 3, 1}, {67, 0, 3, 1}, {70, 0, 3, 1}, {73, 0, 3, 1}, {71, 0, 3, 1}, {14, 0, 3, 1},
    {164, 0, 3, 1}, {176, 0, 3, 1}, {89, 0, 3, 1}, {57, 0, 3, 1}, {197, 0, 3, 1}, {87, 0, 3, 1}, {49, 0, 3, 1},
    {86, 0, 3, 1}, {100, 0, 3, 1}, {196, 0, 3, 1}, {59, 0, 3, 1}, {98, 0, 3, 1}, {136, 0, 3, 1}, {93, 0, 3, 1},
    {88, 0, 3, 1}, {108, 0, 3, 1}, {129, 0, 3, 1}, {50, 0, 3, 1}, {43, 0, 3, 1}, {205, 0, 3, 1}, {233, 0, 3, 1},
    {263, 0, 3, 1}, {214, 0, 3, 1}, {213, 0, 3, 1}, {62, 0, 3, 1}, {90, 0, 3, 1}, {264, 0, 3, 1}, {223, 0, 3, 1},
    {221, 0, 3, 1}, {220, 0, 3, 1}, {217, 0, 3, 1}, {143, 0, 3, 1}, {212, 0, 3, 1}, {260, 0, 3, 1}, {208, 0, 3, 1},
    {210, 0, 3, 1}, {269, 0, 3, 1}, {343, 0, 3, 1}, {216, 0, 3, 1}, {239, 0, 3, 1}, {75, 0, 3, 1}, {41, 0, 3, 1},
    {234, 0, 3, 1}, {61, 0, 3, 1}, {94, 0, 3, 1}, {232, 0, 3, 1}, {235, 0, 3, 1}, {175, 0, 3, 1}, {254, 0, 3, 1},
    {173, 0, 3, 1}, {334, 0, 3, 1}, {177, 0, 3, 1}, {17, 0, 3, 1}, {253, 0, 3, 1}, {184, 0, 3, 1}, {109, 0, 3, 1},
    {77, 0, 3, 1}, {306, 0, 3, 1}, {81, 0, 3, 1}, {84, 0, 3, 1}, {35, 0, 3, 1}, {245, 0, 3, 1}, {38, 0, 3, 1},
    {28, 0, 3, 1}, {29, 0, 3, 1}, {21, 0, 3, 1}, {191, 0, 3, 1}, {25, 0, 3, 1}, {19, 0, 3, 1}, {193, 0, 3, 1},
    {331, 0, 3, 1}, {19618, 0, 3, 1}, {149, 0, 3, 1}, {156, 0, 3, 1}, {157, 0, 3, 1}, {163, 0, 3, 1},
    {15126, 0, 3, 1}, {160, 0, 3, 1}, {162, 0, 3, 1}, {168, 0, 3, 1}, {152, 0, 3, 1}, {159, 0, 3, 1}, {125, 0, 3, 1},
    {126, 0, 3, 1}, {140, 0, 3, 1}, {141, 0, 3, 1}, {148, 0, 3, 1}, {145, 0, 3, 1}, {142, 0, 3, 1}, {200, 0, 3, 1},
    {147, 0, 3, 1}, {204, 0, 3, 1}, {146, 0, 3, 1}, {139, 0, 3, 1}, {198, 0, 3, 1}, {203, 0, 3, 1}, {242, 0, 3, 1},
    {69, 0, 3, 1}, {209, 0, 3, 1},
    {0, 0, 0, 0},
};
// clang-format on

namespace {

// Locale territories and their GeoIDs, covering every GeoID of the region table that has a
// territory code of its own (Jan Mayen shares "SJ" with Svalbard), and Serbia and Montenegro
// under their own codes as well as the former "CS".
struct TERRITORYROW {
    const char* pszTerritory;  // null ends the table
    std::int32_t lGeoId;
};
// clang-format off
const TERRITORYROW g_TerritoryTable[] = {
    {"AD", 8}, {"AE", 224}, {"AF", 3}, {"AL", 6}, {"AM", 7}, {"AO", 9}, {"AR", 11}, {"AT", 14}, {"AU", 12}, {"AZ", 5},
    {"BA", 25}, {"BB", 18}, {"BD", 23}, {"BE", 21}, {"BF", 245}, {"BG", 35}, {"BH", 17}, {"BI", 38}, {"BJ", 28},
    {"BN", 37}, {"BO", 26}, {"BR", 32}, {"BT", 34}, {"BV", 306}, {"BW", 19}, {"BY", 29}, {"CA", 39}, {"CG", 43},
    {"CH", 223}, {"CL", 46}, {"CM", 49}, {"CN", 45}, {"CO", 51}, {"CR", 54}, {"CS", 269}, {"CV", 57}, {"CY", 59},
    {"CZ", 75}, {"DE", 94}, {"DJ", 62}, {"DK", 61}, {"DO", 65}, {"DZ", 4}, {"EC", 66}, {"EE", 70}, {"EG", 67},
    {"ER", 71}, {"ES", 217}, {"ET", 73}, {"FI", 77}, {"FO", 81}, {"FR", 84}, {"GA", 87}, {"GB", 242}, {"GE", 88},
    {"GH", 89}, {"GI", 90}, {"GL", 93}, {"GM", 86}, {"GN", 100}, {"GQ", 69}, {"GR", 98}, {"GT", 99}, {"GW", 196},
    {"HK", 104}, {"HN", 106}, {"HR", 108}, {"HU", 109}, {"ID", 111}, {"IE", 68}, {"IL", 117}, {"IM", 15126},
    {"IN", 113}, {"IQ", 121}, {"IS", 110}, {"IT", 118}, {"JM", 124}, {"JO", 126}, {"JP", 122}, {"KE", 129},
    {"KH", 40}, {"KM", 50}, {"KR", 134}, {"KW", 136}, {"LA", 138}, {"LB", 139}, {"LI", 145}, {"LK", 42}, {"LR", 142},
    {"LS", 146}, {"LT", 141}, {"LU", 147}, {"LV", 140}, {"LY", 148}, {"MA", 159}, {"MD", 152}, {"ME", 270},
    {"MG", 149}, {"MK", 19618}, {"ML", 157}, {"MM", 27}, {"MN", 154}, {"MO", 151}, {"MR", 162}, {"MT", 163},
    {"MU", 160}, {"MV", 165}, {"MW", 156}, {"MX", 166}, {"MY", 167}, {"MZ", 168}, {"NA", 254}, {"NC", 334},
    {"NE", 173}, {"NG", 175}, {"NI", 182}, {"NL", 176}, {"NO", 177}, {"NP", 178}, {"NZ", 183}, {"OM", 164},
    {"PA", 192}, {"PE", 187}, {"PH", 201}, {"PK", 190}, {"PL", 191}, {"PS", 184}, {"PT", 193}, {"PY", 185},
    {"QA", 197}, {"RE", 198}, {"RO", 200}, {"RS", 271}, {"RU", 203}, {"RW", 204}, {"SA", 205}, {"SC", 208},
    {"SE", 221}, {"SG", 215}, {"SH", 343}, {"SI", 212}, {"SJ", 220}, {"SK", 143}, {"SL", 213}, {"SM", 214},
    {"SN", 210}, {"SO", 216}, {"ST", 233}, {"SV", 72}, {"SZ", 260}, {"TD", 41}, {"TG", 232}, {"TH", 227},
    {"TL", 7299303}, {"TN", 234}, {"TR", 235}, {"TT", 225}, {"TW", 237}, {"TZ", 239}, {"UA", 241}, {"UG", 240},
    {"US", 244}, {"UY", 246}, {"VA", 253}, {"VE", 249}, {"VN", 251}, {"YE", 261}, {"YT", 331}, {"ZA", 209},
    {"ZM", 263}, {"ZW", 264},
    {nullptr, GEOID_NOT_SET},
};
// clang-format on

constexpr const char* kGeoKey = "Control Panel\\International\\Geo";

// A decimal GeoID; nullopt when the text is empty or not a number.
std::optional<std::int32_t> ParseGeoId(std::string_view strText) {
    // The whole trimmed text must be one base-10 int32: " 244 " gives 244, while "244x", an empty
    // text or an out-of-range value gives nullopt.
    strText = platform::trim(strText);
    std::int32_t lValue = 0;
    const auto [pEnd, ec] = std::from_chars(strText.data(), strText.data() + strText.size(), lValue);
    if (strText.empty() || ec != std::errc{} || pEnd != strText.data() + strText.size()) return std::nullopt;
    return lValue;
}

// Reads a leading integer and consumes it together with the spaces after it, leaving the rest for
// the caller. Unlike ParseGeoId it allows trailing text: "2024 , 3,5" yields 2024 and leaves ",
// 3,5".
bool ReadNumber(std::string_view& strText, int& iValue) {
    strText = platform::trim(strText);
    const auto [pEnd, ec] = std::from_chars(strText.data(), strText.data() + strText.size(), iValue);
    if (ec != std::errc{} || pEnd == strText.data()) return false;
    strText.remove_prefix(static_cast<std::size_t>(pEnd - strText.data()));
    strText = platform::trim(strText);
    return true;
}

// Days before the first of each month in a 365-day year; FlatDayNumber needs iMonth in 1 to 12.
constexpr int kMonthOffsets[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Days counted with 365 days a year and no leap days.
long FlatDayNumber(const KTAGDATE& date) { return 365L * date.iYear + kMonthOffsets[date.iMonth - 1] + date.iDay; }

}  // namespace

// In a linear scan up to the zero-GeoID row, the first match wins. GEOID_NOT_SET gives {-1, -1,
// 0}, and a GeoID missing from the table gives KTAGREGION{}.
KTAGREGION LookupKtagRegion(std::int32_t lGeoId) {
    if (lGeoId == GEOID_NOT_SET) return {-1, -1, 0};
    for (const KTAGREGIONROW* pRow = g_KtagRegionTable; pRow->lGeoId != 0; ++pRow) {
        if (pRow->lGeoId == lGeoId) return {pRow->iRegionKind, pRow->iDateKind, pRow->iRegionParam};
    }
    return {};
}

// The comparison is exact and case-sensitive: "US" gives 244, while "us" or an unknown code gives
// GEOID_NOT_SET.
std::int32_t GeoIdFromTerritory(std::string_view strTerritory) {
    for (const TERRITORYROW* pRow = g_TerritoryTable; pRow->pszTerritory != nullptr; ++pRow) {
        if (strTerritory == pRow->pszTerritory) return pRow->lGeoId;
    }
    return GEOID_NOT_SET;
}

// A source is used only when its text parses as a whole number; otherwise the next source is
// tried. The territory is looked up only when both registry values fail.
std::int32_t GetUserGeoID() {
    TraceScope scope("GetUserGeoID");
    const RegistryKey debugKey(platform::reg::Hive::CurrentUser, REG_VQR_DEBUG);
    if (const auto lDebug = ParseGeoId(debugKey.readString("Debug_Nation"))) return *lDebug;
    const RegistryKey geoKey(platform::reg::Hive::CurrentUser, kGeoKey);
    if (const auto lNation = ParseGeoId(geoKey.readString("Nation"))) return *lNation;
    const std::string strTerritory = platform::user_territory();
    TraceWrite(scope, "Territory = %s\n", strTerritory.c_str());
    return GeoIdFromTerritory(strTerritory);
}

// Expects exactly three comma-separated integers with optional spaces: "2024, 3 ,5" gives {2024,
// 3, 5}. Trailing text, a missing comma, a year outside 0 to 9999, a month outside 1 to 12 or a
// day outside 1 to 31 gives nullopt. The day is not checked against its month.
std::optional<KTAGDATE> ParseKtagDate(std::string_view strText) {
    KTAGDATE date;
    int* apiField[3] = {&date.iYear, &date.iMonth, &date.iDay};
    for (int i = 0; i < 3; ++i) {
        if (!ReadNumber(strText, *apiField[i])) return std::nullopt;
        if (i < 2) {
            if (strText.empty() || strText.front() != ',') return std::nullopt;
            strText.remove_prefix(1);
        }
    }
    if (!strText.empty() || date.iYear < 0 || date.iYear > 9999 || date.iMonth < 1 || date.iMonth > 12 ||
        date.iDay < 1 || date.iDay > 31)
        return std::nullopt;
    return date;
}

std::string FormatKtagDate(const KTAGDATE& date) {
    // Each field is zero-padded to four digits: {2024, 3, 5} becomes "2024,0003,0005", which
    // ParseKtagDate reads back unchanged.
    return platform::format("%04d,%04d,%04d", date.iYear, date.iMonth, date.iDay);
}

KTAGDATE GetKtagToday() {
    TraceScope scope("GetKtagToday");
    const RegistryKey debugKey(platform::reg::Hive::LocalMachine, REG_VQR_DEBUG);
    // A parsable DebugSysTimeStr under the machine's debug key replaces the clock.
    std::optional<KTAGDATE> today = ParseKtagDate(debugKey.readString("DebugSysTimeStr"));
    if (!today) {
        const platform::SystemTime now = platform::system_time_utc();
        // The fallback is the UTC date, not the local one.
        today = KTAGDATE{now.year, now.month, now.day};
    }
    TraceWrite(scope, "Year = %d, Month = %d, Day = %d\n", today->iYear, today->iMonth, today->iDay);
    return *today;
}

// All-ones, or a nonzero word with none of the low six bits such as 0x40, counts as empty; 0 and
// 0x05 do not.
bool IsCartridgeWordEmpty(std::uint32_t dwRC) { return dwRC == 0xFFFFFFFFu || (dwRC != 0 && (dwRC & 0x3F) == 0); }

// Chooses the due rule by date kind; any kind other than 1 to 3 falls back to the cartridge word.
bool IsKtagCheckDue(int iDateKind, std::uint32_t dwRC, const KTAGDATE& today, const KTAGDATE* pLastCheck) {
    switch (iDateKind) {
    case 1:
        // Due after seven or more flat days. Today 2024,3,5 counts 64 days into its year and last
        // check 2024,2,26 counts 57, a gap of 7, so the check is due. A last check of 2024,2,27
        // gives 6, so it is not due.
        return pLastCheck == nullptr || FlatDayNumber(today) - FlatDayNumber(*pLastCheck) >= 7;
    case 2:
        // Not due only when the last check's year, month and day are each at least today's. A last
        // check of 2024,3,5 is not due against today 2024,3,5, but is due against 2024,3,6.
        return pLastCheck == nullptr || !(pLastCheck->iYear >= today.iYear && pLastCheck->iMonth >= today.iMonth &&
                                          pLastCheck->iDay >= today.iDay);
    case 3:
        return true;
    default:
        // This covers kind 0 and the -1 that LookupKtagRegion gives for an unset GeoID: due unless
        // IsCartridgeWordEmpty.
        return !IsCartridgeWordEmpty(dwRC);
    }
}

}  // namespace vqr
