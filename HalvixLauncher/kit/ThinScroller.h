#pragma once
// A slim vertical scroller that stays out of the way on both appearances: a grey handle, no track, no arrows.
class QAbstractScrollArea;

void useThinScroller(QAbstractScrollArea* scroll);
