/*
 * Tests the printer and port target keys under the KLLTarget and KLNTarget lists: choosing list
 * and name, finding an entry case-blind, creating one in the first free P-numbered slot, purging
 * entries whose printer is gone, copying ITEM lines from a profile section into an entry's Notify
 * subkey, and the monitoring helpers. PutEntry writes entries directly, and DriverFixture supplies
 * test::kPrinter and the profile file.
 */
#include "foundation/config/target_keys.h"

#include <gtest/gtest.h>

#include "foundation/config/registry_key.h"
#include "platform/spooler/spooler.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"

namespace vqr {
namespace {

const std::string kKll = "Software\\KALMO\\VQR3\\VQRData\\KLLTarget";
const std::string kKln = "Software\\KALMO\\VQR3\\VQRData\\KLNTarget";

std::string Slot(const std::string& list, int slot) {
    char name[32];
    // Slot 2 of kKll gives kKll + "\P0000000000000002", 18 characters, within the 32-byte buffer.
    std::snprintf(name, sizeof name, "\\P%016d", slot);
    return list + name;
}

// Writes an entry by hand, as an older run or another process would have left it.
void PutEntry(const std::string& path, const char* name) {
    const RegistryKey key(HKEY_CURRENT_USER, path, true);
    ASSERT_TRUE(key.isOpen());
    // A null name leaves the entry without a Name value; Setting 0 is written either way.
    if (name != nullptr) {
        ASSERT_TRUE(key.writeString("Name", name));
    }
    ASSERT_TRUE(key.writeDword("Setting", 0));
}

bool Exists(const std::string& path) { return RegistryKey(HKEY_CURRENT_USER, path).isOpen(); }

TEST(TargetKeys, ListAndNameFollowPrinterThenPort) {
    struct Case {
        const char* printer;
        const char* port;
        TargetList list;
        const char* name;
    } const cases[] = {
        {"P", "USB001", TARGET_KLL, "P"},
        {"", "USB001", TARGET_KLN, "USB001"},
        {"P", "", TARGET_KLL, "P"},
        {"", "", TARGET_KLL, ""},
    };
    // A printer name picks KLL with that name; only without one does the port pick KLN; with
    // neither, the result is KLL with an empty name.
    for (const Case& c : cases) {
        const TargetName target = TargetNameOf(c.printer, c.port);
        EXPECT_EQ(target.m_eList, c.list) << c.printer << "/" << c.port;
        EXPECT_EQ(target.m_strName, c.name);
    }
    EXPECT_EQ(TargetListPath(TARGET_KLL), kKll);
    EXPECT_EQ(TargetListPath(TARGET_KLN), kKln);
}

TEST(TargetKeys, FindMatchesNameIgnoringCase) {
    EXPECT_EQ(FindTargetKey("Printer A", TARGET_KLL), std::nullopt);  // no list key yet
    PutEntry(Slot(kKll, 0), nullptr);
    PutEntry(Slot(kKll, 1), "Printer A");
    PutEntry(Slot(kKll, 2), "printer a");
    PutEntry(Slot(kKln, 0), "USB001");
    // Slot 0 has no Name and is passed over; slots 1 and 2 both match case-blind, and slot 1 is
    // returned.
    EXPECT_EQ(FindTargetKey("PRINTER A", TARGET_KLL), Slot(kKll, 1));
    EXPECT_EQ(FindTargetKey("USB001", TARGET_KLN), Slot(kKln, 0));
    EXPECT_EQ(FindTargetKey("USB001", TARGET_KLL), std::nullopt);
    EXPECT_EQ(FindTargetKey("Printer B", TARGET_KLL), std::nullopt);
    // Opening finds the same slot, with the rights asked for; a missing one leaves the key closed.
    RegistryKey key;
    ASSERT_TRUE(OpenTargetKey({TARGET_KLL, "PRINTER A"}, KEY_ALL_ACCESS, key));
    EXPECT_EQ(key.handle().path(), Slot(kKll, 1));
    EXPECT_EQ(key.access(), KEY_ALL_ACCESS);
    // The failed open also closes the key left open by the previous call.
    EXPECT_FALSE(OpenTargetKey({TARGET_KLN, "Printer A"}, KEY_READ, key));
    EXPECT_FALSE(key.isOpen());
}

TEST(TargetKeys, CreateTakesTheFirstFreeSlotWhateverTheNames) {
    PutEntry(Slot(kKll, 0), "Other");
    PutEntry(Slot(kKll, 1), "Printer A");
    std::string path;
    // A matching name at slot 1 does not stop creation: the new entry takes slot 2, the first
    // number without a key, and gets Name, Setting 0 and Timer 10.
    ASSERT_EQ(CreateTargetKey("Printer A", TARGET_KLL, path), CREATE_TARGET_OK);
    EXPECT_EQ(path, Slot(kKll, 2));
    const RegistryKey key(HKEY_CURRENT_USER, path);
    EXPECT_EQ(key.readString("Name"), "Printer A");
    EXPECT_EQ(key.readDword("Setting", 99), 0u);
    EXPECT_EQ(key.readDword("Timer", 99), 10u);
    // An emptied slot in the middle is reused.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, kKll, false, KEY_ALL_ACCESS).deleteTree("P0000000000000000"));
    // After slot 0 is deleted, the next creation fills that gap instead of going to slot 3.
    ASSERT_EQ(CreateTargetKey("USB002", TARGET_KLL, path), CREATE_TARGET_OK);
    EXPECT_EQ(path, Slot(kKll, 0));
}

TEST(TargetKeys, PurgeRemovesStaleEntriesOnly) {
    test::DriverFixture fixture;
    PutEntry(Slot(kKll, 0), test::kPrinter);       // live
    PutEntry(Slot(kKll, 1), "Deleted Printer");    // printer gone
    PutEntry(Slot(kKll, 2), nullptr);              // no Name
    PutEntry(Slot(kKll, 3), "");                   // empty Name
    PutEntry(Slot(kKll, 4), "vqr test 1");         // live, other case
    PutEntry(Slot(kKln, 0), "USB009");             // ports are not checked against the spooler
    PutEntry(Slot(kKln, 1), "");
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, Slot(kKll, 1) + "\\Notify", true).writeDword("001", 1));
    // KLL entries go when their printer is not found or their Name is missing or empty, slot 1's
    // Notify subkey going with it; KLN entries are kept unless their Name is empty.
    PurgeStaleTargets();
    for (const auto& [path, kept] : std::vector<std::pair<std::string, bool>>{
             {Slot(kKll, 0), true}, {Slot(kKll, 1), false}, {Slot(kKll, 2), false}, {Slot(kKll, 3), false},
             {Slot(kKll, 4), true}, {Slot(kKln, 0), true}, {Slot(kKln, 1), false}}) {
        EXPECT_EQ(Exists(path), kept) << path;
    }
}

TEST(TargetKeys, PurgeTreatsPrintersWithoutDriverOrProcessorAsStale) {
    test::DriverFixture fixture;
    platform::spool::PrinterInfo printer;
    printer.printerName = "No Processor";
    printer.driverName = test::kDriver;
    printer.portName = "USB003";
    printer.printProcessor = "";
    // The printer has the fixture's driver but an empty print processor, so only the missing
    // processor can make its entry stale.
    ASSERT_EQ(platform::spool::spooler()->add_printer(printer), platform::spool::ERROR_SUCCESS);
    PutEntry(Slot(kKll, 0), "No Processor");
    PurgeStaleTargets();
    EXPECT_FALSE(Exists(Slot(kKll, 0)));
}

class NotifyValues : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path;
        ASSERT_EQ(CreateTargetKey(test::kPrinter, TARGET_KLL, path), CREATE_TARGET_OK);
        target_ = path;
    }
    // Opens the existing Notify subkey with full access but never creates it.
    RegistryKey Notify() const { return RegistryKey(HKEY_CURRENT_USER, target_ + "\\Notify", false, KEY_ALL_ACCESS); }

    test::DriverFixture fixture_;
    std::string target_;
};

TEST_F(NotifyValues, CopiesItemsUpToItemNum) {
    fixture_.write_profile(
        "[M]\nITEMNUM=3\nITEM001=1\nOther=5\nITEM02=1\nITEM002=0\nXITEM010=1\nITEM011=1\n[N]\nITEM012=1\n");
    // ITEMNUM=3 caps how many item lines are copied, in file order: ITEM001, ITEM002 and XITEM010.
    // ITEM02 and Other make no value, so ITEM011 would be the fourth and is left out. Each value
    // is named by its three digits.
    ASSERT_TRUE(InitNotifyValues(target_, "M", fixture_.profile_file()));
    const RegistryKey notify = Notify();
    EXPECT_EQ(notify.readDwordOrMinusOne("001"), 1u);
    EXPECT_EQ(notify.readDwordOrMinusOne("002"), 0u);
    EXPECT_EQ(notify.readDwordOrMinusOne("010"), 1u);  // "ITEM" may stand inside the line
    EXPECT_EQ(notify.readDwordOrMinusOne("011"), 0xFFFFFFFFu);  // past ITEMNUM
    EXPECT_EQ(notify.readDwordOrMinusOne("012"), 0xFFFFFFFFu);  // other section
    EXPECT_EQ(notify.enumValue(3), "");
}

TEST_F(NotifyValues, KeepsValuesTheUserHas) {
    fixture_.write_profile("[M]\nITEMNUM=2\nITEM001=1\nITEM002=1\n");
    // A value already present is kept: 001 stays 0 though the profile says 1, while the absent 002
    // is added.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, target_ + "\\Notify", true).writeDword("001", 0));
    ASSERT_TRUE(InitNotifyValues(target_, "M", fixture_.profile_file()));
    EXPECT_EQ(Notify().readDwordOrMinusOne("001"), 0u);
    EXPECT_EQ(Notify().readDwordOrMinusOne("002"), 1u);
}

TEST_F(NotifyValues, FailsWithoutItemNumOrWhenTheSectionDoesNotFit) {
    std::string big = "[M]\nITEMNUM=1\nITEM001=1\n";
    // Filler lines push the section past 40000 bytes while ITEMNUM and ITEM001 stay valid, so its
    // size alone makes it fail.
    for (int i = 0; big.size() < 40000; ++i) big += "Filler" + std::to_string(i) + "=xxxxxxxxxxxxxxxxxxxx\n";
    const std::string cases[] = {"[M]\nITEM001=1\n", "[M]\nITEMNUM=0\nITEM001=1\n", big};
    for (const std::string& text : cases) {
        fixture_.write_profile(text);
        EXPECT_FALSE(InitNotifyValues(target_, "M", fixture_.profile_file())) << text.substr(0, 30);
    }
    fixture_.write_profile("[M]\nITEMNUM=4\nOther=1\n");
    EXPECT_TRUE(InitNotifyValues(target_, "M", fixture_.profile_file()));  // no item line is still a copy
}

TEST(MonitoringReg, ReusesThePrintersEntryAndResetsIt) {
    PutEntry(Slot(kKll, 0), "Other");
    // Slot 0 holds another name, so the first free slot, 1, is used.
    const std::optional<std::string> first = CreateMonitoringReg("Printer A");
    ASSERT_EQ(first, Slot(kKll, 1));
    {
        const RegistryKey key(HKEY_CURRENT_USER, *first, false, KEY_ALL_ACCESS);
        ASSERT_TRUE(key.writeDword("Setting", 255));
        ASSERT_TRUE(key.writeDword("Timer", 30));
    }
    // A case-blind match reuses slot 1: Name takes the new spelling, and Setting and Timer go back
    // to 0 and 10, replacing the 255 and 30 written above.
    EXPECT_EQ(CreateMonitoringReg("PRINTER a"), first);
    const RegistryKey key(HKEY_CURRENT_USER, *first);
    EXPECT_EQ(key.readString("Name"), "PRINTER a");
    EXPECT_EQ(key.readDword("Setting", 99), 0u);
    EXPECT_EQ(key.readDword("Timer", 99), 10u);
    EXPECT_EQ(CreateMonitoringReg("Printer B"), Slot(kKll, 2));
}

TEST(MonitoringOff, FollowsThePrinterData) {
    test::DriverFixture fixture;
    const auto spooler = platform::spool::spooler();
    const auto set = [&](std::uint32_t type, std::string bytes) {
        ASSERT_EQ(spooler->set_printer_data(test::kPrinter, {"VQRSetting", type, std::move(bytes)}),
                  platform::spool::ERROR_SUCCESS);
    };
    // An empty name gives false and a printer the spooler lacks gives true. A present printer
    // counts as off only when VQRSetting is the DWORD 1; a missing value, 2 and 0 all give false.
    EXPECT_FALSE(IsMonitoringOff(""));
    EXPECT_TRUE(IsMonitoringOff("No Such Printer"));
    EXPECT_FALSE(IsMonitoringOff(test::kPrinter));  // no value
    set(platform::reg::REG_DWORD, platform::reg::dword_bytes(1));
    EXPECT_TRUE(IsMonitoringOff(test::kPrinter));
    set(platform::reg::REG_DWORD, platform::reg::dword_bytes(2));
    EXPECT_FALSE(IsMonitoringOff(test::kPrinter));
    set(platform::reg::REG_DWORD, platform::reg::dword_bytes(0));
    EXPECT_FALSE(IsMonitoringOff(test::kPrinter));
}

}  // namespace
}  // namespace vqr
