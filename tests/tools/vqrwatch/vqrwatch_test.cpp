// vqrwatch run as a program against a status window of this process (template 102 with its
// views), while the test moves the window through its forms and statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/status_window/views/view_host.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"
#include "tests/tools/vqrwatch/png_file.h"

namespace vqr::test {
namespace {

// The watcher, whose output the test reads while it pumps the window layer: this thread answers
// the watcher's requests, so it must never block on it.
class Watcher {
public:
    Watcher(const std::vector<std::string>& args) : m_child(bin_dir() / "vqrwatch", args) {}

    // Pumps until the output holds `text` past what was found before; false when it ended first.
    bool WaitFor(const std::string& text) {
        bool found = false;
        pump_until([&] {
            // An ended watcher's output is all in the pipe already.
            const bool ended = m_child.wait_exit(0) != -1;
            while (const auto line = m_child.read_line(0)) m_out += *line + "\n";
            const auto at = m_out.find(text, m_seen);
            if (at != std::string::npos) {
                m_seen = at + text.size();
                found = true;
            }
            return found || ended;
        }, 120000);
        return found;
    }
    const std::string& All() const { return m_out; }
    int Exit() { return m_child.wait_exit(30000); }

private:
    ChildProcess m_child;
    std::string m_out;
    std::size_t m_seen = 0;
};

const Bytes kPrinting = BinaryReply({StatusField(0x03), Inks({80, 60, 40, 20})});
const Bytes kPaperOut = BinaryReply({StatusField(0x00), ErrorField(0x06), Inks({80, 60, 40, 20})});
const Bytes kInkLow = BinaryReply({StatusField(0x04), WarnField({0x10}), Inks({5, 60, 40, 20})});

struct Step {
    int iForm;
    const Bytes* pReply;
    const char* pszLine;  // what the watcher prints for it
    const char* pszShot;  // the last screenshot the watcher saves of it
    VIEWPROGRESS progress = {};
};

VIEWPROGRESS PrintingJob() {
    VIEWPROGRESS p;
    p.bCurrentJob = true;
    p.dwJobId = 7;
    p.strDocument = "Report.pdf";
    p.iPage = 2;
    p.iPages = 5;
    p.iDone = 2;
    p.iTotal = 5;
    return p;
}

TEST(Vqrwatch, ReportsEveryFormAndStatusAndEndsWithTheWindow) {
    auto host = std::make_unique<ViewHost>();
    ASSERT_TRUE(host->ok());
    const std::filesystem::path shots = test_root() / "shots";
    Watcher reader({"--pid", std::to_string(::getpid()), "--screenshots", shots.string(), "--settle", "100", "--timeout", "120"});
    const Step steps[] = {
        {VQR_DLGTYPE_PROGRESS, &kPrinting, "progress | Printing | The printer is printing. | Report.pdf, Page 2 of 5", "01-progress-printing.png",
         PrintingJob()},
        {VQR_DLGTYPE_POPUP, &kPaperOut, "popup    | Out of paper | The printer is out of paper, or the paper did not feed correctly. Load paper",
         "02-popup-out-of-paper.png"},
        {VQR_DLGTYPE_DETAIL, &kInkLow, "detail   | Ink low | ", "03-detail-ink-low.png"},
    };
    for (const Step& s : steps) {
        host->view().ChangeDialogType(s.iForm);
        host->view().ShowForm();
        host->Show(host->Status(*s.pReply), s.progress);
        ASSERT_TRUE(reader.WaitFor(s.pszLine)) << s.pszLine << "\n" << reader.All();
        // Each state is shot twice (its form the first time, then the state); the second ends it.
        ASSERT_TRUE(reader.WaitFor(s.pszShot)) << reader.All();
    }
    host.reset();
    ASSERT_TRUE(reader.WaitFor("window closed")) << reader.All();
    EXPECT_EQ(reader.Exit(), 0) << reader.All();
    for (const char* name : {"progress.png", "popup.png", "detail.png", "01-progress-printing.png",
                             "02-popup-out-of-paper.png", "03-detail-ink-low.png"}) {
        EXPECT_GE(png_size(shots / name).width, 200u) << name;
    }
}

TEST(Vqrwatch, GivesUpWhenNoStatusWindowAppears) {
    Watcher watcher({"--pid", std::to_string(::getpid()), "--timeout", "1"});
    EXPECT_TRUE(watcher.WaitFor("no status window appeared")) << watcher.All();
    EXPECT_EQ(watcher.Exit(), 1);
    EXPECT_EQ(Watcher({"--timeout", "1"}).Exit(), 2) << "no --pid";
}

}  // namespace
}  // namespace vqr::test
