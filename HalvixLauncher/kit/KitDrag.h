#pragma once
// Drags started from a kit view, and the deletion of the windows they start in. QDrag::exec runs an event loop of
// its own until the drop, and that loop runs whatever is queued: a timer or a backend reply may close the very
// window the drag started in. Such a window is hidden at once and deleted only once the drag, its end handling
// included, is over.
#include <QPixmap>
#include <QPoint>

#include <functional>

class QMimeData;
class QWidget;

// Runs a copy drag of `data` (taken over) from `source`, showing `pixmap` at `hotSpot`, then `ended` with
// whether a target accepted it. Returns once both ran; `ended` is skipped when `source` is gone by then.
void runKitDrag(QWidget* source, QMimeData* data, const QPixmap& pixmap, QPoint hotSpot,
                const std::function<void(bool accepted)>& ended);

// Whether a drag started inside `window` runs or is being ended.
bool kitDragRunning(const QWidget* window);

enum class IdleDeletion { later, now };
// Hides the top-level `window` and deletes it: while one of its drags runs, once that drag is over; otherwise
// with deleteLater, or at once with IdleDeletion::now (for owners going away outside any event handler).
void deleteOutsideDrags(QWidget* window, IdleDeletion whenIdle = IdleDeletion::later);
