#pragma once
// The default polling time the status window export reads from the resource module.
#include "platform/resource/module.h"

namespace vqr {

// String 1340 of the module as a decimal number; a number above 60 or below 2 gives 10.
int GetTimerNum(const platform::res::ResourceModule& cModule);

}  // namespace vqr
