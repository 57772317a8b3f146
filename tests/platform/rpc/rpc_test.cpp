/*
 * Tests the RPC stack piece by piece and then end to end: UUID text and wire form, NDR encoding
 * and its refusal of malformed counts, PDU headers, string bindings, then real calls between a
 * Client and a Server over the local socket and over the TCP-carried pipe transport. Several tests
 * steer the code under test through the environment: VQR_RPC_PIPE_PORT gives the pipe port and
 * VQR_ROOT the folder holding the pipe secret, so each test sets them before it builds a Client or
 * Server. A hand-written impostor server and a raw socket client check that both ends of the pipe
 * demand proof of the shared secret. A pcap written here lets tshark confirm that the PDUs read as
 * DCE/RPC.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/local_socket.h"
#include "platform/core/text.h"
#include "platform/rpc/binding.h"
#include "platform/rpc/client.h"
#include "platform/rpc/ndr.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/server.h"
#include "platform/rpc/transport.h"
#include "tests/platform/rpc/rpc_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::platform::rpc {
namespace {

using vqr::test::rpc::binding;
using vqr::test::rpc::EchoDispatcher;
using vqr::test::rpc::kIface;

TEST(RpcUuid, ParsesToWireOrderAndBack) {
    const auto u = Uuid::parse("749286B0-bbf4-11d2-b3c8-0090cc003031");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->wire[0], 0xb0);  // first field little-endian on the wire
    EXPECT_EQ(u->wire[4], 0xf4);
    EXPECT_EQ(u->wire[8], 0xb3);  // last eight bytes as written
    // to_string always gives lowercase, so the mixed-case input does not come back as written.
    EXPECT_EQ(u->to_string(), "749286b0-bbf4-11d2-b3c8-0090cc003031");
    // The bad inputs are an empty string, a missing dash with a trailing extra character, and a
    // non-hex digit.
    for (const char* bad : {"", "749286b0bbf4-11d2-b3c8-0090cc003031x", "749286b0-bbf4-11d2-b3c8-0090cc00303g"})
        EXPECT_FALSE(Uuid::parse(bad).has_value()) << bad;
}

TEST(RpcNdr, WritesAlignedItemsAndReadsThemBack) {
    NdrWriter w;
    w.byte_array("abc");  // 12 bytes of counts + 3 bytes
    w.u32(7);             // aligned to 16
    w.wide_string(u"Hi");
    ContextHandle h{0, *Uuid::parse("00000001-0002-0003-0405-060708090a0b")};
    w.context(h);
    const std::string& b = w.bytes();
    // The three counts are max count 3, offset 0 and actual count 3, each four bytes
    // little-endian; the data starts at 12, so 'abc' ends at 15 and one zero pad brings the u32 to
    // offset 16.
    EXPECT_EQ(b.substr(0, 12), std::string("\x03\0\0\0\0\0\0\0\x03\0\0\0", 12));
    EXPECT_EQ(b[15], '\0');  // padding before the u32
    EXPECT_EQ(b.substr(16, 4), std::string("\x07\0\0\0", 4));
    NdrReader r(b);
    // The argument is the most elements the reader accepts; the over-the-limit case below declares
    // 32 against 16 and fails.
    EXPECT_EQ(r.byte_array(16), "abc");
    EXPECT_EQ(r.u32(), 7u);
    EXPECT_EQ(r.wide_string(16), u"Hi");
    EXPECT_EQ(r.context(), h);
    EXPECT_TRUE(r.at_end());
}

TEST(RpcNdr, RefusesMalformedData) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", std::string("\x05\0\0\0\0\0\0\0\x05\0\0\0ab", 14)},
        {"actual differs from max", std::string("\x02\0\0\0\0\0\0\0\x01\0\0\0a", 13)},
        {"nonzero offset", std::string("\x01\0\0\0\x01\0\0\0\x01\0\0\0a", 13)},
        {"over the limit", std::string("\x20\0\0\0\0\0\0\0\x20\0\0\0", 12) + std::string(32, 'x')},
    };
    // Each case breaks one rule of the counts: "short" declares 5 bytes but carries 2, the next
    // sets max 2 and actual 1, the next sets offset 1, and the last declares 32 against the limit
    // of 16.
    for (const auto& c : cases) {
        NdrReader r(c.bytes);
        r.byte_array(16);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.u32(), 0u) << c.name;  // failure sticks
    }
    // A string must end with its only terminator.
    const std::string noTerminator("\x01\0\0\0\0\0\0\0\x01\0\0\0a\0", 14);
    // The counts announce one 16-bit unit and that unit is 'a', so the string has no zero
    // terminator and the read must fail.
    NdrReader unterminated(noTerminator);
    unterminated.wide_string(8);
    EXPECT_FALSE(unterminated.ok());
}

TEST(RpcPdu, EncodesAndDecodesEveryType) {
    const std::string bind = encode(Bind{3, 0, kIface, ndr_syntax()});
    // The encoded bind is 72 bytes; byte 2 of every header is the packet type, 11 for a bind, the
    // same value tshark reports further down.
    ASSERT_EQ(bind.size(), 72u);
    EXPECT_EQ(bind[2], 11);
    const auto b = decode_bind(bind);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->abstract, kIface);
    EXPECT_EQ(b->transfer, ndr_syntax());

    // Acks and naks both decode through decode_bind_answer, so a caller reads accepted without
    // first checking which type arrived.
    for (bool accepted : {true, false}) {
        const auto ack = decode_bind_answer(encode_bind_ack(4, accepted, "\\PIPE\\x"));
        ASSERT_TRUE(ack.has_value());
        EXPECT_EQ(ack->accepted, accepted);
    }
    EXPECT_FALSE(decode_bind_answer(encode_bind_nak(5))->accepted);

    const auto req = decode_request(encode(Request{9, 0, 15, kFirstFrag | kLastFrag, "stub"}));
    ASSERT_TRUE(req.has_value());
    EXPECT_EQ(req->opnum, 15);
    EXPECT_EQ(req->stub, "stub");
    const auto resp = decode_response(encode(Response{9, 0, kLastFrag, "out"}));
    ASSERT_TRUE(resp.has_value());
    EXPECT_EQ(resp->stub, "out");
    EXPECT_EQ(resp->flags, kLastFrag);
    EXPECT_EQ(decode_fault(encode(Fault{9, kNcaOpRangeError}))->status, kNcaOpRangeError);
    EXPECT_FALSE(decode_response(encode(Fault{9, 1})).has_value());  // wrong type
}

TEST(RpcPdu, RefusesBadHeaders) {
    const std::string good = encode(Request{1, 0, 1, kFirstFrag | kLastFrag, "x"});
    auto with = [&](std::size_t at, char value) {
        std::string b = good;
        b[at] = value;
        return b;
    };
    // Each copy of a valid request changes one header byte: 0 the version, 4 the data
    // representation, 10 the authentication length, 8 the low byte of the fragment length; any one
    // of them is enough for parse_header to refuse it.
    EXPECT_FALSE(parse_header(with(0, 4)).has_value());     // version
    EXPECT_FALSE(parse_header(with(4, 0)).has_value());     // big-endian data representation
    EXPECT_FALSE(parse_header(with(10, 1)).has_value());    // authentication trailer
    EXPECT_FALSE(parse_header(with(8, 2)).has_value());     // fragment shorter than a header
    EXPECT_FALSE(decode_request(good.substr(0, 20)).has_value());  // cut short
}

TEST(RpcBinding, ComposesAndParsesStringBindings) {
    // The endpoint goes in brackets after the host, and the brackets are left out when the
    // endpoint is empty.
    EXPECT_EQ(compose_string_binding("ncacn_np", "srv", "\\pipe\\X"), "ncacn_np:srv[\\pipe\\X]");
    EXPECT_EQ(compose_string_binding("ncalrpc", "", ""), "ncalrpc:");
    struct Case {
        const char* text;
        std::uint32_t status;
    } cases[] = {
        {"ncacn_np:srv[\\pipe\\X]", RPC_S_OK},
        {"ncalrpc:", RPC_S_OK},
        {"ncalrpc:[ep]", RPC_S_OK},
        {"ncacn_np:[\\pipe\\X]", RPC_S_INVALID_STRING_BINDING},
        {"ncacn_np:srv", RPC_S_INVALID_STRING_BINDING},
        {"ncacn_ip_tcp:srv[135]", RPC_S_PROTSEQ_NOT_SUPPORTED},
        {"garbage", RPC_S_INVALID_STRING_BINDING},
        {"ncalrpc:[ep", RPC_S_INVALID_STRING_BINDING},
    };
    // ncacn_np needs both a host and an endpoint, ncalrpc needs neither, an unclosed bracket is
    // malformed, and a well-formed binding of another protocol sequence is reported as unsupported
    // rather than invalid.
    for (const auto& c : cases) {
        Binding b;
        EXPECT_EQ(Binding::from_string(c.text, b), c.status) << c.text;
    }
    const std::string name = computer_name();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name, ascii_upper(name));
}

TEST(RpcClientServer, CallsOverBothTransports) {
    EchoDispatcher dispatcher;
    Server server(kIface, 3, dispatcher);
    ASSERT_TRUE(server.listen_local(""));
    // Port 0 lets the system pick a free port; listen_pipe returns the port it bound, or 0 on
    // failure, and the pipe client learns it through VQR_RPC_PIPE_PORT.
    const std::uint16_t port = server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0);
    ASSERT_NE(port, 0);
    ::setenv("VQR_RPC_PIPE_PORT", std::to_string(port).c_str(), 1);

    // 20001 bytes force several fragments in each direction, and the reversed result shows
    // reassembly kept the order.
    const std::string big(20000, 'b');  // several fragments each way
    for (const char* text : {"ncalrpc:", "ncacn_np:127.0.0.1[\\pipe\\TEST]"}) {
        SCOPED_TRACE(text);
        Client client(binding(text), kIface, 5000);
        EXPECT_EQ(client.call(0, "abc"), "cba");
        EXPECT_EQ(client.call(0, big + "a"), "a" + big);
        EXPECT_FALSE(client.call(1, "x").has_value());  // a fault keeps the association
        EXPECT_EQ(client.status(), kRpcXBadStubData);
        // Opnum 7 never reaches EchoDispatcher, which would echo it; the server answers with an
        // op-range fault instead.
        EXPECT_FALSE(client.call(7, "x").has_value());
        EXPECT_EQ(client.status(), kNcaOpRangeError);
        // The same client still completes a call after two faults in a row.
        EXPECT_EQ(client.call(0, "xy"), "yx");
    }
    server.stop();
    // One disconnection per transport, since each loop pass ended its client's association.
    EXPECT_EQ(dispatcher.disconnects, 2);
}

TEST(RpcClientServer, FailsCleanlyWithoutAServerOrWithAnotherInterface) {
    ::setenv("VQR_RPC_PIPE_PORT", "1", 1);
    for (const char* text : {"ncalrpc:", "ncacn_np:127.0.0.1[\\pipe\\TEST]", "ncacn_np:no.such.host.invalid[\\pipe\\X]"}) {
        Client client(binding(text), kIface, 2000);
        EXPECT_FALSE(client.call(0, "a").has_value()) << text;
        EXPECT_EQ(client.status(), RPC_S_SERVER_UNAVAILABLE) << text;
    }
    EchoDispatcher dispatcher;
    Server server(kIface, 3, dispatcher);
    const std::uint16_t port = server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0);
    ::setenv("VQR_RPC_PIPE_PORT", std::to_string(port).c_str(), 1);
    // The server listens only under \pipe\TEST, so another pipe name is refused as though no
    // server were there.
    Client wrongPipe(binding("ncacn_np:127.0.0.1[\\pipe\\OTHER]"), kIface, 2000);
    EXPECT_FALSE(wrongPipe.call(0, "a").has_value());
    EXPECT_EQ(wrongPipe.status(), RPC_S_SERVER_UNAVAILABLE);
    // Only the major version differs, and that alone makes the bind fail with an unknown
    // interface.
    SyntaxId other = kIface;
    other.major = 2;
    Client wrongInterface(binding("ncacn_np:127.0.0.1[\\pipe\\TEST]"), other, 2000);
    EXPECT_FALSE(wrongInterface.call(0, "a").has_value());
    EXPECT_EQ(wrongInterface.status(), RPC_S_UNKNOWN_IF);
}

// Points VQR_ROOT at a fresh private folder: another root stands for another user's files.
std::filesystem::path use_root(const std::filesystem::path& root) {
    // owner_all replaces the whole mode, so only the owner can enter the folder.
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    ::setenv("VQR_ROOT", root.c_str(), 1);
    return root;
}

// Loops over short reads; false on end of stream or any error, with whatever arrived left in out.
bool read_exact(int fd, char* out, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, out, n, 0);
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// Reads the header first, then as many more bytes as its fragment length announces; nullopt on a
// short read or a refused header.
std::optional<std::string> read_one_pdu(int fd) {
    std::string pdu(kHeaderSize, '\0');
    if (!read_exact(fd, pdu.data(), kHeaderSize)) return std::nullopt;
    const auto header = parse_header(pdu);
    if (!header) return std::nullopt;
    // parse_header refuses a fragment length shorter than a header, so subtracting kHeaderSize
    // cannot wrap.
    pdu.resize(header->fragLength);
    if (!read_exact(fd, pdu.data() + kHeaderSize, header->fragLength - kHeaderSize)) return std::nullopt;
    return pdu;
}

// A pipe server that knows no secret: it opens any pipe, accepts any bind and answers every
// call with forged data.
void serve_as_impostor(int fd) {
    // The open is a four-byte tag, a little-endian 16-bit name length and the name, the same
    // layout the raw client below writes; four zero bytes answer it as accepted.
    char head[6];
    if (!read_exact(fd, head, sizeof head)) return;
    std::string name(static_cast<unsigned char>(head[4]) | static_cast<unsigned char>(head[5]) << 8, '\0');
    if (!read_exact(fd, name.data(), name.size()) || !write_all(fd, std::string(4, '\0'))) return;
    const auto bind = read_one_pdu(fd);
    const auto decoded = bind ? decode_bind(*bind) : std::nullopt;
    // Any bind that decodes is accepted under its own call id, whatever interface it names.
    if (!decoded || !write_all(fd, encode_bind_ack(decoded->callId, true, ""))) return;
    while (const auto pdu = read_one_pdu(fd)) {
        const auto request = decode_request(*pdu);
        // Each request gets one single-fragment response under its call id until the client stops
        // sending.
        if (!request || !write_all(fd, encode(Response{request->callId, 0, kFirstFrag | kLastFrag, "forged"}))) return;
    }
}

TEST(RpcPipeProof, ClientRefusesAServerThatCannotProveTheSecret) {
    // Port 0 again: the listener takes any free loopback port and the client is pointed at it.
    UniqueFd listener = listen_tcp("127.0.0.1", 0);
    ASSERT_TRUE(listener);
    ::setenv("VQR_RPC_PIPE_PORT", std::to_string(bound_port(listener.get())).c_str(), 1);
    std::thread impostor([&] {
        // The timeouts let the impostor thread give up once the client stops talking, so the join
        // below returns.
        UniqueFd fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        set_socket_timeouts(fd.get(), 5000, 5000);
        if (fd) serve_as_impostor(fd.get());
    });
    Client client(binding("ncacn_np:127.0.0.1[\\pipe\\TEST]"), kIface, 1000);
    // The forged answer must not come back as a result: the call fails as though no server were
    // reachable.
    EXPECT_FALSE(client.call(0, "abc").has_value());
    EXPECT_EQ(client.status(), RPC_S_SERVER_UNAVAILABLE);
    impostor.join();
}

TEST(RpcPipeProof, ServerRefusesClientsThatCannotProveTheSecret) {
    EchoDispatcher dispatcher;
    Server server(kIface, 3, dispatcher);
    const std::uint16_t port = server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0);
    ASSERT_NE(port, 0);
    ::setenv("VQR_RPC_PIPE_PORT", std::to_string(port).c_str(), 1);

    // A client that opens the pipe without any proof is not let in.
    UniqueFd raw = vqr::test::rpc::connect_loopback(port, 5000);
    ASSERT_TRUE(raw);
    const std::string pipe = "\\pipe\\TEST";
    // The pipe name length goes in two little-endian bytes, and no proof follows the name.
    std::string open = "VQNP";
    open += static_cast<char>(pipe.size());
    open += '\0';
    ASSERT_TRUE(write_all(raw.get(), open + pipe));
    // Filled with ones so a failed read cannot leave four zeros; if the server just closes the
    // connection, the read fails and that counts as refusal too.
    char status[4] = {1, 1, 1, 1};
    if (read_exact(raw.get(), status, sizeof status)) {
        EXPECT_NE(std::string(status, 4), std::string(4, '\0'));
    }

    // Nor is a client of another user, whose secret differs.
    use_root(vqr::test::test_root() / "other");
    // Under the new root the client's secret differs from the server's, so dispatcher.calls stays
    // 0 across both attempts.
    Client other(binding("ncacn_np:127.0.0.1[\\pipe\\TEST]"), kIface, 2000);
    EXPECT_FALSE(other.call(0, "abc").has_value());
    EXPECT_EQ(dispatcher.calls, 0);
}

TEST(RpcPipeProof, TheSecretIsPrivateToTheUser) {
    EchoDispatcher dispatcher;
    {
        // The server ends with this scope, but the key it wrote under the test root stays on disk.
        Server server(kIface, 3, dispatcher);
        ASSERT_NE(server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0), 0);
    }
    const auto key = vqr::test::test_root() / "rpc" / "pipe.key";
    struct stat st{};
    ASSERT_EQ(::lstat(key.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // A secret others may read proves nothing: no server listens with it.
    ::chmod(key.c_str(), 0640);
    Server exposed(kIface, 3, dispatcher);
    EXPECT_EQ(exposed.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0), 0);
}

TEST(RpcLocal, ASecondServerCannotTakeOverALiveEndpoint) {
    EchoDispatcher first, second, third;
    // Held in a unique_ptr so it can be destroyed midway, freeing the endpoint while the test goes
    // on.
    auto first_server = std::make_unique<Server>(kIface, 3, first);
    ASSERT_TRUE(first_server->listen_local("ep"));
    Server second_server(kIface, 3, second);
    // The endpoint is live, so the second listen fails and the client reaches the first server
    // only.
    EXPECT_FALSE(second_server.listen_local("ep"));
    Client client(binding("ncalrpc:[ep]"), kIface, 5000);
    EXPECT_EQ(client.call(0, "ab"), "ba");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);

    // Once its server has ended, the endpoint is free again.
    first_server.reset();
    Server third_server(kIface, 3, third);
    ASSERT_TRUE(third_server.listen_local("ep"));
    Client later(binding("ncalrpc:[ep]"), kIface, 5000);
    EXPECT_EQ(later.call(0, "cd"), "dc");
    EXPECT_EQ(third.calls, 1);
}

TEST(RpcLocal, ServesUnderALongRoot) {
    // The root alone is over 240 characters and the endpoint adds 150, more than a Unix socket
    // address can hold on Linux.
    use_root(vqr::test::test_root() / std::string(120, 'r') / std::string(120, 'o'));
    EchoDispatcher dispatcher;
    Server server(kIface, 3, dispatcher);
    const std::string longEndpoint(150, 'e');
    ASSERT_TRUE(server.listen_local(""));
    ASSERT_TRUE(server.listen_local(longEndpoint));
    for (const std::string& text : {std::string("ncalrpc:"), "ncalrpc:[" + longEndpoint + "]"}) {
        Client client(binding(text.c_str()), kIface, 5000);
        EXPECT_EQ(client.call(0, "abc"), "cba") << text;
    }
}

// Wraps PDUs into TCP segments of a pcap file so that tshark's DCE/RPC dissector reads them.
std::string pcap_of(const std::vector<std::pair<bool, std::string>>& pdus) {
    std::string out;
    // put writes little-endian for the pcap headers; put_be writes network order for the IP and
    // TCP headers.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put_be = [](std::string& s, std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Global pcap header: magic, version 2.4, zero time zone and accuracy, snapshot length 65535,
    // then the link type.
    put(0xa1b2c3d4, 4);
    put(2, 2);
    put(4, 2);
    put(0, 4);
    put(0, 4);
    put(65535, 4);
    put(101, 4);  // raw IPv4
    // seq[0] is the client's next sequence number and seq[1] the server's; each segment
    // acknowledges the other side's, and adding the payload size keeps the stream without gaps, so
    // the 72-byte bind moves the client from 1000 to 1072.
    std::uint32_t seq[2] = {1000, 5000};
    for (const auto& [toServer, pdu] : pdus) {
        std::string tcp;
        // Client port 40000 and server port 4455, the port tshark is told below to read as
        // DCE/RPC.
        put_be(tcp, toServer ? 40000 : 4455, 2);
        put_be(tcp, toServer ? 4455 : 40000, 2);
        put_be(tcp, seq[toServer ? 0 : 1], 4);
        put_be(tcp, seq[toServer ? 1 : 0], 4);
        put_be(tcp, 0x5018, 2);  // header length 20, PSH ACK
        put_be(tcp, 65535, 2);
        // Checksum and urgent pointer are both zero.
        put_be(tcp, 0, 4);
        seq[toServer ? 0 : 1] += static_cast<std::uint32_t>(pdu.size());
        std::string ip;
        // 0x4500 is IPv4 with a 20-byte header; the total length counts both headers and the
        // payload.
        put_be(ip, 0x4500, 2);
        put_be(ip, static_cast<std::uint32_t>(20 + tcp.size() + pdu.size()), 2);
        put_be(ip, 0, 4);
        // TTL 64 and protocol 6 for TCP; the header checksum stays zero.
        put_be(ip, 0x4006, 2);
        put_be(ip, 0, 2);
        put_be(ip, toServer ? 0x7f000001 : 0x7f000002, 4);
        put_be(ip, toServer ? 0x7f000002 : 0x7f000001, 4);
        const std::string frame = ip + tcp + pdu;
        // Record header: zero timestamp, then the captured and original lengths, both the whole
        // frame.
        put(0, 4);
        put(0, 4);
        put(static_cast<std::uint32_t>(frame.size()), 4);
        put(static_cast<std::uint32_t>(frame.size()), 4);
        out += frame;
    }
    return out;
}

TEST(RpcWire, TsharkReadsOurPdusAsTheInterfaceAndOperations) {
    const std::filesystem::path tshark = "/usr/bin/tshark";
    if (!std::filesystem::exists(tshark)) GTEST_SKIP() << "tshark is not installed";
    const std::string file = (test::test_root() / "rpc.pcap").string();
    // The four PDUs are one bind exchange and one call of opnum 15 under call id 2.
    std::ofstream(file, std::ios::binary) << pcap_of({
        {true, encode(Bind{1, 0, kIface, ndr_syntax()})},
        {false, encode_bind_ack(1, true, "\\PIPE\\KALMO_PM_RPCV2_01")},
        {true, encode(Request{2, 0, 15, kFirstFrag | kLastFrag, std::string(44, '\0')})},
        {false, encode(Response{2, 0, kFirstFrag | kLastFrag, std::string(28, '\0')})},
    });
    // With -T fields tshark prints one line per packet: type, bound interface UUID, opnum and
    // expert notes, separated by tabs.
    auto result = test::run_program(tshark, {"-r", file, "-d", "tcp.port==4455,dcerpc", "-T", "fields", "-e",
                                             "dcerpc.pkt_type", "-e", "dcerpc.cn_bind_to_uuid", "-e", "dcerpc.opnum",
                                             "-e", "_ws.expert"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("11\t749286b0-bbf4-11d2-b3c8-0090cc003031"), std::string::npos) << result.out;
    // Type 0 is the request and 2 the response; the response shows opnum 15 only if tshark tied it
    // to its request.
    EXPECT_NE(result.out.find("0\t\t15"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("2\t\t15"), std::string::npos) << result.out;
    // A "Malformed" expert note would mean the dissector met a length or field it could not read.
    EXPECT_EQ(result.out.find("Malformed"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vqr::platform::rpc
