/*
 * Builds the printer's default reply to a command from its two-letter code, using a table of
 * answer functions that each read the printer state. Replies that carry data begin with the PS
 * header and end with a form feed.
 */
#include "sim/printer/command_reply.h"

#include <array>

#include "platform/core/format.h"
#include "sim/printer/status_render.h"

namespace vqr::sim::printer {

namespace {

using platform::format;

// The literal is NUL-terminated, so passing .data() to a %s format is sound.
constexpr std::string_view kPsHeader = "@BDC PS\r\n";

std::string acknowledge(const PrinterState&, std::string_view command) {
    // %.2s prints only the first two bytes, so a "pe" command with any parameters yields
    // "pe:01:OK;".
    return format("%.2s:01:OK;", command.data());
}

std::string job_reset(const PrinterState&, std::string_view) { return "rj:OK;"; }

std::string cartridge_remain(const PrinterState& s, std::string_view) {
    return format("%sIR:%04X%04X;\x0C", kPsHeader.data(), s.remain_black, s.remain_colour);
}

std::string chip_information(const PrinterState& s, std::string_view command) {
    // "ii" 02 00 01 s: the parameters are a read flag and the slot.
    const std::size_t slot = command.size() >= 6 ? static_cast<unsigned char>(command[5]) : 0;
    // Slots are 1-based. Slot 0, a slot past the last chip, or a command too short to hold the
    // slot byte (read as 0) all give II:NA.
    if (slot == 0 || slot > s.chips.size()) return format("%sII:NA;\x0C", kPsHeader.data());
    const Chip& c = s.chips[slot - 1];
    return format("%sII:01;PDY:%02X;PDM:%02X;IC1:%04X;IC2:%04X;IK1:%02X;IK2:%02X;LOG:%s;\x0C", kPsHeader.data(), c.year,
                  c.month, c.code1, c.code2, c.kind1, c.kind2, c.logo.c_str());
}

std::string status_request(const PrinterState& s, std::string_view) { return render_status(s, ReplyForm::binary); }

struct CommandRow {
    const char* code;
    std::string (*answer)(const PrinterState&, std::string_view);
};

// The null row ends command_reply's loop, so a code missing from the table yields nullopt.
constexpr std::array<CommandRow, 8> kCommands = {{
    {"pe", acknowledge},
    {"pj", acknowledge},
    {"rs", acknowledge},
    {"rj", job_reset},
    {"ex", cartridge_remain},
    {"ii", chip_information},
    {"st", status_request},
    {nullptr, nullptr},
}};

}  // namespace

std::string command_code(std::string_view command) {
    // Fewer bytes than the code plus its two-byte length mean no command. The empty code then
    // matches no table row and no queued reply.
    if (command.size() < 4) return {};
    return std::string(command.substr(0, 2));
}

std::optional<std::string> command_reply(const PrinterState& s, std::string_view command) {
    const std::string code = command_code(command);
    for (const CommandRow& row : kCommands) {
        if (row.code == nullptr) break;
        if (code == row.code) return row.answer(s, command);
    }
    return std::nullopt;
}

}  // namespace vqr::sim::printer
