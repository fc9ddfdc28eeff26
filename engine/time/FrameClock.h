#pragma once
// The frame clock: scaled and unscaled game time, frame time and frame count. Headless runs use
// a fixed step; windowed runs feed the real elapsed time, clamped.

namespace engine {

class FrameClock {
public:
    static constexpr double kDefaultStep = 1.0 / 60.0;
    static constexpr double kMaxRealStep = 0.1;

    // Advances one frame: by the fixed step, or by the given real elapsed seconds (clamped).
    void Advance();
    void AdvanceBy(double seconds);

    void SetFixedStep(double seconds) { fixedStep_ = seconds; }
    double FixedStep() const { return fixedStep_; }

    double Time() const { return time_; }  // scaled seconds since start
    double UnscaledTime() const { return unscaledTime_; }
    float DeltaTime() const { return static_cast<float>(delta_); }
    float UnscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    long FrameCount() const { return frame_; }
    const long* FrameCounter() const { return &frame_; }
    float TimeScale() const { return static_cast<float>(timeScale_); }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

private:
    double fixedStep_ = kDefaultStep;
    double time_ = 0;
    double unscaledTime_ = 0;
    double delta_ = 0;
    double unscaledDelta_ = 0;
    double timeScale_ = 1;
    long frame_ = 0;
};

}  // namespace engine
