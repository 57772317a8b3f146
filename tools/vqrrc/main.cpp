// vqrrc: compiles a resource source into the C source of a resource module.
//   vqrrc [-D NAME=VALUE]... [-I FILE_DIR]... -o OUTPUT.c [--depfile FILE.d] SOURCE.rc
// -I names a folder searched for pictures, sounds and data files not found next to their source.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "tools/vqrrc/compile.h"
#include "tools/vqrrc/compile_error.h"
#include "tools/vqrrc/emit.h"

namespace {

int usage() {
    std::fputs("usage: vqrrc [-D NAME=VALUE]... [-I FILE_DIR]... -o OUTPUT.c [--depfile FILE.d] SOURCE.rc\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vqr::platform;
    namespace rc = vqr::tools::vqrrc;
    std::vector<std::string> defines;
    std::vector<std::filesystem::path> file_dirs;
    std::string output, dep, source;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg.rfind("-D", 0) == 0 && arg.size() > 2) {
            defines.push_back(arg.substr(2));
        } else if (arg == "-D" && has_value) {
            defines.push_back(argv[++i]);
        } else if (arg == "-I" && has_value) {
            file_dirs.emplace_back(argv[++i]);
        } else if (arg == "-o" && has_value) {
            output = argv[++i];
        } else if (arg == "--depfile" && has_value) {
            dep = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && source.empty()) {
            source = arg;
        } else {
            return usage();
        }
    }
    if (output.empty() || source.empty()) return usage();
    try {
        const rc::CompileOutput compiled = rc::compile_rc(source, defines, file_dirs);
        if (!write_file(output, rc::c_source(compiled.blob)) ||
            (!dep.empty() && !write_file(dep, rc::depfile(output, compiled.inputs)))) {
            std::fprintf(stderr, "vqrrc: error: cannot write %s\n", output.c_str());
            return 1;
        }
    } catch (const rc::CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", source.c_str(), e.what());
        return 1;
    }
    return 0;
}
