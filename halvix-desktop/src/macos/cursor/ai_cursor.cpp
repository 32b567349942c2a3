#include "macos/cursor/ai_cursor.hpp"

namespace halvix {

// The overlay is not drawn yet: the actions already call here, so drawing it needs no change to them.
void animate_ai_cursor(double, double) {}
void move_ai_cursor(double, double) {}

}  // namespace halvix
