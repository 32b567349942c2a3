#pragma once
// The launcher's main queue: work posted from any thread runs on the main thread's event loop.
#include <functional>

// Call once on the main thread before posting from other threads (the runner does).
void prepareMainQueue();

// Runs `work` on the main thread, after what is already queued. Work posted after the event loop has ended
// never runs.
void postToMainQueue(std::function<void()> work);
