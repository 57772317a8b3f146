#pragma once
// Where the user is and when a cartridge check is due: the region table keyed by the user's
// geographic identifier (GeoID), the GeoID itself, today's date and the date throttle.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqr {

inline constexpr std::int32_t GEOID_NOT_SET = -1;

struct KTAGREGIONROW {
    std::int32_t lGeoId;  // 0 ends the table
    int iRegionKind;
    int iDateKind;
    int iRegionParam;
};
extern const KTAGREGIONROW g_KtagRegionTable[];

struct KTAGREGION {
    int iRegionKind = 0;
    int iDateKind = 0;
    int iRegionParam = 0;
};
// The row of the GeoID (first match); kind 0, 0, 0 for one not listed; -1, -1, 0 for GEOID_NOT_SET.
KTAGREGION LookupKtagRegion(std::int32_t lGeoId);

// The GeoID of a locale territory ("DE"), or GEOID_NOT_SET.
std::int32_t GeoIdFromTerritory(std::string_view strTerritory);

// The user's GeoID: the debug string "Debug_Nation" (HKEY_CURRENT_USER "Software\\KALMO\\VQR3\\Debug")
// when set, else the string "Nation" under HKEY_CURRENT_USER "Control Panel\\International\\Geo",
// both decimal; else the territory of the user's locale; else GEOID_NOT_SET.
std::int32_t GetUserGeoID();

struct KTAGDATE {
    int iYear = 0;
    int iMonth = 0;
    int iDay = 0;
};
// "year,month,day" (blanks allowed around the numbers), as the last check and the debug date are
// stored; nullopt for anything else or a month or day out of range.
std::optional<KTAGDATE> ParseKtagDate(std::string_view strText);
// "%04d,%04d,%04d".
std::string FormatKtagDate(const KTAGDATE& date);
// Today: the debug string "DebugSysTimeStr" (HKEY_LOCAL_MACHINE "Software\\KALMO\\VQR3\\Debug")
// when it is set and reads as a date, else the system date (UTC).
KTAGDATE GetKtagToday();

// The value of the printer's current-user key that holds the date of the last accepted warning.
inline constexpr const char* KTAG_LAST_CHECK_VALUE = "KtagLastCheck";

// Whether a check is due by the region's date kind: 1 at most once in 7 days, 2 at most once a
// day, 3 always; any other kind only when the cartridge word `dwRC` names a cartridge (or is 0).
// `pLastCheck` is the stored date of the last check, null when none is stored.
bool IsKtagCheckDue(int iDateKind, std::uint32_t dwRC, const KTAGDATE& today, const KTAGDATE* pLastCheck);

// True when the cartridge word is absent (-1) or names no cartridge although it is not 0.
bool IsCartridgeWordEmpty(std::uint32_t dwRC);

}  // namespace vqr
