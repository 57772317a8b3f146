#pragma once
// Job-data records as hosts pass them, and the names of the host's printer driver and model.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/runner/job_block.h"

namespace vqr::test {

inline constexpr const char* kHostDriver = "VQR Inkjet Series";
inline constexpr const char* kHostModel = "VQR-IJ100";

// Items of type 10 (job id) and 11 (option); a negative value leaves the item out.
inline std::vector<std::uint8_t> MakeJobBlock(long lJob, long lOption, const std::vector<std::uint8_t>& aFlags) {
    const auto item = [](long v) { return v >= 0 ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(v)) : std::nullopt; };
    return sim::make_job_block(item(lJob), item(lOption), aFlags);
}

}  // namespace vqr::test
