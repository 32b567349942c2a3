#include "kit/FeedTextWidth.h"

#include <cmath>

#include "kit/KitLabel.h"

double feedTextWidth(const KitLabel* label)
{
    return std::ceil(label->textWidth()) + 5;
}
