#include "tools/vqrrc/emit.h"

#include "platform/core/format.h"
#include "platform/resource/blob.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

std::string c_source(std::string_view blob) {
    std::string out = "/* Resource data made by vqrrc; do not edit. */\n";
    out += format("__attribute__((used, aligned(16), section(\"%.*s\")))\n", static_cast<int>(res::kBlobSection.size()),
                  res::kBlobSection.data());
    out += format("const unsigned char %.*s[%zu] = {", static_cast<int>(res::kBlobSymbol.size()),
                  res::kBlobSymbol.data(), blob.size());
    for (std::size_t i = 0; i < blob.size(); ++i) {
        out += i % 16 == 0 ? "\n    " : " ";
        out += format("0x%02x,", static_cast<unsigned char>(blob[i]));
    }
    out += "\n};\n";
    return out;
}

namespace {

std::string escape_path(const std::filesystem::path& path) {
    std::string out;
    for (char c : path.string()) {
        if (c == ' ' || c == '\\' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

std::string depfile(const std::filesystem::path& target, const std::vector<std::filesystem::path>& inputs) {
    std::string out = escape_path(target) + ":";
    for (const auto& in : inputs) out += " \\\n  " + escape_path(in);
    return out + "\n";
}

}  // namespace vqr::tools::vqrrc
