#include "kit/core/DrawingAppearance.h"

#include <map>

namespace {
Appearance current = Appearance::darkAqua;
std::map<int, std::function<void()>>& observers()
{
    static std::map<int, std::function<void()>> all;
    return all;
}
int nextObserverId = 1;
} // namespace

Appearance drawingAppearance()
{
    return current;
}

void setDrawingAppearance(Appearance appearance)
{
    if (appearance == current)
        return;
    current = appearance;
    // Copy first: an observer may remove itself.
    const auto snapshot = observers();
    for (const auto& [id, observer] : snapshot)
        observer();
}

int addAppearanceObserver(std::function<void()> observer)
{
    const int id = nextObserverId++;
    observers().emplace(id, std::move(observer));
    return id;
}

void removeAppearanceObserver(int id)
{
    observers().erase(id);
}
