// A whole sample to the simulated S612 and back, as the Load and Save commands move it: the
// settings dump and the wave dump, each way. Run one at a time under /usr/bin/time for the
// whole-process figures (tools/midi-transfer-figures).
#include <benchmark/benchmark.h>

#include "frame/interrupt_hooks.h"
#include "frame/program_state.h"
#include "midi/mpu_driver.h"
#include "midi/receive_sample.h"
#include "midi/s612_messages.h"
#include "midi/send_sample.h"
#include "pc/lib/memory.h"
#include "pc/machine.h"
#include "s612sim/s612_sim.h"
#include "sample/sample_store.h"
#include "screen/display.h"

namespace {

// A started program on a PC with the simulated S612 on its cable: screen, store, timer hook.
struct TransferPc {
    explicit TransferPc(bool virtual_time, bool pacing)
        : machine(config(virtual_time, pacing)), binding(machine) {
        machine.set_midi_link(&sim);
        display_init();
        sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
        for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) sample_set(i, static_cast<uint16_t>(i * 7));
        header_set_defaults();
        hooks_install();
    }
    ~TransferPc() {
        hooks_remove();
        machine.set_midi_link(nullptr);
    }
    static pc::MachineConfig config(bool virtual_time, bool pacing) {
        pc::MachineConfig c;
        c.virtual_time = virtual_time;
        c.midi_pacing = pacing;
        return c;
    }
    bool sim_holds_the_store() const {
        for (uint16_t i = 0; i < SAMPLE_COUNT; ++i)
            if (sim.memory().samples[i] != sample_get(i)) return false;
        return true;
    }

    s612sim::S612Sim sim;
    pc::Machine machine;
    pc::MachineBinding binding;
};

int16_t send_sample() {
    mpu_command(MPU_UART_MODE);
    return send_settings() && send_wave();
}

// On the real clock at the wire rate: 64590 bytes take 20.67 s on the line.
void BM_WirePacedSend(benchmark::State& state) {
    TransferPc pc(false, true);
    for (auto _ : state) {
        if (!send_sample() || !pc.sim_holds_the_store()) state.SkipWithError("the send failed");
    }
    state.SetBytesProcessed(64590);
}
BENCHMARK(BM_WirePacedSend)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// On the virtual clock with the card unpaced: the program's own cost of both dumps each way.
void BM_UnpacedSendAndFetch(benchmark::State& state) {
    TransferPc pc(true, false);
    for (auto _ : state) {
        uint8_t settings[SAMPLE_HEADER_BYTES];
        const bool sent = send_sample() && pc.sim_holds_the_store();
        sample_store_clear();
        const bool fetched = receive_settings(settings) && receive_wave() && pc.sim_holds_the_store();
        mpu_reset();
        if (!sent || !fetched) state.SkipWithError("the transfer failed");
    }
}
BENCHMARK(BM_UnpacedSendAndFetch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
