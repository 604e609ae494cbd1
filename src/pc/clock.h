// Time for the emulated PC: the host's monotonic clock, or a virtual one that tests step exactly.
#pragma once

#include <cstdint>

namespace pc {

using Nanoseconds = uint64_t;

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
    virtual bool is_virtual() const = 0;
};

class RealClock final : public Clock {
  public:
    RealClock();
    Nanoseconds now() const override;
    void charge_call() override {}
    void wait_until(Nanoseconds when) override;
    bool is_virtual() const override { return false; }

  private:
    Nanoseconds origin_;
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
    bool is_virtual() const override { return true; }
    void advance(Nanoseconds by) { now_ += by; }

  private:
    Nanoseconds now_ = 0;
};

}  // namespace pc
