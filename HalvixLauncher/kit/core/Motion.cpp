#include "kit/core/Motion.h"

#include <cstdlib>
#include <cstring>

namespace {
bool reduceMotion = false;
}

bool systemReduceMotion()
{
    return reduceMotion;
}

void setSystemReduceMotion(bool on)
{
    reduceMotion = on;
}

bool flightMotionAllowed()
{
    if (systemReduceMotion())
        return false;
    const char* value = std::getenv("HALVIX_TOPOLOGY_REDUCE_MOTION");
    return !(value && std::strcmp(value, "1") == 0);
}
