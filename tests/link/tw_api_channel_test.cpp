// Channel selection, opening and the per-channel calls on the real virtual printer.
#include "link/tw_api_channel.h"

#include <climits>
#include <string>
#include <vector>

#include "link/detail_tw_status.h"
#include "link/tw_api_ex.h"
#include "link/tw_stat_channel.h"
#include "sim/printer/snmp.h"
#include "sim/printer/state_store.h"
#include "tests/link/link_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

using sim::printer::Channel;
using sim::printer::Fault;
using sim::printer::PrinterState;

using TwApiChannelTest = BoundLinkTest;

// Each case replaces the virtual printer's channel list and checks which channel a walk of
// EnumStatusChannel's preference list settles on, together with the mode recorded for it.
TEST_F(TwApiChannelTest, TheStatusWalkTakesTheFirstChannelWhoseModeHoldsTheStatusBits) {
    struct Case {
        const char* name;
        std::vector<Channel> channels;
        std::uint32_t chosen;
        std::int16_t mode;
    };
    // Trace of the third case: 0x00000004 is absent. The first 0x10000005 entry has mode 3, so it
    // is passed over and the mode 7 entry behind it is never looked at. 0x10010003 and 0x10000003
    // are absent, and 0x02000001 with mode 4 is taken. In the network case mode 0x8007 read as a
    // signed 16-bit value is 32775 - 65536 = -32761.
    const std::vector<Case> cases = {
        {"command-only 0x10000005 is passed over", {{0x10000005, 0x0003, {}}, {0x10010003, 0x0004, {}}}, 0x10010003, 4},
        {"network printer", {{0x00000004, 0x8007, {}}, {0x10000005, 0x8007, {}}}, 0x00000004, -32761},
        // The first entry of an identifier decides even when a later one would match.
        {"first equal identifier decides", {{0x10000005, 0x0003, {}}, {0x10000005, 0x0007, {}}, {0x02000001, 4, {}}},
         0x02000001, 4},
        {"no status channel", {{0x10000005, 0x0003, {}}, {0x30000000, 0x0004, {}}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPrinter(kPrinter, [&](PrinterState& s) { s.channels = c.channels; });
        // A fresh object per case, built with channel and mode 0, so no selection carries over
        // from the previous case.
        CTwApiChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0, 0);
        EXPECT_EQ(channel.ChooseStatusChannel(&CTwApiChannel::EnumStatusChannel), c.chosen);
        EXPECT_EQ(channel.GetSelectedChannel(), c.chosen);
        EXPECT_EQ(channel.GetSelectedMode(), c.mode);
    }
}

// SelectChannel answers 1 when the channel exists and its mode holds the wanted bits. It answers 0
// otherwise and clears the selection. It answers -1 while a handle is open and leaves the
// selection as it was.
TEST_F(TwApiChannelTest, SelectionAnswersOneZeroOrRefusesWhileOpen) {
    CTwApiChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005, TW_MODE_COMMAND);
    EXPECT_EQ(channel.GetSelectedChannel(), 0x10000005u);
    EXPECT_EQ(channel.SelectChannel(0x10010003, TW_MODE_COMMAND), 0);  // mode 4 lacks the command bits
    EXPECT_EQ(channel.GetSelectedChannel(), 0u);
    EXPECT_EQ(channel.GetSelectedMode(), 0);
    // With the selection cleared at 518, OpenChannel has nothing to open and answers 0 instead of
    // a handle.
    EXPECT_EQ(channel.OpenChannel(), 0);  // nothing selected
    EXPECT_EQ(channel.SelectChannel(0x12345678, 0), 0);  // no such channel
    ASSERT_EQ(channel.SelectChannel(0x10000005, TW_MODE_STATUS), 1);
    const int handle = channel.OpenChannel();
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_EQ(channel.GetHandle(), handle);
    // Refused because the handle from 524 is still open; the earlier selection stays in place.
    EXPECT_EQ(channel.SelectChannel(0x10010003, TW_MODE_STATUS), -1);
    EXPECT_EQ(channel.GetSelectedChannel(), 0x10000005u);
    channel.CloseChannel();
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.GetHandle(), 0);
    // Once CloseChannel has reset the handle to 0, the same selection that was refused at 528
    // succeeds.
    EXPECT_EQ(channel.SelectChannel(0x10010003, TW_MODE_STATUS), 1);
}

TEST_F(TwApiChannelTest, StatusAndCommandsTravelOnTheOpenHandleInTheTwoCallManner) {
    CTwApiChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005, TW_MODE_STATUS);
    ASSERT_GT(channel.OpenChannel(), 0);
    int size = 0;
    // The two-call manner: a null buffer gets TW_ERR_MORE_DATA and the needed size, and a second
    // call with a buffer of that size returns the size.
    ASSERT_EQ(channel.GetStatus(nullptr, &size), TW_ERR_MORE_DATA);
    std::string reply(static_cast<std::size_t>(size), '\0');
    ASSERT_EQ(channel.GetStatus(reply.data(), &size), size);
    EXPECT_EQ(reply.substr(0, 10), "@BDC ST2\r\n");

    size = 0;
    // Before anything is sent, the receive has nothing waiting and answers TW_ERR_NO_DATA rather
    // than blocking for a reply.
    EXPECT_EQ(channel.Receive(nullptr, &size, TW_RECEIVE_TIMEOUT), TW_ERR_NO_DATA);
    EXPECT_EQ(channel.Send("pe\x01\x00\x01", 5), 5);
    ASSERT_EQ(channel.Receive(nullptr, &size, TW_RECEIVE_TIMEOUT), TW_ERR_MORE_DATA);
    // The buffer is one byte longer than the announced size; only the first size bytes are
    // compared.
    std::string answer(static_cast<std::size_t>(size) + 1, '\0');
    ASSERT_EQ(channel.Receive(answer.data(), &size, TW_RECEIVE_TIMEOUT), size);
    EXPECT_EQ(answer.substr(0, static_cast<std::size_t>(size)), "pe:01:OK;");
    // A cancelled receive drops the waiting reply.
    EXPECT_EQ(channel.Send("pj\x01\x00\x01", 5), 5);
    // CancelReceive answers 0, and the "pj" reply sent just before is no longer there to receive.
    EXPECT_EQ(channel.CancelReceive(), 0);
    EXPECT_EQ(channel.Receive(nullptr, &size, TW_RECEIVE_TIMEOUT), TW_ERR_NO_DATA);
    channel.CloseChannel();
    EXPECT_EQ(channel.GetStatus(nullptr, &size), -1);  // handle -1: the library refuses it
}

// A library that announces a size no reply can have is refused with the no-memory answers, not
// handed a buffer of that size.
TEST_F(TwApiChannelTest, ASizeBeyondAnyReplyIsRefusedNotAllocated) {
    // kMaxLinkReply + 1 is the smallest size past the limit and INT_MAX the largest an int can
    // announce. Both must take the refusal path on every call faulted below.
    for (const int iSize : {kMaxLinkReply + 1, INT_MAX}) {
        SCOPED_TRACE(iSize);
        SetPrinter("Big", [&](PrinterState& s) {
            s.faults["TWGetDeviceID"].size = iSize;
            s.faults["TWGetAvailableChannel"].size = iSize;
        });
        {
            CTwApi api(&m_base);
            // The refusal answers for the printer-level calls: -1 for the channel query and an
            // empty device ID.
            EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, u"Big"), -1);
            EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, u"Big"), "");
        }
        SetPrinter(kPrinter, [&](PrinterState& s) {
            s.faults["TWGetStatus"].size = iSize;
            s.faults["TWReceive"].size = iSize;
        });
        CTwStatChannel status(&m_base, TW_NAME_PRINTER, kPrinterW.c_str());
        ASSERT_EQ(status.SelectChannel(0x10000005, TW_MODE_STATUS), 1);
        ASSERT_GT(status.OpenChannel(), 0);
        // Both status readers turn the oversized reply into -2 rather than a status.
        EXPECT_EQ(status.GetPrinterStatus(), -2);
        CDetailTwStatus detail(&m_base, TW_NAME_PRINTER, kPrinterW.c_str());
        ASSERT_EQ(detail.SelectChannel(0x10000005, TW_MODE_STATUS), 1);
        ASSERT_GT(detail.OpenChannel(), 0);
        EXPECT_EQ(detail.GetPrinterStatus(), -2);
        CTwApiEx command(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005);
        ASSERT_GT(command.OpenChannel(), 0);
        std::vector<std::uint8_t> reply;
        // The command exchange passes TW_ERR_MORE_DATA through and leaves the reply vector
        // untouched, so it stays empty.
        EXPECT_EQ(command.CommonTWSend(reinterpret_cast<const std::uint8_t*>("pe\x01\x00\x01"), 5, reply), TW_ERR_MORE_DATA);
        EXPECT_TRUE(reply.empty());
    }
}

// Name kind TW_NAME_PORT looks the printer up by port. "net042" finds the printer whose port is
// "NET042", so the lookup ignores letter case. The network printer's status walk picks 0x00000004
// with a negative mode.
TEST_F(TwApiChannelTest, APrinterIsFoundByItsPortForNameKindZero) {
    SetPrinter("Far", [](PrinterState& s) {
        s.port = "NET042";
        s.network = true;
    });
    CTwApiChannel channel(&m_base, TW_NAME_PORT, u"net042", 0, 0);
    EXPECT_EQ(channel.ChooseStatusChannel(&CTwApiChannel::EnumStatusChannel), 0x00000004u);
    EXPECT_LT(channel.GetSelectedMode(), 0);
    EXPECT_GT(channel.OpenChannel(), 0);
    channel.CloseChannel();
}

// Name kind 2 leaves the object without a name: it has no channels, refuses selection and traces
// the failed channel query once. A failing TWInitialize likewise drops the channel passed to the
// constructor, so the walk finds nothing.
TEST_F(TwApiChannelTest, WithoutAUsableLibraryOrAValidNameKindTheObjectStaysEmpty) {
    {
        CTwApiChannel other(&m_base, 2, kPrinterW.c_str(), 0x10000005, TW_MODE_STATUS);
        EXPECT_FALSE(other.HasName());
        EXPECT_EQ(other.TWGetAvailableChannel(), 0);
        EXPECT_EQ(other.SelectChannel(0x10000005, TW_MODE_STATUS), -1);
        EXPECT_EQ(TraceCount("failed TWGetAvailableChannel()\n"), 1);
    }
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWInitialize"] = Fault{-1, 0, false}; });
    CTwApiChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005, TW_MODE_STATUS);
    EXPECT_EQ(channel.IsEnable(), 0);
    EXPECT_FALSE(channel.HasName());
    EXPECT_EQ(channel.GetSelectedChannel(), 0u);
    EXPECT_EQ(channel.ChooseStatusChannel(&CTwApiChannel::EnumStatusChannel), 0u);
}

// Each channel object counts one reference on the shared binding, and separate objects get
// distinct handles.
TEST_F(TwApiChannelTest, EachChannelObjectHoldsOneReferenceOnTheBinding) {
    auto first = std::make_unique<CTwApiChannel>(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005, TW_MODE_STATUS);
    auto second = std::make_unique<CTwApiChannel>(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005, TW_MODE_COMMAND);
    EXPECT_EQ(m_base.GetReferenceCount(), 2);
    ASSERT_GT(first->OpenChannel(), 0);
    ASSERT_GT(second->OpenChannel(), 0);
    EXPECT_NE(first->GetHandle(), second->GetHandle());
    first->CloseChannel();
    first.reset();
    // The second object still holds its reference, so the binding stays loaded; it unloads only
    // when the count reaches zero.
    EXPECT_TRUE(m_base.IsLoaded());
    second->CloseChannel();
    second.reset();
    EXPECT_FALSE(m_base.IsLoaded());
}

// A command wrapped in an SNMPv1 GetRequest under the command identifier prefix.
std::string WrapCommand(const std::string& command) {
    // Every length below is a single byte derived from the command size n. For a 5-byte command
    // the object identifier is 15 + 5 = 20 bytes.
    const auto n = static_cast<char>(command.size());
    // Outer length n + 45: 3 bytes of version, 2 + 6 bytes of community, 2 bytes of PDU header and
    // the n + 32 PDU. The PDU holds three 3-byte integers, 2 bytes of list header and the n + 21
    // list. The list holds 2 header bytes and the n + 19 binding, which is 2 + (n + 15) + 2 for
    // the identifier and the null value.
    std::string packet = {'\x30', static_cast<char>(n + 45), '\x02', '\x01', '\x00', '\x04', '\x06'};
    packet += "public";
    packet += {'\xA0', static_cast<char>(n + 32), '\x02', '\x01', '\x01', '\x02', '\x01', '\x00', '\x02', '\x01', '\x00',
               '\x30', static_cast<char>(n + 21), '\x30', static_cast<char>(n + 19), '\x06', static_cast<char>(n + 15)};
    packet += std::string("\x2B\x06\x01\x04\x01\x96\x71\x01\x02\x02\x2C\x01\x01\x02\x01", 15) + command;
    return packet + std::string("\x05\x00", 2);
}

// Sends one packet and collects the reply in the two-call manner. Distinct texts tell a failed
// send, no reply and a failed read apart from a real reply.
std::string Exchange(CTwApiChannel& channel, const std::string& sent) {
    if (channel.Send(sent.data(), static_cast<int>(sent.size())) != static_cast<int>(sent.size())) return "(send failed)";
    int size = 0;
    const int first = channel.Receive(nullptr, &size, TW_RECEIVE_TIMEOUT);
    if (first == TW_ERR_NO_DATA) return "(nothing)";
    std::string reply(static_cast<std::size_t>(size), '\0');
    if (first != TW_ERR_MORE_DATA || channel.Receive(reply.data(), &size, TW_RECEIVE_TIMEOUT) != size) return "(failed)";
    return reply;
}

// Behind a print server a plain command gets no answer, while wrapped ones get SNMP responses. The
// queued "rj" refusal is consumed by the first reset only.
TEST_F(TwApiChannelTest, BehindAPrintServerOnlyWrappedCommandsAreAnsweredInSnmpResponses) {
    SetPrinter(kPrinter, [](PrinterState& s) {
        s.network = true;
        s.print_server = true;
        s.queued_replies = {{"rj", "rj:BUSY;"}};
    });
    CTwApiChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x00000004, TW_MODE_COMMAND);
    // The device ID comes through the channel object itself and must carry this command list.
    EXPECT_NE(channel.TWGetDeviceID(TW_NAME_PRINTER, kPrinterW.c_str()).find("CMD:VQRL,ST2,D4;"), std::string::npos);
    ASSERT_GT(channel.OpenChannel(), 0);
    EXPECT_EQ(Exchange(channel, std::string("pe\x01\x00\x01", 5)), "(nothing)");
    const std::string status = Exchange(channel, WrapCommand(std::string("st\x01\x00\x01", 5)));
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status[0], '\x30');
    // The second byte is a single-byte length, so a whole response is that length plus the 2
    // header bytes.
    EXPECT_EQ(static_cast<std::size_t>(status[1]) + 2, status.size());
    EXPECT_NE(status.find("@BDC ST2\r\n"), std::string::npos);
    // The queued refusal is used up by the first reset; the next one is accepted.
    const std::string reset = WrapCommand(std::string("rj\x07\x00\x00\x01\x00\x00\x00\x00\x01", 11));
    const std::string busy = Exchange(channel, reset);
    // The value's length 9 covers a leading zero byte plus the 8 bytes of "rj:BUSY;". For "rj:OK;"
    // it is 1 + 6 = 7.
    EXPECT_TRUE(busy.ends_with(std::string("\x04\x09\x00rj:BUSY;", 11))) << busy;
    const std::string ok = Exchange(channel, reset);
    EXPECT_TRUE(ok.ends_with(std::string("\x04\x07\x00rj:OK;", 9))) << ok;
    channel.CloseChannel();
}

// On channel 0x00000004 the reply is the value of the one variable binding of an error-free
// response, without the value's first byte.
TEST_F(TwApiChannelTest, NetworkRepliesComeOnlyFromOneErrorFreeBinding) {
    // Only error status 0, a single binding and a value longer than its first byte yield a reply
    // (9 bytes for "pe:01:OK;"). Every other case answers 0 with an empty reply, yet the packet's
    // error status is still recorded.
    struct Case {
        const char* what;
        std::uint8_t byErrorStatus;
        std::uint8_t byBindings;
        const char* pszAnswer;
        int iResult;
    } cases[] = {
        {"one binding", 0, 1, "pe:01:OK;", 9},
        {"error status 2", 2, 1, "pe:01:OK;", 0},
        {"a value of one byte", 0, 1, "", 0},
        {"two bindings", 0, 2, "pe:01:OK;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPrinter(kPrinter, [&](PrinterState& s) {
            s.network = true;
            s.snmp_error_status = c.byErrorStatus;
            s.snmp_bindings = c.byBindings;
            s.queued_replies = {{"pe", c.pszAnswer}};
        });
        CTwApiEx2 channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), TW_CHANNEL_NETWORK);
        ASSERT_GT(channel.OpenChannel(), 0);
        std::vector<std::uint8_t> reply;
        EXPECT_EQ(channel.CommonTWSend(reinterpret_cast<const std::uint8_t*>("pe\x01\x00\x01"), 5, reply), c.iResult);
        EXPECT_EQ(std::string(reply.begin(), reply.end()), c.iResult > 0 ? c.pszAnswer : "");
        EXPECT_EQ(channel.GetLastPacketErrorStatus(), c.byErrorStatus);
    }
}

// The cartridge-remain request goes wrapped behind a print server, plain on the command channel,
// and nowhere on any other channel.
TEST_F(TwApiChannelTest, TheCartridgeRemainRequestFollowsTheChannel) {
    // An object that was never opened answers TW_ERR_NOT_OPEN before any channel check.
    const std::string answer = "ex:OK;";
    std::vector<std::uint8_t> reply;
    {
        CTwApiEx2 closed(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), TW_CHANNEL_COMMAND);
        EXPECT_EQ(closed.GetKtagReplacementReset(reply), TW_ERR_NOT_OPEN);
    }
    struct Case {
        const char* what;
        bool bPrintServer;
        std::uint32_t dwChannel;
        int iResult;
    } cases[] = {
        {"command channel", false, TW_CHANNEL_COMMAND, 6},
        {"behind a print server", true, TW_CHANNEL_NETWORK, 6},
        {"network channel without a print server", false, TW_CHANNEL_NETWORK, -1},
        {"a status channel", false, 0x10010003, -1},
    };
    // The printer is networked exactly when the case uses the network channel. The wrapped path
    // needs CheckPrintServer to have answered 1 first. A result of 6 is the length of "ex:OK;".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPrinter(kPrinter, [&](PrinterState& s) {
            s.network = c.dwChannel == TW_CHANNEL_NETWORK;
            s.print_server = c.bPrintServer;
            s.queued_replies = {{"ex", answer}};
        });
        CTwApiEx2 channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0);
        ASSERT_EQ(channel.SelectChannel(c.dwChannel, 0), 1);
        ASSERT_GT(channel.OpenChannel(), 0);
        if (c.bPrintServer) {
            ASSERT_EQ(channel.CheckPrintServer(), 1);
        }
        EXPECT_EQ(channel.GetKtagReplacementReset(reply), c.iResult);
        EXPECT_EQ(std::string(reply.begin(), reply.end()), c.iResult > 0 ? answer : "");
        // Only an exchange that went out used the queued answer.
        const auto state = sim::printer::load_printer(TW_NAME_PRINTER, kPrinter);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->queued_replies.empty(), c.iResult > 0);
    }
}

// Packets ahead of the answer on the network channel - a response to another request, a request,
// bytes that are no SNMP message - are dropped while the answer to the wrapped request is awaited.
TEST_F(TwApiChannelTest, AWrappedRequestTakesOnlyTheResponseToItself) {
    // A response under request id 9 built for another request, a request packet and bytes with a
    // sequence tag but no SNMP content all reach the channel ahead of the real answer.
    sim::printer::SnmpRequest other = sim::printer::wrap_raw_command(std::string("st\x01\x00\x01", 5));
    other.request_id = 9;
    SetPrinter(kPrinter, [&](PrinterState& s) {
        s.network = true;
        s.print_server = true;
        s.stray_packets = {sim::printer::snmp_response(other, "@BDC ST2\r\nNOT YOURS"),
                           WrapCommand(std::string("st\x01\x00\x01", 5)), "\x30\x05garbage"};
    });
    CTwApiEx2 channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), TW_CHANNEL_NETWORK);
    ASSERT_GT(channel.OpenChannel(), 0);
    std::vector<std::uint8_t> reply;
    ASSERT_GT(channel.GetPrinterStatus(reply), 0);
    const std::string text(reply.begin(), reply.end());
    // rfind from position 0 returns 0 only when the text starts with the status header.
    EXPECT_EQ(text.rfind("@BDC ST2\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("NOT YOURS"), std::string::npos);
    reply.clear();
    // The stray packets were consumed while waiting, not left behind for the next read.
    EXPECT_EQ(channel.GetPrinterReply(reply), 0) << "nothing more is waiting";
    channel.CloseChannel();
}

// Changes made by the separate vqrsim program must show at the next poll of a channel that stays
// open throughout.
TEST_F(TwApiChannelTest, ARunningMonitorSeesVqrsimChangesAtItsNextPoll) {
    CTwApiChannel channel(&m_base, TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005, TW_MODE_STATUS);
    ASSERT_GT(channel.OpenChannel(), 0);
    const auto poll = [&] {
        int size = 0;
        if (channel.GetStatus(nullptr, &size) != TW_ERR_MORE_DATA) return std::string("(failed)");
        std::string reply(static_cast<std::size_t>(size), '\0');
        return channel.GetStatus(reply.data(), &size) == size ? reply : std::string("(failed)");
    };
    const std::string rendered = poll();
    const auto vqrsim = [](const std::vector<std::string>& words) {
        std::vector<std::string> args = {"--root", test_root().string(), "printer", kPrinter};
        args.insert(args.end(), words.begin(), words.end());
        const auto result = run_program(bin_dir() / "vqrsim", args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
    };
    vqrsim({"reply", "4142"});
    // The reply given as hex digits comes back as the two bytes "AB".
    EXPECT_EQ(poll(), "AB");
    vqrsim({"reply", "--clear"});
    EXPECT_EQ(poll(), rendered);
    // A fault forcing -17 surfaces unchanged as TW_ERR_STATUS_BUSY from the first call of the
    // pair.
    vqrsim({"fault", "TWGetStatus", "return", "-17"});
    int size = 0;
    EXPECT_EQ(channel.GetStatus(nullptr, &size), TW_ERR_STATUS_BUSY);
    vqrsim({"reset"});
    EXPECT_EQ(poll(), rendered);
    channel.CloseChannel();
}

// Indexes 0 to 4 give the preference order. Any index past the list, or a negative one, gives 0,
// which ends a walk.
TEST(EnumStatusChannel, FollowsThePreferenceListAndEndsWithZero) {
    const std::vector<std::pair<int, std::uint32_t>> cases = {
        {0, 0x00000004}, {1, 0x10000005}, {2, 0x10010003}, {3, 0x10000003},
        {4, 0x02000001}, {5, 0},          {6, 0},          {-1, 0},
    };
    for (const auto& [index, channel] : cases) EXPECT_EQ(CTwApiChannel::EnumStatusChannel(index), channel) << index;
}

// Only the first "MDL:" counts. A field without a closing semicolon, or no field at all, gives no
// model. "MDL:;" gives an empty model, which differs from no model.
TEST(ReportedModel, IsTheTextAfterTheFirstModelFieldUpToItsSemicolon) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"MFG:VQR;CMD:VQRL,ST2;MDL:VQR-IJ100;", "VQR-IJ100"},
        {"MDL:A;MDL:B;", "A"},
        {"MFG:VQR;CMD:VQRL;", std::nullopt},
        {"MFG:VQR;MDL:cut short", std::nullopt},
        {"MDL:;", ""},
        {"", std::nullopt},
    };
    for (const auto& [id, model] : cases) EXPECT_EQ(GetReportedModel(id), model) << id;
}

}  // namespace
}  // namespace vqr::test
