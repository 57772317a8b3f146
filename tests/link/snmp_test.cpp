// Wrapped command packets, the "rj" forms and the response parser; the virtual printer's own
// SNMP code reads what we build and answers what we parse.
#include "link/snmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/printer/snmp.h"

namespace vqr::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns text into bytes; a string_view built with an explicit length keeps embedded zero bytes.
Bytes B(std::string_view text) { return {text.begin(), text.end()}; }
std::string_view View(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The buffer is pre-filled with 0xEE and cut to the returned length; a refused packet (0 or less)
// gives an empty vector.
Bytes Wrap(const Bytes& command) {
    Bytes packet(256, 0xEE);
    const int n = MakeSnmpPacket(SNMP_DEFAULT_COMMUNITY, command.data(), static_cast<int>(command.size()),
                                 packet.data(), static_cast<int>(packet.size()));
    packet.resize(static_cast<std::size_t>(std::max(n, 0)));
    return packet;
}

TEST(MakeSnmpPacket, LaysOutTheGetRequestByteForByte) {
    // A five-byte command gives a 52-byte packet, 47 bytes of framing plus the command, the size
    // the "buffer exact" case below also expects.
    const Bytes packet = Wrap(B(std::string_view("st\x01\x00\x01", 5)));
    const Bytes expected = {0x30, 50,   0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',  0xA0,
                            37,   0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 26,   0x30, 24,
                            0x06, 20,   0x2B, 0x06, 0x01, 0x04, 0x01, 0x96, 0x71, 0x01, 0x02, 0x02, 0x2C, 0x01,
                            0x01, 0x02, 0x01, 's',  't',  0x01, 0x00, 0x01, 0x05, 0x00};
    EXPECT_EQ(packet, expected);
    // The virtual printer finds the command in the identifier.
    const auto request = sim::printer::parse_snmp_request(View(packet));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->command, std::string("st\x01\x00\x01", 5));
}

TEST(MakeSnmpPacket, RefusesWhatTheSingleByteLengthsOrTheBufferCannotHold) {
    struct Case {
        const char* name;
        std::string_view community;
        int command;
        int dest;
        int expected;
    };
    // The size is 47 plus the command length, so 82 command bytes give 129, whose outer length
    // byte is 127, the largest one-byte length; 83 would need 128 and is refused. The community
    // must be exactly six bytes long.
    const std::vector<Case> cases = {
        {"longest command", SNMP_DEFAULT_COMMUNITY, 82, 256, 129},
        {"empty command", SNMP_DEFAULT_COMMUNITY, 0, 256, 47},
        {"one byte too long", SNMP_DEFAULT_COMMUNITY, 83, 256, 0},
        {"buffer one short", SNMP_DEFAULT_COMMUNITY, 5, 51, 0},
        {"buffer exact", SNMP_DEFAULT_COMMUNITY, 5, 52, 52},
        {"community not six bytes", "private", 5, 256, 0},
        {"negative length", SNMP_DEFAULT_COMMUNITY, -1, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative length gets an empty command vector; only the length argument passed on is
        // negative.
        const Bytes command(static_cast<std::size_t>(std::max(c.command, 0)), 0x41);
        Bytes dest(300, 0xEE);
        EXPECT_EQ(MakeSnmpPacket(c.community, command.data(), c.command, dest.data(), c.dest), c.expected);
        // Nothing is ever written past the size given.
        for (std::size_t i = static_cast<std::size_t>(c.dest); i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xEE) << i;
    }
}

TEST(RJcommand, TheLocalFormTakesUpTo246TableBytes) {
    const Bytes table(246, 0x9A);
    Bytes command(256, 0);
    // The whole 256-byte buffer is used: a ten-byte header and 246 table bytes.
    ASSERT_EQ(BuildLocalRJcommand(0x04030201, 2, table.data(), 246, command.data(), 256), 256);
    // The third byte is the table length plus 6 (246 + 6 = 252), the sixth is the type argument,
    // and the last four hold the flag word least significant byte first.
    const Bytes header = {'r', 'j', 252, 0, 0, 2, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(Bytes(command.begin(), command.begin() + 10), header);
    EXPECT_EQ(Bytes(command.begin() + 10, command.end()), table);
    const Bytes longer(247, 0x01);
    // 247 table bytes are refused even with 300 bytes of room, and 20 table bytes need 30 bytes,
    // so a 29-byte buffer is refused.
    EXPECT_EQ(BuildLocalRJcommand(0, 2, longer.data(), 247, command.data(), 300), 0);
    EXPECT_EQ(BuildLocalRJcommand(0, 2, table.data(), 20, command.data(), 29), 0);
}

TEST(RJcommand, NetworkFormsEscapeFlagAndTableBytesButNotTheHeader) {
    const Bytes table = {0x41, 0x9A, 0x7F, 0x80};
    // Bytes from 0x80 up become 0x81 followed by the byte minus 0x80 (0x9A gives 0x81 0x1A, 0xC8
    // gives 0x81 0x48), in the flag as well as the table; 0x7F and the rj header stay as they are.
    const Bytes escaped = BuildEscapedRJcommand(0x0000C801, 3, table.data(), 4);
    // The length byte is 10, the unescaped table length plus 6, although the escaped form is
    // longer.
    const Bytes expected = {'r', 'j', 10, 0, 0, 3, 0x01, 0x81, 0x48, 0x00, 0x00, 0x41, 0x81, 0x1A, 0x7F, 0x81, 0x00};
    EXPECT_EQ(escaped, expected);

    Bytes mib(256, 0);
    const int iMib = BuildNetWkRJcommandMibD4(SNMP_DEFAULT_COMMUNITY, 0x0000C801, 3, table.data(), 4, mib.data(), 256);
    // The MIB form adds 47 bytes of framing and places the escaped command at offset 45.
    ASSERT_EQ(iMib, static_cast<int>(escaped.size()) + 47);
    EXPECT_EQ(Bytes(mib.begin() + 45, mib.begin() + 45 + static_cast<long>(escaped.size())), escaped);

    Bytes net(256, 0);
    const int iNet = BuildNetWkRJcommand(SNMP_DEFAULT_COMMUNITY, 0x0000C801, 3, table.data(), 4, net.data(), 256);
    // The other network form adds 50 bytes, with the command at offset 48 and an outer length byte
    // equal to the total minus 2.
    ASSERT_EQ(iNet, static_cast<int>(escaped.size()) + 50);
    EXPECT_EQ(net[1], escaped.size() + 48);
    EXPECT_EQ(net[29], escaped.size() + 18);
    EXPECT_EQ(net[44], 0x03 + 14);  // counters grow by the unescaped length (table + 10)
    EXPECT_EQ(net[47], 0x00 + 14);
    EXPECT_EQ(Bytes(net.begin() + 48, net.begin() + 48 + static_cast<long>(escaped.size())), escaped);

    // The virtual printer reads the escaped bytes back as the original command in both forms.
    Bytes local(256, 0);
    // The local form of the same arguments is what the virtual printer must recover after undoing
    // the escapes.
    const int iLocal = BuildLocalRJcommand(0x0000C801, 3, table.data(), 4, local.data(), 256);
    local.resize(static_cast<std::size_t>(iLocal));
    for (const Bytes* packet : {&mib, &net}) {
        const int n = packet == &mib ? iMib : iNet;
        const auto request = sim::printer::parse_snmp_request(View(*packet).substr(0, static_cast<std::size_t>(n)));
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->command, std::string(View(local)));
    }
}

TEST(RJcommand, NetworkFormsRefuseTablesTooLongForTheirLayoutAndSmallBuffers) {
    struct Case {
        const char* name;
        bool mib;
        int table;       // bytes below 0x80, so escaped length = table + 10
        int dest;
        bool built;
    };
    // With bytes that need no escape, the MIB form is 72 + 10 + 47 = 129 bytes at the longest and
    // the other form 69 + 10 + 50 = 129, so both stop where the outer length byte reaches 127; a
    // 255-byte destination is refused even for a four-byte table.
    const std::vector<Case> cases = {
        {"mib longest", true, 72, 256, true},   {"mib too long", true, 73, 256, false},
        {"net longest", false, 69, 256, true},  {"net too long", false, 70, 256, false},
        {"mib small buffer", true, 4, 255, false}, {"net small buffer", false, 4, 255, false},
        {"mib 246-byte table", true, 246, 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes table(static_cast<std::size_t>(c.table), 0x20);
        Bytes dest(300, 0xEE);
        const int n = c.mib ? BuildNetWkRJcommandMibD4(SNMP_DEFAULT_COMMUNITY, 0, 1, table.data(), c.table, dest.data(), c.dest)
                            : BuildNetWkRJcommand(SNMP_DEFAULT_COMMUNITY, 0, 1, table.data(), c.table, dest.data(), c.dest);
        EXPECT_EQ(n > 0, c.built) << n;
        if (n > 0) {
            // A built packet keeps its outer length in the one-byte form.
            EXPECT_LT(dest[1], 0x80);
        }
        // No byte from offset 256 on is touched in any case.
        for (std::size_t i = 256; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xEE);
    }
}

// A response as the virtual printer sends it: the value is 0x00 followed by the reply.
Bytes SimResponse(const std::string& reply) {
    // Any raw command serves as the request; only the reply's size matters to this test.
    const auto request = sim::printer::wrap_raw_command(std::string("pe\x01\x00\x01", 5));
    return B(sim::printer::snmp_response(request, reply));
}

TEST(ParseSnmpResponse, ReadsTheVirtualPrintersResponsesShortAndLong) {
    // Replies of 200 and 300 bytes push the message past 127 bytes into the long length form,
    // while 1 and 9 stay in the short form.
    for (const std::size_t size : {1u, 9u, 200u, 300u}) {
        SCOPED_TRACE(size);
        const std::string reply(size, 'r');
        const Bytes packet = SimResponse(reply);
        const auto response = ParseSnmpResponse(packet.data(), packet.size());
        ASSERT_TRUE(response.has_value());
        // 0xA2 is the GetResponse PDU tag.
        EXPECT_EQ(response->m_byPduTag, 0xA2);
        EXPECT_EQ(response->m_byErrorStatus, 0);
        ASSERT_EQ(response->m_aBindings.size(), 1u);
        EXPECT_EQ(response->m_aBindings[0].m_vecValue, B(std::string(1, '\0') + reply));
    }
}

// A response with the given bindings and PDU fields, lengths in the short form.
Bytes Tlv(std::uint8_t tag, const Bytes& value) {
    // Short form only: the length goes into one byte, so values must stay under 128 bytes.
    Bytes out = {tag, static_cast<std::uint8_t>(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Response(const Bytes& version, std::uint8_t status, const Bytes& bindings) {
    // Request id 1, the given error status, error index 0, then the bindings sequence.
    const Bytes pdu = Tlv(0xA2, Cat({Tlv(2, {1}), Tlv(2, {status}), Tlv(2, {0}), Tlv(0x30, bindings)}));
    return Tlv(0x30, Cat({Tlv(2, version), Tlv(4, B("public")), pdu}));
}
// One binding: a two-byte identifier and an octet-string value starting with 0, like the virtual
// printer's replies.
const Bytes kBinding = Tlv(0x30, Cat({Tlv(6, {0x2B, 6}), Tlv(4, {0, 'o', 'k'})}));

TEST(ParseSnmpResponse, AcceptsLongLengthsAndRefusesMalformedForms) {
    const Bytes good = Response({0}, 0, kBinding);
    // The same message with the outer length in the long form of one to four bytes.
    const auto longForm = [&](int bytes) {
        // 0x80 plus the count of length bytes, then the content length, most significant byte
        // first; good.size() - 2 is that length because good uses a one-byte length.
        Bytes out = {0x30, static_cast<std::uint8_t>(0x80 | bytes)};
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((good.size() - 2) >> (8 * i)));
        out.insert(out.end(), good.begin() + 2, good.end());
        return out;
    };
    Bytes indefinite = good;
    indefinite[1] = 0x80;
    // Five length bytes, even with leading zeros, exceed the four that the long-form cases show
    // are accepted.
    Bytes fiveBytes = {0x30, 0x85, 0, 0, 0, 0, static_cast<std::uint8_t>(good.size() - 2)};
    fiveBytes.insert(fiveBytes.end(), good.begin() + 2, good.end());
    // A four-byte length far beyond the bytes that actually follow.
    Bytes hugeLength = {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xF0};
    hugeLength.insert(hugeLength.end(), good.begin() + 2, good.end());
    Bytes nested = Tlv(4, {'x'});
    // Twenty sequences nested around one octet string, deeper than the parser allows.
    for (int i = 0; i < 20; ++i) nested = Tlv(0x30, nested);
    struct Case {
        const char* name;
        Bytes packet;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"short form", good, true},
        {"long form 1", longForm(1), true},
        {"long form 4", longForm(4), true},
        {"trailing bytes ignored", Cat({good, {0, 0}}), true},
        {"error status kept", Response({0}, 2, kBinding), true},
        {"no binding", Response({0}, 0, {}), true},
        {"length 0x80", indefinite, false},
        {"five length bytes", fiveBytes, false},
        {"length past the end", hugeLength, false},
        {"cut short", Bytes(good.begin(), good.end() - 1), false},
        {"two-byte version", Response({0, 0}, 0, kBinding), false},
        {"binding not a sequence", Response({0}, 0, Tlv(4, {1})), false},
        {"binding without value", Response({0}, 0, Tlv(0x30, Tlv(6, {1}))), false},
        {"nesting too deep", Response({0}, 0, nested), false},
        {"not a sequence", Tlv(0x31, Bytes(good.begin() + 2, good.end())), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = ParseSnmpResponse(c.packet.data(), c.packet.size());
        EXPECT_EQ(response.has_value(), c.accepted);
    }
    // cases[4] is the error-status case, so reordering the table breaks this check; a nonzero
    // status must be kept in the result, not turned into a refusal.
    const auto withError = ParseSnmpResponse(cases[4].packet.data(), cases[4].packet.size());
    ASSERT_TRUE(withError.has_value());
    EXPECT_EQ(withError->m_byErrorStatus, 2);
}

}  // namespace
}  // namespace vqr::test
