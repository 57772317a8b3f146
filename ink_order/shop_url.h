#pragma once
// The shop addresses configured per driver under HKEY_LOCAL_MACHINE.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/config/driver_files.h"

namespace vqr {

// A value of the driver's ink-order key "software\\KALMO\\<driver> IO_URL" (the driver named, or
// that of the printer named, as iKind says). False when the key or value is missing or empty.
bool GetNewInkOrderURL(std::string_view strValueName, std::string_view strName, int iKind, std::string& strURL);
// The same reader, for the smart-order module's introduction address.
bool GetSmrtVendixIntroURL(std::string_view strValueName, std::string_view strName, int iKind, std::string& strURL);

// The driver's support address: "TSupportURL" of the subkey "E" of
// "software\\KALMO\\<driver> TS_URL", else of its first subkey that has one. nullopt when the key
// does not open; an empty text when it has no address.
std::optional<std::string> ReadSupportURL(std::string_view strDriver);

}  // namespace vqr
