/*
 * Plays WAVE sounds on a dedicated thread. play() parses a sound and stores it as the single
 * pending request, and run() takes it and renders it to an ALSA device outside the lock, then
 * appends its outcome to a bounded history. play, stop and the destructor each bump generation_
 * under mu_. render polls superseded() between pieces, so a newer request cuts the current one
 * within about one piece plus the device latency. cv_ is notified whenever pending_, busy_ or
 * quit_ changes, which wakes both the thread and wait_idle callers.
 */
#include "platform/sound/player.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

#include "platform/sound/play_log.h"

namespace vqr::platform::sound {
namespace {

// The device may buffer this much; stop() and a newer sound take effect within it.
constexpr unsigned kLatencyUs = 100000;
// Frames are written in pieces of this many per second of sound, so a cut is noticed between them.
constexpr std::uint32_t kPiecesPerSecond = 50;
// Only the latest outcomes are kept.
constexpr std::size_t kKeepFinished = 64;

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// alsa-lib reports a missing card on stderr; for us that is the silent case, not news.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

PcmHandle open_device(const std::string& device, const PcmFormat& format) {
    // The static initializer installs the silencing handler only once per process, on the first
    // open.
    static const int quieted = snd_lib_error_set_handler(quiet_alsa);
    (void)quieted;
    snd_pcm_t* raw = nullptr;
    // Opened without blocking so a device held by another program cannot hold up the thread.
    if (snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    PcmHandle pcm(raw);
    // Any width other than 8 is opened as 16-bit; parse_wav only lets 8 or 16 through.
    const snd_pcm_format_t sample = format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Blocking mode is restored after the open so that snd_pcm_writei waits for room in the
    // buffer. The 1 allows ALSA resampling. On any failure the handle's deleter closes the device.
    if (snd_pcm_nonblock(pcm.get(), 0) < 0 ||
        snd_pcm_set_params(pcm.get(), sample, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.rate, 1,
                           kLatencyUs) < 0) {
        return nullptr;
    }
    return pcm;
}

}  // namespace

// thread_ is declared last, so every other member is initialized before run() starts touching
// them.
Player::Player(std::string device) : device_(std::move(device)), thread_([this] { run(); }) {}

// Setting quit_ and bumping the generation together makes a render in progress see itself
// superseded and return. run then finds quit_ set and exits, and join waits for that.
Player::~Player() {
    {
        std::lock_guard lock(mu_);
        quit_ = true;
        pending_.reset();
        ++generation_;
    }
    cv_.notify_all();
    thread_.join();
}

bool Player::play(std::string_view wav, std::string_view label) {
    // The label is recorded before parsing, so requests with unplayable data are logged too.
    record_play_request(label);
    std::optional<PcmSound> sound = parse_wav(wav);
    if (!sound) return false;
    {
        std::lock_guard lock(mu_);
        // This replaces a request the thread has not picked up yet; the replaced one never reaches
        // finished_.
        pending_ = Request{std::string(label), std::move(*sound)};
        ++generation_;
    }
    cv_.notify_all();
    return true;
}

void Player::stop() {
    {
        std::lock_guard lock(mu_);
        pending_.reset();
        ++generation_;
    }
    cv_.notify_all();
}

void Player::wait_idle() {
    std::unique_lock lock(mu_);
    // busy_ is checked as well, because pending_ is already empty while the thread renders.
    cv_.wait(lock, [this] { return !busy_ && !pending_; });
}

std::vector<PlayRecord> Player::finished() const {
    std::lock_guard lock(mu_);
    return finished_;
}

void Player::run() {
    std::unique_lock lock(mu_);
    for (;;) {
        cv_.wait(lock, [this] { return quit_ || pending_.has_value(); });
        if (quit_) return;
        const Request request = std::move(*pending_);
        pending_.reset();
        // The generation is read in the same critical section that takes the request, so any later
        // play or stop counts as superseding it.
        const std::uint64_t generation = generation_;
        busy_ = true;
        // The lock is released during rendering so that play, stop and finished never wait on the
        // device.
        lock.unlock();
        const Outcome outcome = render(request, generation);
        lock.lock();
        finished_.push_back(PlayRecord{request.label, outcome});
        // Once the history exceeds 64 entries, the oldest is removed.
        if (finished_.size() > kKeepFinished) finished_.erase(finished_.begin());
        busy_ = false;
        // This wakes wait_idle callers now that busy_ is false.
        cv_.notify_all();
    }
}

bool Player::superseded(std::uint64_t generation) {
    std::lock_guard lock(mu_);
    return generation_ != generation;
}

Outcome Player::render(const Request& request, std::uint64_t generation) {
    const PcmFormat& format = request.sound.format;
    PcmHandle pcm = open_device(device_, format);
    if (!pcm) return Outcome::silent;
    const std::uint32_t frame_bytes = format.frame_bytes();
    // A trailing partial frame would be ignored, though parse_wav already trims the data to whole
    // frames.
    const std::size_t frames = request.sound.samples.size() / frame_bytes;
    // A piece is rate / 50 frames; for example, 44100 Hz gives 882 frames, or 20 ms. Rates under
    // 50 still get 1-frame pieces.
    const std::size_t piece = std::max<std::uint32_t>(format.rate / kPiecesPerSecond, 1);
    for (std::size_t done = 0; done < frames;) {
        if (superseded(generation)) {
            // Dropping discards the frames already buffered, so the cut is heard at once instead
            // of after a drain.
            snd_pcm_drop(pcm.get());
            return Outcome::cut;
        }
        const std::size_t n = std::min(piece, frames - done);
        snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), request.sound.samples.data() + done * frame_bytes, n);
        // After a successful recover, written becomes 0 and the same piece is written again; the
        // final 1 keeps recover quiet.
        if (written < 0) written = snd_pcm_recover(pcm.get(), static_cast<int>(written), 1);
        if (written < 0) return Outcome::cut;
        done += static_cast<std::size_t>(written);
    }
    // Draining blocks until the buffered frames have been played, and a stop arriving meanwhile is
    // not checked.
    snd_pcm_drain(pcm.get());
    return Outcome::played;
}

}  // namespace vqr::platform::sound
