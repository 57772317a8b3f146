#pragma once
// Reading the size of a saved screenshot, checking on the way that the file is a whole PNG.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vqr::test {

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Zero unless the file has the PNG signature, IHDR as its first chunk and IEND as its last.
inline PngSize png_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::string kSignature = "\x89PNG\r\n\x1a\n";
    static const std::string kEnd = std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (bytes.size() < 33 + kEnd.size() || bytes.compare(0, 8, kSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0 ||
        bytes.compare(bytes.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
        return {};
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto word = [p](int at) {
        return std::uint32_t{p[at]} << 24 | std::uint32_t{p[at + 1]} << 16 | std::uint32_t{p[at + 2]} << 8 | p[at + 3];
    };
    return {word(16), word(20)};
}

}  // namespace vqr::test
