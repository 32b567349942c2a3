#include "kit/core/CubicBezier.h"

double CubicBezier::parameterForProgress(double progress) const
{
    double low = 0, high = 1;
    for (int i = 0; i < 14; ++i) {
        const double mid = (low + high) / 2;
        if (x(mid) < progress)
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}
