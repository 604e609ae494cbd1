// What the codecs found in the last sound file the program opened: the machine's codecs wrapped
// for as long as this lives, every call passed on.
#pragma once

#include "pc/machine.h"
#include "pc/sound_service.h"

namespace host {

class SoundFacts final : public pc::SoundFiles {
  public:
    explicit SoundFacts(pc::Machine& machine) : machine_(machine), codecs_(machine.sound().codecs()) {
        machine_.sound().set_codecs(this);
    }
    ~SoundFacts() override { machine_.sound().set_codecs(codecs_); }
    SoundFacts(const SoundFacts&) = delete;
    SoundFacts& operator=(const SoundFacts&) = delete;

    const pc::SoundFileInfo& info() const { return info_; }

    bool open(const std::string& host_path, uint32_t rate, pc::SoundFileInfo& info,
              std::string& error) override {
        info_ = {};
        const bool ok = codecs_->open(host_path, rate, info, error);
        if (ok) info_ = info;
        return ok;
    }
    int32_t read(float* values, uint32_t count) override { return codecs_->read(values, count); }
    void close() override { codecs_->close(); }
    bool encode(uint8_t container, const int16_t* values, uint32_t count, uint32_t rate,
                std::vector<uint8_t>& image) override {
        return codecs_->encode(container, values, count, rate, image);
    }

  private:
    pc::Machine& machine_;
    pc::SoundFiles* codecs_;
    pc::SoundFileInfo info_{};
};

}  // namespace host
