#include "host/sound/sdl_beep.h"

#include <cstdint>
#include <vector>

namespace host {

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int16_t AMPLITUDE = 4000;

}  // namespace

SdlBeep::~SdlBeep() {
    if (device_) SDL_CloseAudioDevice(device_);
    stop();
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL's audio starts at the first sound, not with the window: its start-up and its threads (ALSA
// watches for devices coming and going) cost a close that never made a sound nothing.
bool SdlBeep::start() {
    if (!started_) started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started_;
}

void SdlBeep::beep(unsigned frequency_hz, unsigned duration_ms) {
    if (frequency_hz == 0 || !start()) return;
    if (!device_) {
        SDL_AudioSpec want{};
        want.freq = SAMPLE_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) return;
        rate_ = have.freq;
    }
    const size_t count = static_cast<size_t>(rate_) * duration_ms / 1000;
    std::vector<int16_t> wave(count);
    for (size_t i = 0; i < count; ++i) {
        // High for the first half of each period.
        wave[i] = (i * frequency_hz * 2 / rate_) % 2 == 0 ? AMPLITUDE : -AMPLITUDE;
    }
    SDL_QueueAudio(device_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(device_, 0);
}

// SDL converts to what the device takes: the values go out at their own rate.
bool SdlBeep::play(const std::vector<int16_t>& values, unsigned rate) {
    stop();
    if (!start()) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    player_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!player_) return false;
    if (SDL_QueueAudio(player_, values.data(), static_cast<Uint32>(values.size() * sizeof(int16_t))) != 0) {
        stop();
        return false;
    }
    SDL_PauseAudioDevice(player_, 0);
    return true;
}

void SdlBeep::stop() {
    if (player_) SDL_CloseAudioDevice(player_);
    player_ = 0;
}

void SdlBeep::settle() {
    if (player_ && SDL_GetQueuedAudioSize(player_) == 0) stop();
    if (!device_ || SDL_GetQueuedAudioSize(device_) != 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace host
