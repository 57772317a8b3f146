/*
 * Keeps one process-wide RequestLog behind two free functions, so every Player records into the
 * same log and every reader reads from it.
 */
#include "platform/sound/play_log.h"

#include "platform/core/request_log.h"

namespace vqr::platform::sound {
namespace {

RequestLog& log() {
    static RequestLog instance;
    return instance;
}

}  // namespace

void record_play_request(std::string_view label) { log().record(label); }

std::vector<std::string> play_requests() { return log().entries(); }

}  // namespace vqr::platform::sound
