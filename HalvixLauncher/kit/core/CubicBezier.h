#pragma once
// A cubic Bézier timing curve from (0, 0) to (1, 1) through the control points (x1, y1) and (x2, y2).

struct CubicBezier {
    double x1, y1, x2, y2;

    double x(double m) const { return coordinate(m, x1, x2); }
    double y(double s) const { return coordinate(s, y1, y2); }

    // Parameter whose x equals progress, found by 14 halvings of [0, 1]; the midpoint of the last interval.
    double parameterForProgress(double progress) const;
    // Eased fraction for a linear progress.
    double ease(double progress) const { return y(parameterForProgress(progress)); }

private:
    static double coordinate(double t, double c1, double c2)
    {
        const double u = 1 - t;
        return 3 * t * u * u * c1 + 3 * t * t * u * c2 + t * t * t;
    }
};
