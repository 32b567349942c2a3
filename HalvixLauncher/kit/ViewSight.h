#pragma once
// Whether a view can be seen on the screen, with word when that changes: shown with all its ancestors, in a
// window that is shown, not minimised and exposed (an unmapped window is not). Leaving a scroll area's viewport
// sends the view no event; someOfItShows answers that on demand.
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

class ViewSight : public QObject {
    Q_OBJECT
public:
    // Watches `view` until `owner` (by default the view) goes.
    explicit ViewSight(QWidget* view, QObject* owner = nullptr);

    bool canBeSeen() const { return seen; }
    // Told when the view comes into sight (true) or goes out of it (false).
    std::function<void(bool)> onChanged;

    // Some of `view` lies within the bounds of each of its ancestors up to its window.
    static bool someOfItShows(const QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool lookNow() const;
    // Follows the view's window and its native window, whose state changes tell when the view leaves sight.
    void watchWindow();
    void update();

    QWidget* view;
    bool seen = false;
    QPointer<QWidget> watchedTop;
    QPointer<QWindow> watchedHandle;
};
