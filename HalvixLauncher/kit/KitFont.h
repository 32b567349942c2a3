#pragma once
// Fonts of the kit. Sizes are points (device-independent pixels), as the layouts are.
#include <QFont>

#include "kit/core/FontWeight.h"

// The system font: Noto Sans CJK SC, which carries the Chinese texts and Latin alike.
QFont kitFont(double points, KitWeight weight);

namespace FlightTheme {
// JetBrains Mono (or SF Mono) in the weight's style, else the platform's fixed-pitch font of that weight.
QFont mono(double points, KitWeight weight);
} // namespace FlightTheme

QFont::Weight qtWeight(KitWeight weight);
// Point size for QFont that makes text exactly `points` device-independent pixels tall.
double qtPointSize(double points);
