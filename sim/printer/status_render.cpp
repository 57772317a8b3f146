/*
 * Builds the printer's status reply from a PrinterState in one of three byte layouts, unless the
 * state carries a raw reply, which is returned as is. Binary and short replies are sequences of
 * records written by field(): a code byte, a one-byte length, then the data. The binary form puts
 * the records' total length in front of them.
 */
#include "sim/printer/status_render.h"

#include <cstdint>

#include "platform/core/format.h"
#include "sim/printer/tokens.h"

namespace vqr::sim::printer {

namespace {

using platform::format;

void field(std::string& out, std::uint8_t code, const std::string& data) {
    out += static_cast<char>(code);
    // The length is a single byte, so data must be at most 255 bytes. Fixed fields are 1 or 4
    // bytes, and variable ones pass through capped().
    out += static_cast<char>(data.size());
    out += data;
}

std::string big_endian32(std::uint32_t v) {
    std::string out;
    // Most significant byte first: 0x01020304 becomes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    return out;
}

// Field data is at most 255 bytes: longer lists and names are cut.
std::string capped(std::string data) {
    if (data.size() > 255) data.resize(255);
    return data;
}

std::string binary_reply(const PrinterState& s) {
    std::string fields;
    field(fields, 0x01, std::string(1, static_cast<char>(s.status)));
    if (s.error != 0xFF) field(fields, 0x02, std::string(1, static_cast<char>(s.error)));
    if (!s.warnings.empty()) field(fields, 0x04, capped(std::string(s.warnings.begin(), s.warnings.end())));
    if (s.paper_path != 0) field(fields, 0x06, std::string(1, static_cast<char>(s.paper_path)));
    if (s.cartridge_mask) field(fields, 0x0E, big_endian32(*s.cartridge_mask));
    if (!s.inks.empty()) {
        bool wide = false;
        // If any ink has an extra byte, every entry becomes four bytes, and inks without one get
        // 0xFF there. For two plain inks the data is 1 + 2×3 = 7 bytes.
        for (const Ink& ink : s.inks) wide = wide || ink.extra.has_value();
        std::string data(1, static_cast<char>(wide ? 4 : 3));
        for (const Ink& ink : s.inks) {
            data += static_cast<char>(ink.code);
            data += static_cast<char>(ink.colour);
            // Only the low byte of each level is sent, so levels above 0xFF keep just that byte.
            data += static_cast<char>(ink.level & 0xFF);
            if (wide) data += static_cast<char>(ink.extra.value_or(0xFF));
        }
        field(fields, 0x0F, capped(std::move(data)));
    }
    field(fields, 0x13, std::string(1, static_cast<char>(s.cancel ? 0x81 : 0x00)));
    if (s.job_id != 0 || !s.job_name.empty()) {
        std::string data(1, '\0');
        // A leading zero type byte comes first, then the job id least significant byte first: id
        // 0x01020304 gives 00 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8) data += static_cast<char>((s.job_id >> shift) & 0xFF);
        field(fields, 0x19, capped(data + s.job_name));
    }
    if (!s.serial.empty()) field(fields, 0x1F, capped(s.serial));
    if (s.logo_flags) field(fields, 0x24, big_endian32(*s.logo_flags));

    std::string out = "@BDC ST2\r\n";
    // The data length is two bytes, low byte first. Because every variable field is capped, the
    // records stay far below 65536 bytes.
    out += static_cast<char>(fields.size() & 0xFF);
    out += static_cast<char>((fields.size() >> 8) & 0xFF);
    return out + fields;
}

std::string text_level(std::uint16_t level) {
    // Levels up to 0xFF are two hex digits. Larger ones are the level words or decimal from
    // level_text, and no separator comes between inks.
    if (level > 0xFF) return level_text(level);
    return format("%02X", level);
}

std::string text_reply(const PrinterState& s) {
    std::string out = "@BDC ST\r\n";
    out += format("ST:%02X;", s.status);
    if (s.error != 0xFF) out += format("ER:%02X;", s.error);
    if (!s.inks.empty()) {
        out += "IQ:";
        for (const Ink& ink : s.inks) out += text_level(ink.level);
        out += ";";
    }
    if (!s.warnings.empty()) {
        out += "WR:";
        for (std::size_t i = 0; i < s.warnings.size(); ++i) out += format(i ? ",%02X" : "%02X", s.warnings[i]);
        out += ";";
    }
    if (!s.inks.empty()) {
        out += "INK:";
        for (std::size_t i = 0; i < s.inks.size(); ++i) {
            out += format(i ? ",%02X%02X" : "%02X%02X", s.inks[i].code, s.inks[i].colour);
        }
        out += ";";
    }
    if (s.cancel) out += "CA:81;";
    if (s.rc != 0xFF) out += format("RC:%02X;", s.rc);
    return out + "\x0C";
}

std::string short_reply(const PrinterState& s) {
    std::string out = "hbm";
    field(out, 0x01, std::string(1, static_cast<char>(s.status)));
    field(out, 0xFE, std::string(1, static_cast<char>(s.short_status)));
    return out;
}

}  // namespace

std::string render_status(const PrinterState& s, ReplyForm form) {
    if (s.raw_reply) return *s.raw_reply;
    switch (form) {
        case ReplyForm::binary: return binary_reply(s);
        case ReplyForm::text: return text_reply(s);
        case ReplyForm::short_tagged: return short_reply(s);
    }
    return {};
}

}  // namespace vqr::sim::printer
