/*
 * Exercises RegistryKey over the platform registry layer: which rights each way of opening grants,
 * how a closed key answers, how strings, numbers and binary data are stored and read back, and how
 * subkeys and values are listed and deleted. Several tests open one key under differently cased
 * paths, showing that key and value names match regardless of case and that writes through one
 * handle are seen through another.
 */
#include "foundation/config/registry_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vqr {
namespace {

using namespace platform::reg;

const char* const kPath = "Software\\KALMO\\VQR3\\Test";

// Opening a missing key without create leaves access 0. Creating grants KEY_ALL_ACCESS, while a
// plain open of the existing key grants KEY_READ, so the reader below can read but not write or
// delete.
TEST(RegistryKey, OpenDefaultsToReadAccessAndCreateToFullAccess) {
    RegistryKey missing(HKEY_CURRENT_USER, kPath);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.access(), 0u);

    RegistryKey created(HKEY_CURRENT_USER, kPath, true);
    ASSERT_TRUE(created.isOpen());
    EXPECT_EQ(created.access(), static_cast<std::uint32_t>(KEY_ALL_ACCESS));
    EXPECT_TRUE(created.writeDword("log", 1));

    // The same key in another letter case, opened for reading: reads work, writes fail.
    RegistryKey reader(HKEY_CURRENT_USER, "software\\Kalmo\\vqr3\\TEST");
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.access(), static_cast<std::uint32_t>(KEY_READ));
    EXPECT_EQ(reader.readDword("LOG", 0), 1u);
    EXPECT_FALSE(reader.writeDword("log", 2));
    EXPECT_FALSE(reader.writeString("s", "x"));
    EXPECT_FALSE(reader.deleteValue("log"));

    RegistryKey writer;
    EXPECT_TRUE(writer.open(HKEY_CURRENT_USER, kPath, false, KEY_WRITE));
    EXPECT_TRUE(writer.writeDword("log", 2));
    EXPECT_EQ(writer.readDword("log", 77), 77u);  // no query right
    // The reader's handle sees the writer's 2, so both handles reach one stored value.
    EXPECT_EQ(reader.readDword("log", 0), 2u);
    // A failed open also drops the key the writer held before, leaving it closed.
    EXPECT_FALSE(writer.open(HKEY_CURRENT_USER, "Software\\Nowhere"));
    EXPECT_FALSE(writer.isOpen());
}

// A key name that came out empty (an unknown printer's monitoring key, say) opens nothing, so
// writes through it fail instead of landing in the hive's root.
TEST(RegistryKey, AnEmptyNameNeverReachesTheHivesRoot) {
    for (const bool create : {false, true}) {
        RegistryKey key(HKEY_CURRENT_USER, "", create);
        EXPECT_FALSE(key.isOpen()) << create;
        EXPECT_FALSE(key.writeDword("PopupPOSX", 10));
        EXPECT_FALSE(key.open(HKEY_CURRENT_USER, "", create));
    }
    Key root;
    // The raw platform::reg::Key does open the root for an empty name; enumerating its first value
    // shows that none of the writes above landed there.
    ASSERT_EQ(Key::open(HKEY_CURRENT_USER, "", KEY_READ, root), ERROR_SUCCESS);
    std::string name;
    EXPECT_EQ(root.enum_value(0, &name), ERROR_NO_MORE_ITEMS) << name;
}

TEST(RegistryKey, ClosedKeyAnswersDefaultsAndFailures) {
    RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Absent");
    ASSERT_FALSE(key.isOpen());
    const std::uint8_t byte = 1;
    EXPECT_EQ(key.readString("s", "fallback"), "fallback");
    EXPECT_EQ(key.readDword("d", 42), 42u);
    // With nothing to read, readDwordOrMinusOne gives 0xFFFFFFFF, since it takes no caller
    // default.
    EXPECT_EQ(key.readDwordOrMinusOne("d"), 0xFFFFFFFFu);
    EXPECT_FALSE(key.writeString("s", "x"));
    EXPECT_FALSE(key.writeDword("d", 1));
    EXPECT_FALSE(key.writeBinary("b", &byte, 1));
    EXPECT_EQ(key.valueSize("s"), 0u);
    EXPECT_TRUE(key.readRaw("s").empty());
    EXPECT_FALSE(key.deleteValue("s"));
    EXPECT_EQ(key.enumSubkey(0), "");
    EXPECT_EQ(key.enumValue(0), "");
    EXPECT_FALSE(key.deleteTree("x"));
    // Closing an open key makes it answer the same way.
    RegistryKey open(HKEY_LOCAL_MACHINE, "Software\\Present", true);
    ASSERT_TRUE(open.writeDword("d", 5));
    open.close();
    EXPECT_EQ(open.readDword("d", 42), 42u);
}

TEST(RegistryKey, StringsAreStoredWithTheirTerminator) {
    RegistryKey key(HKEY_CURRENT_USER, kPath, true);
    // Sizes fit two bytes per UTF-16 unit plus a two-byte terminator: "Printer 1" is 9 units, so
    // (9 + 1) × 2 = 20; the emoji is a surrogate pair, so (2 + 1) × 2 = 6; the empty string still
    // stores 2.
    const struct {
        const char* text;
        std::uint32_t size;
    } cases[] = {{"", 2}, {"Printer 1", 20}, {"Drucker Ölstand", 32}, {"打印机", 8}, {"😀", 6}};
    for (const auto& c : cases) {
        ASSERT_TRUE(key.writeString("Name", c.text));
        // The value name is spelled in three casings across these calls, all reaching one value.
        EXPECT_EQ(key.valueSize("name"), c.size) << c.text;
        EXPECT_EQ(key.readString("NAME", "default"), c.text);
        const auto raw = key.readRaw("Name");
        EXPECT_EQ(std::string(raw.begin(), raw.end()), sz_bytes(c.text));
    }
    EXPECT_EQ(key.readString("missing", "default"), "default");
}

TEST(RegistryKey, ReadStringTakesTextUpToItsEnd) {
    RegistryKey key(HKEY_CURRENT_USER, kPath, true);
    const struct {
        std::uint32_t type;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {REG_SZ, std::string("a\0b\0", 4), "ab"},               // no terminator stored
        {REG_SZ, std::string("a\0\0\0b\0\0\0", 8), "a"},        // text ends at the first null
        {REG_SZ, std::string("a\0b", 3), "a"},                  // odd length
        {REG_EXPAND_SZ, sz_bytes("%TEMP%"), "%TEMP%"},
        {REG_MULTI_SZ, std::string("x\0\0\0y\0\0\0\0\0", 10), "x"},
        {REG_DWORD, dword_bytes(0x00410041), "default"},       // a number is not text
        {REG_BINARY, std::string("a\0\0\0", 4), "default"},
    };
    // Raw data set through the handle reaches layouts writeString never makes: two-byte units are
    // read up to the first null unit or the data's end, an odd trailing byte is dropped, a
    // REG_MULTI_SZ yields its first string, and REG_DWORD or REG_BINARY data gives the default.
    for (const auto& c : cases) {
        ASSERT_EQ(key.handle().set_value("v", c.type, c.bytes), ERROR_SUCCESS);
        EXPECT_EQ(key.readString("v", "default"), c.expected) << c.type;
    }
}

TEST(RegistryKey, ReadDwordNeedsExactlyFourBytes) {
    RegistryKey key(HKEY_CURRENT_USER, kPath, true);
    const struct {
        std::uint32_t type;
        std::string bytes;
        std::uint32_t expected;
    } cases[] = {
        {REG_DWORD, dword_bytes(10), 10},
        {REG_DWORD, dword_bytes(0xFFFFFFFF), 0xFFFFFFFF},
        {REG_BINARY, std::string("\x01\x00\x00\x00", 4), 1},  // four bytes read as a number, whatever the type
        {REG_BINARY, std::string("\x01\x02", 2), 1234},
        {REG_BINARY, std::string(), 1234},
        {REG_DWORD, std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8), 1234},
    };
    // Only the length decides: exactly four bytes are read as a little-endian number even under
    // REG_BINARY, while 0, 2 or 8 bytes give the default 1234.
    for (const auto& c : cases) {
        ASSERT_EQ(key.handle().set_value("v", c.type, c.bytes), ERROR_SUCCESS);
        EXPECT_EQ(key.readDword("v", 1234), c.expected) << c.bytes.size();
    }
    EXPECT_EQ(key.readDword("missing", 1234), 1234u);
    EXPECT_EQ(key.readDwordOrMinusOne("missing"), 0xFFFFFFFFu);
    ASSERT_TRUE(key.writeDword("Timer", 10));
    EXPECT_EQ(key.valueSize("Timer"), 4u);
    EXPECT_EQ(key.readDwordOrMinusOne("timer"), 10u);
}

TEST(RegistryKey, BinaryValuesRoundTrip) {
    RegistryKey key(HKEY_CURRENT_USER, kPath, true);
    const std::vector<std::uint8_t> status{0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_TRUE(key.writeBinary("Status", status.data(), static_cast<std::uint32_t>(status.size())));
    EXPECT_EQ(key.readRaw("status"), status);
    EXPECT_EQ(key.valueSize("Status"), 5u);
    // A null pointer with length 0 makes an empty value; a null pointer with length 3 is refused.
    ASSERT_TRUE(key.writeBinary("Empty", nullptr, 0));
    EXPECT_EQ(key.valueSize("Empty"), 0u);
    EXPECT_TRUE(key.readRaw("Empty").empty());
    EXPECT_FALSE(key.writeBinary("Bad", nullptr, 3));
    // Deletion matches the name regardless of case, and a second delete of the same value fails.
    EXPECT_TRUE(key.deleteValue("STATUS"));
    EXPECT_FALSE(key.deleteValue("Status"));
    EXPECT_TRUE(key.readRaw("Status").empty());
}

TEST(RegistryKey, EnumerationAndDeleteTree) {
    RegistryKey list(HKEY_CURRENT_USER, "Software\\KALMO\\VQR3\\VQRData\\KLLTarget", true);
    ASSERT_TRUE(list.isOpen());
    // Slots are written out of order, under a path spelled Kalmo while the list was opened as
    // KALMO; both reach the one list key.
    for (const char* slot : {"P0000000000000001", "P0000000000000000", "P0000000000000002"}) {
        RegistryKey target(HKEY_CURRENT_USER,
                           std::string("Software\\Kalmo\\VQR3\\VQRData\\KLLTarget\\") + slot + "\\Notify", true);
        ASSERT_TRUE(target.writeDword("001", 1));
        ASSERT_TRUE(target.writeDword("000", 0));
    }
    ASSERT_TRUE(list.open(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3\\VQRData\\KLLTarget"));
    std::vector<std::string> names;
    // enumSubkey gives an empty name past the last subkey, which ends the loop; the names come
    // back sorted, not in creation order.
    for (std::uint32_t i = 0; !list.enumSubkey(i).empty(); ++i) names.push_back(list.enumSubkey(i));
    EXPECT_EQ(names, (std::vector<std::string>{"P0000000000000000", "P0000000000000001", "P0000000000000002"}));

    RegistryKey notify(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3\\VQRData\\KLLTarget\\P0000000000000001\\Notify",
                       false, KEY_ALL_ACCESS);
    // Values are listed sorted too, and an index past the end gives an empty name.
    EXPECT_EQ(notify.enumValue(0), "000");
    EXPECT_EQ(notify.enumValue(1), "001");
    EXPECT_EQ(notify.enumValue(2), "");

    // Read access is enough to remove a subkey tree, as on Windows.
    EXPECT_TRUE(list.deleteTree("p0000000000000001"));
    // The tree name matched regardless of case, so the exact name now fails, and the later slot
    // moves down to index 1.
    EXPECT_FALSE(list.deleteTree("P0000000000000001"));
    EXPECT_EQ(list.enumSubkey(1), "P0000000000000002");
    EXPECT_EQ(notify.readDword("001", 9), 9u);  // its handle now answers defaults
    // Writes through the still-open handle to the deleted key fail as well.
    EXPECT_FALSE(notify.writeDword("001", 1));
}

}  // namespace
}  // namespace vqr
