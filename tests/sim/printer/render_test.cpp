// The status replies and command answers the virtual printer renders from its state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/printer/command_reply.h"
#include "sim/printer/snmp.h"
#include "sim/printer/status_render.h"

namespace vqr::sim::printer {
namespace {

using namespace std::string_literals;

// Fixture that sets most status fields to values other than the defaults, so each one shows up as
// its own bytes in every reply form.
PrinterState busy_printer() {
    PrinterState s = default_state("P");
    s.status = 0x02;
    s.error = 0x05;
    s.inks = {{0x01, 0x00, 100, std::nullopt}, {0x02, 0x01, kLevelNotAvailable, std::nullopt},
              {0x04, 0x02, kLevelChipInvalid, std::nullopt}};
    s.warnings = {0x10, 0x41};
    s.paper_path = 2;
    s.cartridge_mask = 0x0000003F;
    s.cancel = true;
    s.job_id = 0x01020304;
    s.job_name = "Doc";
    s.serial = "SN1";
    s.logo_flags = 0x80000001;
    s.rc = 0x07;
    s.short_status = 11;
    return s;
}

// Each form is rendered from the same state and compared byte for byte, so a field that is
// dropped, reordered or misencoded fails the matching case.
TEST(StatusRender, EveryFormCarriesEveryFieldOfTheState) {
    const PrinterState s = busy_printer();
    struct Case {
        ReplyForm form;
        std::string bytes;
    };
    // Field records for the binary form, written as adjacent literals; the `s` suffix on each
    // piece keeps embedded zero bytes from ending the string.
    const std::string fields = "\x01\x01\x02"s "\x02\x01\x05"s "\x04\x02\x10\x41"s "\x06\x01\x02"s
                               "\x0E\x04\x00\x00\x00\x3F"s "\x0F\x0A\x03\x01\x00\x64\x02\x01\x6E\x04\x02\x69"s
                               "\x13\x01\x81"s "\x19\x08\x00\x04\x03\x02\x01" "Doc"s "\x1F\x03SN1"s
                               "\x24\x04\x80\x00\x00\x01"s;
    // The binary expectation puts a one-byte length and a zero byte between the header and the
    // fields; the cast to char holds only while the fields stay under 256 bytes.
    const std::vector<Case> cases = {
        {ReplyForm::binary, "@BDC ST2\r\n"s + static_cast<char>(fields.size()) + '\0' + fields},
        {ReplyForm::text, "@BDC ST\r\nST:02;ER:05;IQ:64NACI;WR:10,41;INK:0100,0201,0402;CA:81;RC:07;\x0C"s},
        {ReplyForm::short_tagged, "hbm\x01\x01\x02\xFE\x01\x0B"s},
    };
    // The form is streamed as an int so that a failure names the failing case.
    for (const Case& c : cases) EXPECT_EQ(render_status(s, c.form), c.bytes) << static_cast<int>(c.form);
}

// Starts from the default state and changes only the inks, so the output shows which fields are
// omitted when left unset and how an ink entry with an extra value is written.
TEST(StatusRender, OptionalFieldsAreLeftOutAndFourByteInkEntriesAppearWithAnExtraByte) {
    PrinterState s = default_state("P");
    s.inks = {{0x01, 0x00, 0x65, 0x07}, {0x03, 0x01, 5, std::nullopt}};
    const std::string fields = "\x01\x01\x04"s "\x0F\x09\x04\x01\x00\x65\x07\x03\x01\x05\xFF"s "\x13\x01\x00"s;
    EXPECT_EQ(render_status(s, ReplyForm::binary), "@BDC ST2\r\n"s + static_cast<char>(fields.size()) + '\0' + fields);
    EXPECT_EQ(render_status(s, ReplyForm::text), "@BDC ST\r\nST:04;IQ:6505;INK:0100,0301;\x0C"s);
    // Raw bytes replace every form; an empty raw reply means "no status".
    s.raw_reply = "\x01\x02"s;
    // A raw reply replaces the short tagged form too, and comes back unchanged.
    EXPECT_EQ(render_status(s, ReplyForm::short_tagged), "\x01\x02"s);
    s.raw_reply = ""s;
    EXPECT_EQ(render_status(s, ReplyForm::binary), "");
}

// Each command is given as raw request bytes; the expected reply is the exact string
// `command_reply` returns, and nullopt means the printer gives no answer.
TEST(CommandReply, EachKnownCommandHasItsAnswer) {
    PrinterState s = default_state("P");
    s.remain_black = 0x0032;
    s.remain_colour = 0x0100;
    // One chip entry, so the slot 1 request finds it and the slot 2 request answers NA.
    s.chips = {{0x18, 0x05, 0x1234, 0xABCD, 0x01, 0x02, "LG"}};
    // Pairs of request bytes and expected answers, checked in order against the same state.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"pe\x01\x00\x01"s, "pe:01:OK;"s},
        {"pj\x01\x00\x01"s, "pj:01:OK;"s},
        {"rs\x01\x00\x01"s, "rs:01:OK;"s},
        {"rj\x0A\x00\x00\x01\x00\x00\x00\x00\x41\x42\x43\x44"s, "rj:OK;"s},
        {"ex\x06\x00\x00\x00\x00\x00\x19\x00"s, "@BDC PS\r\nIR:00320100;\x0C"s},
        {"ii\x02\x00\x01\x01"s, "@BDC PS\r\nII:01;PDY:18;PDM:05;IC1:1234;IC2:ABCD;IK1:01;IK2:02;LOG:LG;\x0C"s},
        {"ii\x02\x00\x01\x02"s, "@BDC PS\r\nII:NA;\x0C"s},  // no chip in slot 2
        {"ii\x01\x00\x01"s, "@BDC PS\r\nII:NA;\x0C"s},
        {"st\x01\x00\x01"s, render_status(s, ReplyForm::binary)},
        {"zz\x01\x00\x01"s, std::nullopt},
        {"pe"s, std::nullopt},
    };
    // The request is streamed so a failure shows which command went wrong.
    for (const auto& [command, reply] : cases) EXPECT_EQ(command_reply(s, command), reply) << command;
}

// The wrapped status request of the print-server check: "st" 01 00 01 under the command prefix.
const std::string kWrappedStatus =
    "\x30\x32\x02\x01\x00\x04\x06public\xA0\x25\x02\x01\x01\x02\x01\x00\x02\x01\x00\x30\x1A\x30\x18\x06\x14"
    "\x2B\x06\x01\x04\x01\x96\x71\x01\x02\x02\x2C\x01\x01\x02\x01"
    "st\x01\x00\x01\x05\x00"s;

// Parses the fixed 52-byte packet, then checks that the response reuses its identifier and wraps
// the answer.
TEST(Snmp, AWrappedCommandIsTakenOutOfTheIdentifierAndAnsweredInAResponse) {
    ASSERT_EQ(kWrappedStatus.size(), 52u);
    const auto request = parse_snmp_request(kWrappedStatus);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->community, "public");
    EXPECT_EQ(request->command, "st\x01\x00\x01"s);

    // The 20 identifier bytes start at offset 30 of the request; the response must carry them
    // unchanged.
    const std::string oid = kWrappedStatus.substr(30, 20);
    EXPECT_EQ(snmp_response(*request, "OK"),
              "\x30\x35\x02\x01\x00\x04\x06public\xA2\x28\x02\x01\x01\x02\x01\x00\x02\x01\x00\x30\x1D\x30\x1B\x06\x14"s +
                  oid + "\x04\x03\x00OK"s);
    // Long answers get long-form lengths.
    const std::string response = snmp_response(*request, std::string(200, 'x'));
    // 258 bytes is 3 header bytes plus a 255-byte body, and 255 needs the two-byte long form `81
    // FF` after the sequence tag.
    EXPECT_EQ(response.size(), 258u);
    EXPECT_EQ(response.substr(0, 3), "\x30\x81\xFF"s);
}

// Builds the packet from the inside out, taking each length byte from the size of the part it
// wraps, so the command bytes can be changed freely.
TEST(Snmp, TheJobResetFormSkipsItsCountersAndUnescapesHighBytes) {
    // "rj", length 7, 00, type 01, flags, table 9A escaped as 81 1A; counters 03+11, 08, 00, 00+11.
    const std::string command = "rj\x07\x00\x00\x01\x00\x00\x00\x00\x81\x1A"s;
    const std::string oid = "\x2B\x06\x01\x04\x01\x96\x71\x01\x02\x02\x28\x01\x01\x02\x0E\x08\x00\x0B"s + command;
    const std::string binding = "\x06"s + static_cast<char>(oid.size()) + oid + "\x05\x00"s;
    // The outer list length adds 2 for the inner sequence's tag and length byte; single-byte
    // lengths only work while each part stays below 128 bytes.
    const std::string list = "\x30"s + static_cast<char>(binding.size() + 2) + "\x30"s +
                             static_cast<char>(binding.size()) + binding;
    const std::string pdu = "\x02\x01\x01\x02\x01\x00\x02\x01\x00"s + list;
    const std::string body = "\x02\x01\x00\x04\x06public\xA0"s + static_cast<char>(pdu.size()) + pdu;
    const auto request = parse_snmp_request("\x30"s + static_cast<char>(body.size()) + body);
    ASSERT_TRUE(request.has_value());
    // The escaped pair `81 1A` has to come back as the single byte `9A`, and the counter bytes
    // must not appear in the command.
    EXPECT_EQ(request->command, "rj\x07\x00\x00\x01\x00\x00\x00\x00\x9A"s);
}

// Each packet is broken in exactly one way, so a parser that forgives any single fault fails that
// case.
TEST(Snmp, MalformedPacketsAreNotRequests) {
    const std::vector<std::string> cases = {
        "",
        kWrappedStatus.substr(0, 40),                                    // cut short
        "\x31"s + kWrappedStatus.substr(1),                              // not a sequence
        kWrappedStatus.substr(0, 40) + "\x2D"s + kWrappedStatus.substr(41),  // another identifier
        "\x30\x84\xFF\xFF\xFF\xFF"s,                                     // length beyond the packet
        "\x30\x80\x00"s,                                                 // indefinite length
    };
    // The size is streamed instead of the packet, because the bytes do not print and each case has
    // a different size.
    for (const std::string& packet : cases) EXPECT_FALSE(parse_snmp_request(packet).has_value()) << packet.size();
}

}  // namespace
}  // namespace vqr::sim::printer
