#pragma once
// Where a menu stands as it opens. Opened by keys, it highlights the item one Return chooses: the checked item of a
// choice menu, else its first enabled item, and the arrows move on from there. Opened by a click, it highlights
// nothing until the pointer or a key moves. A drop-down's list is a menu of the same kind, its chosen row the
// checked item. The kit's focus ring, which tells a key from a click, applies this to every pop-up it sees open.
class QWidget;

namespace MenuHighlight {

// Sets the highlight of `popup` (a menu or a drop-down's list) as it shows; `byKeys`: a key opened it.
void placeOnOpen(QWidget* popup, bool byKeys);

} // namespace MenuHighlight
