#pragma once
// Brings a part of a scroll area's content into sight: the row a drawn list's keyboard moved to.
class QRect;
class QWidget;

// Scrolls the scroll area that shows `content` (when there is one) until `area` of the content is in sight.
void revealInScroll(QWidget* content, const QRect& area);
