#pragma once
// Brings a part of a scroll area's content into sight: the row a drawn list's keyboard moved to, or a line that
// tells an outcome.
class QRect;
class QScrollArea;
class QWidget;

// Scrolls the scroll area that shows `content` (when there is one) until `area` of the content is in sight.
void revealInScroll(QWidget* content, const QRect& area);
// Scrolls `scroll` until `view` (with `yMargin` above and below) is in sight. While keys are in use, the control with
// the keyboard in the area is brought back into sight after it, even where that leaves `view` out of sight: a key
// user is never left without the ring.
void revealKeepingKeyboard(QScrollArea* scroll, QWidget* view, int yMargin);
