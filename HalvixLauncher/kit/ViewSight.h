#pragma once
// Whether a view can be seen on the screen, with word when that changes: shown with all its ancestors, in a
// window that is shown, not minimised and exposed (an unmapped window is not), and not under a cover that is
// shown (a card laid over the pages). Leaving a scroll area's viewport sends the view no event; someOfItShows
// answers that on demand.
#include <QObject>
#include <QPointer>

#include "kit/OwnerLife.h"

#include <functional>

class QWidget;
class QWindow;

class ViewSight : public QObject {
    Q_OBJECT
public:
    // Watches `view` until `owner` (by default the view) goes. Once the owner's destruction has begun (see
    // OwnerLife), or the destruction of the view's window, it is told nothing more.
    template <class View>
    explicit ViewSight(View* view)
        : ViewSight(view, view, OwnerLife(view))
    {
    }
    template <class Owner>
    ViewSight(QWidget* view, Owner* owner)
        : ViewSight(view, owner, OwnerLife(owner))
    {
    }
    ~ViewSight() override;

    bool canBeSeen() const { return seen; }
    // Told when the view comes into sight (true) or goes out of it (false).
    std::function<void(bool)> onChanged;

    // Some of `view` lies within the bounds of each of its ancestors up to its window.
    static bool someOfItShows(const QWidget& view);
    // While `cover` is shown, the views inside `covered` (other than the cover's own) cannot be seen: it hides
    // them wholly. Kept until either goes.
    static void addCover(QWidget* cover, QWidget* covered);
    // Whether a cover that is shown hides `view` now.
    static bool underCover(const QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ViewSight(QWidget* view, QObject* owner, OwnerLife ownerLife);
    bool lookNow() const;
    friend class SightCovers;
    // Follows the view's window and its native window, whose state changes tell when the view leaves sight.
    void watchWindow();
    void update();
    bool windowGoing() const;

    QWidget* view;
    OwnerLife ownerLife;
    bool seen = false;
    QPointer<QWidget> watchedTop;
    QPointer<QWindow> watchedHandle;
};
