#include "kit/ReadingOrder.h"

#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "kit/ViewSight.h"

namespace {

bool takesTab(const QWidget* view)
{
    return (view->focusPolicy() & Qt::TabFocus) && !view->focusProxy() && !view->isWindow() && view->isVisible()
        && view->isEnabled() && !qobject_cast<const QScrollArea*>(view) && !ViewSight::underCover(*view);
}

struct Placed {
    QWidget* view;
    QRect frame; // in the window's coordinates
};

// Where `view` lies for the reader: the part of it that its scroll areas and containers show, in the window's
// coordinates, so a control far taller than its view (a long outline) does not take what lies beside or below its
// view into its line; its whole frame when none of it shows (scrolled away), so it keeps its place.
QRect readingFrame(const QWidget* view, const QWidget* window)
{
    const QRect frame(view->mapTo(window, QPoint(0, 0)), view->size());
    QRect shown = frame;
    for (const QWidget* at = view->parentWidget(); at && at != window; at = at->parentWidget())
        shown &= QRect(at->mapTo(window, QPoint(0, 0)), at->size());
    return shown.isEmpty() ? frame : shown;
}

// One region's controls (and `also`, where it lies in the region, whether it takes Tab or not): lines from top
// to bottom (a control joins a line while its middle lies within the height of the line's first control), each
// line from left to right.
QList<QWidget*> regionChain(QWidget* region, const QWidget* also = nullptr)
{
    QWidget* window = region->window();
    std::vector<Placed> placed;
    for (QWidget* view : region->findChildren<QWidget*>()) {
        if (view->window() == window && (takesTab(view) || view == also))
            placed.push_back({view, readingFrame(view, window)});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.frame.top() != b.frame.top() ? a.frame.top() < b.frame.top() : a.frame.left() < b.frame.left();
    });
    QList<QWidget*> chain;
    for (auto line = placed.begin(); line != placed.end();) {
        const QRect first = line->frame;
        auto end = std::find_if(line, placed.end(), [&](const Placed& p) { return p.frame.center().y() > first.bottom(); });
        std::stable_sort(line, end, [](const Placed& a, const Placed& b) { return a.frame.left() < b.frame.left(); });
        for (auto at = line; at != end; ++at)
            chain.append(at->view);
        line = end;
    }
    return chain;
}

} // namespace

namespace ReadingOrder {

QList<QWidget*> chain(const QList<QWidget*>& regions)
{
    QList<QWidget*> all;
    for (QWidget* region : regions) {
        if (region && region->isVisible())
            all += regionChain(region);
    }
    return all;
}

bool step(const QList<QWidget*>& regions, QWidget* focus, bool next)
{
    const QList<QWidget*> controls = chain(regions);
    if (controls.isEmpty())
        return false;
    const qsizetype count = controls.size();
    qsizetype at = -1;
    for (QWidget* view = focus; view && at < 0 && !view->isWindow(); view = view->parentWidget())
        at = controls.indexOf(view);
    qsizetype target = next ? 0 : count - 1;
    if (at >= 0) {
        target = (at + (next ? 1 : count - 1)) % count;
    } else if (focus) {
        // A container with the focus (a page): on to its first control, or back to the one before it.
        const auto inside = std::find_if(controls.begin(), controls.end(), [&](QWidget* view) { return focus->isAncestorOf(view); });
        if (inside != controls.end()) {
            const qsizetype first = inside - controls.begin();
            target = next ? first : (first + count - 1) % count;
        }
    }
    QWidget* chosen = controls.at(target);
    chosen->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    bringIntoSight(chosen);
    return true;
}

QWidget* neighbour(const QList<QWidget*>& regions, QWidget* control)
{
    for (QWidget* region : regions) {
        if (!region || !region->isVisible() || !region->isAncestorOf(control))
            continue;
        const QList<QWidget*> controls = regionChain(region, control);
        const qsizetype at = controls.indexOf(control);
        if (at + 1 < controls.size())
            return controls.at(at + 1);
        return at > 0 ? controls.at(at - 1) : nullptr;
    }
    return nullptr;
}

// A control that marks where its focus lies inside it (a long list) is shown there.
void bringIntoSight(QWidget* view)
{
    for (QWidget* at = view->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(at); area && area->widget() && area->widget()->isAncestorOf(view))
            area->ensureWidgetVisible(view, 8, 8);
    }
}

} // namespace ReadingOrder
