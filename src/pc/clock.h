// Time for the emulated PC: the host's monotonic clock, or a virtual one that tests step exactly.
#pragma once

#include <cstdint>

namespace pc {

using Nanoseconds = uint64_t;

// The host's monotonic clock, from an origin of its own.
Nanoseconds steady_ns();

constexpr Nanoseconds NS_PER_US = 1000;
constexpr Nanoseconds NS_PER_MS = 1000 * NS_PER_US;

class Clock {
  public:
    virtual ~Clock() = default;
    // Time since the machine was switched on.
    virtual Nanoseconds now() const = 0;
    // The cost of one platform call; the real clock pays it by running.
    virtual void charge_call() = 0;
    // Waits until `when` (or returns at once if it has passed).
    virtual void wait_until(Nanoseconds when) = 0;
    // Moves the time on to `when` without waiting, if that keeps it close enough to the host's;
    // false when the host must wait instead.
    virtual bool run_ahead_to(Nanoseconds when) = 0;
    // The host time left until `when`: more than `when - now()` while the time runs ahead.
    virtual Nanoseconds real_time_to(Nanoseconds when) const = 0;
    virtual bool is_virtual() const = 0;
};

// The host's clock, which the machine may run ahead of by a slice: a wait for the next byte of a
// transfer then costs no sleep, and the host sleeps once a slice instead of once a byte.
class RealClock final : public Clock {
  public:
    static constexpr Nanoseconds SLICE = 32 * NS_PER_MS;

    RealClock();
    Nanoseconds now() const override;
    void charge_call() override {}
    void wait_until(Nanoseconds when) override;
    bool run_ahead_to(Nanoseconds when) override;
    Nanoseconds real_time_to(Nanoseconds when) const override;
    bool is_virtual() const override { return false; }

  private:
    Nanoseconds host_now() const;

    Nanoseconds origin_;
    Nanoseconds ahead_to_ = 0;  // the time run ahead to; the host's once it has caught up
};

// Advances a fixed cost per platform call and jumps straight to a wait's end.
class VirtualClock final : public Clock {
  public:
    static constexpr Nanoseconds CALL_COST = 100;

    Nanoseconds now() const override { return now_; }
    void charge_call() override { now_ += CALL_COST; }
    void wait_until(Nanoseconds when) override {
        if (when > now_) now_ = when;
    }
    bool run_ahead_to(Nanoseconds) override { return false; }
    Nanoseconds real_time_to(Nanoseconds) const override { return 0; }
    bool is_virtual() const override { return true; }
    void advance(Nanoseconds by) { now_ += by; }

  private:
    Nanoseconds now_ = 0;
};

}  // namespace pc
