// The virtual printer's rendered replies, in every form, classify as the printer's state says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/printer/status_render.h"
#include "status/status_info.h"

namespace vqr {
namespace {

namespace printer = sim::printer;

// Each case names a state, a change applied to the default printer state, and the status number
// every form must classify to.
struct StateCase {
    const char* pszName;
    std::function<void(printer::PrinterState&)> set;
    int iStatusNo;
};

// The test renders each state in binary and text form and expects the same status from both. It
// then also sends the short-tagged form under a different channel value.
TEST(StatusRoundTrip, RenderedStatesClassify) {
    const StateCase cases[] = {
        {"ready", [](printer::PrinterState&) {}, 1},
        {"printing",
         [](printer::PrinterState& s) {
             s.status = 0x03;
             s.job_id = 0x1234;
             s.job_name = "Quarterly report";
         },
         11},
        {"ink out",
         [](printer::PrinterState& s) {
             s.status = 0x00;
             s.error = 0x05;
             s.inks[2].level = 0;
         },
         2},
        {"cartridge not available",
         [](printer::PrinterState& s) {
             s.status = 0x00;
             s.error = 0x05;
             s.inks[0].level = printer::kLevelNotAvailable;
         },
         25},
        {"unusable cartridge",
         [](printer::PrinterState& s) {
             s.status = 0x00;
             s.error = 0x05;
             s.inks[1].level = printer::kLevelChipInvalid;
         },
         61},
        {"ink low", [](printer::PrinterState& s) { s.warnings = {0x13}; }, 20},
        {"maintenance tank", [](printer::PrinterState& s) { s.warnings = {0x13, 0x20}; }, 32},
        {"paper jam",
         [](printer::PrinterState& s) {
             s.status = 0x00;
             s.error = 0x04;
         },
         6},
    };
    // Classification here runs on an empty session, with no printer name or resource module.
    const CStatusInfo info(std::make_shared<StatusSession>());
    for (const StateCase& c : cases) {
        // Every case starts from a fresh default state, so one case's changes never reach the
        // next.
        printer::PrinterState state = printer::default_state("Office Ink");
        c.set(state);
        for (const printer::ReplyForm form : {printer::ReplyForm::binary, printer::ReplyForm::text}) {
            SCOPED_TRACE(std::string(c.pszName) + (form == printer::ReplyForm::binary ? " (binary)" : " (text)"));
            const std::string reply = printer::render_status(state, form);
            const auto pStatus = info.CreateStatusObject(0x10000005, reinterpret_cast<const std::uint8_t*>(reply.data()),
                                                         reply.size(), 0, false, 0);
            ASSERT_NE(pStatus, nullptr);
            EXPECT_EQ(pStatus->GetStatusNo(), c.iStatusNo);
            StatusBuff buff{};
            ASSERT_EQ(pStatus->GetStatusBuff(&buff), 1);
            // Both forms must carry the ink count, but only the binary form is checked for the job
            // id and name.
            EXPECT_EQ(buff.byInkCount, state.inks.size());
            if (form == printer::ReplyForm::binary) {
                EXPECT_EQ(buff.dwJobID, state.job_id);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buff.JobName)), state.job_name);
            }
        }
        const std::string reply = printer::render_status(state, printer::ReplyForm::short_tagged);
        const auto pShort = info.CreateStatusObject(0x02000001, reinterpret_cast<const std::uint8_t*>(reply.data()),
                                                    reply.size(), 0, false, 0);
        ASSERT_NE(pShort, nullptr) << c.pszName;
        // The short form gives 22 only when the state's short status is 22. Any other short status
        // gives -1.
        EXPECT_EQ(pShort->GetStatusNo(), state.short_status == 22 ? 22 : -1) << c.pszName;
    }
}

}  // namespace
}  // namespace vqr
