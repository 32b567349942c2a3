#include "kit/WindowPopups.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// How many pop-ups `popup` was opened through, itself included: a submenu counts two.
int popupDepth(const QWidget* popup)
{
    int depth = 0;
    for (const QWidget* window = popup; window && window->windowType() == Qt::Popup;) {
        ++depth;
        const QWidget* parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return depth;
}

} // namespace

QWidget* windowShownFrom(const QWidget* popup)
{
    for (const QWidget* window = popup; window;) {
        QWidget* parent = window->parentWidget();
        if (!parent)
            return nullptr;
        QWidget* owner = parent->window();
        if (owner->windowType() != Qt::Popup)
            return owner;
        window = owner;
    }
    return nullptr;
}

void closePopupsOf(const QWidget* window)
{
    std::vector<std::pair<int, QPointer<QWidget>>> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowType() == Qt::Popup && top->isVisible() && windowShownFrom(top) == window)
            shown.emplace_back(popupDepth(top), top);
    }
    // A submenu before the menu it hangs from.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, popup] : shown) {
        // Closing one may already have closed (or deleted) another.
        if (popup && popup->isVisible() && !popup->close())
            popup->hide();
    }
}
