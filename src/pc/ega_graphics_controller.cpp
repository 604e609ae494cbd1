#include "pc/ega_graphics_controller.h"

#include "pc/video_adapter.h"

namespace pc {

namespace {

// The bits each register implements; the others read back as 0.
constexpr std::array<uint8_t, GC_REGISTER_COUNT> IMPLEMENTED_BITS = {
    0x0F,  // 0 set/reset: the value a plane gets where enable set/reset opens it
    0x0F,  // 1 enable set/reset: planes fed by set/reset instead of the processor data (write mode 0)
    0x0F,  // 2 color compare: the colour read mode 1 looks for
    0x1F,  // 3 data rotate: bits 0-2 rotate count, bits 3-4 function (replace, AND, OR, XOR)
    0x03,  // 4 read map select: the plane read mode 0 answers with
    0x7B,  // 5 mode: bits 0-1 write mode, bit 3 read mode, bit 4 odd/even, bits 5-6 shift
    0x0F,  // 6 miscellaneous: graphics/text, chaining, memory map
    0x0F,  // 7 color don't care: planes read mode 1 compares
    0xFF,  // 8 bit mask: bits 0 take the latched byte instead of the new data
};

// A BIOS mode set leaves these in the graphics modes (misc: graphics, A000h for 64 KiB).
constexpr std::array<uint8_t, GC_REGISTER_COUNT> BIOS_DEFAULTS = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                                  0x00, 0x05, 0x0F, 0xFF};

}  // namespace

EgaGraphicsController::EgaGraphicsController(Machine& machine)
    : machine_(machine), ports_(has_ega(machine.config().adapter)) {
    reset();
    if (!ports_) return;
    PortBus& ports = machine_.ports();
    ports.on_write(GC_INDEX, [this](uint8_t v) { select(v); });
    ports.on_write(GC_DATA, [this](uint8_t v) { write(v); });
    ports.on_write_word(GC_INDEX, [this](uint16_t v) {
        select(static_cast<uint8_t>(v));
        write(static_cast<uint8_t>(v >> 8));
    });
    // NOTE: the EGA's registers are write-only; the VGA reads them back.
    if (machine_.config().adapter != Adapter::Vga) return;
    ports.on_read(GC_INDEX, [this] { return static_cast<uint8_t>(index_ & 0x0F); });
    ports.on_read(GC_DATA, [this] { return read(); });
}

EgaGraphicsController::~EgaGraphicsController() {
    if (!ports_) return;
    machine_.ports().release(GC_INDEX);
    machine_.ports().release(GC_DATA);
}

void EgaGraphicsController::write(uint8_t value) {
    const uint8_t i = index_ & 0x0F;
    if (i < GC_REGISTER_COUNT) set(static_cast<GcRegister>(i), value);
}

uint8_t EgaGraphicsController::read() const {
    const uint8_t i = index_ & 0x0F;
    return i < GC_REGISTER_COUNT ? regs_[i] : FLOATING_BUS;
}

void EgaGraphicsController::set(GcRegister r, uint8_t value) {
    const int i = static_cast<int>(r);
    regs_[i] = value & IMPLEMENTED_BITS[i];
}

void EgaGraphicsController::reset() {
    regs_ = BIOS_DEFAULTS;
}

}  // namespace pc
