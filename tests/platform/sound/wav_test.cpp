/*
 * Checks parse_wav against WAVE files built with the byte helpers. One table of accepted layouts
 * checks the channels, rate, bits and sample byte count that are reported. A second table of
 * broken or unsupported files expects each one to give an empty optional. The last test reads the
 * shipped sounds from the source tree. Every table row runs under SCOPED_TRACE, so a failure names
 * its case.
 */
#include "platform/sound/wav.h"

#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "tests/platform/sound/wav_bytes.h"
#include "tests/support/test_env.h"

namespace vqr::platform::sound {
namespace {

namespace w = test::wav;

// Puts an already built fmt chunk and a data chunk into one RIFF file. The data chunk gets a pad
// byte when its size is odd, as with "12345".
std::string with_data(const std::string& fmt_chunk, std::string_view data) { return w::riff(fmt_chunk + w::chunk("data", data)); }

struct GoodCase {
    const char* name;
    std::string file;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    std::size_t sample_bytes;
};

TEST(WavParse, AcceptsPcmOfEveryKindAndTakesWholeFrames) {
    const std::string fmt_stereo16 = w::chunk("fmt ", w::fmt_body({1, 2, 44100, 16, 0}));
    // The fmt body gets two extra zero bytes, so the chunk is 18 bytes instead of 16. The parser
    // is expected to skip past them to the data chunk.
    const std::string fmt_ext = w::chunk("fmt ", w::fmt_body({1, 1, 22050, 8, 0}) + std::string(2, '\0'));
    // The expected byte counts are whole frames. 100 mono 16-bit frames give 200 bytes. Seven
    // bytes of stereo 16-bit data hold one 4-byte frame, so 4 bytes are kept.
    const GoodCase cases[] = {
        {"mono 16-bit", w::file({1, 1, 8000, 16, 0}, 100), 1, 8000, 16, 200},
        {"stereo 8-bit", w::file({1, 2, 11025, 8, 0}, 7), 2, 11025, 8, 14},
        {"odd rate", w::file({1, 1, 12345, 8, 0}, 3), 1, 12345, 8, 3},
        {"other chunks first, odd one padded", w::riff(w::chunk("LIST", "abc") + w::chunk("fmt ", w::fmt_body({})) + w::chunk("data", "wxyz")), 1, 8000, 16, 4},
        {"fmt with extension bytes", with_data(fmt_ext, "12345"), 1, 22050, 8, 5},
        {"partial frame dropped", with_data(fmt_stereo16, "1234567"), 2, 44100, 16, 4},
        {"no samples", with_data(fmt_stereo16, ""), 2, 44100, 16, 0},
        {"trailing bytes after the RIFF", w::file({}, 2) + "tail", 1, 8000, 16, 4},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PcmSound> s = parse_wav(c.file);
        // ASSERT returns from the whole test body, so one rejected good case also hides every row
        // after it.
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->format.channels, c.channels);
        EXPECT_EQ(s->format.rate, c.rate);
        EXPECT_EQ(s->format.bits, c.bits);
        EXPECT_EQ(s->samples.size(), c.sample_bytes);
    }
}

TEST(WavParse, SamplesAreTheDataChunkBytes) {
    const std::string data = "\x01\x02\x03\x04";
    const std::optional<PcmSound> s = parse_wav(with_data(w::chunk("fmt ", w::fmt_body({})), data));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->samples, data);
}

TEST(WavParse, RefusesWhatIsNotPlayablePcm) {
    const std::string good_fmt = w::chunk("fmt ", w::fmt_body({}));
    // Raising the low byte of the RIFF size by 2 makes the header claim 2 more bytes than the file
    // holds.
    std::string riff_too_long = w::file({}, 4);
    riff_too_long[4] = static_cast<char>(riff_too_long[4] + 2);
    // file({}, 4) ends with 4 frames of 2 bytes, which is 8 sample bytes. Those bytes follow the
    // 4-byte size field, so size - 8 - 4 is that field's low byte.
    std::string data_too_long = w::file({}, 4);
    data_too_long[data_too_long.size() - 8 - 4] = '\x7f';  // the data chunk's size, now past the end
    // Some rows pass block align by hand because the default would hide the fault. With 0
    // channels, 0*16/8 is 0. With 12 bits, 12/8 is 1. "block align disagrees" gives 2 where stereo
    // 16-bit computes to 4. "RIFF size shorter than its tag" claims 1 byte, but "WAVE" alone is 4.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only", "RIFF"},
        {"not WAVE", "RIFF" + w::le(4, 4) + "AVI "},
        {"RIFF size past the file", riff_too_long},
        {"RIFF size shorter than its tag", "RIFF" + w::le(1, 4) + "WAVE"},
        {"data size past the RIFF", data_too_long},
        {"chunk size near 4 GiB", w::riff(good_fmt + "data" + w::le(0xFFFFFFFFu, 4))},
        {"data before fmt", w::riff(w::chunk("data", "1234") + good_fmt)},
        {"fmt too short", with_data(w::chunk("fmt ", w::fmt_body({}).substr(0, 14)), "12")},
        {"float samples", w::file({3, 1, 8000, 16, 0}, 2)},
        {"no channels", with_data(w::chunk("fmt ", w::fmt_body({1, 0, 8000, 16, 2})), "12")},
        {"three channels", w::file({1, 3, 8000, 16, 0}, 2)},
        {"24-bit", w::file({1, 1, 8000, 24, 0}, 2)},
        {"12-bit", with_data(w::chunk("fmt ", w::fmt_body({1, 1, 8000, 12, 2})), "12")},
        {"rate 0", w::file({1, 1, 0, 16, 0}, 2)},
        {"block align disagrees", with_data(w::chunk("fmt ", w::fmt_body({1, 2, 8000, 16, 2})), "1234")},
        {"no data chunk", w::riff(good_fmt)},
        {"two fmt chunks", w::riff(good_fmt + good_fmt + w::chunk("data", "12"))},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parse_wav(file).has_value());
    }
}

TEST(WavParse, ReadsTheStatusWindowSounds) {
    // Eleven files named 16001.wav to 16011.wav. Each one must be readable and must parse to a
    // non-empty sample buffer.
    for (int id = 16001; id <= 16011; ++id) {
        SCOPED_TRACE(id);
        const std::optional<std::string> bytes =
            read_file(test::source_dir() / "resources" / "sounds" / (std::to_string(id) + ".wav"));
        ASSERT_TRUE(bytes);
        const std::optional<PcmSound> s = parse_wav(*bytes);
        ASSERT_TRUE(s);
        EXPECT_GT(s->samples.size(), 0u);
    }
}

}  // namespace
}  // namespace vqr::platform::sound
