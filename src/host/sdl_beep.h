// The PC speaker's beep through the host's sound output: a short square wave. Without a sound
// device the beep is silent.
#pragma once

#include <SDL.h>

#include "pc/backends.h"

namespace host {

class SdlBeep final : public pc::Audio {
  public:
    SdlBeep();
    ~SdlBeep() override;
    SdlBeep(const SdlBeep&) = delete;
    SdlBeep& operator=(const SdlBeep&) = delete;

    void beep(unsigned frequency_hz, unsigned duration_ms) override;
    // Closes the device once the last beep has played, so that no sound thread runs while silent.
    void settle();

  private:
    bool started_ = false;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
};

}  // namespace host
