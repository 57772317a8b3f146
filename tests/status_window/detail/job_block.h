#pragma once
// Job-data records as hosts pass them: the six-word header, one 16-byte entry per item and the
// flag bytes behind the table.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vqr::test {

inline constexpr const char* kHostDriver = "VQR Inkjet Series";
inline constexpr const char* kHostModel = "VQR-IJ100";

// Items of type 10 (job id) and 11 (option) as UTF-16 decimal texts; a negative value leaves the
// item out.
inline std::vector<std::uint8_t> MakeJobBlock(long lJob, long lOption, const std::vector<std::uint8_t>& aFlags) {
    struct Item {
        std::uint32_t dwType;
        std::u16string text;
    };
    std::vector<Item> items;
    const auto decimal = [](long v) {
        std::u16string s;
        for (char c : std::to_string(v)) s.push_back(static_cast<char16_t>(c));
        return s;
    };
    if (lJob >= 0) items.push_back({10, decimal(lJob)});
    if (lOption >= 0) items.push_back({11, decimal(lOption)});
    const std::uint32_t dwTable = 24;
    const std::uint32_t dwTableSize = static_cast<std::uint32_t>(items.size() * 16);
    std::uint32_t dwData = dwTable + dwTableSize + static_cast<std::uint32_t>(aFlags.size());
    std::vector<std::uint8_t> block(dwData);
    const auto put = [&block](std::size_t at, std::uint32_t v) { std::memcpy(block.data() + at, &v, 4); };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::uint32_t dwBytes = static_cast<std::uint32_t>((items[i].text.size() + 1) * 2);
        block.resize(dwData + dwBytes);
        std::memcpy(block.data() + dwData, items[i].text.c_str(), dwBytes);
        put(dwTable + i * 16, dwData);
        put(dwTable + i * 16 + 4, dwBytes);
        put(dwTable + i * 16 + 8, items[i].dwType);
        dwData += dwBytes;
    }
    if (!aFlags.empty()) std::memcpy(block.data() + dwTable + dwTableSize, aFlags.data(), aFlags.size());
    put(0, static_cast<std::uint32_t>(block.size()));
    put(4, dwTable);
    put(8, dwTableSize);
    put(16, static_cast<std::uint32_t>(items.size()));
    put(20, static_cast<std::uint32_t>(aFlags.size()));
    return block;
}

}  // namespace vqr::test
