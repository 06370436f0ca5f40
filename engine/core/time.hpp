#pragma once
// The clock. Scaled time freezes at scale 0 (pause); real time, frame count and unscaled delta do not.
#include <cstdint>

namespace eng::time {

double now();            // scaled seconds since start
float dt();              // scaled frame delta: min(real delta, 0.1) * scale; fixedDt inside fixed steps
float unscaledDt();      // min(real delta, 0.1)
double realNow();        // monotonic real seconds (the manual clock's in headless runs)
std::int64_t frameCount();
float scale();
void setScale(float s);  // 1 or 0; any other value logs a warning and is taken as given
float fixedDt();
bool inFixedStep();
void setCaptureFrameRate(float fps);   // 0 turns capture mode off

}  // namespace eng::time
