/*
 * Helpers that run the built tools as programs and locate or edit what vqrsim install leaves under
 * the test root. install puts --root and the test root ahead of the command, then fails the test
 * on a nonzero exit or on any stderr output. set_driver_value edits VQRINST.DAT in place and
 * writes it back.
 */
#include "tests/sim/install/install_support.h"

#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "tests/support/test_env.h"

namespace vqr::test {

ChildProcess::Result run_tool(const std::string& tool, const std::vector<std::string>& args) {
    return run_program(bin_dir() / tool, args);
}

void install(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--root", test_root().string(), "install"};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = run_tool("vqrsim", all);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.err, "");
}

std::filesystem::path driver_dir() { return test_root() / "drivers" / kDriver; }
std::filesystem::path install_dir() { return test_root() / "opt" / "vqr3"; }

void set_driver_value(const std::string& name, const std::string& value, const std::string& alias) {
    const std::filesystem::path data = driver_dir() / "VQRINST.DAT";
    std::string text = platform::read_file(data).value_or("");
    const std::string entry = "REGENTER=" + alias + ",\"" + name + "\",";
    const std::size_t start = text.find(entry);
    ASSERT_NE(start, std::string::npos) << name;
    const std::size_t value_start = start + entry.size();
    // The text from the end of the prefix to the end of its line is replaced by the quoted value.
    // For example, REGENTER=DRV,"K_SICN",<old> becomes REGENTER=DRV,"K_SICN","new". On a last line
    // with no line break, find_first_of returns npos and replace clamps the count to the end of
    // the text.
    text.replace(value_start, text.find_first_of("\r\n", value_start) - value_start, "\"" + value + "\"");
    ASSERT_TRUE(platform::write_file(data, text));
}

}  // namespace vqr::test
