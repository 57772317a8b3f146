// The printer-state file, its store and the `printer` command.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "sim/printer/printer_command.h"
#include "sim/printer/state_codec.h"
#include "sim/printer/state_store.h"
#include "sim/printer/tokens.h"

namespace vqr::sim::printer {
namespace {

using namespace std::string_literals;

// Sets every state field, with contents the file format has to escape: a newline, a percent sign
// and a semicolon in text, non-ASCII bytes, raw bytes and zero bytes in keys and values.
PrinterState every_field() {
    PrinterState s = default_state("Printer %1\nx");
    s.port = "USB001";
    s.status = 0x07;
    s.error = 0x29;
    s.inks = {{0x01, 0x00, kLevelReadError, 0x09}, {0x03, 0x01, 255, std::nullopt}};
    s.warnings = {0x10, 0x20};
    s.job_id = 77;
    s.job_name = "R\xC3\xA9sum\xC3\xA9";
    s.cancel = true;
    s.paper_path = 1;
    s.cartridge_mask = 0x3F;
    s.logo_flags = 0;
    s.serial = "S;1";
    s.rc = 3;
    s.short_status = 9;
    s.raw_reply = "\x00\xFF"s;
    s.device_id = "MFG:X;MDL:Y;";
    s.network = true;
    s.print_server = true;
    s.channels = std::vector<Channel>{{0x4, 0x8007, ReplyForm::text}, {0x10000005, 3, std::nullopt}};
    s.queued_replies = {{"rj", "rj:BUSY;"}, {"pe", "\x01\n"s}};
    s.faults["TWSend"] = Fault{-17, 20, true};
    s.faults["TWRelease"] = Fault{std::nullopt, 0, false};
    s.faults["TWGetStatus"] = Fault{-6, 0, false, 64, true};
    s.stray_packets = {"\x30\x03\x02\x01\x00"s, "\xFF"s};
    // Relies on `default_state` supplying at least one chip; the logo gets a space, a percent sign
    // and a control byte.
    s.chips.back().logo = "VQR 50%\x01";
    // Bytes written as they are, a null among them.
    s.faults["TW\0Odd"s] = Fault{1, 0, false};
    s.queued_replies.emplace_back("\0q"s, "r");
    return s;
}

// Re-encoding the decoded state and comparing the text catches any field that is not written or
// not read back; the later checks cover fields whose bytes a text comparison could hide.
TEST(StateCodec, EveryFieldSurvivesTheFile) {
    const PrinterState s = every_field();
    const auto back = decode_state(encode_state(s));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(encode_state(*back), encode_state(s));
    EXPECT_EQ(back->name, s.name);
    EXPECT_EQ(back->raw_reply, s.raw_reply);
    EXPECT_EQ(back->queued_replies, s.queued_replies);
    EXPECT_EQ(back->faults.at("TWSend").result, -17);
    EXPECT_TRUE(back->faults.at("TWGetStatus").buffered_only);
    EXPECT_EQ(back->faults.at("TWGetStatus").size, 64);
    EXPECT_EQ(back->stray_packets, s.stray_packets);
    EXPECT_EQ(back->chips.back().logo, s.chips.back().logo);
    // The key with the zero byte has to survive as a key of its own, not be cut off at the zero.
    EXPECT_EQ(back->faults.count("TW\0Odd"s), 1u);
    // A fault with `buffered_only` false keeps that value next to one where it is true.
    EXPECT_FALSE(back->faults.at("TWSend").buffered_only);
    ASSERT_TRUE(back->channels.has_value());
    EXPECT_EQ(back->channels->size(), 2u);
    // An explicitly empty channel list is not the default one.
    PrinterState none = default_state("P");
    none.channels = std::vector<Channel>{};
    EXPECT_TRUE(effective_channels(*decode_state(encode_state(none))).empty());
    // A state whose channels were never set has four effective channels; an empty list that was
    // set explicitly has none.
    EXPECT_EQ(effective_channels(*decode_state(encode_state(default_state("P")))).size(), 4u);
}

// Each case is a valid file plus one bad line, or a file with nothing but a header, so every
// refusal comes from that single part.
TEST(StateCodec, MalformedFilesAreRefused) {
    const std::string good = encode_state(default_state("P"));
    const std::vector<std::string> cases = {
        "",
        "vqrsim-printer 2\n",
        good + "colour=red\n",
        good + "status=0x100\n",
        good + "job_id=0xFFFFFFFFFFFFFFFF\n",
        good + "ink=0x01:0x00\n",
        good + "channels=0x4:0x8007:sideways\n",
        good + "raw_reply=ABC\n",
        good + "fault=TWSend:x:0:0\n",
        good + "fault=TWSend:none:0:0:always\n",
        good + "stray_packet=3Z\n",
        good + "name=%4\n",
        good + "no equals sign\n",
    };
    // The text is streamed so a failure shows which file was accepted.
    for (const std::string& text : cases) EXPECT_FALSE(decode_state(text).has_value()) << text;
}

// Covers lookup without a file, lookup by port, refused arguments, changes that decline, corrupt
// files and reset, all against one store.
TEST(StateStore, PrintersWithoutAFileHaveTheDefaultAndAreFoundByNameOrPort) {
    const auto fresh = load_printer(1, "Nobody");
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(encode_state(*fresh), encode_state(default_state("Nobody")));
    ASSERT_TRUE(update_printer("Office", [](PrinterState& s) {
        s.port = "NET7";
        s.status = 0x03;
        return true;
    }));
    // With 0 as the first argument, the port is matched without regard to case: `net7` finds the
    // printer stored on `NET7`.
    EXPECT_EQ(load_printer(0, "net7")->name, "Office");
    // A port no printer uses yields a default state with an empty name and that port.
    EXPECT_EQ(load_printer(0, "NET8")->name, "");
    EXPECT_EQ(load_printer(0, "NET8")->port, "NET8");
    // A first argument of 2, or an empty name with 1, yields no state at all.
    EXPECT_FALSE(load_printer(2, "Office").has_value());
    EXPECT_FALSE(load_printer(1, "").has_value());
    // A change that declines leaves no file behind.
    EXPECT_TRUE(update_printer("Ghost", [](PrinterState&) { return false; }));
    EXPECT_FALSE(platform::file_exists(state_path("Ghost")));
    // A corrupt file is reported, not replaced by the default.
    ASSERT_TRUE(platform::write_file(state_path("Broken"), "garbage"));
    EXPECT_FALSE(load_printer(1, "Broken").has_value());
    // An update cannot start from a corrupt file either, so the garbage file stays as it is.
    EXPECT_FALSE(update_printer("Broken", [](PrinterState&) { return true; }));
    EXPECT_TRUE(reset_printer("Office"));
    // After reset, loading gives the default status of 0x04 again.
    EXPECT_EQ(load_printer(1, "Office")->status, 0x04);
}

// Four writers each make 25 read-modify-write updates while a reader keeps loading; the final
// count of 100 replies shows that no update overwrote another.
TEST(StateStore, ConcurrentWritersLoseNothingAndReadersNeverSeeHalfAState) {
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    std::atomic<bool> done{false};
    std::atomic<int> unreadable{0};
    std::thread reader([&] {
        // Every load that fails while writers run counts as a torn or half-written file; the loop
        // stops only once all writers have joined.
        while (!done) {
            if (!load_printer(1, "Shared")) ++unreadable;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w] {
            for (int i = 0; i < kEach; ++i) {
                update_printer("Shared", [&](PrinterState& s) {
                    s.queued_replies.emplace_back("pe", std::to_string(w * 100 + i));
                    // A job name of more than 1000 bytes makes each write large enough that a
                    // write which is not atomic could be seen half done.
                    s.job_name.assign(static_cast<std::size_t>(1000 + i), 'x');  // large enough to tear
                    return true;
                });
            }
        });
    }
    for (auto& t : writers) t.join();
    done = true;
    reader.join();
    EXPECT_EQ(unreadable.load(), 0);
    EXPECT_EQ(load_printer(1, "Shared")->queued_replies.size(), static_cast<std::size_t>(kWriters * kEach));
}

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

// Captures the command's stdout and stderr in memory streams; the buffers are complete only after
// `fclose`, so they are read after closing and then freed.
CommandRun run(const std::vector<std::string>& args) {
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    const int code = printer_main(args, out, err);
    std::fclose(out);
    std::fclose(err);
    CommandRun r{code, std::string(outText, outSize), std::string(errText, errSize)};
    std::free(outText);
    std::free(errText);
    return r;
}

// The cases run in order against one state file for printer "P", so later checks can see the
// effect of earlier cases, as the listing at the end does.
TEST(PrinterCommand, SetsEachPartOfTheState) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const PrinterState&)> check;
    };
    const std::vector<Case> cases = {
        {{"status", "0x08"}, [](const PrinterState& s) { return s.status == 8; }},
        {{"error", "5"}, [](const PrinterState& s) { return s.error == 5; }},
        {{"error", "none"}, [](const PrinterState& s) { return s.error == 0xFF; }},
        {{"inks", "0x01:0x00:NA", "3:1:42:0x09"},
         [](const PrinterState& s) {
             return s.inks.size() == 2 && s.inks[0].level == kLevelNotAvailable && s.inks[1].extra == 9;
         }},
        {{"inks"}, [](const PrinterState& s) { return s.inks.empty(); }},
        {{"warnings", "0x10", "0x41"}, [](const PrinterState& s) { return s.warnings == std::vector<std::uint8_t>{0x10, 0x41}; }},
        {{"job", "12", "Letter"}, [](const PrinterState& s) { return s.job_id == 12 && s.job_name == "Letter"; }},
        {{"job", "none"}, [](const PrinterState& s) { return s.job_id == 0 && s.job_name.empty(); }},
        {{"cancel", "on"}, [](const PrinterState& s) { return s.cancel; }},
        {{"paper-path", "2"}, [](const PrinterState& s) { return s.paper_path == 2; }},
        {{"cartridge-mask", "0x21"}, [](const PrinterState& s) { return s.cartridge_mask == 0x21u; }},
        {{"logo-flags", "none"}, [](const PrinterState& s) { return !s.logo_flags; }},
        {{"serial", "ABC"}, [](const PrinterState& s) { return s.serial == "ABC"; }},
        {{"network", "on"}, [](const PrinterState& s) { return effective_channels(s)[0].mode == 0x8007; }},
        {{"print-server", "yes"}, [](const PrinterState& s) { return device_id(s).find(",D4;") != std::string::npos; }},
        {{"channels", "0x02000001:4"}, [](const PrinterState& s) { return effective_channels(s).size() == 1; }},
        {{"channels", "--default"}, [](const PrinterState& s) { return !s.channels; }},
        {{"device-id", "MFG:A;"}, [](const PrinterState& s) { return device_id(s) == "MFG:A;"; }},
        {{"remain", "1", "2"}, [](const PrinterState& s) { return s.remain_black == 1 && s.remain_colour == 2; }},
        {{"chip", "6", "1:2:3:4:5:6:L:G"}, [](const PrinterState& s) { return s.chips.size() == 6 && s.chips[5].logo == "L:G"; }},
        {{"reply", "40 42 44"}, [](const PrinterState& s) { return s.raw_reply == "@BD"; }},
        {{"reply", "--clear"}, [](const PrinterState& s) { return !s.raw_reply; }},
        {{"queue", "rj", "rj:NA;"}, [](const PrinterState& s) { return s.queued_replies.back().second == "rj:NA;"; }},
        {{"queue-hex", "pe", "0001"}, [](const PrinterState& s) { return s.queued_replies.back().second == "\x00\x01"s; }},
        {{"fault", "TWGetStatus", "return", "-17"}, [](const PrinterState& s) { return s.faults.at("TWGetStatus").result == -17; }},
        {{"fault", "TWGetStatus", "throw"}, [](const PrinterState& s) { return s.faults.at("TWGetStatus").raise; }},
        {{"fault", "--clear"}, [](const PrinterState& s) { return s.faults.empty(); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"P"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The trace names the subcommand and its first argument, if there is one.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const CommandRun r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        // Every case reloads the stored state, so the check sees what was written to the file, not
        // any state held in memory.
        EXPECT_TRUE(c.check(*load_printer(1, "P")));
    }
    const CommandRun shown = run({"P"});
    EXPECT_EQ(shown.code, 0);
    // A bare printer name prints the state; the status from the first case and the device ID from
    // a later one both still show.
    EXPECT_NE(shown.out.find("status=0x08\n"), std::string::npos);
    EXPECT_NE(shown.out.find("# device ID: MFG:A;\n"), std::string::npos);
    EXPECT_EQ(run({"P", "reset"}).code, 0);
    // Reset removes the state file instead of writing a default one.
    EXPECT_FALSE(platform::file_exists(state_path("P")));
}

// Each line is wrong in one way; each must exit with 2, print a message on stderr and leave no
// state file for "P".
TEST(PrinterCommand, BadCommandLinesChangeNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"", "status", "1"},
        {"P", "status"},
        {"P", "status", "0x100"},
        {"P", "error", "0xFF"},
        {"P", "paper-path", "3"},
        {"P", "inks", "1:2"},
        {"P", "inks", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1", "1:0:1"},
        {"P", "chip", "7", "1:2:3:4:5:6:L"},
        {"P", "chip", "1", "1:2:3:4:5:6:a;b"},
        {"P", "reply", "XYZ"},
        {"P", "queue", "rjx", "a"},
        {"P", "fault", "TWNothing", "throw"},
        {"P", "fault", "TWSend", "delay"},
        {"P", "frobnicate"},
    };
    for (const auto& args : cases) {
        const CommandRun r = run(args);
        EXPECT_EQ(r.code, 2) << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(platform::file_exists(state_path("P")));
}

}  // namespace
}  // namespace vqr::sim::printer
