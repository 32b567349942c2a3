#pragma once
// Whether motion may run. The system's reduce-motion setting is kept here for the whole process (the desktop
// offers no such switch, so the launcher's own settings and tests set it).

bool systemReduceMotion();
void setSystemReduceMotion(bool on);

// False when the system asks for reduced motion, or when HALVIX_TOPOLOGY_REDUCE_MOTION is exactly "1";
// evaluated on every read. Colour transitions of the kit look only at the system setting.
bool flightMotionAllowed();
