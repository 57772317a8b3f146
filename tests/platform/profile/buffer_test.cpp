// The buffer calls: what lands in a buffer of a given size and the count answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/profile/profile.h"
#include "tests/support/test_env.h"

namespace vqr::platform::profile {
namespace {

// The fill character that marks cells no call has written, so writes past the allowed size can be
// seen.
constexpr char16_t kUnused = u'#';

std::filesystem::path make_file(std::string_view bytes) {
    const auto path = test::test_root() / "model.ini";
    EXPECT_TRUE(write_file(path, bytes));
    return path;
}

// A buffer of `size` characters plus guard characters that must stay untouched.
struct Buffer {
    // Four guard characters after the usable size. A call given `size` must never touch them.
    explicit Buffer(std::uint32_t size) : size(size), chars(size + 4, kUnused) {}
    // The first `count` characters, nulls included, for comparison with the expected content.
    std::u16string used(std::uint32_t count) const { return std::u16string(chars.data(), count); }
    bool guard_intact() const {
        for (std::size_t i = size; i < chars.size(); ++i) {
            if (chars[i] != kUnused) return false;
        }
        return true;
    }
    std::uint32_t size;
    std::vector<char16_t> chars;
};

TEST(ProfileBuffer, ValueIsCutToTheBufferSize) {
    // Key "e" holds a character that takes two UTF-16 units, followed by "x", so sizes and cuts
    // count UTF-16 units, not bytes or characters.
    const auto path = make_file("[S]\nk=abcdef\ne=\xF0\x9F\x96\xA8x\n");
    struct Case {
        const char* key;
        std::uint32_t size;
        std::uint32_t answer;
        std::u16string content;  // the answered characters plus the terminating null
    };
    // Each value takes its characters plus a null. With size 6, "abcdef" does not fit, so 5
    // characters and a null are written and the answer is 5. The default "dflt  " loses its
    // trailing blanks to become "dflt", so with size 4 it gives "dfl", answering 3.
    const Case cases[] = {
        {"k", 100, 6, std::u16string(u"abcdef\0", 7)},
        {"k", 7, 6, std::u16string(u"abcdef\0", 7)},
        {"k", 6, 5, std::u16string(u"abcde\0", 6)},  // does not fit: size-1
        {"k", 1, 0, std::u16string(u"\0", 1)},
        {"e", 4, 3, std::u16string(u"\U0001F5A8x\0", 4)},  // counted in UTF-16 units
        {"e", 2, 1, std::u16string(u"\xD83D\0", 2)},        // cut like the original, between the units
        {"missing", 4, 3, std::u16string(u"dfl\0", 4)},    // the default follows the same rule
    };
    for (const Case& c : cases) {
        Buffer b(c.size);
        EXPECT_EQ(get_private_profile_string("S", c.key, "dflt  ", b.chars.data(), c.size, path), c.answer)
            << c.key << " " << c.size;
        EXPECT_EQ(b.used(c.answer + 1), c.content) << c.key << " " << c.size;
        EXPECT_TRUE(b.guard_intact());
    }
    // With size 0 nothing is written, not even a null, and the answer is 0.
    Buffer none(0);
    EXPECT_EQ(get_private_profile_string("S", "k", "", none.chars.data(), 0, path), 0u);
    EXPECT_EQ(none.chars[0], kUnused);
    // A null buffer answers 0, whatever size is given.
    EXPECT_EQ(get_private_profile_string("S", "k", nullptr, nullptr, 10, path), 0u);
    Buffer null_default(8);
    // A null default gives an empty string, written as a single null.
    EXPECT_EQ(get_private_profile_string("S", "none", nullptr, null_default.chars.data(), 8, path), 0u);
    EXPECT_EQ(null_default.chars[0], u'\0');
}

TEST(ProfileBuffer, ListsEndInTwoNullsAndAnswerSizeMinusTwoWhenCut) {
    // The Lang section gives "English=09,01" and "lone". The comment line and the blank line are
    // dropped. Written out, that is 13+1+4+1+1 = 20 characters including both final nulls.
    const auto path = make_file("[Lang]\nEnglish=09,01\n;c\nlone\n\n[Second]\nab=1\ncd=2\n");
    struct Case {
        const char* what;
        const char* section;  // null: section names
        const char* key;      // null with a section: key names
        bool whole_section;   // get_private_profile_section
        std::uint32_t size;
        std::uint32_t answer;
        std::u16string content;  // every character up to and including the final null
    };
    using namespace std::string_literals;
    // When the list fits, the answer is its length without the final null, 19. When it is cut, the
    // answer is size-2 and the list ends in two nulls. With size 19 that gives answer 17 and
    // "English=09,01\0lon\0\0", and with size 2 just "\0\0".
    const Case cases[] = {
        {"section fits", "Lang", nullptr, true, 100, 19, u"English=09,01\0lone\0\0"s},
        {"section exactly fits", "Lang", nullptr, true, 20, 19, u"English=09,01\0lone\0\0"s},
        {"section one short", "Lang", nullptr, true, 19, 17, u"English=09,01\0lon\0\0"s},
        {"section cut in the first entry", "Lang", nullptr, true, 6, 4, u"Engl\0\0"s},
        {"section of two characters", "Lang", nullptr, true, 2, 0, u"\0\0"s},
        {"missing section", "None", nullptr, true, 10, 0, u"\0\0"s},
        {"section names", nullptr, nullptr, false, 100, 12, u"Lang\0Second\0\0"s},
        {"section names cut", nullptr, nullptr, false, 8, 6, u"Lang\0S\0\0"s},
        {"key names skip lines without '='", "Second", nullptr, false, 100, 6, u"ab\0cd\0\0"s},
        {"key names of the first section", "Lang", nullptr, false, 100, 8, u"English\0\0"s},
        {"key names cut", "Second", nullptr, false, 5, 3, u"ab\0\0\0"s},
    };
    for (const Case& c : cases) {
        Buffer b(c.size);
        // A null key with a section lists the key names, and a null section lists the section
        // names. The last two are answered through get_private_profile_string.
        const std::uint32_t answer =
            c.whole_section ? get_private_profile_section(c.section, b.chars.data(), c.size, path)
                            : get_private_profile_string(c.section, c.key, "", b.chars.data(), c.size, path);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(b.used(static_cast<std::uint32_t>(c.content.size())), c.content) << c.what;
        EXPECT_TRUE(b.guard_intact()) << c.what;
    }
    Buffer names(100);
    // The dedicated section-names call gives the same list and answer as the null-section form
    // above.
    EXPECT_EQ(get_private_profile_section_names(names.chars.data(), 100, path), 12u);
    EXPECT_EQ(names.used(13), u"Lang\0Second\0\0"s);
}

TEST(ProfileBuffer, FullSizeBufferOfASectionThatDoesNotFit) {
    std::string bytes = "[Big]\n";
    // 4000 lines of about 12 to 15 characters each are far more than the 32767 characters the
    // buffer holds.
    for (int i = 0; i < 4000; ++i) bytes += "Key" + std::to_string(i) + "=Value\n";
    const auto path = make_file(bytes);
    std::vector<char16_t> buffer(32767, kUnused);
    // The section does not fit, so the answer is 32767-2, and the last two cells hold the two
    // final nulls.
    EXPECT_EQ(get_private_profile_section("Big", buffer.data(), 32767, path), 32765u);
    EXPECT_EQ(buffer[32765], u'\0');
    EXPECT_EQ(buffer[32766], u'\0');
    // Growing the buffer until the answer is no longer size-2 reads the whole section.
    std::uint32_t size = 260;
    std::vector<char16_t> grown;
    std::uint32_t answer = 0;
    do {
        size += 260;
        grown.assign(size, kUnused);
        answer = get_private_profile_section("Big", grown.data(), size, path);
    } while (answer == size - 2);
    EXPECT_EQ(read_section(path, "Big").size(), 4000u);
    // The answer is the index of the final null, so the last 12 characters start at answer-11.
    // They are the last entry's "3999=Value" plus its two nulls.
    EXPECT_EQ(std::u16string(grown.data() + answer - 11, 12), std::u16string(u"3999=Value\0\0", 12));
}

}  // namespace
}  // namespace vqr::platform::profile
