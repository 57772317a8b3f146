/*
 * Checks format with the printf conversions the system uses, such as signed and unsigned numbers,
 * lower and upper hex, the # and zero-fill flags, field width and precision, and checks that
 * output of 1000 characters comes back uncut.
 */
#include "platform/core/format.h"

#include <gtest/gtest.h>

namespace vqr::platform {
namespace {

TEST(Format, ConversionsTheSystemUses) {
    EXPECT_EQ(format("%s=%d", "a", -5), "a=-5");
    EXPECT_EQ(format("%u %x %X %#x", 7u, 255u, 255u, 255u), "7 ff FF 0xff");
    EXPECT_EQ(format("%02X %04X %08x %08X", 0xAu, 0xBu, 0xCu, 0xDEADu), "0A 000B 0000000c 0000DEAD");
    EXPECT_EQ(format("%5u:%02u.%03u", 62u, 3u, 456u), "   62:03.456");
    EXPECT_EQ(format("%.2d %03d", 5, 7), "05 007");
    EXPECT_EQ(format("P%016u", 2u), "P0000000000000002");
    // Width is a minimum only: 0xABCDE still prints all five digits.
    EXPECT_EQ(format("%04X;%04X;", 0x1234u, 0xABCDEu), "1234;ABCDE;");
}

TEST(Format, LongOutputIsNotCut) {
    const std::string big(1000, 'x');
    EXPECT_EQ(format("[%s]", big.c_str()), "[" + big + "]");
}

}  // namespace
}  // namespace vqr::platform
