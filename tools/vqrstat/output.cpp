/*
 * Turns poll results into a text block or one JSON line, and a raw status reply into hex;
 * json_string also quotes the printer name for the genuine query's JSON. Each poll printer flushes
 * its stream, so --watch output appears as each poll is made.
 */
#include "tools/vqrstat/output.h"

#include "platform/core/format.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

namespace {

// 253 to 255 have names; every other value is printed as a percentage, e.g. 42 gives "42%".
std::string level_text(int level) {
    switch (level) {
        case 253: return "cartridge error";
        case 254: return "end";
        case 255: return "not available";
        default: return format("%d%%", level);
    }
}

// Message texts use CR LF between lines; one line per field reads better.
std::string one_line(std::string_view text) {
    std::string line;
    // E.g. "a\r\nb" becomes "a / b".
    for (const char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? std::string(" / ") : std::string(1, c);
    }
    return line;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += format("\\u%04x", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void print_json(std::FILE* out, const std::string& printer, const poll_result& r) {
    std::string line = format("{\"printer\":%s,\"result\":%d,\"real\":%d,\"simple\":%d,\"popup\":%d,\"sound\":%d,"
                              "\"printing\":%d,\"text\":%s,\"message\":%s,\"inks\":[",
                              json_string(printer).c_str(), r.result, r.real, r.simple, r.popup, r.sound, r.printing,
                              json_string(r.text).c_str(), json_string(r.message).c_str());
    for (std::size_t i = 0; i < r.inks.size(); ++i) {
        line += format("%s{\"name\":%s,\"code\":%d,\"level\":%d}", i == 0 ? "" : ",",
                       json_string(r.inks[i].name).c_str(), r.inks[i].code, r.inks[i].level);
    }
    // The inks array is [] when no ink was read.
    line += "]}\n";
    std::fputs(line.c_str(), out);
    std::fflush(out);
}

void print_text(std::FILE* out, const std::string& printer, const poll_result& r) {
    std::fprintf(out, "printer:  %s\nresult:   %d\nstatus:   real %d, simple %d\npop-up:   %s, sound %s\n",
                 printer.c_str(), r.result, r.real, r.simple, r.popup ? "yes" : "no", r.sound ? "yes" : "no");
    std::fprintf(out, "printing: %d\ntext:     %s\nmessage:  %s\n", r.printing, one_line(r.text).c_str(),
                 one_line(r.message).c_str());
    for (const ink_reading& ink : r.inks) {
        std::fprintf(out, "ink:      %s (code 0x%02x) %s\n", ink.name.empty() ? "-" : ink.name.c_str(), ink.code,
                     level_text(ink.level).c_str());
    }
    // The blank line separates the blocks of successive --watch polls.
    std::fputs("\n", out);
    std::fflush(out);
}

void print_raw(std::FILE* out, int result, const std::uint8_t* reply, std::size_t size) {
    std::fprintf(out, "result: %d\n", result);
    // With no reply or a size of 0 only the result line is printed; otherwise e.g. the bytes 0x1B
    // 0x40 print as "1B 40".
    if (reply == nullptr || size == 0) return;
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) hex += format(i == 0 ? "%02X" : " %02X", reply[i]);
    std::fprintf(out, "reply:  %s\n", hex.c_str());
}

}  // namespace vqr::tools::vqrstat
