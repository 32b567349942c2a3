#include "home/FlightFeedList.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "home/FlightFeedPanel.h"
#include "kit/RevealInScroll.h"
#include "kit/core/ListKeys.h"

FlightFeedList::FlightFeedList(std::function<std::vector<FeedRow*>()> rows, QWidget* parent)
    : FlippedView(parent)
    , shownRows(std::move(rows))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("实时通讯列表"));
}

bool FlightFeedList::ringsRow(const FeedRow* row) const
{
    return row && row == current && KitFocusRing::shown(this);
}

void FlightFeedList::tell(FeedRow* row, bool keyboard)
{
    if (!row)
        return;
    if (row->hover)
        row->hover(keyboard);
    row->QWidget::update();
}

void FlightFeedList::moveTo(FeedRow* row)
{
    if (row != current) {
        if (hasFocus())
            tell(current, false);
        current = row;
        if (hasFocus())
            tell(current, true);
    }
    const std::vector<FeedRow*> rows = shownRows();
    lastIndex = int(std::find(rows.begin(), rows.end(), row) - rows.begin());
    if (row)
        revealInScroll(this, row->geometry());
}

FeedRow* FlightFeedList::rowInPlace()
{
    const std::vector<FeedRow*> rows = shownRows();
    const auto at = std::find(rows.begin(), rows.end(), current.data());
    if (current && at != rows.end()) {
        lastIndex = int(at - rows.begin());
        return current;
    }
    return rows.empty() ? nullptr : rows[std::min<std::size_t>(std::max(lastIndex, 0), rows.size() - 1)];
}

void FlightFeedList::rowsChanged()
{
    FeedRow* next = rowInPlace();
    if (next == current)
        return;
    if (!hasFocus()) {
        // Away from the keyboard a row that went is forgotten: the keyboard comes back to the newest call.
        current = nullptr;
        lastIndex = 0;
        return;
    }
    // The keyboard's row went (pushed out by newer calls, or filtered out): the row now at its place takes over.
    tell(current, false);
    current = next;
    tell(current, true);
}

QVariant FlightFeedList::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // What a scroll area brings into sight when the list takes the keyboard: its keyboard row, not its top.
    if (query == Qt::ImCursorRectangle && current && !current->isHidden())
        return current->geometry();
    return FlippedView::inputMethodQuery(query);
}

void FlightFeedList::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && event->key() == Qt::Key_Escape) {
        if (current && current->onEscape)
            current->onEscape();
        return;
    }
    const std::vector<FeedRow*> rows = shownRows();
    const auto at = std::find(rows.begin(), rows.end(), current.data());
    const std::optional<int> from = at == rows.end() ? std::nullopt : std::optional<int>(int(at - rows.begin()));
    const int pageRows = int(visibleRegion().boundingRect().height() / FlightFeedPanel::kRowHeight);
    const std::optional<int> to = plain ? rowAfterKey(event->key(), from, int(rows.size()), pageRows) : std::nullopt;
    if (!to) {
        FlippedView::keyPressEvent(event);
        return;
    }
    moveTo(rows[std::size_t(*to)]);
}

void FlightFeedList::focusInEvent(QFocusEvent* event)
{
    FlippedView::focusInEvent(event);
    current = rowInPlace();
    tell(current, true);
}

void FlightFeedList::focusOutEvent(QFocusEvent* event)
{
    FlippedView::focusOutEvent(event);
    tell(current, false);
}

void FlightFeedList::mousePressEvent(QMouseEvent* event)
{
    // A click on a row (whose labels let the pointer through) makes it the keyboard's.
    for (QWidget* at = childAt(event->position().toPoint()); at && at != this; at = at->parentWidget()) {
        if (auto* row = qobject_cast<FeedRow*>(at)) {
            moveTo(row);
            break;
        }
    }
    FlippedView::mousePressEvent(event);
}
