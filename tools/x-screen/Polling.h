#pragma once
// Waiting for what a separate process shows on the X server: ask again every 50 ms until it holds.
#include <chrono>
#include <functional>

// Runs `done` every 50 ms until it answers true (true) or the time is up (false).
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60));
