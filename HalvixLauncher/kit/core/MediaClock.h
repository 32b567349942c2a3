#pragma once
// Monotonic media time in seconds, as animations measure it. Tests and the screen-shot tool replace the
// source to step time by hand.
#include <functional>

double mediaTime();
// An empty function restores the monotonic clock.
void setMediaTimeSource(std::function<double()> source);
