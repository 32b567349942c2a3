// The AI cursor shows the user where the host acts. Its two entry points never fail and return nothing;
// points are global screen points (origin top-left of the main display).
#pragma once

namespace halvix {

// Glides the cursor to the point; blocks the caller for the glide.
void animate_ai_cursor(double x, double y);
// Shows the cursor at the point with a ring pulse; returns at once.
void move_ai_cursor(double x, double y);

}  // namespace halvix
