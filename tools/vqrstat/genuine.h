#pragma once
// vqrstat --genuine: the genuine-cartridge query as the driver's user interface asks it, and the
// helper that answers its warning through automation.
#include <cstdint>
#include <optional>
#include <string>

#include "tools/vqrstat/monitor_library.h"

namespace vqr::tools::vqrstat {

// Asks the query (size first, then the record) and prints it; with `answer_ok` a helper process
// answers the warning. The exit code: 0 when the query answered 0.
int run_genuine(const monitor_exports& e, const std::string& printer, bool json, std::optional<bool> answer_ok);

// Answers the first cartridge warning process `pid` shows with OK or Cancel; ends when it did or
// when that process is gone. 0 when a warning was answered.
int run_answer_warnings(std::uint32_t pid, bool ok);

}  // namespace vqr::tools::vqrstat
