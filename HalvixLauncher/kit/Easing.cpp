#include "kit/Easing.h"

#include <QPointF>

QEasingCurve easingCurve(const CubicBezier& curve)
{
    QEasingCurve result(QEasingCurve::BezierSpline);
    result.addCubicBezierSegment(QPointF(curve.x1, curve.y1), QPointF(curve.x2, curve.y2), QPointF(1, 1));
    return result;
}
