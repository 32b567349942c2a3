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
    QWidget* view;  // a control, or a scroll area standing for its controls
    QRect frame;    // where it lies for the reader
};

// Where `view` lies for the reader, in the coordinates of `origin` (one of its ancestors): the part of it that its
// containers up to `origin` show, so a control far taller than its view (a long outline) does not take what lies
// beside or below its view into its line; its whole frame when none of it shows, so it keeps its place.
QRect readingFrame(const QWidget* view, const QWidget* origin)
{
    const QRect frame(view->mapTo(origin, QPoint(0, 0)), view->size());
    QRect shown = frame;
    for (const QWidget* at = view->parentWidget(); at && at != origin && origin->isAncestorOf(at); at = at->parentWidget())
        shown &= QRect(at->mapTo(origin, QPoint(0, 0)), at->size());
    return shown.isEmpty() ? frame : shown;
}

// The outermost scroll area below `within` whose content holds `view`, or null (also for `view` being `within`, the
// content of the area around it).
QScrollArea* outerScrollArea(const QWidget* view, const QWidget* within)
{
    QScrollArea* outer = nullptr;
    for (QWidget* at = view->parentWidget(); at && at != within && within->isAncestorOf(at); at = at->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(at); area && area->widget() && area->widget()->isAncestorOf(view))
            outer = area;
    }
    return outer;
}

// Lines from top to bottom (a view joins a line while its middle lies within the height of the line's first
// view), each line from left to right.
std::vector<Placed> inLines(std::vector<Placed> placed)
{
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.frame.top() != b.frame.top() ? a.frame.top() < b.frame.top() : a.frame.left() < b.frame.left();
    });
    for (auto line = placed.begin(); line != placed.end();) {
        const QRect first = line->frame;
        auto end = std::find_if(line, placed.end(), [&](const Placed& p) { return p.frame.center().y() > first.bottom(); });
        std::stable_sort(line, end, [](const Placed& a, const Placed& b) { return a.frame.left() < b.frame.left(); });
        line = end;
    }
    return placed;
}

// The outermost of `views` that holds `view` inside it (the diagram holds the drawer it opens over itself), or null.
QWidget* holdingControl(const QWidget* view, const QList<QWidget*>& views)
{
    QWidget* holder = nullptr;
    for (QWidget* at = view->parentWidget(); at; at = at->parentWidget()) {
        if (views.contains(at))
            holder = at;
    }
    return holder;
}

// The controls among `views` (all inside `content`) in reading order. The controls of a scroll area come one after
// another where the area stands, in the order its content lays them out, whatever part of it is scrolled away:
// Tab and Shift+Tab then visit the same stops in opposite orders however the area is scrolled. Controls inside
// another control come right after it, in their own reading order, rather than in the lines its frame spans.
QList<QWidget*> orderedWithin(QWidget* content, const QList<QWidget*>& views)
{
    std::vector<Placed> placed;
    std::vector<std::pair<QScrollArea*, QList<QWidget*>>> areas;
    std::vector<std::pair<QWidget*, QList<QWidget*>>> held;
    for (QWidget* view : views) {
        if (QWidget* holder = holdingControl(view, views)) {
            auto group = std::find_if(held.begin(), held.end(), [&](const auto& entry) { return entry.first == holder; });
            if (group == held.end())
                group = held.insert(held.end(), {holder, {}});
            group->second.append(view);
            continue;
        }
        QScrollArea* area = outerScrollArea(view, content);
        if (!area) {
            placed.push_back({view, readingFrame(view, content)});
            continue;
        }
        auto held = std::find_if(areas.begin(), areas.end(), [&](const auto& entry) { return entry.first == area; });
        if (held == areas.end()) {
            areas.push_back({area, {}});
            held = areas.end() - 1;
            placed.push_back({area, readingFrame(area, content)});
        }
        held->second.append(view);
    }
    QList<QWidget*> chain;
    for (const Placed& item : inLines(std::move(placed))) {
        const auto area = std::find_if(areas.begin(), areas.end(), [&](const auto& entry) { return entry.first == item.view; });
        if (area != areas.end()) {
            chain += orderedWithin(area->first->widget(), area->second);
            continue;
        }
        chain.append(item.view);
    }
    // Each holding control's own controls follow it.
    for (const auto& [holder, inside] : held) {
        const qsizetype at = chain.indexOf(holder);
        if (at >= 0) {
            const QList<QWidget*> ordered = orderedWithin(holder, inside);
            for (qsizetype i = 0; i < ordered.size(); ++i)
                chain.insert(at + 1 + i, ordered.at(i));
        }
    }
    return chain;
}

// One region's controls (and `also`, where it lies in the region, whether it takes Tab or not), in reading order.
QList<QWidget*> regionChain(QWidget* region, const QWidget* also = nullptr)
{
    QWidget* window = region->window();
    QList<QWidget*> views;
    for (QWidget* view : region->findChildren<QWidget*>()) {
        if (view->window() == window && (takesTab(view) || view == also))
            views.append(view);
    }
    return orderedWithin(region, views);
}

// Where `view`, which takes no Tab, would stand in the chain of `regions`: the index of the control after it; -1
// when no region holds it.
qsizetype placeAmong(const QList<QWidget*>& regions, QWidget* view)
{
    qsizetype before = 0;
    for (QWidget* region : regions) {
        if (!region || !region->isVisible())
            continue;
        const QList<QWidget*> controls = regionChain(region, view);
        if (region->isAncestorOf(view))
            return before + controls.indexOf(view);
        before += controls.size();
    }
    return -1;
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
    qsizetype target = next ? 0 : count - 1;
    // A control kept while disabled: on from where it stands (the index of the control after it).
    const qsizetype place = focus && !focus->isEnabled() ? placeAmong(regions, focus) : -1;
    qsizetype at = -1;
    for (QWidget* view = focus; place < 0 && view && at < 0 && !view->isWindow(); view = view->parentWidget())
        at = controls.indexOf(view);
    if (place >= 0) {
        target = next ? place % count : (place + count - 1) % count;
    } else if (at >= 0) {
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

QWidget* neighbour(const QList<QWidget*>& regions, QWidget* control, const QWidget* going)
{
    for (QWidget* region : regions) {
        if (!region || !region->isVisible() || !region->isAncestorOf(control))
            continue;
        QList<QWidget*> controls = regionChain(region, control);
        if (going)
            controls.removeIf([&](QWidget* view) { return view != control && (view == going || going->isAncestorOf(view)); });
        const qsizetype at = controls.indexOf(control);
        if (at + 1 < controls.size())
            return controls.at(at + 1);
        return at > 0 ? controls.at(at - 1) : nullptr;
    }
    return nullptr;
}

// A control that marks where its focus lies inside it (a long list, through its input method's cursor rectangle)
// is shown there.
void bringIntoSight(QWidget* view)
{
    for (QWidget* at = view->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(at); area && area->widget() && area->widget()->isAncestorOf(view))
            area->ensureWidgetVisible(view, 8, 8);
    }
}

} // namespace ReadingOrder
