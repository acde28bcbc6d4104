#pragma once

// The show's clock: show time = elapsed seconds + timeOffset, the offset
// moved by the seeking keys; the show ends once the time passes endTime.
struct ShowClock {
    // Left: the clock stands (Shift: runs back at 9× speed); Right: 11× speed
    // (Shift: 51×). True when a key acted.
    bool seek(float frameSeconds, bool left, bool right, bool shift);
    float showTime(double elapsedSeconds) const { return float(elapsedSeconds + timeOffset); }
    // Strictly beyond endTime: a time equal to it still plays.
    bool ended(float showTime) const { return showTime > endTime; }

    float timeOffset = 0.0f;
    float endTime = 0.0f;
};
