// One emulated PC: it owns every device and delivers asynchronous events (timer ticks, keys, mouse
// events, MIDI bytes, presentation) at interrupt points, inside platform calls, while the
// emulated interrupt flag is set. Everything runs on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/backends.h"
#include "pc/bios_data_area.h"
#include "pc/clock.h"
#include "pc/lib/program.h"
#include "pc/port_bus.h"
#include "pc/registers.h"
#include "pc/vector_table.h"

namespace pc {

class Timer;
class BiosKeyboard;
class CgaMemory;
class EgaGraphicsController;
class EgaSequencer;
class PlanarMemory;
class BiosVideo;
class Fonts;
class Graphics;
class VideoRenderer;
class MouseDriver;
class Dos;
class Pic;
class Speaker;
class Mpu401;
class SoundService;

enum class Adapter : uint8_t { Vga, Ega, Ega64, Cga, Mda };

struct DriveMapping {
    char letter;           // 'A' to 'Z'
    std::string host_dir;  // absolute host path
};

struct MachineConfig {
    Adapter adapter = Adapter::Vga;
    bool mouse = true;
    bool virtual_time = false;
    uint32_t far_memory = 4 * 1024 * 1024;
    std::vector<DriveMapping> drives;      // none: C: is the host root
    std::string host_cwd;                  // the current directory at start; empty: the host's own
    std::vector<std::string> environment;  // NAME=value, as the host has them
    bool echo_stdout = false;              // DOS standard output goes to the host's stdout too
    bool mpu401 = true;                    // false: no MIDI card, its ports float
    bool midi_pacing = true;               // each byte out keeps the card busy for its wire time
    bool mpu_busy_stuck = false;           // test: the card never takes a byte
    bool mpu_drop_ack = false;             // test: the card obeys commands but sends no acknowledge
    int mpu_f8_before_ack = 0;             // test: timing-clock bytes queued before each acknowledge
    uint32_t sound_rate = 32000;           // sound files are read at and written with this rate
};

// Something with events of its own in time: serviced at the interrupt point when it is due.
class Scheduled {
  public:
    virtual ~Scheduled() = default;
    virtual Nanoseconds next_event(Nanoseconds now) const = 0;  // UINT64_MAX when nothing is due
    virtual void service(Nanoseconds now) = 0;
};

class Machine {
  public:
    explicit Machine(MachineConfig config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const { return config_; }
    Clock& clock() { return *clock_; }
    VectorTable& vectors() { return vectors_; }
    BiosDataArea& bios_data() { return bios_data_; }
    PortBus& ports() { return ports_; }

    Timer& timer() { return *timer_; }
    BiosKeyboard& keyboard() { return *keyboard_; }
    CgaMemory& cga_memory() { return *cga_memory_; }
    EgaGraphicsController& graphics_controller() { return *graphics_controller_; }
    EgaSequencer& sequencer() { return *sequencer_; }
    PlanarMemory& planar_memory() { return *planar_memory_; }
    BiosVideo& bios_video() { return *bios_video_; }
    Fonts& fonts() { return *fonts_; }
    Graphics& graphics() { return *graphics_; }
    VideoRenderer& video_renderer() { return *video_renderer_; }
    MouseDriver& mouse() { return *mouse_; }
    Dos& dos() { return *dos_; }
    Pic& pic() { return *pic_; }
    Speaker& speaker() { return *speaker_; }
    Mpu401* mpu401() { return mpu401_.get(); }  // null when the PC has no MIDI card
    SoundService& sound() { return *sound_; }

    // A new display or input has times of its own: the plan is made again at the next point.
    void set_display(Display* d) {
        display_ = d;
        reschedule();
    }
    void set_input(Input* i) {
        input_ = i;
        reschedule();
    }
    void set_audio(Audio* a) { audio_ = a; }
    Audio* audio() const { return audio_; }
    // The cable on the MIDI card's sockets; null: nothing plugged in.
    void set_midi_link(MidiLink* link) {
        midi_link_ = link;
        reschedule();
    }
    MidiLink* midi_link() const { return midi_link_; }
    // The terminal of a program the host runs for the PC: its output ends an idle wait. -1: none.
    void set_terminal_line(int fd) { terminal_line_ = fd; }

    // The emulated interrupt flag.
    bool interrupts_enabled() const { return interrupts_enabled_; }
    // An STI leaves the plan as it stands: what came due while the flag was clear is delivered at
    // the next point that reads the clock, as at any other point. A redraw turns the flag off and
    // on for every glyph row, and a service at each would cost more than the drawing.
    void set_interrupts_enabled(bool on) { interrupts_enabled_ = on; }
    // The CLI instructions the program has run: it reads what its interrupt handlers wrote with
    // interrupts off, so a count that moved means it has looked at that state since.
    uint32_t program_clis() const { return program_clis_; }
    void count_program_cli() { ++program_clis_; }

    // Charged and checked by every platform call. Between the real clock's reads it costs a count.
    void interrupt_point() {
        if (config_.virtual_time) clock_->charge_call();  // the real clock is paid by running
        if (!interrupts_enabled_ || in_service_ || clock_read_skipped()) return;
        deliver_due();
    }
    // The machine's one rule for when a program waits. Every call that only looks (the flags, a
    // port, the key buffer's test, the BIOS data area) passes here: a run of them with nothing else
    // between is a program waiting, and the machine idles until its next event. Devices never idle
    // on their own: they tell the run what their look found.
    void poll_point();
    // The same for a device's look that tells what it found: counted, but the idle comes after
    // the look, in nothing_new(), so what arrives during it is seen by the next look.
    void look_point();
    // A device's look found what the one before it found (the same status, an empty key buffer):
    // the surest sign of a wait, so a short run of these idles. True when the machine idled.
    bool nothing_new();
    // A look found something new (a received byte, a changed status): the run starts again.
    void progress() {
        polls_in_row_ = 0;
        unchanged_in_row_ = 0;
    }
    // Waits for the next event, or until `limit` if that comes first: for the poll rule above and
    // for the services that wait by their nature (the BIOS key wait).
    void idle(Nanoseconds limit = UINT64_MAX);
    // How often the program has idled: it is waiting for something, its screen drawn.
    uint64_t idle_count() const { return idle_count_; }
    // Calls the handler on vector n as an interrupt would: flag clear inside, restored after.
    // Empty and IRET vectors do nothing.
    void raise_interrupt(uint8_t n, Registers& regs);

    void add_scheduled(Scheduled* s) { scheduled_.push_back(s); }
    void remove_scheduled(Scheduled* s);
    // Something changed that a pump or service must see sooner than planned.
    void reschedule() { next_due_ = 0; }

    // Seen at the next interrupt point.
    void request_close() {
        request_close_soon();
        reschedule();
    }
    // Safe from a signal handler: seen within a few interrupt points.
    void request_close_soon() { close_requested_.store(true, std::memory_order_relaxed); }
    bool close_requested() const { return close_requested_.load(std::memory_order_relaxed); }

    // The picture as the monitor shows it; the pointer drawn over it when asked.
    Frame render(bool with_pointer);
    void present_now();
    // Video memory or the pointer changed since the last presentation.
    void mark_dirty() {
        if (!dirty_) dirty_since_ = clock_->now();
        dirty_ = true;
        ++screen_changes_;
    }
    // Counts the changes of the screen, for a reader to know when to look again.
    uint64_t screen_changes() const { return screen_changes_; }

  private:
    void deliver_due();
    void service(Nanoseconds now);
    void host_wait(Nanoseconds deadline);
    Nanoseconds present_due() const;       // UINT64_MAX while there is nothing new to show
    Nanoseconds busy_present_due() const;  // the same for a program that does not wait
    void present(Nanoseconds now);
    void compute_next_due(Nanoseconds now);
    // Reading the host's clock costs more than most platform calls take, and a redraw makes
    // them by the hundred thousand. On the real clock it is read at one point in
    // REAL_CLOCK_STRIDE, a delay of a few calls, unless something asked to be seen at once.
    static constexpr uint8_t REAL_CLOCK_STRIDE = 64;
    bool clock_read_skipped() {
        if (config_.virtual_time || next_due_ == 0) return false;
        if (++points_unread_ < REAL_CLOCK_STRIDE) return true;
        points_unread_ = 0;
        return false;
    }
    bool waiting() const;

    MachineConfig config_;
    std::unique_ptr<Clock> clock_;
    VectorTable vectors_;
    BiosDataArea bios_data_;
    PortBus ports_;
    std::vector<Scheduled*> scheduled_;

    std::unique_ptr<Timer> timer_;
    std::unique_ptr<BiosKeyboard> keyboard_;
    std::unique_ptr<CgaMemory> cga_memory_;
    std::unique_ptr<EgaGraphicsController> graphics_controller_;
    std::unique_ptr<EgaSequencer> sequencer_;
    std::unique_ptr<PlanarMemory> planar_memory_;
    std::unique_ptr<BiosVideo> bios_video_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<VideoRenderer> video_renderer_;
    std::unique_ptr<MouseDriver> mouse_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<Pic> pic_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<Mpu401> mpu401_;
    std::unique_ptr<SoundService> sound_;

    Display* display_ = nullptr;
    Input* input_ = nullptr;
    Audio* audio_ = nullptr;
    MidiLink* midi_link_ = nullptr;

    bool interrupts_enabled_ = true;
    uint32_t program_clis_ = 0;
    bool in_service_ = false;
    uint8_t points_unread_ = 0;     // interrupt points since the real clock was last read
    uint8_t polls_in_row_ = 0;      // looks since the last call that did something
    uint8_t unchanged_in_row_ = 0;  // of them, the ones a device found unchanged
    uint64_t idle_count_ = 0;
    int terminal_line_ = -1;
    std::atomic<bool> close_requested_ = false;
    bool close_delivered_ = false;
    bool dirty_ = true;
    Nanoseconds dirty_since_ = 0;
    uint64_t screen_changes_ = 0;
    Nanoseconds next_due_ = 0;
    Nanoseconds next_present_ = 0;
};

// The machine the program runs on. The host binds it before calling the program's entry.
inline Machine* bound_machine = nullptr;
inline Machine& current_machine() {
    return *bound_machine;
}
inline void bind_machine(Machine* machine) {
    bound_machine = machine;
}
// What every platform call of the program's library starts with: the current machine, its
// interrupt point passed.
inline Machine& platform_call() {
    bound_machine->progress();
    bound_machine->interrupt_point();
    return *bound_machine;
}
// The same for a call that only looks and changes nothing.
inline Machine& platform_poll() {
    bound_machine->poll_point();
    return *bound_machine;
}
// The same for a device's look that reports what it found (Machine::look_point).
inline Machine& platform_look() {
    bound_machine->look_point();
    return *bound_machine;
}

class MachineBinding {
  public:
    explicit MachineBinding(Machine& m) { bind_machine(&m); }
    ~MachineBinding() { bind_machine(nullptr); }
};

// Interrupts on for a service that waits, and the caller's flag back however the service ends
// (a closed window ends it from inside the wait).
class InterruptsOn {
  public:
    explicit InterruptsOn(Machine& machine) : machine_(machine), was_on_(machine.interrupts_enabled()) {
        machine_.set_interrupts_enabled(true);
    }
    ~InterruptsOn() { machine_.set_interrupts_enabled(was_on_); }
    InterruptsOn(const InterruptsOn&) = delete;
    InterruptsOn& operator=(const InterruptsOn&) = delete;

  private:
    Machine& machine_;
    bool was_on_;
};

}  // namespace pc
