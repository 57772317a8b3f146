#pragma once
// The resource compiler: a resource source (.rc) in, the resource blob of its module out.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::tools::vqrrc {

struct CompileOutput {
    std::string blob;                           // see platform/resource/blob.h
    std::vector<std::filesystem::path> inputs;  // included and referenced files, for build dependencies
};

// Compiles `source`. `defines` are "NAME=VALUE" assignments made before the first line, VALUE being a
// number or a quoted string as in the source. Throws CompileError with file and line on bad input.
// `file_dirs` are searched, in order, for a file named by a relative path that is not found
// next to the source naming it (pictures generated into the build tree).
CompileOutput compile_rc(const std::filesystem::path& source, const std::vector<std::string>& defines,
                         const std::vector<std::filesystem::path>& file_dirs = {});

// Compiles `text` as if it had been read from `source` (names files relative to its folder).
CompileOutput compile_rc_text(std::string_view text, const std::filesystem::path& source,
                              const std::vector<std::string>& defines,
                              const std::vector<std::filesystem::path>& file_dirs = {});

}  // namespace vqr::tools::vqrrc
