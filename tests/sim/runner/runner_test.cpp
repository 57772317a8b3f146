/*
 * Checks how the runner's options are read: from an option file named with `/FU` and from the
 * command line alone. The file tests cover quoted values, which view each form selects, the entry
 * icon flag, and whether the file is deleted after it is read. The job block that `make_job_block`
 * builds is read back with the library's `ReadJobBlock`, with and without its optional values. The
 * last test runs the `vqrview` program and checks that `--help` lists each option.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cmdline/option_file.h"
#include "session/print_job_block.h"
#include "sim/runner/job_block.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "sim/runner/runner_options.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::sim {
namespace {

using namespace vqr::platform;

// Wraps `parse_runner_options` so a parse failure reports its error text; the optional is still
// returned so each caller can stop with ASSERT.
std::optional<runner_options> Parse(const std::vector<std::string>& args) {
    std::string error;
    std::optional<runner_options> o = parse_runner_options(args, error);
    EXPECT_TRUE(o) << error;
    return o;
}

TEST(RunnerOptions, AnOptionFileCarriesAPrinterNameWithBlanksQuotesAndSlashes) {
    // The name holds quotes, blanks and slashes inside the outer quotes, so the parser must
    // neither end the value early nor take `/` as the start of an option.
    const std::string name = "AB/\"CD\" E/FGHI";
    const std::optional<std::filesystem::path> file = WriteOptionFileString(
        utf8_to_utf16("/P14 \"" + name + "\"\n/D \"VQR Inkjet Series\"\n/O \"USB001\"\n/M \"VQR-IJ100\"\n/J \"42\""));
    ASSERT_TRUE(file);
    const std::optional<runner_options> o = Parse({"/FU", file->string()});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->printer, name);
    EXPECT_EQ(o->driver, "VQR Inkjet Series");
    EXPECT_EQ(o->port, "USB001");
    EXPECT_EQ(o->model, "VQR-IJ100");
    EXPECT_EQ(o->view, VIEW_PROGRESS);
    EXPECT_EQ(o->job, 42u);
    // The file is deleted after it is read, unless an option asks for it to be kept, as the next
    // test shows.
    EXPECT_FALSE(file_exists(*file)) << "the option file is read once and deleted";
}

TEST(RunnerOptions, FormsAndTheKeptOptionFile) {
    struct Case {
        const char* text;
        int view;
        bool entryIcon;
        bool kept;
    };
    // Lower-case `/p` and `/s` are accepted; `/s` selects the popup view; `/TD` sets the entry
    // icon flag; `/EF` with a value keeps the file.
    const Case cases[] = {
        {"/P \"VQR Inkjet 1\"", VIEW_DETAIL, false, false},
        {"/p \"VQR Inkjet 1\"\n/s", VIEW_POPUP, false, false},
        {"/TD\n/P12 \"VQR Inkjet 1\"", VIEW_DETAIL, true, false},
        {"/P \"VQR Inkjet 1\"\n/EF \"HKCU\"", VIEW_DETAIL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::filesystem::path> file = WriteOptionFileString(utf8_to_utf16(c.text));
        ASSERT_TRUE(file);
        // Only the file name is passed here, not the full path used above, and the file is still
        // found.
        const std::optional<runner_options> o = Parse({"/FU", file->filename().string()});
        ASSERT_TRUE(o);
        EXPECT_EQ(o->printer, "VQR Inkjet 1");
        EXPECT_EQ(o->view, c.view);
        EXPECT_EQ(o->entry_icon_dialog, c.entryIcon);
        EXPECT_EQ(file_exists(*file), c.kept);
    }
}

TEST(RunnerOptions, TheCommandLineAlone) {
    const std::optional<runner_options> o = Parse({"/P", "VQR Inkjet 1", "/O", "USB001", "/S"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->printer, "VQR Inkjet 1");
    EXPECT_EQ(o->port, "USB001");
    EXPECT_EQ(o->view, VIEW_POPUP);

    std::string error;
    // A `/J` value with trailing non-digits is refused, and the error text quotes the bad value.
    EXPECT_FALSE(parse_runner_options({"/P", "VQR Inkjet 1", "/J", "12x"}, error));
    EXPECT_NE(error.find("12x"), std::string::npos);
    EXPECT_FALSE(parse_runner_options({"/FU", "K_SMISSING.TMP"}, error)) << "an unreadable option file ends parsing";
}

TEST(RunnerOptions, TheJobBlockNamesTheJobAndItsOptionAsTheLibraryReadsThem) {
    const std::vector<std::uint8_t> block = make_job_block(4711, kJobOptionShow, {3});
    const std::optional<JobBlockContent> content = ReadJobBlock(block.data(), block.size());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->dwJobId, 4711u);
    EXPECT_EQ(content->dwOption, kJobOptionShow);
    EXPECT_EQ(content->aFlags, std::vector<std::uint8_t>{3});
    // With both values left out, the block still parses and the job id and option come back empty.
    const std::vector<std::uint8_t> bare = make_job_block(std::nullopt, std::nullopt);
    const std::optional<JobBlockContent> none = ReadJobBlock(bare.data(), bare.size());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->dwJobId);
    EXPECT_FALSE(none->dwOption);
}

TEST(RunnerProgram, HelpNamesTheOptions) {
    const test::ChildProcess::Result r = test::run_program(test::bin_dir() / "vqrview", {"--help"});
    EXPECT_EQ(r.exit_code, 0);
    // Each option must appear in the help as two spaces, the option, then a space.
    for (const char* option : {"/P", "/D", "/O", "/M", "/J", "/S", "/TD", "/FU"}) {
        EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace vqr::sim
