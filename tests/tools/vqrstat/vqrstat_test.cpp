// vqrstat run as a program against a root made by `vqrsim install`, with the virtual printer
// changed by `vqrsim printer` between runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

// Puts "--root" and the test root in front of the caller's arguments, so every vqrstat run reads
// the tree that the fixture installed and callers pass only options and a printer name.
ChildProcess::Result Stat(std::vector<std::string> args) {
    args.insert(args.begin(), {"--root", test_root().string()});
    return run_tool("vqrstat", args);
}

// Changes the virtual printer through `vqrsim --root <root> printer <printer> <args...>`, on the
// first printer unless one is named. A nonzero exit fails fatally, but an ASSERT in a void helper
// only returns from the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
// too.
void Printer(const std::vector<std::string>& args, const std::string& printer = "VQR Inkjet 1") {
    std::vector<std::string> all = {"--root", test_root().string(), "printer", printer};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = run_tool("vqrsim", all);
    ASSERT_EQ(r.exit_code, 0) << r.err;
}

class Vqrstat : public ::testing::Test {
protected:
    // Every test starts on a fresh install, and a fatal failure there skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(install()); }
};

// Black, cyan, magenta and yellow: four inks of four different names.
const std::vector<std::string> kFourInks = {"inks", "01:00:80", "03:01:70", "04:02:60", "05:03:50"};

// Compares the whole line, newline included. Each kFourInks entry comes back in the order given,
// with its first field as "code" and its last as "level" (01:00:80 gives code 1, level 80);
// vqrstat supplies the ink names.
TEST_F(Vqrstat, OnceJsonPrintsTheStatusOfTheVirtualPrinter) {
    ASSERT_NO_FATAL_FAILURE(Printer(kFourInks));
    const auto r = Stat({"--once", "--json", "VQR Inkjet 1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"printer\":\"VQR Inkjet 1\",\"result\":1,\"real\":1,\"simple\":1,\"popup\":0,\"sound\":0,"
              "\"printing\":1,\"text\":\"Ready\",\"message\":\"The printer is ready to print.\",\"inks\":["
              "{\"name\":\"Black ink cartridge\",\"code\":1,\"level\":80},"
              "{\"name\":\"Cyan ink cartridge\",\"code\":3,\"level\":70},"
              "{\"name\":\"Magenta ink cartridge\",\"code\":4,\"level\":60},"
              "{\"name\":\"Yellow ink cartridge\",\"code\":5,\"level\":50}]}\n");
}

// The texts are the user's language's, both forms; English where the package has no module for it.
struct LanguageCase {
    // Locale name given to ScopedLocale for both runs.
    const char* lang;
    const char* json;  // the texts of the JSON line
    const char* text;  // the lines of the text form
};

class VqrstatLanguage : public Vqrstat, public ::testing::WithParamInterface<LanguageCase> {};

// Both checks are substring finds, so only the listed part of each output must match; the rest of
// the line may differ.
TEST_P(VqrstatLanguage, PrintsTheTextsOfTheUsersLanguage) {
    ASSERT_NO_FATAL_FAILURE(Printer(kFourInks));
    // Both vqrstat runs below start while this object is in scope.
    const ScopedLocale locale(GetParam().lang);
    const auto json = Stat({"--once", "--json", "VQR Inkjet 1"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_NE(json.out.find(GetParam().json), std::string::npos) << json.out;
    const auto text = Stat({"--once", "VQR Inkjet 1"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_NE(text.out.find(GetParam().text), std::string::npos) << text.out;
}

// German gets German texts. Japanese gets English, by the rule in the comment above. "C" checks
// only the two texts. In the text form each label is padded to ten columns ("text:" plus five
// blanks), and an ink reads as name, two-digit hex code and level with "%".
INSTANTIATE_TEST_SUITE_P(
    Languages, VqrstatLanguage,
    ::testing::Values(
        LanguageCase{
            "de_DE.UTF-8",
            "\"text\":\"Bereit\",\"message\":\"Der Drucker ist druckbereit.\",\"inks\":["
            "{\"name\":\"Patrone Schwarz\",\"code\":1,\"level\":80}",
            "text:     Bereit\nmessage:  Der Drucker ist druckbereit.\nink:      Patrone Schwarz (code 0x01) 80%\n"},
        LanguageCase{"ja_JP.UTF-8",
                     "\"text\":\"Ready\",\"message\":\"The printer is ready to print.\",\"inks\":["
                     "{\"name\":\"Black ink cartridge\",\"code\":1,\"level\":80}",
                     "text:     Ready\nmessage:  The printer is ready to print.\nink:      Black ink cartridge (code "
                     "0x01) 80%\n"},
        LanguageCase{"C", "\"text\":\"Ready\",\"message\":\"The printer is ready to print.\"",
                     "text:     Ready\nmessage:  The printer is ready to print.\n"}));

// A raw reply set on the printer is classified as the status tables say.
struct RawCase {
    // Space-separated bytes given to `vqrsim printer reply`; they must come back verbatim in the
    // --raw output.
    const char* hex;
    const char* expect;  // a part of the JSON line
};

class VqrstatRaw : public Vqrstat, public ::testing::WithParamInterface<RawCase> {};

// The --raw run proves the reply reached vqrstat unchanged before the --json run checks how it is
// classified; only the output of the JSON run is checked.
TEST_P(VqrstatRaw, ClassifiesTheReply) {
    ASSERT_NO_FATAL_FAILURE(Printer({"reply", GetParam().hex}));
    const auto raw = Stat({"--raw", "VQR Inkjet 1"});
    ASSERT_EQ(raw.exit_code, 0) << raw.err;
    EXPECT_NE(raw.out.find(GetParam().hex), std::string::npos) << raw.out;
    const auto r = Stat({"--json", "VQR Inkjet 1"});
    EXPECT_NE(r.out.find(GetParam().expect), std::string::npos) << r.out;
}

// The second case's part starts at "real", so its result field is not checked.
INSTANTIATE_TEST_SUITE_P(
    Replies, VqrstatRaw,
    ::testing::Values(
        // Status 7: cleaning.
        RawCase{"40 42 44 43 20 53 54 32 0D 0A 06 00 01 01 07 0F 01 00",
                "\"result\":1,\"real\":10,\"simple\":1,\"popup\":0,\"sound\":0,\"printing\":1,\"text\":\"Cleaning\""},
        // Status 3 with one black ink at 5 %: printing.
        RawCase{"40 42 44 43 20 53 54 32 0D 0A 09 00 01 01 03 0F 04 03 01 00 05",
                "\"real\":11,\"simple\":999,\"popup\":0,\"sound\":0,\"printing\":2,\"text\":\"Printing\""},
        // Status 0 without an error field is a communication error: the substitute status.
        RawCase{"40 42 44 43 20 53 54 32 0D 0A 03 00 01 01 00",
                "\"result\":1,\"real\":0,\"simple\":14,\"popup\":1,\"sound\":1,\"printing\":0,\"text\":\"Communication error\""}));

// Two polls one second apart, each printing one JSON line. The first sees the ready printer (real
// 1). The status is set to 7 between the two reads, so the second poll sees real 10, as in the
// cleaning case of Replies.
TEST_F(Vqrstat, WatchPollsCountTimesAndSeesChanges) {
    ChildProcess child(bin_dir() / "vqrstat",
                       {"--root", test_root().string(), "--watch", "--count", "2", "--interval", "1", "--json",
                        "VQR Inkjet 1"});
    // read_line blocks until vqrstat prints the line, so the status change below happens after the
    // first poll.
    const auto first = child.read_line();
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(first->find("\"real\":1,"), std::string::npos) << *first;
    ASSERT_NO_FATAL_FAILURE(Printer({"status", "7"}));
    const auto second = child.read_line();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->find("\"real\":10,"), std::string::npos) << *second;
    const auto r = child.finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Both lines were already taken by read_line, so an empty remainder shows that --count 2
    // allowed no third poll.
    EXPECT_EQ(r.out, "");
}

// An interrupt ends a watch at once, not at the end of the interval it falls into.
TEST_F(Vqrstat, InterruptEndsTheWatchAtOnce) {
    ChildProcess child(bin_dir() / "vqrstat",
                       {"--root", test_root().string(), "--watch", "--interval", "600", "VQR Inkjet 1"});
    ASSERT_TRUE(child.read_line().has_value());
    const auto start = std::chrono::steady_clock::now();
    child.kill(SIGINT);
    const auto r = child.finish();
    // Sixty seconds is a tenth of the interval, so passing shows the wait was cut short; exit code
    // 0 shows an interrupt counts as a normal end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(Vqrstat, TextFormShowsInksAndDecisions) {
    // Uses the second printer, so the "printer:" line shows the name given to vqrsim rather than
    // the default. Without --once or --json the output is the text form.
    ASSERT_NO_FATAL_FAILURE(Printer(kFourInks, "VQR Inkjet 2"));
    const auto r = Stat({"VQR Inkjet 2"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("printer:  VQR Inkjet 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text:     Ready\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ink:      Yellow ink cartridge (code 0x05) 50%\n"), std::string::npos) << r.out;
}

struct ExitCase {
    // Passed after "--root"; an empty list means no printer name.
    std::vector<std::string> args;
    int exit_code;
    // Substring expected in stderr.
    const char* err;

    // Lets gtest name a failing case by its command line instead of by the struct's bytes.
    friend void PrintTo(const ExitCase& c, std::ostream* os) {
        *os << "vqrstat";
        for (const std::string& a : c.args) *os << " " << a;
    }
};

class VqrstatExit : public Vqrstat, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(VqrstatExit, FailsClearly) {
    const auto r = Stat(GetParam().args);
    EXPECT_EQ(r.exit_code, GetParam().exit_code);
    EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << r.err;
}

// Exit code 1 is for the unknown printer. Every usage error exits with 2: a missing name, options
// that exclude each other or need another one, a count of 0, and an --answer value other than ok
// or cancel.
INSTANTIATE_TEST_SUITE_P(
    Usage, VqrstatExit,
    ::testing::Values(ExitCase{{"No Such Printer"}, 1, "unknown printer \"No Such Printer\""},
                      ExitCase{{}, 2, "no printer named"},
                      ExitCase{{"--once", "--watch", "VQR Inkjet 1"}, 2, "exclude each other"},
                      ExitCase{{"--count", "2", "VQR Inkjet 1"}, 2, "go with --watch"},
                      ExitCase{{"--watch", "--count", "0", "VQR Inkjet 1"}, 2, "positive whole number"},
                      ExitCase{{"--raw", "--json", "VQR Inkjet 1"}, 2, "does not go with --raw"},
                      ExitCase{{"--bogus", "VQR Inkjet 1"}, 2, "unknown option --bogus"},
                      ExitCase{{"--answer", "ok", "VQR Inkjet 1"}, 2, "goes with --genuine"},
                      ExitCase{{"--genuine", "--answer", "maybe", "VQR Inkjet 1"}, 2, "ok or cancel"}));

// The genuine-cartridge query as the driver asks it, its warning answered through automation.
TEST_F(Vqrstat, GenuineQueryAnswersTheWarningHeadless) {
    // Six inks, all at level 60.
    ASSERT_NO_FATAL_FAILURE(Printer({"inks", "1:0:60", "3:1:60", "4:2:60", "5:3:60", "6:4:60", "7:5:60"}));
    ASSERT_NO_FATAL_FAILURE(Printer({"logo-flags", "0x0402"}));
    const auto cancel = Stat({"--genuine", "--json", "--answer", "cancel", "VQR Inkjet 1"});
    EXPECT_EQ(cancel.exit_code, 0) << cancel.err;
    // With "cancel" the query returns result 0 and answer [1,2]. The m1/m2 pairs 3/1 and 4/2 are
    // the first two fields of the inks "3:1:60" and "4:2:60" set above.
    EXPECT_NE(cancel.out.find("\"result\":0,\"answer\":[1,2]"), std::string::npos) << cancel.out;
    EXPECT_NE(cancel.out.find("{\"m1\":3,\"m2\":1,\"logo_error\":1}"), std::string::npos) << cancel.out;
    EXPECT_NE(cancel.out.find("{\"m1\":4,\"m2\":2,\"logo_error\":1}"), std::string::npos) << cancel.out;
    // With "ok" the answer becomes [1,1]; only the output is checked.
    const auto ok = Stat({"--genuine", "--json", "--answer", "ok", "VQR Inkjet 1"});
    EXPECT_NE(ok.out.find("\"answer\":[1,1]"), std::string::npos) << ok.out;
    ASSERT_NO_FATAL_FAILURE(Printer({"cartridge-mask", "0x40"}));
    // Without --json the result is printed as "<printer>: result <n>", and the exit code is 1.
    const auto none = Stat({"--genuine", "VQR Inkjet 1"});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.out, "VQR Inkjet 1: result -64\n");
}

TEST_F(Vqrstat, FailedSessionExitsWithOne) {
    // The injected fault makes TWInitialize return -3.
    ASSERT_NO_FATAL_FAILURE(Printer({"fault", "TWInitialize", "return", "-3"}));
    const auto r = Stat({"--once", "VQR Inkjet 1"});
    // The text form reports the failed start on stderr.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("does not start"), std::string::npos) << r.err;
    const auto raw = Stat({"--raw", "VQR Inkjet 1"});
    EXPECT_EQ(raw.exit_code, 1);
    // --raw prints the session's result code on stdout instead, still exiting with 1.
    EXPECT_EQ(raw.out, "result: -3\n");
}

}  // namespace
}  // namespace vqr::test
