// Text forms of doubles: the writer's shortest round-trip form, and the plain positional form used when a
// reader error tells what number it found.
#pragma once

#include <string>

namespace halvix {

// Shortest text that reads back as the same double. Integral values keep ".0"; very large or small values
// use an exponent ("1e16", "1.5e-7"). Only for finite values.
std::string format_json_double(double value);

// Shortest round-trip digits written without an exponent, with ".0" added when no point was written
// ("1.5", "7.0", "0.0000001"); "inf", "-inf" and "NaN" for non-finite values.
std::string format_plain_double(double value);

}  // namespace halvix
