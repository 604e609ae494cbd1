// The PC speaker's beep through the host's sound output: a short square wave; and the sample in
// memory played to listen to it. Without a sound device both are silent.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/outputs.h"
#include "pc/backends.h"

namespace host {

class SdlBeep final : public SoundOutput {
  public:
    SdlBeep() = default;
    ~SdlBeep() override;
    SdlBeep(const SdlBeep&) = delete;
    SdlBeep& operator=(const SdlBeep&) = delete;

    void beep(unsigned frequency_hz, unsigned duration_ms) override;
    bool play(const std::vector<int16_t>& values, unsigned rate) override;
    bool playing() const override { return player_ != 0; }
    void stop();
    // Closes the devices once the last sound has played, so that no sound thread runs while silent.
    void settle() override;

  private:
    bool start();

    bool started_ = false;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    SDL_AudioDeviceID player_ = 0;
};

}  // namespace host
