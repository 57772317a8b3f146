// Our wrapped packets as a protocol analyser sees them: written into a capture file (raw IPv4,
// UDP to port 161) and decoded by tshark, when it is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/snmp.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, as the capture file header and the record headers are written.
void PutLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
// Big-endian network order for the IPv4 and UDP header fields; only the low 16 bits of v are used.
void PutBe16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}

// One record: an IPv4 header (checksum filled) and a UDP header (no checksum) around the packet.
std::string Record(const Bytes& packet) {
    std::string udp;
    PutBe16(udp, 40000);
    PutBe16(udp, 161);
    // The UDP length counts its own eight-byte header plus the packet; a zero checksum is allowed
    // for UDP over IPv4 and means none.
    PutBe16(udp, static_cast<std::uint32_t>(8 + packet.size()));
    PutBe16(udp, 0);
    udp.append(packet.begin(), packet.end());
    std::string ip = {'\x45', '\x00'};
    // The total length counts the 20-byte IPv4 header plus the whole UDP part.
    PutBe16(ip, static_cast<std::uint32_t>(20 + udp.size()));
    // The rest of the header, with the checksum bytes zero so that the sum below can be taken over
    // all 20 bytes.
    ip += std::string("\x00\x01\x00\x00\x40\x11\x00\x00\x7F\x00\x00\x01\x7F\x00\x00\x01", 16);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) {
        sum += (static_cast<std::uint8_t>(ip[i]) << 8) | static_cast<std::uint8_t>(ip[i + 1]);
    }
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    ip[10] = static_cast<char>((~sum >> 8) & 0xFF);
    ip[11] = static_cast<char>(~sum & 0xFF);
    ip += udp;
    std::string record;
    for (int i = 0; i < 2; ++i) PutLe32(record, 0);  // time stamp
    // Captured and original lengths are both the whole IP datagram, so nothing is cut.
    PutLe32(record, static_cast<std::uint32_t>(ip.size()));
    PutLe32(record, static_cast<std::uint32_t>(ip.size()));
    return record + ip;
}

void WriteCapture(const std::filesystem::path& file, const std::vector<Bytes>& packets) {
    std::string data;
    // The libpcap file header: magic, version 2.4, zone and accuracy 0, snapshot length 65535 and
    // the link type.
    PutLe32(data, 0xA1B2C3D4);
    data += std::string("\x02\x00\x04\x00", 4);
    for (std::uint32_t v : {0u, 0u, 65535u, 101u}) PutLe32(data, v);  // 101: raw IP
    for (const Bytes& p : packets) data += Record(p);
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::filesystem::path FindTshark() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        const auto path = std::filesystem::path(dir) / "tshark";
        if (std::filesystem::exists(path)) return path;
    }
    return {};
}

// The three cases cover a wrapped status command and both network rj forms, the latter built from
// the same two table bytes.
TEST(SnmpCapture, TsharkDecodesOurPacketsAsSnmpV1GetRequests) {
    const auto tshark = FindTshark();
    // The test is skipped rather than failed on hosts without tshark in either directory.
    if (tshark.empty()) GTEST_SKIP() << "tshark is not installed";
    const Bytes status = {'s', 't', 0x01, 0x00, 0x01};
    const Bytes table = {'J', 0x9A};
    struct Case {
        const char* name;
        Bytes packet;
        std::string oid;
    };
    std::vector<Case> cases = {
        {"status request", Bytes(256), "1.3.6.1.4.1.2929.1.2.2.44.1.1.2.1.115.116.1.0.1"},
        {"rj behind a print server", Bytes(256), "1.3.6.1.4.1.2929.1.2.2.44.1.1.2.1.114.106.8.0.0.1.129.0.0.0.74.154"},
        {"rj reached directly", Bytes(256), "1.3.6.1.4.1.2929.1.2.2.40.1.1.2.15.8.0.12.114.106.8.0.0.1.129.0.0.0.74.154"},
    };
    const std::vector<int> sizes = {
        MakeSnmpPacket(SNMP_DEFAULT_COMMUNITY, status.data(), 5, cases[0].packet.data(), 256),
        BuildNetWkRJcommandMibD4(SNMP_DEFAULT_COMMUNITY, 0x81, 1, table.data(), 2, cases[1].packet.data(), 256),
        BuildNetWkRJcommand(SNMP_DEFAULT_COMMUNITY, 0x81, 1, table.data(), 2, cases[2].packet.data(), 256),
    };
    std::vector<Bytes> packets;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each builder returns the packet's length, which must be positive; the buffers are then
        // cut down to it.
        ASSERT_GT(sizes[i], 0) << cases[i].name;
        cases[i].packet.resize(static_cast<std::size_t>(sizes[i]));
        packets.push_back(cases[i].packet);
    }
    const auto capture = test_root() / "snmp.pcap";
    WriteCapture(capture, packets);
    // tshark prints one line per packet with the version, the get-request element and the
    // identifier, joined by a bar.
    const auto result = run_program(tshark, {"-r", capture.string(), "-T", "fields", "-e", "snmp.version", "-e",
                                               "snmp.get_request_element", "-e", "snmp.name", "-E", "separator=|"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> lines;
    std::string line;
    // Lines are split on newline and empty lines are dropped, so exactly one line per packet is
    // expected.
    for (char c : result.out) {
        if (c != '\n') {
            line += c;
        } else if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
    }
    ASSERT_EQ(lines.size(), cases.size()) << result.out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // version 0 is SNMPv1; the request element is present only for a GetRequest.
        EXPECT_EQ(lines[i], "0|1|" + cases[i].oid);
    }
}

}  // namespace
}  // namespace vqr::test
