#include "pc/ega_sequencer.h"

#include "pc/video_adapter.h"

namespace pc {

namespace {

// Reset: running; clocking: 8-dot characters; map mask (register 2): planes a write reaches;
// character map: font A and B at 0; memory mode: extended memory, odd/even off.
constexpr std::array<uint8_t, SEQ_REGISTER_COUNT> BIOS_DEFAULTS = {0x03, 0x01, 0x0F, 0x00, 0x06};

}  // namespace

EgaSequencer::EgaSequencer(Machine& machine) : machine_(machine), ports_(has_ega(machine.config().adapter)) {
    reset();
    if (!ports_) return;
    PortBus& ports = machine_.ports();
    ports.on_write(SEQ_INDEX, [this](uint8_t v) { select(v); });
    ports.on_write(SEQ_DATA, [this](uint8_t v) { write(v); });
    ports.on_write_word(SEQ_INDEX, [this](uint16_t v) {
        select(static_cast<uint8_t>(v));
        write(static_cast<uint8_t>(v >> 8));
    });
    // NOTE: the EGA's registers are write-only; the VGA reads them back.
    if (machine_.config().adapter != Adapter::Vga) return;
    ports.on_read(SEQ_INDEX, [this] { return static_cast<uint8_t>(index_ & 0x07); });
    ports.on_read(SEQ_DATA, [this] { return read(); });
}

EgaSequencer::~EgaSequencer() {
    if (!ports_) return;
    machine_.ports().release(SEQ_INDEX);
    machine_.ports().release(SEQ_DATA);
}

void EgaSequencer::write(uint8_t value) {
    const uint8_t i = index_ & 0x07;
    if (i < SEQ_REGISTER_COUNT) regs_[i] = value;
}

uint8_t EgaSequencer::read() const {
    const uint8_t i = index_ & 0x07;
    return i < SEQ_REGISTER_COUNT ? regs_[i] : FLOATING_BUS;
}

void EgaSequencer::reset() {
    regs_ = BIOS_DEFAULTS;
}

}  // namespace pc
