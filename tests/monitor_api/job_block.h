#pragma once
// A hand-made job block as a host passes it: the header, one 16-byte entry whose data (the job
// id as UTF-16 digits) lies at 44, and one flag byte after the table at 40.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vqr::test {

struct JobBlock {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(64, 0);

    void Put(std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    // Up to ten digits fit in the 20 bytes after 44.
    JobBlock(std::uint32_t type, std::uint8_t flag, std::u16string_view digits = u"1234") {
        Put(0, 64);
        Put(4, 24);
        Put(8, 16);
        Put(16, 1);
        Put(20, 1);
        Put(24, 44);
        Put(28, static_cast<std::uint32_t>(digits.size() * 2));
        Put(32, type);
        bytes[40] = flag;
        std::memcpy(bytes.data() + 44, digits.data(), digits.size() * 2);
    }
};

}  // namespace vqr::test
