#include "kit/FeedTextWidth.h"

#include <QFontMetricsF>

#include <cmath>

#include "kit/KitLabel.h"

double feedTextWidth(const KitLabel* label)
{
    return std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())) + 5;
}
