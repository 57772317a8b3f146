#pragma once
// Asynchronous sound output through an ALSA PCM device. The player owns one playback thread for
// its life; play() hands a sound over and returns at once, a newer sound or stop() cuts the one
// playing. A device that cannot be opened makes the sound silent, never an error.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sound/wav.h"

namespace vqr::platform::sound {

// What became of one sound.
enum class Outcome : std::uint8_t {
    played = 1,    // every frame reached the device
    cut = 2,       // replaced or stopped before its end
    silent = 3,    // no device could be opened for it
};

struct PlayRecord {
    std::string label;
    Outcome outcome = Outcome::silent;
};

class Player {
public:
    // `device` is an ALSA PCM name ("default", "null", "hw:0", ...).
    explicit Player(std::string device = "default");
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Records `label` as a play request of the process, then starts the WAVE file `wav` in place
    // of any sound playing. False (and nothing plays) when `wav` is not a playable WAVE file.
    bool play(std::string_view wav, std::string_view label);
    // Cuts the sound playing and drops one not yet started.
    void stop();
    // Waits until no sound is pending or playing.
    void wait_idle();
    // The sounds handed to the playback thread, oldest first, once each has ended.
    std::vector<PlayRecord> finished() const;

private:
    struct Request {
        std::string label;
        PcmSound sound;
    };
    void run();
    // Plays `request` while the player's generation stays `generation`.
    Outcome render(const Request& request, std::uint64_t generation);
    bool superseded(std::uint64_t generation);

    const std::string device_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::optional<Request> pending_;
    std::uint64_t generation_ = 0;  // bumped by every play and stop
    bool busy_ = false;
    bool quit_ = false;
    std::vector<PlayRecord> finished_;
    std::thread thread_;
};

}  // namespace vqr::platform::sound
