#pragma once
// How vqrstat prints a poll and a raw reply.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/vqrstat/monitor_session.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

// A JSON string literal of UTF-8 text (quotes, backslashes and control characters escaped).
std::string json_string(std::string_view text);

// One line holding one JSON object.
void print_json(std::FILE* out, const std::string& printer, const poll_result& r);
// A readable block ending in an empty line.
void print_text(std::FILE* out, const std::string& printer, const poll_result& r);
// The result code and, for a reply, its bytes in hex.
void print_raw(std::FILE* out, int result, const std::uint8_t* reply, std::size_t size);

}  // namespace vqr::tools::vqrstat
