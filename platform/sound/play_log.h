#pragma once
// The play requests of this process, oldest first, so the automation interface can show which
// sounds a program asked for (whether or not a device made them audible).
#include <string>
#include <string_view>
#include <vector>

namespace vqr::platform::sound {

void record_play_request(std::string_view label);
std::vector<std::string> play_requests();

}  // namespace vqr::platform::sound
