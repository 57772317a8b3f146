// The monitoring session exports called the way a polling host calls them, with the virtual
// printer changed between polls.
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/config/target_keys.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/spooler/spooler.h"
#include "tests/monitor_api/session_host.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/refused_writes.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

// The channel number that the default virtual printer lists for local status; Open and the timer
// lookups are expected to land on it.
constexpr std::uint32_t kLocalStatusChannel = 0x10000005;

class Session : public SessionHost {
protected:
    // Ends any session that a test left open, so the next test starts without one; end_ stays null
    // only if SetUp stopped before resolving it.
    void TearDown() override {
        if (end_ != nullptr) end_();
    }
    // The reply the printer gives now, through the one-shot query.
    std::vector<std::uint8_t> RawReply() {
        std::uint8_t* buffer = nullptr;
        const std::u16string name = platform::utf8_to_utf16(kPrinter1);
        const int size = status2_(name.c_str(), &buffer, nullptr);
        std::vector<std::uint8_t> bytes;
        // A size of zero or below leaves the vector empty, and callers read that as no reply.
        if (size > 0) bytes.assign(buffer, buffer + size);
        releaseStatus_(buffer);
        return bytes;
    }
    std::string LastText() {
        std::array<char16_t, 512> text{}, message{};
        if (lastText_(text.data(), text.size(), message.data(), message.size()) != 0) return "<none>";
        return platform::utf16_to_utf8(text.data());
    }
};

TEST_F(Session, PollHandsTheReplyOnAndAnswersItsStatus) {
    // Black first, as the inks below are counted.
    SetPrinter([](sim::printer::PrinterState& s) {
        // The inks are listed by code, then a second field, then the level: black (0x01, level 80)
        // sits at index 0, and the four inks fill indexes 0 to 3.
        s.inks = {{0x01, 0x00, 80, {}}, {0x03, 0x01, 70, {}}, {0x04, 0x02, 60, {}}, {0x05, 0x03, 50, {}}};
    });
    // Read first: the virtual link library closes every channel of the process on each release.
    const std::vector<std::uint8_t> reply = RawReply();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(Open(), kLocalStatusChannel);
    // 1 means the reported model matches kModel; ModelCase shows 2 for a different model and 0
    // when the device ID yields no model.
    EXPECT_EQ(checkModel_(), 1);
    int network = -1;
    // On the local channel the timer is the configured LocalMonitoringTimer of 10, and network is
    // set to 0.
    EXPECT_EQ(timer_(kLocalStatusChannel, &network), 10);
    EXPECT_EQ(network, 0);

    const StatusAnswer a = GetStatus();
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.real, 1);
    EXPECT_EQ(a.simple, 1);
    EXPECT_EQ(a.printing, 1);
    EXPECT_EQ(LastText(), "Ready");
    const RegistryKey target = Target();
    EXPECT_EQ(target.readRaw("Status"), reply);
    EXPECT_EQ(target.readDwordOrMinusOne("Channel"), kLocalStatusChannel);
    // After a successful poll, "ComStatus" 1 marks the stored reply as new.
    EXPECT_EQ(target.readDwordOrMinusOne("ComStatus"), 1u);

    int code = 0, level = 0;
    std::array<char16_t, 128> name{};
    ASSERT_EQ(lastInk_(0, &code, &level, name.data(), name.size()), 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(level, 80);
    EXPECT_EQ(platform::utf16_to_utf8(name.data()), "Black ink cartridge");
    // Index 4 is one past the four inks, so the answer is 1 rather than 0.
    EXPECT_EQ(lastInk_(4, &code, &level, name.data(), name.size()), 1);
    // Three char16_t cannot hold "Black ink cartridge" and its terminator.
    EXPECT_EQ(lastInk_(0, &code, &level, name.data(), 3), -1) << "a name buffer too small is refused";

    // The printer's state changes under the same session: status 0x03 reads as real status 11 and
    // printing state 2 on the next poll.
    SetPrinter([](sim::printer::PrinterState& s) { s.status = 0x03; });
    const StatusAnswer printing = GetStatus();
    EXPECT_EQ(printing.real, 11);
    EXPECT_EQ(printing.printing, 2);
}

TEST_F(Session, ExportsWithoutASessionFail) {
    std::uint32_t channel = 77;
    // Without a session, PrGetChannel answers 1 and zeroes the channel, PrCheckModelID answers 0,
    // and PrGetTimerValue answers -1 without writing network.
    EXPECT_EQ(getChannel_(&channel), 1);
    EXPECT_EQ(channel, 0u);
    EXPECT_EQ(checkModel_(), 0);
    int network = -5;
    EXPECT_EQ(timer_(kLocalStatusChannel, &network), -1);
    EXPECT_EQ(network, -5);
    const StatusAnswer a = GetStatus();
    // PrGetStatus still answers 1 but writes none of its outputs, so they keep StatusAnswer's -2
    // defaults.
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.real, -2) << "outputs stay untouched";
    EXPECT_EQ(a.simple, -2);
}

TEST_F(Session, StartWithMissingNamesOpensNoSession) {
    const std::u16string d = platform::utf8_to_utf16(kDriver), o = u"USB001", m = u"VQR-IJ100";
    // A null or empty printer name makes PrMonitoringStart answer 1; PrGetChannel answering 1
    // afterwards shows that no session was opened.
    EXPECT_EQ(start_(0, nullptr, d.c_str(), o.c_str(), m.c_str(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(start_(0, u"", d.c_str(), o.c_str(), m.c_str(), nullptr, nullptr, nullptr), 1);
    std::uint32_t channel = 0;
    EXPECT_EQ(getChannel_(&channel), 1);
}

TEST_F(Session, SecondStartKeepsTheFirstSession) {
    const std::uint32_t channel = Open();
    EXPECT_EQ(Start(), 0);
    int network = -1;
    // The session's channel is still the one found first.
    EXPECT_EQ(timer_(0, &network), 10);
    EXPECT_EQ(GetStatus().real, 1);
    EXPECT_EQ(channel, kLocalStatusChannel);
    // A single end answers 0 after two starts.
    EXPECT_EQ(end_(), 0);
}

// A reply the target key does not take is not announced as new: the status window would take the
// reply stored before for it.
TEST_F(Session, ReplyThatIsNotStoredIsNotAnnounced) {
    Open();
    ASSERT_EQ(GetStatus().real, 1);
    const std::vector<std::uint8_t> stored = Target().readRaw("Status");
    // "ComStatus" 2 records that the window took the stored reply; the test checks that it stays
    // 2.
    ASSERT_TRUE(Target().writeDword("ComStatus", 2)) << "the window took the reply";
    // From here on, writes of the "Status" value fail, so the next reply cannot be stored.
    ASSERT_NO_FATAL_FAILURE(RefuseValueWrites("Status"));
    SetPrinter([](sim::printer::PrinterState& s) { s.status = 0x03; });
    const StatusAnswer a = GetStatus();
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.real, 11) << "the host still learns the status it read";
    // Both the stored reply and "ComStatus" keep their earlier values, because the new reply was
    // never written.
    EXPECT_EQ(Target().readRaw("Status"), stored);
    EXPECT_EQ(Target().readDwordOrMinusOne("ComStatus"), 2u);
}

// The repeat suppression: the same printing status does not pop up twice in a row.
TEST_F(Session, SamePrintingStatusPopsUpOnce) {
    Open();
    ASSERT_TRUE(Target().writeDword("SoundNotifyEnable", 1));
    // Sound is switched on both in the target key and for entry "501" under its Notify subkey
    // (created here), which lets the first poll answer sound 1.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, *FindTargetKey(kPrinter1, TARGET_KLL) + "\\Notify", true, KEY_ALL_ACCESS).writeDword("501", 1));
    SetPrinter([](sim::printer::PrinterState& s) { s.warnings = {0x20}; });
    const StatusAnswer first = GetStatus();
    EXPECT_EQ(first.real, 32);
    EXPECT_EQ(first.simple, 13);
    EXPECT_EQ(first.printing, 1);
    EXPECT_EQ(first.popup, 1);
    EXPECT_EQ(first.sound, 1);
    // The same status on the very next poll gives neither popup nor sound, even though the real
    // status is still 32.
    const StatusAnswer again = GetStatus();
    EXPECT_EQ(again.real, 32);
    EXPECT_EQ(again.popup, 0);
    EXPECT_EQ(again.sound, 0);

    SetPrinter([](sim::printer::PrinterState& s) { s.warnings.clear(); });
    EXPECT_EQ(GetStatus().real, 1);
    SetPrinter([](sim::printer::PrinterState& s) { s.warnings = {0x20}; });
    EXPECT_EQ(GetStatus().popup, 1) << "a different status in between lets it pop up again";
}

// Failed reads: the substitute status, its "ComStatus" and the stored reply left alone.
struct SubstituteCase {
    const char* name;
    int fault;            // TWGetStatus result
    // The first argument of PrGetStatus; 0 keeps a communication error quiet, as the
    // CommErrorQuiet row shows with simple 11 and "ComStatus" 0.
    int enableErr;
    bool offline;
    int result;
    int simple;           // of the substitute status
    // Expected after the failed poll; the good poll before it leaves 1, so a row expecting 1 means
    // the value is left alone.
    std::uint32_t comStatus;
};

class SessionSubstitute : public Session, public ::testing::WithParamInterface<SubstituteCase> {};

TEST_P(SessionSubstitute, AnswersTheSubstitute) {
    const SubstituteCase& c = GetParam();
    Open();
    // A good first poll stores a reply, so the last check can show that the failed read left that
    // reply as it was.
    ASSERT_EQ(GetStatus().real, 1);
    const std::vector<std::uint8_t> stored = Target().readRaw("Status");
    SetPrinter([&](sim::printer::PrinterState& s) { s.faults["TWGetStatus"].result = c.fault; });
    // The spooler's offline flag is set on top of the read fault, which turns the substitute into
    // the offline one.
    if (c.offline) {
        ASSERT_EQ(platform::spool::spooler()->set_printer_offline(kPrinter1, true), 0);
    }

    const StatusAnswer a = GetStatus(c.enableErr);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.simple, c.simple);
    EXPECT_EQ(a.real, 0);
    EXPECT_EQ(a.printing, 0);
    EXPECT_EQ(Target().readDwordOrMinusOne("ComStatus"), c.comStatus);
    EXPECT_EQ(Target().readRaw("Status"), stored);
}

// A -5 read gives simple 14 and "ComStatus" 4, or simple 11 and 0 when quiet, or 12 and 5 when
// offline. A read of 0 answers 0 and leaves "ComStatus" at 1. A -17 read answers -1, also leaving
// 1.
INSTANTIATE_TEST_SUITE_P(
    Reads, SessionSubstitute,
    ::testing::Values(SubstituteCase{"CommErrorReported", -5, 1, false, 1, 14, 4},
                      SubstituteCase{"CommErrorQuiet", -5, 0, false, 1, 11, 0},
                      SubstituteCase{"Offline", -5, 1, true, 1, 12, 5},
                      SubstituteCase{"NoStatusYet", 0, 1, false, 0, 0, 1},
                      SubstituteCase{"StatusBusy", -17, 1, false, -1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, CommunicationErrorReplyIsNotStored) {
    Open();
    ASSERT_EQ(GetStatus().real, 1);
    const std::vector<std::uint8_t> stored = Target().readRaw("Status");
    // Status 0 without an error field classifies as a communication error.
    SetPrinter([](sim::printer::PrinterState& s) {
        // Status 0x00 with error 0xFF gives a reply that reads back as a communication error, not
        // as a printer status.
        s.status = 0x00;
        s.error = 0xFF;
    });
    // The substitute: reported communication error, or off line once the spooler says so.
    const struct {
        bool offline;
        int simple;
        std::uint32_t comStatus;
    } cases[] = {{false, 14, 4}, {true, 12, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offline ? "offline" : "online");
        // Each case sets the flag explicitly, so the online case runs first, before the printer is
        // ever marked offline.
        ASSERT_EQ(platform::spool::spooler()->set_printer_offline(kPrinter1, c.offline), 0);
        const StatusAnswer a = GetStatus(1);
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(a.real, 0);
        EXPECT_EQ(a.simple, c.simple);
        EXPECT_EQ(Target().readRaw("Status"), stored);
        EXPECT_EQ(Target().readDwordOrMinusOne("ComStatus"), c.comStatus);
    }
}

// Without a channel every substitute classifies by the no-channel row (simple 11); what differs
// is the hand-off: a foreign "ComStatus" 3 stays, an offline printer writes 5, others nothing.
struct NoChannelCase {
    const char* name;
    // The "ComStatus" value written before the poll.
    std::uint32_t before;
    bool offline;
    // The "ComStatus" value expected after the poll.
    std::uint32_t after;
};

class SessionNoChannel : public Session, public ::testing::WithParamInterface<NoChannelCase> {};

TEST_P(SessionNoChannel, SubstituteKeepsOrWritesComStatus) {
    // Only Start is called, never PrGetChannel, so the poll runs on a session that has no channel.
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(Target().writeDword("ComStatus", GetParam().before));
    if (GetParam().offline) {
        ASSERT_EQ(platform::spool::spooler()->set_printer_offline(kPrinter1, true), 0);
    }
    const StatusAnswer a = GetStatus();
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.simple, 11);
    EXPECT_EQ(a.real, 0);
    EXPECT_EQ(LastText(), "Communication error");
    EXPECT_EQ(Target().readDwordOrMinusOne("ComStatus"), GetParam().after);
}

// A foreign 3 stays even when the printer is offline, 2 becomes 5 when offline, and 2 stays 2 when
// online.
INSTANTIATE_TEST_SUITE_P(Hand, SessionNoChannel,
                         ::testing::Values(NoChannelCase{"Foreign", 3, true, 3}, NoChannelCase{"Offline", 2, true, 5},
                                           NoChannelCase{"CommError", 2, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModelCase {
    // The IEEE-1284-style device ID string that the virtual printer reports.
    const char* deviceId;
    int result;
};

class SessionModel : public Session, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(SessionModel, ComparesTheReportedModel) {
    SetPrinter([](sim::printer::PrinterState& s) { s.device_id = GetParam().deviceId; });
    Open();
    EXPECT_EQ(checkModel_(), GetParam().result);
}

TEST_F(Session, EachPrinterIsCheckedAgainstItsOwnDeviceId) {
    // Only the second printer reports VQR-IJ200; the first keeps its default device ID.
    SetPrinter([](sim::printer::PrinterState& s) { s.device_id = "MFG:VQR;MDL:VQR-IJ200;"; }, kPrinter2);
    // The first session keeps its link reference while the second starts, as a process serving
    // two printers does.
    std::uint32_t channel = 0;
    ASSERT_EQ(Start(kPrinter1), 0);
    ASSERT_EQ(getChannel_(&channel), 0);
    ASSERT_EQ(checkModel_(), 1);
    ASSERT_EQ(Start(kPrinter2), 0);
    ASSERT_EQ(getChannel_(&channel), 0);
    // 2 means a model other than kModel, as in ModelCase.
    EXPECT_EQ(checkModel_(), 2) << "the second printer reports its own model";
    ASSERT_EQ(Start(kPrinter1), 0);
    ASSERT_EQ(getChannel_(&channel), 0);
    EXPECT_EQ(checkModel_(), 1);
}

// A lowercase model still matches here (1), unlike the one-shot query's -57. A different model
// gives 2; a device ID without the trailing semicolon or without an MDL field gives 0.
INSTANTIATE_TEST_SUITE_P(DeviceIds, SessionModel,
                         ::testing::Values(ModelCase{"MFG:VQR;MDL:vqr-ij100;", 1}, ModelCase{"MFG:VQR;MDL:VQR-IJ200;", 2},
                                           ModelCase{"MFG:VQR;MDL:VQR-IJ100", 0}, ModelCase{"MFG:VQR;CMD:X;", 0}));

// The driver's "LocalMonitoringTimer" as the install data file gives it.
struct TimerCase {
    // Expected PrGetTimerValue result on the local channel.
    const char* line;  // the REGENTER line, or empty for none
    int timer;
};

class SessionTimer : public Session, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(SessionTimer, ReadsTheNumberBeforeTheComma) {
    const std::filesystem::path file = driver_dir() / "VQRINST.DAT";
    std::string text = platform::read_file(file).value();
    const std::string entry = "REGENTER=DRV,\"LocalMonitoringTimer\",\"10\"";
    const std::size_t at = text.find(entry);
    ASSERT_NE(at, std::string::npos);
    // The default entry is replaced in place; an empty line removes it altogether.
    text.replace(at, entry.size(), GetParam().line);
    ASSERT_TRUE(platform::write_file(file, text));
    Open();
    int network = -1;
    EXPECT_EQ(timer_(kLocalStatusChannel, &network), GetParam().timer);
    EXPECT_EQ(network, 0);
}

// "30,5" gives 30, the part before the comma, while "0" and "soon" give -1.
INSTANTIATE_TEST_SUITE_P(Values, SessionTimer,
                         ::testing::Values(TimerCase{"REGENTER=DRV,\"LocalMonitoringTimer\",\"30,5\"", 30},
                                           TimerCase{"REGENTER=DRV,\"LocalMonitoringTimer\",\"0\"", -1},
                                           TimerCase{"REGENTER=DRV,\"LocalMonitoringTimer\",\"soon\"", -1},
                                           // No value: the resource module's default, string 1340.
                                           TimerCase{"", 10}));

TEST_F(Session, NetworkChannelTriplesOnlyTheResourceDefault) {
    const std::filesystem::path file = driver_dir() / "VQRINST.DAT";
    std::string text = platform::read_file(file).value();
    const std::string entry = "REGENTER=DRV,\"NetworkMonitoringTimer\",\"30\"";
    const std::size_t at = text.find(entry);
    ASSERT_NE(at, std::string::npos);
    // With the network entry removed, the network timer falls back to the resource default.
    text.erase(at, entry.size());
    ASSERT_TRUE(platform::write_file(file, text));
    SetPrinter([](sim::printer::PrinterState& s) { s.network = true; });
    ASSERT_EQ(Start(), 0);
    int network = -1;
    EXPECT_EQ(timer_(0x00000004, &network), 30) << "string 1340 (10) times three";
    EXPECT_EQ(network, 1);
}

TEST_F(Session, NetworkPrinterUsesTheNetworkTimer) {
    SetPrinter([](sim::printer::PrinterState& s) { s.network = true; });
    ASSERT_EQ(Start(), 0);
    int network = -1;
    // Selected through the argument: the configured value is taken as it is, never tripled.
    EXPECT_EQ(timer_(0x00000004, &network), 30);
    EXPECT_EQ(network, 1);
    // A channel number the printer does not list answers -1.
    EXPECT_EQ(timer_(0x7777, &network), -1) << "a channel the printer does not list";
    std::uint32_t channel = 0;
    ASSERT_EQ(getChannel_(&channel), 0);
    EXPECT_EQ(channel, 0x00000004u);
    network = -1;
    // Channel 0 means the session's own channel, here the network channel 0x00000004, so the
    // answer is again 30 and network 1.
    EXPECT_EQ(timer_(0, &network), 30);
    EXPECT_EQ(network, 1);
}

TEST_F(Session, ChannelListWithoutStatusChannelFails) {
    // The only listed channel has 0x0003 in its second field, the same list the one-shot test
    // answers with -55 for a missing status channel.
    SetPrinter([](sim::printer::PrinterState& s) { s.channels = std::vector<sim::printer::Channel>{{0x10000005, 0x0003, {}}}; });
    ASSERT_EQ(Start(), 0);
    std::uint32_t channel = 9;
    EXPECT_EQ(getChannel_(&channel), 1);
    EXPECT_EQ(channel, 0u);
    // Without a channel the poll answers the communication error.
    EXPECT_EQ(GetStatus(1).simple, 11);
}

// When the open fails, PrGetChannel answers 1 but still writes the number of the status channel it
// found.
TEST_F(Session, ChannelThatDoesNotOpenKeepsItsNumber) {
    SetPrinter([](sim::printer::PrinterState& s) { s.faults["TWOpenChannel"].result = -1; });
    ASSERT_EQ(Start(), 0);
    std::uint32_t channel = 0;
    EXPECT_EQ(getChannel_(&channel), 1);
    EXPECT_EQ(channel, kLocalStatusChannel);
}

TEST_F(Session, ReleaseRegistryFillsTheRecordAndDeletesNothing) {
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(end_(), 0);
    const std::vector<std::uint8_t> before = Target().readRaw("SoundNotifyEnable");
    const std::u16string p = platform::utf8_to_utf16(kPrinter1), d = platform::utf8_to_utf16(kDriver);
    EXPECT_EQ(release_(p.c_str(), d.c_str(), u"USB001", u"VQR-IJ100"), 0);
    // PrReleaseRegistry with a port answers 0 and neither deletes values nor removes the target
    // key.
    EXPECT_EQ(Target().readRaw("SoundNotifyEnable"), before);
    EXPECT_TRUE(Target().isOpen());
    // A null port answers 1.
    EXPECT_EQ(release_(p.c_str(), d.c_str(), nullptr, u"VQR-IJ100"), 1);
}

}  // namespace
}  // namespace vqr::test

namespace vqr::test {
namespace {

// The failure rows' results and their trace lines, with the trace log switched on.
class SessionTrace : public Session {
protected:
    // The switch is written before Session::SetUp loads the library, so the library sees it when
    // its state is made.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwitchTraceOn());
        Session::SetUp();
    }
    static std::string Log() { return TraceLog(); }
};

TEST_F(SessionTrace, FailureRowsTraceTheirLines) {
    std::uint32_t channel = 5;
    // With no session, each of the three exports traces "NULL == pMonitorBuffer", and the loop
    // below looks for each line anywhere in the log.
    EXPECT_EQ(getChannel_(&channel), 1);
    EXPECT_EQ(checkModel_(), 0);
    EXPECT_EQ(GetStatus().result, 1);
    for (const char* line : {"PrGetChannel : error : NULL == pMonitorBuffer\n", "PrCheckModelID : error : NULL == pMonitorBuffer\n",
                             "PrGetStatus : error : NULL == pMonitorBuffer\n"})
        EXPECT_NE(Log().find(line), std::string::npos) << line;

    // A session whose printer information became invalid through a later export.
    ASSERT_EQ(Start(), 0);
    const std::u16string p = platform::utf8_to_utf16(kPrinter1), d = platform::utf8_to_utf16(kDriver);
    // A null port makes PrReleaseRegistry fail (traced as Result -1) and leaves the open session's
    // printer information disabled, so each export fails again with its own trace line.
    ASSERT_EQ(release_(p.c_str(), d.c_str(), nullptr, u"VQR-IJ100"), 1);
    EXPECT_EQ(getChannel_(&channel), 1);
    EXPECT_EQ(checkModel_(), 0);
    EXPECT_EQ(GetStatus().result, 1);
    int network = 0;
    EXPECT_EQ(timer_(0, &network), -1);
    for (const char* line : {"SetPrinterInformation : Result : -1\n", "PrGetChannel : error : printerinfo is disable\n",
                             "PrCheckModelID : error : 0 > pBaseInfo->IsEnablePrnInfo()\n",
                             "PrGetStatus : error : 0 > pBaseInfo->IsEnablePrnInfo()\n"})
        EXPECT_NE(Log().find(line), std::string::npos) << line;
}

TEST_F(SessionTrace, ChannelFailuresTraceTheirLines) {
    SetPrinter([](sim::printer::PrinterState& s) { s.faults["TWOpenChannel"].result = -1; });
    ASSERT_EQ(Start(), 0);
    std::uint32_t channel = 0;
    EXPECT_EQ(getChannel_(&channel), 1);
    // The status channel's number is traced before its open fails.
    EXPECT_NE(Log().find("PrGetChannel : dwStatusChannelNo = 0x10000005\n"), std::string::npos);
    EXPECT_NE(Log().find("PrGetChannel : error : 0 >= (int)dwStatusChannelHandle\n"), std::string::npos);
    SetPrinter([](sim::printer::PrinterState& s) {
        s.faults.clear();
        s.status = 0x00;
        s.error = 0xFF;
    });
    // With the faults cleared, the channel now opens, and the poll that follows reads status 0
    // with error 0xFF as a reported communication error (simple 14).
    ASSERT_EQ(getChannel_(&channel), 0);
    EXPECT_EQ(GetStatus().simple, 14);
    EXPECT_NE(Log().find("PrGetStatus : ERROR!! : CStatusInfo::COMMUNICATION_ERROR\n"), std::string::npos);
    EXPECT_NE(Log().find("PrGetStatus : error : 22\n"), std::string::npos);
}

}  // namespace
}  // namespace vqr::test
