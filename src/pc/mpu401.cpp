#include "pc/mpu401.h"

#include <algorithm>

namespace pc {

namespace {

constexpr uint8_t UNUSED_STATUS_BITS = 0x3F;
constexpr Nanoseconds NEVER = UINT64_MAX;

}  // namespace

Mpu401::Mpu401(Machine& machine) : machine_(machine) {
    PortBus& ports = machine_.ports();
    ports.on_read(MPU401_STATUS, [this] { return read_status(); });
    ports.on_write(MPU401_STATUS, [this](uint8_t v) { write_command(v); });
    ports.on_read(MPU401_DATA, [this] { return read_data(); });
    ports.on_write(MPU401_DATA, [this](uint8_t v) { write_data(v); });
    // Seeded with the real status so that the first poll can already count as unchanged.
    last_status_ = status(machine_.clock().now());
    machine_.add_scheduled(this);
}

Mpu401::~Mpu401() {
    machine_.remove_scheduled(this);
    machine_.ports().release(MPU401_STATUS);
    machine_.ports().release(MPU401_DATA);
}

Nanoseconds Mpu401::next_event(Nanoseconds now) const {
    Nanoseconds next = NEVER;
    // With the busy fault on, the end of the wait would not clear DRR, so it is no event.
    if (!machine_.config().mpu_busy_stuck && waiting_until_ > now) next = waiting_until_;
    if (MidiLink* link = machine_.midi_link()) next = std::min(next, link->next_arrival(now));
    return next;
}

void Mpu401::service(Nanoseconds now) {
    take_input(now);
}

// A link that cannot take the next byte keeps the card busy, as a full transmitter would.
bool Mpu401::busy(Nanoseconds now) const {
    const MidiLink* link = machine_.midi_link();
    return machine_.config().mpu_busy_stuck || now < waiting_until_ || (link && !link->ready());
}

uint8_t Mpu401::status(Nanoseconds now) const {
    uint8_t s = UNUSED_STATUS_BITS;
    if (busy(now)) s |= MPU401_DRR;
    if (input_.empty()) s |= MPU401_DSR;
    return s;
}

uint8_t Mpu401::read_status() {
    uint8_t s = current_status();
    // The same status as the last read is a look that found nothing; after the machine's wait it
    // is read again, as the program would see it then.
    if (s == last_status_ && machine_.nothing_new()) s = current_status();
    if (s != last_status_) machine_.progress();
    last_status_ = s;
    return s;
}

uint8_t Mpu401::current_status() {
    const Nanoseconds now = machine_.clock().now();
    take_input(now);
    return status(now);
}

uint8_t Mpu401::read_data() {
    take_input(machine_.clock().now());
    if (!input_.empty()) {
        data_latch_ = input_.front();
        input_.pop_front();
        machine_.progress();
    }
    return data_latch_;
}

void Mpu401::write_data(uint8_t value) {
    const Nanoseconds now = machine_.clock().now();
    // In intelligent mode a data byte is a command's parameter, and no command used here takes one.
    if (busy(now) || !uart_) return;
    Nanoseconds arrival = now;
    if (machine_.config().midi_pacing) {
        waiting_until_ = std::max(now, line_free_at_);
        line_free_at_ = waiting_until_ + MIDI_BYTE_TIME;
        arrival = line_free_at_;
    }
    // The far end has the byte once its last bit has crossed the wire.
    if (MidiLink* link = machine_.midi_link()) link->send(value, arrival);
}

void Mpu401::write_command(uint8_t command) {
    const Nanoseconds now = machine_.clock().now();
    if (busy(now)) return;
    take_input(now);  // what has arrived belongs to the mode it arrived in
    if (uart_) {
        if (command != MPU401_RESET) return;
        uart_ = false;
        input_.clear();
        return;
    }
    if (command == MPU401_RESET) input_.clear();
    if (command == MPU401_UART_MODE) uart_ = true;
    acknowledge();
}

void Mpu401::acknowledge() {
    const MachineConfig& config = machine_.config();
    if (config.mpu_drop_ack) return;
    for (int i = 0; i < config.mpu_f8_before_ack; ++i) input_.push_back(MIDI_TIMING_CLOCK);
    input_.push_back(MPU401_ACK);
}

void Mpu401::take_input(Nanoseconds now) {
    MidiLink* link = machine_.midi_link();
    if (!link) return;
    arrived_.clear();
    link->receive(arrived_, now);
    // Intelligent mode passes no MIDI input to the program.
    if (!uart_) return;
    for (uint8_t b : arrived_) queue_input(b);
}

void Mpu401::queue_input(uint8_t byte) {
    if (input_.size() + 1 < INPUT_LIMIT) {
        input_.push_back(byte);
    } else if (input_.size() + 1 == INPUT_LIMIT) {
        input_.push_back(MIDI_LOST_BYTES);
    }
}

}  // namespace pc
