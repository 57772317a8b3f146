/*
 * Decides what the virtual printer sends back for bytes written on a channel. A reply queued for
 * the command's code in the stored state wins over the default answer and is removed from the
 * store. On the network channel, the bytes are parsed as an SNMP request or, for a directly
 * reached printer, wrapped as one. Pending stray packets go out first, and the answer is packed
 * into an SNMP response.
 */
#include "sim/printer/exchange.h"

#include <optional>

#include "sim/printer/command_reply.h"
#include "sim/printer/snmp.h"
#include "sim/printer/state_store.h"

namespace vqr::sim::printer {

namespace {

// Moves out the first queued entry for the code and erases it from the stored state, returning
// true only when it removed one. An unnamed state or an empty code never touches the store.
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

std::vector<std::string> take_stray_packets(const PrinterState& s) {
    std::vector<std::string> packets;
    // The caller's copy is checked first so the store is not touched when no strays are pending;
    // the stored list is then taken whole.
    if (s.name.empty() || s.stray_packets.empty()) return packets;
    update_printer(s.name, [&](PrinterState& stored) {
        packets = std::move(stored.stray_packets);
        stored.stray_packets.clear();
        return !packets.empty();
    });
    return packets;
}

}  // namespace

std::vector<std::string> exchange(const PrinterState& s, std::uint32_t channel, std::string_view sent) {
    if (channel != kNetworkChannel) {
        auto reply = answer(s, sent);
        return reply ? std::vector<std::string>{std::move(*reply)} : std::vector<std::string>{};
    }
    std::optional<SnmpRequest> request = parse_snmp_request(sent);
    if (!request) {
        // Unparsable bytes sent to a print-server printer get nothing back, not even the stray
        // packets.
        if (s.print_server) return {};
        request = wrap_raw_command(sent);
    }
    std::vector<std::string> packets = take_stray_packets(s);
    // If there is no answer, only the strays are returned; SNMP error status and bindings come
    // from the state.
    if (const auto reply = answer(s, request->command))
        packets.push_back(snmp_response(*request, *reply, s.snmp_error_status, s.snmp_bindings));
    return packets;
}

}  // namespace vqr::sim::printer
