#pragma once
// Building blocks the history, plans and library pages share: labels, buttons and rows as the pages use them,
// the scroll areas over the page canvas, the rounded frame around lists and texts, and the background of a
// list row (a rounded wash on the chosen row, a hairline under the others).
#include "kit/KitFont.h"
#include "kit/RevealInScroll.h"
#include "kit/RoundedSurface.h"
#include "kit/core/DynamicColor.h"

#include <QList>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ActionButton;
class QKeyEvent;
class QPainter;
class QPlainTextEdit;
class QScrollArea;
class SelectableLabel;
class StatusLine;
class WrappingLabel;

// A wrapping label in the system font of size 12 (monospaced when asked).
WrappingLabel* pageLabel(const QString& text, KitWeight weight, const DynColor& colour, bool monospaced = false);
// A page's status line in its secondary text: it holds its room whatever it says (kit/StatusLine).
StatusLine* pageStatusLine(const QString& text);
// The same, for facts the user may want to copy (ids, paths, machine names): its text can be selected.
SelectableLabel* selectablePageLabel(const QString& text, KitWeight weight, const DynColor& colour,
                                     bool monospaced = false);
// A secondary button of height 34 that keeps its width.
ActionButton* pageButton(const QString& title, QObject* context, std::function<void()> action);
// A horizontal row; the item at `stretchAfter` takes the free width.
QWidget* pageRow(const QList<QWidget*>& items, int spacing, int stretchAfter);
// A vertical stack with margins.
QWidget* paddedColumn(const QList<QWidget*>& items, const QMargins& margins, int spacing);
// A borderless vertical scroll area with the kit's overlay scroller; the page canvas shows through.
QScrollArea* plainScroll(QWidget* content);
// Calls `resized` each time the scroll area's viewport changes size while `context` lives (a page fitting its inner
// lists to it). The watcher lives on the viewport, so nothing reaches the scroll area while it is being destroyed.
void onViewportResize(QScrollArea* scroll, QObject* context, std::function<void()> resized);
// The row a navigation key (kit/core/ListKeys) moves a drawn list of `count` rows of one height to, brought into
// sight; none for any other key or with modifiers, which the list passes on.
std::optional<int> steppedRow(QWidget* list, const QKeyEvent* event, std::optional<int> current, int count, int rowHeight);

// Where the keyboard is in a drawn list of rows of one height: the chosen row, else the row at the top of what shows.
// A scroll area given the list by Tab brings this into sight, rather than centring a list taller than itself.
QRect listKeyboardSpot(const QWidget* list, std::optional<int> chosen, int rowHeight);

// A read-only text of the lists' kind: no frame, transparent over the rounded frame, the page's text colour, the
// overlay scroller; `margin` around the text.
QPlainTextEdit* detailTextView(const QString& text, const QFont& font, const QString& accessibleName, int margin);

// The alert for a chosen backup file that is not an "agent.sqlite".
void refuseBackupFile(QWidget* window);

// The rounded frame (radius 10) around a list or a text: the content lies inside its 1-point border.
class RoundedFrame : public QWidget, public RoundedSurface {
 public:
  explicit RoundedFrame(QWidget* content);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The hairline under a list row of this width at this device pixel ratio, or none when the row is too narrow.
std::optional<QRectF> rowSeparatorRect(double width, double height, double devicePixelRatio);
// Paints a list row's background: the chosen row's wash, or the hairline under any other row.
void paintListRowBackground(QPainter& painter, const QWidget* on, const QRectF& row, bool selected);
