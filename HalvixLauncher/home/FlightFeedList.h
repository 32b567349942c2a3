#pragma once
// The feed's row list, one stop for the keyboard like the other lists: Tab comes to it and goes on past it at
// once, however many calls it holds or arrive meanwhile. One shown row is the keyboard's: Up, Down, Home, End,
// Page Up and Page Down move it, the row draws the kit's focus ring while the keyboard is in use, and Escape does
// what the row's Escape does. The row stays the same call as new ones come in above it.
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "kit/FlippedView.h"
#include "kit/KitFocusRing.h"

class FeedRow;

class FlightFeedList : public FlippedView, public KitFocusShape {
    Q_OBJECT
public:
    // `shownRows` gives the rows on show, top to bottom.
    FlightFeedList(std::function<std::vector<FeedRow*>()> shownRows, QWidget* parent = nullptr);

    // The row the keyboard is on, or null.
    FeedRow* currentRow() const { return current; }
    // The rows changed (calls came in, a filter was applied): a keyboard row gone or filtered out gives way to the
    // row now at its place.
    void rowsChanged();
    // Whether `row` draws the ring now.
    bool ringsRow(const FeedRow* row) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // The rows draw the ring themselves, over their update flash.
    QPainterPath focusRingMask() const override { return {}; }

protected:
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    // Makes `row` the keyboard's, telling the rows that gain and lose it, and brings it into sight.
    void moveTo(FeedRow* row);
    void tell(FeedRow* row, bool keyboard);
    // The keyboard's row if it is still shown, else the shown row now at its place.
    FeedRow* rowInPlace();

    std::function<std::vector<FeedRow*>()> shownRows;
    QPointer<FeedRow> current;
    // Where the keyboard's row stood among the shown rows, for the row that takes its place once it goes.
    int lastIndex = 0;
};
