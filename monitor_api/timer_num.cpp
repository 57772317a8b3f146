#include "monitor_api/timer_num.h"

#include "monitor_api/export_args.h"

namespace vqr {

namespace {

// The default polling period, as decimal text.
constexpr int IDS_TIMER_DEFAULT = 1340;

}  // namespace

int GetTimerNum(const platform::res::ResourceModule& cModule) {
    const int iTimer = LeadingNumber(cModule.string(IDS_TIMER_DEFAULT));
    return iTimer > 60 || iTimer < 2 ? 10 : iTimer;
}

}  // namespace vqr
