#include "platform/sound/player.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "platform/core/unique_fd.h"
#include "platform/sound/play_log.h"
#include "tests/platform/sound/wav_bytes.h"
#include "tests/support/test_env.h"

namespace vqr::platform::sound {
namespace {

namespace w = test::wav;

// No ALSA configuration knows this name, so opening it fails as on a machine without sound.
constexpr const char* kAbsentDevice = "vqr_no_such_device";

// One second of 8 kHz mono: 16000 bytes, sample bytes all `fill`.
std::string second_of(char fill) { return w::file({}, 8000, fill); }

// An ALSA device that writes the raw samples into a pipe the test reads: the player can only go
// on as fast as the test reads, so what it cuts and what it finishes can be seen exactly.
class PipeDevice {
public:
    PipeDevice() {
        const std::string path = (test::test_root() / "sound.fifo").string();
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // Opened for writing too, so the pipe never reports an end between two sounds.
        fd_ = UniqueFd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        name_ = "file:FILE=" + path + ",FORMAT=raw";
    }
    const std::string& name() const { return name_; }

    // Waits for the first bytes of a sound; false when none come.
    bool wait_for_bytes() {
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1) return false;
        // One read only: draining here would let the sound run on as fast as the test reads.
        char buf[256];
        const ssize_t n = ::read(fd_.get(), buf, sizeof buf);
        if (n > 0) bytes_.append(buf, static_cast<std::size_t>(n));
        return n > 0;
    }
    // Keeps reading on a thread while `action` runs, then takes what is left.
    void read_while(const std::function<void()>& action) {
        std::atomic<bool> done{false};
        std::thread reader([&] {
            while (!done) {
                pollfd p{fd_.get(), POLLIN, 0};
                if (::poll(&p, 1, 10) == 1) drain();
            }
        });
        action();
        done = true;
        reader.join();
        drain();
    }
    void read_until_idle(Player& player) {
        read_while([&] { player.wait_idle(); });
    }
    const std::string& bytes() const { return bytes_; }

private:
    void drain() {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd_.get(), buf, sizeof buf)) > 0;) bytes_.append(buf, static_cast<std::size_t>(n));
    }

    UniqueFd fd_;
    std::string name_;
    std::string bytes_;
};

TEST(SoundPlayer, WithoutADeviceASoundIsSilentAndStillRecorded) {
    Player player(kAbsentDevice);
    EXPECT_TRUE(player.play(second_of('\x11'), "first"));
    player.wait_idle();
    ASSERT_EQ(player.finished().size(), 1u);
    EXPECT_EQ(player.finished()[0].label, "first");
    EXPECT_EQ(player.finished()[0].outcome, Outcome::silent);
    const std::vector<std::string> log = play_requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "first");
}

TEST(SoundPlayer, RefusesABrokenFileButRecordsTheRequest) {
    Player player(kAbsentDevice);
    EXPECT_FALSE(player.play("RIFF....WAVEjunk", "broken"));
    player.wait_idle();
    EXPECT_TRUE(player.finished().empty());
    EXPECT_EQ(play_requests().back(), "broken");
}

TEST(SoundPlayer, EverySampleReachesTheDevice) {
    PipeDevice device;
    Player player(device.name());
    const std::string wav = w::file({1, 2, 11025, 8, 0}, 5000, '\x33');
    ASSERT_TRUE(player.play(wav, "whole"));
    device.read_until_idle(player);
    EXPECT_EQ(device.bytes(), parse_wav(wav)->samples);
    ASSERT_EQ(player.finished().size(), 1u);
    EXPECT_EQ(player.finished()[0].outcome, Outcome::played);
}

TEST(SoundPlayer, ANewSoundCutsThePlayingOne) {
    PipeDevice device;
    Player player(device.name());
    const std::string long_wav = w::file({}, 80000, '\x11');  // 160000 bytes, more than the pipe holds
    const std::string short_wav = second_of('\x22');
    ASSERT_TRUE(player.play(long_wav, "long"));
    ASSERT_TRUE(device.wait_for_bytes());
    ASSERT_TRUE(player.play(short_wav, "short"));
    device.read_until_idle(player);

    const std::string tail = parse_wav(short_wav)->samples;
    const std::string& got = device.bytes();
    ASSERT_GT(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    const std::string head = got.substr(0, got.size() - tail.size());
    EXPECT_LT(head.size(), parse_wav(long_wav)->samples.size());
    EXPECT_EQ(head.find_first_not_of('\x11'), std::string::npos);

    const std::vector<PlayRecord> finished = player.finished();
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0].label, "long");
    EXPECT_EQ(finished[0].outcome, Outcome::cut);
    EXPECT_EQ(finished[1].label, "short");
    EXPECT_EQ(finished[1].outcome, Outcome::played);
}

TEST(SoundPlayer, StopCutsThePlayingSoundAndTheNextOnePlays) {
    PipeDevice device;
    Player player(device.name());
    const std::string long_wav = w::file({}, 80000, '\x11');
    ASSERT_TRUE(player.play(long_wav, "long"));
    ASSERT_TRUE(device.wait_for_bytes());
    player.stop();
    device.read_until_idle(player);
    EXPECT_LT(device.bytes().size(), parse_wav(long_wav)->samples.size());
    ASSERT_EQ(player.finished().size(), 1u);
    EXPECT_EQ(player.finished()[0].outcome, Outcome::cut);

    ASSERT_TRUE(player.play(second_of('\x22'), "after"));
    device.read_until_idle(player);
    ASSERT_EQ(player.finished().size(), 2u);
    EXPECT_EQ(player.finished()[1].outcome, Outcome::played);
}

TEST(SoundPlayer, EndingThePlayerCutsItsSound) {
    PipeDevice device;
    std::optional<Player> player(std::in_place, device.name());
    // Long enough that the reader cannot drain all of it before the player ends, however late the
    // end comes on a loaded machine (an instrumented build took that long for a short one).
    const std::string long_wav = w::file({}, 4000000, '\x11');
    ASSERT_TRUE(player->play(long_wav, "long"));
    ASSERT_TRUE(device.wait_for_bytes());
    device.read_while([&] { player.reset(); });
    EXPECT_LT(device.bytes().size(), parse_wav(long_wav)->samples.size());
}

}  // namespace
}  // namespace vqr::platform::sound
