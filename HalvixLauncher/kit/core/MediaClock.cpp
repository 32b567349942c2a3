#include "kit/core/MediaClock.h"

#include <chrono>

namespace {
std::function<double()>& source()
{
    static std::function<double()> replaced;
    return replaced;
}
} // namespace

double mediaTime()
{
    if (source())
        return source()();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void setMediaTimeSource(std::function<double()> replacement)
{
    source() = std::move(replacement);
}
