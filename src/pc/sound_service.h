// The sound file service of the emulated PC: the host's codecs behind it, the files the host
// dropped on the window and its requests to listen, queued until the program asks for them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "pc/machine.h"

namespace pc {

class SoundService {
  public:
    explicit SoundService(Machine& machine) : machine_(machine) {}

    void set_codecs(SoundFiles* codecs) { codecs_ = codecs; }
    SoundFiles* codecs() const { return codecs_; }
    uint32_t rate() const { return machine_.config().sound_rate; }

    // A file the host dropped on the window (a host path).
    void drop(std::string host_path);
    bool drop_waiting() const { return !drops_.empty(); }
    std::string take_drop();
    void request_listen();
    bool take_listen();
    // The host's key for a sound file picked in the program's own file selector.
    void request_pick() { pick_ = true; }
    bool take_pick() { return std::exchange(pick_, false); }

  private:
    Machine& machine_;
    SoundFiles* codecs_ = nullptr;
    std::deque<std::string> drops_;
    bool listen_ = false;
    bool pick_ = false;
};

}  // namespace pc
