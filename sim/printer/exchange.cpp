#include "sim/printer/exchange.h"

#include "sim/printer/command_reply.h"
#include "sim/printer/snmp.h"
#include "sim/printer/state_store.h"

namespace vqr::sim::printer {

namespace {

std::optional<std::string> take_queued_reply(const PrinterState& s, const std::string& code) {
    std::optional<std::string> queued;
    if (s.name.empty() || code.empty()) return queued;
    update_printer(s.name, [&](PrinterState& stored) {
        for (auto it = stored.queued_replies.begin(); it != stored.queued_replies.end(); ++it) {
            if (it->first != code) continue;
            queued = std::move(it->second);
            stored.queued_replies.erase(it);
            return true;
        }
        return false;
    });
    return queued;
}

std::optional<std::string> answer(const PrinterState& s, std::string_view command) {
    if (auto queued = take_queued_reply(s, command_code(command))) return queued;
    return command_reply(s, command);
}

}  // namespace

std::optional<std::string> exchange(const PrinterState& s, std::uint32_t channel, std::string_view sent) {
    if (channel != kNetworkChannel) return answer(s, sent);
    std::optional<SnmpRequest> request = parse_snmp_request(sent);
    if (!request) {
        if (s.print_server) return std::nullopt;
        request = wrap_raw_command(sent);
    }
    const auto reply = answer(s, request->command);
    if (!reply) return std::nullopt;
    return snmp_response(*request, *reply, s.snmp_error_status, s.snmp_bindings);
}

}  // namespace vqr::sim::printer
