/*
 * Unit tests for CProgressInfo, which holds one PROGRESS_DATA record with valid, completed and
 * view-refresh flags. They also cover the parts of CProgressMeter that work without a worker:
 * wait-reason priority, parameter storage and an empty job list.
 */
#include <gtest/gtest.h>

#include "progress/progress_info.h"
#include "progress/progress_meter.h"

namespace vqr {
namespace {

// A record is given back only when one was set and either dwParam is non-zero or force is passed.
// Otherwise the call returns 0 and leaves dwJobId 0 rather than the 99 preset.
TEST(ProgressInfoTest, GivesTheRecordOnlyWhenValidAndShownOrForced) {
    struct Case {
        bool set;
        std::uint32_t param;
        bool force;
        int result;
    } cases[] = {
        {false, 1, true, 0}, {true, 0, false, 0}, {true, 0, true, 1}, {true, 7, false, 1},
    };
    for (const auto& c : cases) {
        CProgressInfo info;
        PROGRESS_DATA in{};
        in.dwJobId = 12;
        in.dwParam = c.param;
        in.dwProgress[0] = 40;
        if (c.set) info.SetProgressData(in);
        PROGRESS_DATA out{};
        out.dwJobId = 99;
        EXPECT_EQ(info.GetProgressData(&out, c.force), c.result);
        EXPECT_EQ(out.dwJobId, c.result ? 12u : 0u);
    }
}

TEST(ProgressInfoTest, CompleteAndResetChangeTheFlagsAndTheRecord) {
    CProgressInfo info;
    info.MarkComplete();  // not valid: nothing happens
    EXPECT_FALSE(info.IsCompleted());
    PROGRESS_DATA in{};
    in.dwParam = 1;
    in.dwProgress[0] = 3;
    in.dwProgress[1] = 9;
    in.dwExtra = 5;
    info.SetProgressData(in);
    // Marking a valid record complete makes it read as 100 of 100, with bExtraRead 1 and dwExtra
    // 0, whatever was set before.
    info.MarkComplete();
    EXPECT_TRUE(info.IsCompleted());
    PROGRESS_DATA out{};
    ASSERT_EQ(info.GetProgressData(&out, false), 1);
    EXPECT_EQ(out.dwProgress[0], 100u);
    EXPECT_EQ(out.dwProgress[1], 100u);
    EXPECT_EQ(out.bExtraRead, 1u);
    EXPECT_EQ(out.dwExtra, 0u);
    info.SetProgressData(in);  // a new update is not complete
    EXPECT_FALSE(info.IsCompleted());
    EXPECT_FALSE(info.GetViewRefresh());
    // Reset drops the record and raises the view-refresh flag, so even a forced read returns 0.
    info.Reset();
    EXPECT_TRUE(info.GetViewRefresh());
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(info.GetProgressData(&out, true), 0);
    info.SetViewRefresh(false);
    EXPECT_FALSE(info.GetViewRefresh());
}

// Listed reasons win in this order: 0x1 over 0x4000, 0x02 over 0x04, 0x20 over 0x20000, and 0x08
// over 0x400 and 0x2000. Bits outside the list go to the lowest set bit.
TEST(ProgressMeterRulesTest, WaitReasonsAreOfferedInPriorityOrder) {
    struct Case {
        std::uint32_t reasons;
        std::uint32_t offered;
    } cases[] = {
        {0, 0},
        {0x4001, 0x1},
        {0x8000 | 0x4000, 0x4000},
        {0x04 | 0x02, 0x02},
        {0x20000 | 0x20, 0x20},
        {0x2000 | 0x400 | 0x08, 0x08},
        {0x2000, 0x2000},
        {0x00100000 | 0x00010000, 0x00010000},  // beyond the list: lowest bit first
        {0x00100000 | 0x04, 0x04},
    };
    for (const auto& c : cases) EXPECT_EQ(CProgressMeter::SelectWaitReason(c.reasons), c.offered) << std::hex << c.reasons;
}

TEST(ProgressMeterRulesTest, ParametersAndJobListWithoutAWorker) {
    CProgressMeter meter;
    std::uint32_t value = 1;
    EXPECT_EQ(meter.GetParameter(CProgressMeter::PM_PARAM_NOTICEWND, &value), 1);
    EXPECT_EQ(value, 0u);
    // Parameter 3 is not kept: setting it has no visible effect and GetParameter answers 0 for it.
    meter.SetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, 0xFFFF3EFA);
    meter.SetParameter(3, 5);
    EXPECT_EQ(meter.GetParameter(CProgressMeter::PM_PARAM_AUTOCLEAR, &value), 1);
    EXPECT_EQ(value, 0xFFFF3EFAu);
    EXPECT_EQ(meter.GetParameter(3, &value), 0);
    // Without a worker: ink set 0xFFFF, the default module name, and an empty job list, so FindJob
    // gives -1 and RemoveJob false.
    EXPECT_EQ(meter.GetInkSetID().wICNum, 0xFFFF);
    EXPECT_EQ(meter.GetModuleName(), "vqrprog1.dll");
    EXPECT_EQ(meter.GetJobStatus(nullptr), 0);
    EXPECT_EQ(meter.GetJobAt(0), 0u);
    EXPECT_EQ(meter.FindJob(5), -1);
    EXPECT_FALSE(meter.RemoveJob(5));
}

}  // namespace
}  // namespace vqr
