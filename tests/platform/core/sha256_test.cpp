/*
 * Checks sha256 and hmac_sha256 against fixed message and digest pairs by comparing lowercase hex
 * of the raw result bytes. It also checks that equal_in_constant_time reports equality only for
 * identical strings, including strings of unequal length.
 */
#include "platform/core/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/format.h"

namespace vqr::platform {
namespace {

// Turns each raw byte into two lowercase hex digits, so a 32-byte digest becomes a 64-character
// string like those in the tables; iterating as unsigned char keeps bytes above 0x7F from printing
// as sign-extended values.
std::string hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += format("%02x", c);
    return out;
}

TEST(Sha256, MatchesTheStandardsVectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // On failure this streams the message length rather than the message, since one case is a
    // million bytes long.
    for (const Case& c : cases) EXPECT_EQ(hex(sha256(c.message)), c.digest) << c.message.size();
}

TEST(Sha256, HmacMatchesTheStandardsVectors) {
    struct Case {
        std::string key;
        std::string message;
        const char* mac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(hmac_sha256(c.key, c.message)), c.mac) << c.message;
    EXPECT_TRUE(equal_in_constant_time("abc", "abc"));
    EXPECT_FALSE(equal_in_constant_time("abc", "abd"));
    EXPECT_FALSE(equal_in_constant_time("abc", "ab"));
}

}  // namespace
}  // namespace vqr::platform
