// The map file: registration, hand-over to the first window, slot take-over after a crash,
// record freeing, the table's limits and layout, across real processes and real windows.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/guards/map_file.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/shared_memory.h"
#include "platform/process/process.h"
#include "platform/ui/loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

// This process and the peers it starts draw offscreen.
[[maybe_unused]] const bool kOffscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0; }();

// Bytes per table record; 500 records make the 527000 bytes that ok() requires.
constexpr std::size_t kRecord = 1054;
// Slot offsets in a record: three 4-byte little-endian values at 1042, 1046 and 1050, ending at
// 1054. The key's UTF-16 units take bytes 0 to 1039, followed by two zero bytes.
constexpr std::size_t kStatusSlot = 1042;
constexpr std::size_t kPreferenceSlot = 1046;
constexpr std::size_t kTraySlot = 1050;

// The table's bytes as another process sees them; holding it keeps the table alive.
class RawTable {
public:
    // If the shared memory can't be opened, view_ stays empty and ok() is false.
    explicit RawTable(const std::string& name = DEFAULT_MAP_FILE_NAME)
        : memory_(platform::SharedMemory::open(name)), view_(memory_ ? memory_->map() : std::nullopt) {}

    // Only an existing mapping of exactly 500 × 1054 bytes counts.
    bool ok() const { return view_ && view_->size() == 527000; }
    // offset is in bytes, so the key's unit i is at 2 * i; it is read little-endian.
    char16_t unit(std::size_t record, std::size_t offset) const {
        const std::byte* p = at(record, offset);
        return static_cast<char16_t>(std::to_integer<unsigned>(p[0]) | std::to_integer<unsigned>(p[1]) << 8);
    }
    // Assembles from byte 3 down to byte 0, so bytes 05 00 00 00 give 5.
    std::uint32_t slot(std::size_t record, std::size_t offset) const {
        const std::byte* p = at(record, offset);
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | std::to_integer<std::uint32_t>(p[i]);
        return v;
    }
    // Reads units up to the first zero one and converts them to UTF-8 for comparing with test
    // strings.
    std::string key(std::size_t record) const {
        std::u16string text;
        for (std::size_t i = 0; unit(record, i) != 0; i += 2) text.push_back(unit(record, i));
        return platform::utf16_to_utf8(text);
    }
    // Writes one little-endian unit, used to overwrite the end mark directly.
    void put_unit(std::size_t record, std::size_t offset, char16_t c) {
        std::byte* p = at(record, offset);
        p[0] = static_cast<std::byte>(c & 0xFF);
        p[1] = static_cast<std::byte>(c >> 8);
    }

private:
    // Dereferences view_ without a check, so callers use it only while ok() holds.
    std::byte* at(std::size_t record, std::size_t offset) const { return view_->data() + record * kRecord + offset; }

    std::optional<platform::SharedMemory> memory_;
    std::optional<platform::SharedView> view_;
};

// A hidden window of this process, destroyed with the object.
class TestWindow {
public:
    // def_window_proc gives a live window that is_window accepts and the map file can hold.
    TestWindow() {
        ui::WindowParams params;
        params.caption = "guards test";
        params.proc = ui::def_window_proc;
        hwnd = ui::create_window(params);
    }
    ~TestWindow() { ui::destroy_window(hwnd); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ui::Hwnd hwnd = 0;
};

struct Check {
    int result = -1;
    std::uint32_t found = 0;
    MapHandle map;
};

// An empty port keeps the printer name as the key.
Check Register(std::string_view printer, int kind, std::uint32_t value, std::string_view port = "") {
    Check c;
    c.result = MultiExecuteCheck(printer, port, kind, value, &c.found, &c.map);
    return c;
}

// Pumps this thread's messages every 5 ms so its windows keep answering; gives up once more than
// timeoutMs has passed, about 3000 rounds at the default.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    for (int waited = 0; !done(); waited += 5) {
        if (waited > timeoutMs) return false;
        ui::Msg msg;
        while (ui::peek_message(msg, true)) ui::dispatch_message(msg);
        ::usleep(5000);
    }
    return true;
}

// guards_peer in a process of its own; killed if still running at the end.
class Peer {
public:
    // Arguments are quoted one by one, and the result file goes last to match guards_peer's
    // PRINTER KIND RESULT.
    explicit Peer(const std::vector<std::string>& args) : result_(NextResultFile()) {
        std::string commandLine = "\"" + (vqr::test::bin_dir() / "guards_peer").string() + "\"";
        for (const std::string& a : args) commandLine += " \"" + a + "\"";
        commandLine += " \"" + result_.string() + "\"";
        process_ = platform::Process::start(commandLine);
    }
    ~Peer() {
        // No exit code yet means the peer is still running.
        if (process_ && !process_->exit_code()) kill();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The words of the result file, once the peer wrote it.
    std::vector<std::uint32_t> result() const {
        std::vector<std::uint32_t> words;
        // Returns no words if the file doesn't appear within the wait.
        if (!WaitUntil([&] { return platform::file_exists(result_); })) return words;
        std::istringstream in(*platform::read_file(result_));
        // Reads as long long so a negative result survives: "-1" becomes 0xFFFFFFFF here, and
        // StartWindow turns it back into -1.
        for (long long w; in >> w;) words.push_back(static_cast<std::uint32_t>(w));
        return words;
    }
    std::optional<int> wait_exit() {
        if (!process_ || !process_->wait(15000)) return std::nullopt;
        return process_->exit_code();
    }
    // SIGKILL gives the peer no chance to run its WM_CLOSE handler, so its slot is left set as
    // after a crash.
    void kill() {
        ::kill(static_cast<pid_t>(process_->id()), SIGKILL);
        process_->wait(15000);
    }

private:
    // The static counter gives each peer in the run its own result file.
    static fs::path NextResultFile() {
        static int counter = 0;
        return vqr::test::test_root() / ("peer-" + std::to_string(counter++) + ".txt");
    }

    fs::path result_;
    std::optional<platform::Process> process_;
};

// What a windowed peer reports: result, found window, own window.
struct PeerWindow {
    int result;
    std::uint32_t found;
    std::uint32_t hwnd;
};

PeerWindow StartWindow(Peer& peer) {
    const std::vector<std::uint32_t> words = peer.result();
    EXPECT_EQ(words.size(), 3u);
    // A missing or short result gives result -1, which fails the callers' result checks.
    if (words.size() != 3) return {-1, 0, 0};
    return {static_cast<int>(words[0]), words[1], words[2]};
}

// Kind 3 is stored in the tray slot, as the slot checks below show. The second peer isn't
// registered, so it writes its result and exits 0 without a message loop.
TEST(MapFileTest, SecondTrayProgramGetsTheFirstOnesWindow) {
    Peer first({"Office Jet", "3"});
    const PeerWindow one = StartWindow(first);
    ASSERT_EQ(one.result, MAP_REGISTERED);
    EXPECT_TRUE(ui::is_window(one.hwnd));

    Peer second({"Office Jet", "3"});
    const PeerWindow two = StartWindow(second);
    EXPECT_EQ(two.result, MAP_RUNNING);
    EXPECT_EQ(two.found, one.hwnd);
    EXPECT_EQ(second.wait_exit(), 0);

    // Record 0: the key, the two zero bytes, the slots; record 1: the end mark.
    RawTable table;
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.key(0), "Office Jet");
    // 2 * 10 is the byte offset just past the ten units of "Office Jet".
    EXPECT_EQ(table.unit(0, 2 * 10), 0);
    EXPECT_EQ(table.unit(0, 1040), 0);
    EXPECT_EQ(table.slot(0, kTraySlot), one.hwnd);
    EXPECT_EQ(table.slot(0, kStatusSlot), 0u);
    EXPECT_EQ(table.slot(0, kPreferenceSlot), 0u);
    // 0x00FF as the first unit marks the record after the last one used.
    EXPECT_EQ(table.unit(1, 0), 0x00FF);
}

TEST(MapFileTest, AfterANormalEndOrACrashANewOneRegisters) {
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crash" : "normal end");
        // Another printer's window keeps the table alive between the programs.
        TestWindow other;
        // Holder takes record 0, so the peer's record is 1.
        const Check holder = Register("Holder", MAP_KIND_STATUS, other.hwnd);
        ASSERT_EQ(holder.result, MAP_REGISTERED);

        Peer first({"Office Jet", "3"});
        const PeerWindow one = StartWindow(first);
        ASSERT_EQ(one.result, MAP_REGISTERED);
        RawTable table;
        EXPECT_EQ(table.key(1), "Office Jet");
        if (crash) {
            first.kill();
            // After the crash the record keeps the dead window, so the next peer takes the slot
            // over instead of being told MAP_RUNNING.
            EXPECT_EQ(table.slot(1, kTraySlot), one.hwnd);  // nobody cleared it
        } else {
            ASSERT_TRUE(ui::post_message(one.hwnd, ui::WM_CLOSE, 0, 0));
            EXPECT_EQ(first.wait_exit(), 0);
            EXPECT_EQ(table.unit(1, 0), 0);  // freed
        }
        EXPECT_TRUE(WaitUntil([&] { return !ui::is_window(one.hwnd); }));

        Peer next({"office jet", "3"});
        const PeerWindow three = StartWindow(next);
        EXPECT_EQ(three.result, MAP_REGISTERED);
        // A taken-over record keeps its old key spelling; a freed record is rewritten with the new
        // one.
        EXPECT_EQ(table.key(1), crash ? "Office Jet" : "office jet");
        EXPECT_EQ(table.slot(1, kTraySlot), three.hwnd);
        EXPECT_EQ(table.unit(2, 0), 0x00FF);
    }
}

TEST(MapFileTest, ClearingFreesTheRecordOnlyWhenTheOtherSlotsAreEmpty) {
    TestWindow status, preferences, tray;
    struct Case {
        const char* name;
        bool withStatus, withPreferences;
        bool freed;
    };
    const Case cases[] = {
        {"tray_alone", false, false, true},
        {"status_window_in_use", true, false, false},
        {"preferences_in_use", false, true, false},
    };
    // Each case ends with the record freed, so the next case again uses record 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Check trayCheck = Register("P", MAP_KIND_TRAY, tray.hwnd);
        ASSERT_EQ(trayCheck.result, MAP_REGISTERED);
        if (c.withStatus) {
            ASSERT_EQ(Register("P", MAP_KIND_STATUS, status.hwnd).result, MAP_REGISTERED);
        }
        if (c.withPreferences) {
            ASSERT_EQ(Register("P", MAP_KIND_PREFERENCE, preferences.hwnd).result, MAP_REGISTERED);
        }
        RawTable table;
        ClearMapSlot(trayCheck.map, "P", "", MAP_KIND_TRAY);
        // A freed record has a zero first unit.
        EXPECT_EQ(table.unit(0, 0) == 0, c.freed);
        EXPECT_EQ(table.slot(0, kTraySlot), 0u);
        EXPECT_EQ(table.slot(0, kStatusSlot), c.withStatus ? status.hwnd : 0u);
        EXPECT_EQ(table.slot(0, kPreferenceSlot), c.withPreferences ? preferences.hwnd : 0u);
        // Leave an empty record for the next case.
        ClearMapSlot(trayCheck.map, "P", "", MAP_KIND_STATUS);
        ClearMapSlot(trayCheck.map, "P", "", MAP_KIND_PREFERENCE);
        EXPECT_EQ(table.unit(0, 0), 0);
    }
}

TEST(MapFileTest, KeysIgnoreCaseAndFallBackToThePort) {
    TestWindow first, second;
    const Check a = Register("Printer \xC3\x84", MAP_KIND_STATUS, first.hwnd);
    ASSERT_EQ(a.result, MAP_REGISTERED);
    // Keys match without regard to case, including ä against Ä. The alias kind is answered from
    // the status slot, so it finds the first window.
    const Check b = Register("PRINTER \xC3\xA4", MAP_KIND_STATUS_ALIAS, second.hwnd);
    EXPECT_EQ(b.result, MAP_RUNNING);
    EXPECT_EQ(b.found, first.hwnd);
    // A different slot of the same record can still be registered.
    EXPECT_EQ(Register("printer \xC3\xA4", MAP_KIND_PREFERENCE, second.hwnd).result, MAP_REGISTERED);

    // Without a printer name the port is the key.
    EXPECT_EQ(Register("", MAP_KIND_TRAY, first.hwnd, "USB001").result, MAP_REGISTERED);
    // The port key also matches without regard to case and finds the first tray window.
    EXPECT_EQ(Register("", MAP_KIND_TRAY, second.hwnd, "usb001").found, first.hwnd);

    RawTable table;
    // The key keeps the spelling of its first registration.
    EXPECT_EQ(table.key(0), "Printer \xC3\x84");
    EXPECT_EQ(table.slot(0, kPreferenceSlot), second.hwnd);
    EXPECT_EQ(table.key(1), "USB001");
    EXPECT_EQ(table.unit(2, 0), 0x00FF);
}

TEST(MapFileTest, SlotsWithoutALiveWindowAreTakenOver) {
    TestWindow window;
    // The placeholder of a program that has no window yet, and a window that has gone.
    const Check placeholder = Register("P", MAP_KIND_TRAY, 0xFFFFFFFF);
    ASSERT_EQ(placeholder.result, MAP_REGISTERED);
    const Check taken = Register("P", MAP_KIND_TRAY, window.hwnd);
    EXPECT_EQ(taken.result, MAP_REGISTERED);
    ui::Hwnd gone = 0;
    {
        TestWindow shortLived;
        gone = shortLived.hwnd;
    }
    ASSERT_EQ(Register("Q", MAP_KIND_STATUS, gone).result, MAP_REGISTERED);
    EXPECT_EQ(Register("Q", MAP_KIND_STATUS, window.hwnd).result, MAP_REGISTERED);
    // The slot now holds a live window, so value 7 is refused and told about it.
    EXPECT_EQ(Register("P", MAP_KIND_TRAY, 7).found, window.hwnd);
}

TEST(MapFileTest, FullTableRefusesNewPrintersAndReusesFreedRecords) {
    // 499 printers and the end mark fill the 500 records.
    std::vector<Check> checks;
    // 499 records plus the end mark at record 499 fill all 500.
    for (int i = 0; i < 499; ++i) {
        checks.push_back(Register("P" + std::to_string(i), MAP_KIND_STATUS, static_cast<std::uint32_t>(i + 1)));
        ASSERT_EQ(checks.back().result, MAP_REGISTERED) << i;
    }
    RawTable table;
    EXPECT_EQ(table.unit(499, 0), 0x00FF);
    const Check full = Register("New", MAP_KIND_STATUS, 1000);
    EXPECT_EQ(full.result, MAP_FAILED);
    // Even a refused registration returns the map handle, which ClearMapSlot uses below.
    EXPECT_TRUE(full.map.has_value());
    EXPECT_EQ(table.unit(499, 0), 0x00FF);  // nothing written

    ClearMapSlot(full.map, "P200", "", MAP_KIND_STATUS);
    EXPECT_EQ(table.unit(200, 0), 0);
    // The freed record 200 is reused before any place at the end.
    EXPECT_EQ(Register("New", MAP_KIND_STATUS, 1000).result, MAP_REGISTERED);
    EXPECT_EQ(table.key(200), "New");
    EXPECT_EQ(table.slot(200, kStatusSlot), 1000u);
}

TEST(MapFileTest, TableWithoutEndMarkIsWalkedToItsLastRecord) {
    const Check first = Register("P0", MAP_KIND_STATUS, 1);
    for (int i = 1; i < 499; ++i) ASSERT_EQ(Register("P" + std::to_string(i), MAP_KIND_STATUS, 1).result, 0);
    // Another writer put a printer over the end mark: 500 keys, no end.
    RawTable table;
    // Overwrites the end mark with key "Z", so the walk runs to record 499 and finds no end.
    table.put_unit(499, 0, u'Z');
    // Here an unknown key gives 1, while a table with an end mark gives -2.
    EXPECT_EQ(SethWindow("New", "", 5, MAP_KIND_STATUS), 1);
    EXPECT_EQ(Register("New", MAP_KIND_STATUS, 5).result, MAP_FAILED);
    EXPECT_EQ(SethWindow("Z", "", 5, MAP_KIND_STATUS), 0);
    EXPECT_EQ(table.slot(499, kStatusSlot), 5u);

    ClearMapSlot(first.map, "P7", "", MAP_KIND_STATUS);
    EXPECT_EQ(Register("New", MAP_KIND_STATUS, 5).result, MAP_REGISTERED);
    EXPECT_EQ(table.key(7), "New");
    // "New" reuses freed record 7 and leaves the foreign key at 499 alone.
    EXPECT_EQ(table.unit(499, 0), u'Z');
}

TEST(MapFileTest, InvalidRequestsFail) {
    const Check holder = Register("Holder", MAP_KIND_STATUS, 1);
    std::uint32_t found = 0;
    MapHandle map;
    // Null out-pointers and kinds outside the valid range fail before anything is written, so map
    // stays empty.
    EXPECT_EQ(MultiExecuteCheck("P", "", MAP_KIND_TRAY, 1, nullptr, &map), MAP_FAILED);
    EXPECT_EQ(MultiExecuteCheck("P", "", MAP_KIND_TRAY, 1, &found, nullptr), MAP_FAILED);
    EXPECT_EQ(MultiExecuteCheck("P", "", 4, 1, &found, &map), MAP_FAILED);
    EXPECT_EQ(MultiExecuteCheck("P", "", -1, 1, &found, &map), MAP_FAILED);
    EXPECT_FALSE(map.has_value());

    struct KeyCase {
        const char* name;
        std::string key;
        int result;
    };
    // The key area holds 520 units including the terminator, so 519 characters fit and 520 don't.
    // A key that begins with U+00FF would read as the end mark. An embedded NUL would cut the key
    // short.
    const KeyCase keys[] = {
        {"empty", "", MAP_FAILED},
        {"longest", std::string(519, 'k'), MAP_REGISTERED},
        {"too_long", std::string(520, 'k'), MAP_FAILED},
        {"end_mark_first", "\xC3\xBF" "printer", MAP_FAILED},
        {"nul_inside", std::string("a\0b", 3), MAP_FAILED},
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.name);
        const Check c = Register(k.key, MAP_KIND_TRAY, 1);
        EXPECT_EQ(c.result, k.result);
        // Rejected keys still return a handle, because the table itself opened.
        EXPECT_TRUE(c.map.has_value());
    }
    RawTable table;
    // Only the 519-character key was written, after Holder's record 0; the end mark follows at
    // record 2.
    EXPECT_EQ(table.key(1), std::string(519, 'k'));
    EXPECT_EQ(table.unit(2, 0), 0x00FF);
}

TEST(MapFileTest, SethWindowResults) {
    // -1 when there is no table, 0 when set, -2 when no record matches or the name is empty, -1
    // for an unknown kind.
    EXPECT_EQ(SethWindow("P", "", 5, MAP_KIND_TRAY), -1);  // no map file
    const Check c = Register("P", MAP_KIND_TRAY, 0xFFFFFFFF);
    ASSERT_EQ(c.result, MAP_REGISTERED);
    EXPECT_EQ(SethWindow("p", "", 5, MAP_KIND_TRAY), 0);
    // SethWindow fills a kind's slot in an existing record even if that kind never registered
    // there.
    EXPECT_EQ(SethWindow("P", "", 6, MAP_KIND_STATUS), 0);
    EXPECT_EQ(SethWindow("Q", "", 5, MAP_KIND_TRAY), -2);
    EXPECT_EQ(SethWindow("", "", 5, MAP_KIND_TRAY), -2);
    EXPECT_EQ(SethWindow("P", "", 5, 9), -1);
    RawTable table;
    EXPECT_EQ(table.slot(0, kTraySlot), 5u);
    EXPECT_EQ(table.slot(0, kStatusSlot), 6u);
}

TEST(MapFileTest, TableEndsWithItsLastHandle) {
    TestWindow window;
    {
        const Check c = Register("P", MAP_KIND_STATUS, window.hwnd);
        ASSERT_EQ(c.result, MAP_REGISTERED);
        EXPECT_EQ(Register("P", MAP_KIND_STATUS, 1).result, MAP_RUNNING);
    }
    // Once the last handle is gone the shared memory is no longer there, so a new table starts
    // empty.
    EXPECT_FALSE(RawTable().ok());
    EXPECT_EQ(Register("P", MAP_KIND_STATUS, 1).result, MAP_REGISTERED);
}

TEST(MapFileTest, MapNameComesFromTheDriver) {
    vqr::test::DriverFixture fixture;
    std::string data = fixture.default_install_data();
    const std::string modelLine = "REGENTER=DRV,\"ModelID\"";
    // Inserts a MapFileName entry ahead of the ModelID line of the fixture's install data.
    data.insert(data.find(modelLine), "REGENTER=DRV,\"MapFileName\",\"VqrTestMap\"\n");
    fixture.write_install_data(data);

    EXPECT_EQ(GetMapFileName(vqr::test::kPrinter), "VqrTestMap");
    // Unknown and empty printer names fall back to the default name.
    EXPECT_EQ(GetMapFileName("no such printer"), DEFAULT_MAP_FILE_NAME);
    EXPECT_EQ(GetMapFileName(""), DEFAULT_MAP_FILE_NAME);

    const Check c = Register(vqr::test::kPrinter, MAP_KIND_STATUS, 1);
    ASSERT_EQ(c.result, MAP_REGISTERED);
    EXPECT_TRUE(RawTable("VqrTestMap").ok());
    // The table is created only under the driver's name, not the default one.
    EXPECT_FALSE(RawTable().ok());
    EXPECT_EQ(SethWindow(vqr::test::kPrinter, "", 2, MAP_KIND_STATUS), 0);
    EXPECT_EQ(RawTable("VqrTestMap").slot(0, kStatusSlot), 2u);
}

// Each step holds the table's lock, so two processes never add into the same record.
TEST(MapFileTest, StepsWaitForTheTableLock) {
    const Check c = Register("P", MAP_KIND_STATUS, 1);
    // The lock has the same name as the default map file.
    std::optional<platform::NamedMutex> lock = platform::NamedMutex::create(DEFAULT_MAP_FILE_NAME);
    ASSERT_TRUE(lock && lock->lock(0));
    // While another holder has the lock, Register gives MAP_FAILED and SethWindow -1; both work
    // again once it is released.
    EXPECT_EQ(Register("Q", MAP_KIND_STATUS, 1).result, MAP_FAILED);
    EXPECT_EQ(SethWindow("P", "", 2, MAP_KIND_STATUS), -1);
    lock->unlock();
    EXPECT_EQ(SethWindow("P", "", 2, MAP_KIND_STATUS), 0);
}

TEST(MapFileTest, DecisionsAreTraced) {
    TestWindow window;
    SetTraceEnabled(true);
    const Check first = Register("P", MAP_KIND_STATUS, 0xFFFFFFFF);
    Register("P", MAP_KIND_STATUS, window.hwnd);
    Register("P", MAP_KIND_STATUS, 1);
    SethWindow("P", "", window.hwnd, MAP_KIND_STATUS);
    SetTraceEnabled(false);
    // The log is read as raw bytes and decoded as little-endian UTF-16, starting past its first
    // two bytes.
    const std::optional<std::string> bytes = platform::read_file(platform::common_appdata_dir() / "KALMO/VQR3/VQR4.LOG");
    ASSERT_TRUE(bytes);
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes->size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                             static_cast<unsigned char>((*bytes)[i + 1]) << 8));
    }
    const std::string log = platform::utf16_to_utf8(text);
    // The strings must match exactly, including the two spaces in "exit  : MultiExecuteCheck";
    // "AppSel : 1" comes from the MAP_KIND_STATUS call to SethWindow.
    for (const char* line : {"enter : MultiExecuteCheck\n", "enter : CheckMapPrinter\n", "exit : CheckMapPrinter(0) : add\n",
                             "exit : CheckMapPrinter(0)[2]\n", "exit : CheckMapPrinter(1)\n", "exit  : MultiExecuteCheck\n",
                             "enter : SethWindowSub\n", "MapName : VqrV5MapFile_Ink\n", "PrnName : P\n", "AppSel : 1\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vqr
