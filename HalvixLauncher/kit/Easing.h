#pragma once
// The kit's timing curves (FlightTheme::easing, DesignTokens::easeOut) as Qt animations take them.
#include <QEasingCurve>

#include "kit/core/CubicBezier.h"

QEasingCurve easingCurve(const CubicBezier& curve);
