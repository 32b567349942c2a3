#pragma once
// Where a window's keyboard goes when the control that has it cannot keep it, so that it is never on nothing
// while the window is active, as the Mac's first responder behaves:
// - a control that is disabled keeps the keyboard: keys do nothing, it draws no ring, Tab goes on from where it
//   stands, and once it is enabled again it has the keyboard (and its ring) back; meanwhile the region it lies in
//   holds Qt's focus for it;
// - a control that hides, or whose view hides, hands the keyboard to the next stop in reading order (else the one
//   before it), and so does one that goes by deleteLater (with its view); one deleted at once leaves it with the
//   container in sight;
// - a flow that ends gives the keyboard back to the control that opened it (giveTo), also when that control is
//   disabled by then: it keeps it as above.
// The window forwards its focusNextPrevChild here; Qt calls that for Tab and Shift+Tab, and when the control with
// the keyboard is disabled or hidden.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

class KeyboardKeeper : public QObject {
    Q_OBJECT
public:
    // `regions`: what Tab visits now, in reading order (a sheet alone while one is up); `home`: the container that
    // holds the keyboard where no control can (the page or the sheet in sight).
    KeyboardKeeper(QWidget* window, std::function<QList<QWidget*>()> regions, std::function<QWidget*()> home);
    ~KeyboardKeeper() override;

    // The keeper of `window`, or null when it has none.
    static KeyboardKeeper* of(const QWidget* window);

    // What the window's focusNextPrevChild does.
    bool focusNextPrevChild(bool next);
    // The control the keyboard belongs to now: one kept while disabled, else the window's focus widget.
    QWidget* holder() const;
    // Gives the keyboard to `control`: at once where it can take it, kept for it while it is disabled, to the stop
    // next to it when it is hidden.
    void giveTo(QWidget* control);
    // Gives the keyboard to the container in sight, from which Tab goes on to its first control.
    void giveToHome();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepFor(QWidget* control);
    // `going`: the view about to be deleted that holds `hidden`; its controls are passed over.
    void handOnFrom(QWidget* hidden, const QWidget* going = nullptr);
    // Watches the control with the keyboard and the views around it for a deletion to come.
    void watchFocus(QWidget* focus);
    void forgetKept();
    bool parked() const;
    // The window lost its focus widget while active (a control deleted, or disabled with its container).
    void focusLost(QPointer<QWidget> old);

    QWidget* window;
    std::function<QList<QWidget*>()> regions;
    std::function<QWidget*()> home;
    // The disabled control the keyboard is kept for, and the container that holds Qt's focus meanwhile.
    QPointer<QWidget> kept;
    QPointer<QWidget> parking;
    // The control with the keyboard and its views up to the window, watched for DeferredDelete.
    std::vector<QPointer<QWidget>> watched;
    bool movingFocus = false;
};
