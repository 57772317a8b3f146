// Printer scenarios: each step's state, as the status classification reads it, and the
// `scenario` command that plays them into the printer's state file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "sim/printer/printer_command.h"
#include "sim/printer/scenario.h"
#include "sim/printer/state_codec.h"
#include "sim/printer/state_store.h"
#include "sim/printer/status_render.h"
#include "status/status_info.h"
#include "tests/support/test_env.h"

namespace vqr::sim::printer {
namespace {

// One scenario's expected status text after each of its steps, in step order.
struct Expected {
    const char* scenario;
    std::vector<std::string> texts;  // the status text after each step, in English
};

// Status texts as the status window shows them: the steps leave the states their names promise.
TEST(Scenario, EveryStepClassifiesAsNamed) {
    // The status classification needs a session with the English resource module loaded, so that
    // the texts compare against English words.
    auto session = std::make_shared<StatusSession>();
    session->pResource = std::make_shared<const platform::res::ResourceModule>(test::lib_dir() / "libvqrres_en.so");
    ASSERT_TRUE(session->pResource->is_loaded());
    const CStatusInfo info(session);
    const Expected cases[] = {
        {"demo", {"Printing", "Ink low", "Out of paper", "Ink low", "Ink low", "Ready"}},
        {"jam", {"Printing", "Paper jam", "Printing", "Ready"}},
        {"foreign-ink", {"Printing", "Printing", "Printing", "Ready"}},
        {"alerts", {"Printing", "Printing", "Printing", "Printing", "Ready"}},
    };
    // The table must cover every scenario, so adding a scenario fails here until its texts are
    // listed.
    ASSERT_EQ(scenarios().size(), std::size(cases));
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Scenario* scenario = find_scenario(c.scenario);
        ASSERT_NE(scenario, nullptr);
        // A step count that differs from the table stops the case before any index could run past
        // either list.
        ASSERT_EQ(scenario->steps.size(), c.texts.size());
        // Start from a printer left in another state: every step sets what it shows.
        PrinterState s = default_state("VQR Inkjet 1");
        s.status = 0x00;
        s.error = 0x04;
        s.warnings = {0x12};
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // `apply_step` answers an empty string on success; a non-empty answer is the error,
            // shown with the step's name.
            ASSERT_EQ(apply_step(s, scenario->steps[i]), "") << scenario->steps[i].name;
            // Each step's state is rendered in the binary form and classified the way a device
            // reply would be, so the test checks the whole path from state to status text.
            const std::string reply = render_status(s, ReplyForm::binary);
            const auto status = info.CreateStatusObject(0x10000005, reinterpret_cast<const std::uint8_t*>(reply.data()),
                                                        reply.size(), 0, false, 0);
            ASSERT_NE(status, nullptr);
            std::string text;
            status->GetStatusText(text);
            EXPECT_EQ(text, c.texts[i]) << "step " << scenario->steps[i].name;
        }
    }
}

// The alerts scenario puts the CD/DVD tray into the paper path for one step only: the flag the
// tray alert shows itself for.
TEST(Scenario, AlertsReportTheCdDvdTrayAtItsStep) {
    const Scenario* scenario = find_scenario("alerts");
    ASSERT_NE(scenario, nullptr);
    PrinterState s = default_state("VQR Inkjet 1");
    std::vector<std::uint32_t> trays;
    for (const ScenarioStep& step : scenario->steps) {
        ASSERT_EQ(apply_step(s, step), "") << step.name;
        const std::string reply = render_status(s, ReplyForm::binary);
        StatusBuff buff;
        ASSERT_NE(
            CStatusInfo::ConvertStatusInfo(buff, reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()), 0);
        // The first path flag stays zero at every step, so only the second one tells the steps
        // apart.
        EXPECT_EQ(buff.bPath1, 0u) << step.name;
        trays.push_back(buff.bPath2);
    }
    EXPECT_EQ(trays, (std::vector<std::uint32_t>{0, 0, 1, 0, 0}));
}

// Runs the `printer` command with temporary files for its output, then reads back stdout followed
// by stderr into one string; the exit code is passed back through `code`.
std::string run(const std::vector<std::string>& args, int& code) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    code = printer_main(args, out, err);
    std::string text;
    for (std::FILE* f : {out, err}) {
        // Each file has to be rewound before reading, since writing left its position at the end.
        std::rewind(f);
        for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
        std::fclose(f);
    }
    return text;
}

// `--step-ms 0` plays the steps without pausing, and each step prints one numbered progress line.
TEST(ScenarioCommand, PlaysEveryStepIntoTheStateFile) {
    int code = -1;
    const std::string out = run({"VQR Inkjet 1", "scenario", "jam", "--step-ms", "0"}, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out,
              "scenario jam: 1/4 printing\n"
              "scenario jam: 2/4 paper jam\n"
              "scenario jam: 3/4 printing\n"
              "scenario jam: 4/4 ready\n");
    // The expected state is the default with every step applied in order; comparing the encoded
    // files checks every field at once.
    PrinterState expected = default_state("VQR Inkjet 1");
    for (const ScenarioStep& step : find_scenario("jam")->steps) ASSERT_EQ(apply_step(expected, step), "");
    const auto stored = load_printer(1, "VQR Inkjet 1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(encode_state(*stored), encode_state(expected));
}

// Each bad line must exit with code 2, and none of them may create the state file.
TEST(ScenarioCommand, RefusesBadCommandLinesWithoutTouchingTheState) {
    const std::vector<std::vector<std::string>> bad = {
        {"VQR Inkjet 1", "scenario"},
        {"VQR Inkjet 1", "scenario", "nonesuch"},
        {"VQR Inkjet 1", "scenario", "demo", "--step-ms", "soon"},
        {"VQR Inkjet 1", "scenario", "demo", "--step-ms"},
    };
    for (const auto& args : bad) {
        int code = -1;
        const std::string out = run(args, code);
        EXPECT_EQ(code, 2) << out;
    }
    EXPECT_FALSE(platform::file_exists(state_path("VQR Inkjet 1")));
    int code = -1;
    // `--list` succeeds without a printer state and names each scenario followed by a space.
    const std::string list = run({"VQR Inkjet 1", "scenario", "--list"}, code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(list.find("demo "), std::string::npos) << list;
}

}  // namespace
}  // namespace vqr::sim::printer
