#pragma once
// Sheets shown inside their parent window: an overlay over the window below its title strip that blocks the pointer
// and the keyboard for everything but the sheet, with the sheet panel at its top centre. Key equivalents of the
// sheet's action buttons (Return, Escape) work wherever the keyboard focus is in that window. A sheet begun
// while another is shown waits for it to end. Once the last sheet has ended, the keyboard goes back to the
// control that had it before the first one (the button that opened it); in a window with a KeyboardKeeper also
// when that control was disabled meanwhile, which then has it back once enabled.
// A sheet begins only once the pop-ups shown from its window (popovers, menus, combo lists) have closed.
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

// While a sheet is up the window behind holds still: the host paints a dimmed picture of it and covers every view
// of the window (ViewSight), so their display links and spinners stop and nothing behind the sheet is painted; the
// views go on taking their data and show it again once the last sheet has ended. The picture is the window as it is:
// taken as each sheet begins (with nothing drawn hovered), after a resize, a show or a change of appearance or scale,
// and again once views behind the sheet that were laid out anew, moved, shown or hidden have settled: at most every
// few seconds while such changes go on, at once for the layout that follows a resize. Views that animate by the
// clock are brought up to the moment before each picture.
//
// The strip above the host (the window's title strip, `setSheetTop`) stays live as the system's own title bar does
// under a sheet: it moves the window and its double click zooms it, and its window controls (`markWindowControl`)
// answer the pointer; its other controls do not while a sheet is up.
class SheetHost : public QWidget {
    Q_OBJECT
public:
    // The host of a top-level window, made on first use.
    static SheetHost* of(QWidget* window);
    // The sheet the window shows now, or null.
    static QWidget* attachedSheet(QWidget* window);
    // Ends a shown sheet with a response; nothing happens when the sheet is not shown.
    static void endSheet(QWidget* sheet, int response);
    // A part of a window's frame that answers the pointer while a sheet is up: the close, minimise and zoom buttons,
    // the edges that resize the window. One that is a child of the window itself stays above the sheets.
    static void markWindowControl(QWidget* control);

    void beginSheet(QWidget* sheet, std::function<void(int response)> completion);
    QWidget* currentSheet() const { return current; }
    // The height of the window's title strip, which the host leaves uncovered; the sheet hangs from its bottom edge.
    void setSheetTop(int top);
    // The dimmed picture of the window behind the sheet (the part the host covers), as painted now.
    const QPixmap& pictureBehind() const { return picture; }
    // How many pictures the host has taken since it was made.
    int picturesTaken() const { return pictureCount; }
    // Whether views behind changed since the picture and wait to be taken in.
    bool changesWaiting() const { return settleTimer.isActive(); }

    ~SheetHost() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    explicit SheetHost(QWidget* window);
    struct Pending {
        QPointer<QWidget> sheet;
        std::function<void(int)> completion;
    };

    void showNext();
    void place();
    // Keeps the window controls that are the window's own children above the host.
    void raiseWindowControls();
    // Brings the views behind up to the moment before they are drawn: a frame for those that animate by the clock,
    // then the layouts waiting.
    void catchUpBehind();
    // Paints the part of the window the host covers, without the host, into `picture`, dimmed, at `ratio` device
    // pixels a point.
    void takePicture(qreal ratio);
    // The same at the host's own scale, the views brought up to the moment first (never within a paint), shown at
    // once.
    void takeLaidOutPicture();
    // Takes it again after the event being handled (a resize, a show, an appearance change).
    void retakePictureSoon();
    // A view behind the sheet changed: the picture is taken again once the views have settled.
    void viewBehindChanged();
    // Whether `event` on `widget` changes what the window shows under the host.
    bool changesViewBehind(const QWidget* widget, const QEvent* event) const;
    // Whether the pointer may reach `widget`, a view of the window outside the host, while a sheet is up.
    static bool answersPointerUnderSheet(const QWidget* widget);
    // Sends the leave the pointer would to the window's controls that stop answering it (the title strip's).
    void leaveControlsAboveHost();
    void finish(int response);
    bool handleKey(QObject* receiver, QKeyEvent* event);

    // Gives the keyboard back to the control that had it before the sheets.
    void restoreFocus();

    QPointer<QWidget> current;
    std::function<void(int)> currentCompletion;
    // The control of the window that had the keyboard when the first of the shown sheets began.
    QPointer<QWidget> focusBeforeSheets;
    std::deque<Pending> waiting;
    int sheetTop = 0;
    bool filtering = false;
    QPixmap picture;
    int pictureCount = 0;
    bool retakeQueued = false;
    // Set while the window is painted into the picture: what that lays out is no change to take in again.
    bool taking = false;
    QTimer settleTimer;
    QElapsedTimer sinceMade;
    // When the first change not yet in the picture came, and when the last picture was taken (ms since made).
    std::optional<qint64> unsettledSince;
    qint64 lastTaken = 0;
    // Until then the views settle after a resize: their changes are taken in without waiting for the spacing.
    qint64 layoutAfterResizeUntil = 0;
    int appearanceObserver = 0;
};
