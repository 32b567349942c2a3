#pragma once
// The appearance the launcher draws under, one for the whole process. Views resolve their colours against it
// at paint time; observers learn of a change so they can repaint.
#include <functional>

#include "kit/core/DynamicColor.h"

Appearance drawingAppearance();
void setDrawingAppearance(Appearance appearance);
// Called after every change of the appearance; returns an id for removeAppearanceObserver.
int addAppearanceObserver(std::function<void()> observer);
void removeAppearanceObserver(int id);

inline Rgba resolveNow(const DynColor& colour)
{
    return colour.resolve(drawingAppearance());
}
