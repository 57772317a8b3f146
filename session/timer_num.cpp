/*
 * Derives the polling default from IDS_POLLING_DEFAULT: "30,5" gives 30, while "1", "90" or a text
 * without digits gives 10.
 */
#include "session/timer_num.h"

#include "session/export_args.h"
#include "resources/include/window_ids.h"

namespace vqr {

int GetTimerNum(const platform::res::ResourceModule& cModule) {
    const int iTimer = LeadingNumber(cModule.string(IDS_POLLING_DEFAULT));
    return iTimer > 60 || iTimer < 2 ? 10 : iTimer;
}

}  // namespace vqr
