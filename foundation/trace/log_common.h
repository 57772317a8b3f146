#pragma once
// What the library trace log and the tray program log share: where their files live and how a
// record's time field is written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vqr {

using LogTickSource = std::uint32_t (*)();

// Replaces the millisecond tick count the logs stamp records with; null restores the system's.
void SetLogTickSource(LogTickSource source);
std::uint32_t LogTickCount();

// "%5u:%02u.%03u; ": whole minutes (never folded into hours), seconds and milliseconds of `tick`.
std::string FormatLogTime(std::uint32_t tick);

// The common application data folder + "KALMO/VQR3/" + file name, the folder made when missing;
// the root directory + file name when the common application data folder cannot be had.
std::filesystem::path LogFilePath(std::string_view fileName);

}  // namespace vqr
