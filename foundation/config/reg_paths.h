#pragma once
// Key paths of the configuration store, in the letter case the system writes them.
#include <cstddef>
#include <string>
#include <string_view>

namespace vqr {

inline constexpr const char* REG_VQR_DATA = "Software\\KALMO\\VQR3\\VQRData";
inline constexpr const char* REG_KLL_TARGET = "Software\\KALMO\\VQR3\\VQRData\\KLLTarget";
inline constexpr const char* REG_KLN_TARGET = "Software\\KALMO\\VQR3\\VQRData\\KLNTarget";
inline constexpr const char* REG_DRIVER_KEY = "Software\\KALMO\\VQR3\\Driver\\";
inline constexpr const char* REG_PROFILE_KEY = "Software\\KALMO\\VQR3\\Profile";

// Paths and names live in buffers of this many UTF-16 units; a value that does not fit fails.
inline constexpr std::size_t MAX_PATH_UNITS = 260;

// "Software\\KALMO\\VQR3\\Driver\\" followed by the driver name.
std::string DriverKeyPath(std::string_view strDriver);

}  // namespace vqr
