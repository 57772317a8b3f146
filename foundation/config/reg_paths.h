#pragma once
// Key paths of the configuration store, in the letter case the system writes them.
#include <cstddef>
#include <string>
#include <string_view>

namespace vqr {

inline constexpr const char* REG_VQR3 = "Software\\KALMO\\VQR3";
inline constexpr const char* REG_VQR_DEBUG = "Software\\KALMO\\VQR3\\Debug";
inline constexpr const char* REG_VQR_COMMON = "Software\\KALMO\\VQR3\\VQRCommon";
inline constexpr const char* REG_VQR_DATA = "Software\\KALMO\\VQR3\\VQRData";
inline constexpr const char* REG_KLL_TARGET = "Software\\KALMO\\VQR3\\VQRData\\KLLTarget";
inline constexpr const char* REG_KLN_TARGET = "Software\\KALMO\\VQR3\\VQRData\\KLNTarget";
inline constexpr const char* REG_DRIVER_KEY = "Software\\KALMO\\VQR3\\Driver\\";
inline constexpr const char* REG_PROFILE_KEY = "Software\\KALMO\\VQR3\\Profile";
inline constexpr const char* REG_TWAPI_INFO = "Software\\KALMO\\TWAPIInfo";
// The link library's monitoring agents, one key per agent generation.
inline constexpr const char* REG_SAGENT = "Software\\KALMO\\TWPrinter\\SAgent";
inline constexpr const char* REG_SAGENT2 = "Software\\KALMO\\TWPrinter\\SAgent2";
inline constexpr const char* REG_SAGENT4 = "Software\\KALMO\\TWPrinter4\\SAgent4";
// The user's log-on entries (HKEY_CURRENT_USER): programs started at every log-on.
inline constexpr const char* REG_RUN = "software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Paths and names live in buffers of this many UTF-16 units; a value that does not fit fails.
inline constexpr std::size_t MAX_PATH_UNITS = 260;

// "Software\\KALMO\\VQR3\\Driver\\" followed by the driver name.
std::string DriverKeyPath(std::string_view strDriver);
// A driver's machine-wide ink monitor settings: "Software\\KALMO\\" + driver name + " IC_JP".
std::string InkMonitorKeyPath(std::string_view strDriver);
// A driver's ink-order settings (HKEY_LOCAL_MACHINE): "Software\\KALMO\\" + driver name + " IO_URL".
std::string InkOrderKeyPath(std::string_view strDriver);
// One ink's pop-up key under a printer's current-user key: "<key>\\IC_JP\\PopupInk%.2d".
std::string PopupInkKeyPath(std::string_view strUserKey, int iInk);

}  // namespace vqr
