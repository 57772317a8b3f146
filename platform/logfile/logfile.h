#pragma once
// Appending records to log files that several processes share, one open-write-close per record,
// so a record is on disk when the call returns.
#include <filesystem>
#include <string_view>

namespace vqr::platform::logfile {

// Opens or creates `path` (0600), takes an exclusive lock without waiting, writes `header` when
// the file is empty, appends `record` in one write and closes the file. Threads of one process
// wait for each other's call to end. Answers false with nothing written when the file cannot be
// opened, a writer in another process (or another descriptor) holds the lock or a write fails.
bool append_exclusive(const std::filesystem::path& path, std::string_view header, std::string_view record);

// Opens or creates `path` (0600) in append mode, appends `text` in one write and closes the file,
// as a stream opened "a+" for one line does.
bool append(const std::filesystem::path& path, std::string_view text);

}  // namespace vqr::platform::logfile
