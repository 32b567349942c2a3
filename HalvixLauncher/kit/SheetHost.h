#pragma once
// Sheets shown inside their parent window: an overlay over the whole window that blocks the pointer and the
// keyboard for everything but the sheet, with the sheet panel at the top centre. Key equivalents of the
// sheet's action buttons (Return, Escape) work wherever the keyboard focus is in that window. A sheet begun
// while another is shown waits for it to end. Once the last sheet has ended, the keyboard goes back to the
// control that had it before the first one (the button that opened it), while that control can still take it.
// A sheet begins only once the pop-ups shown from its window (popovers, menus, combo lists) have closed.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

// While a sheet is up the window behind holds still: the host paints a dimmed picture of it taken as the first
// sheet began (taken again after a resize, a show or a change of appearance), and covers every view of the
// window (ViewSight), so their display links and spinners stop and nothing behind the sheet is painted; the
// views go on taking their data and show it again once the last sheet has ended.
class SheetHost : public QWidget {
    Q_OBJECT
public:
    // The host of a top-level window, made on first use.
    static SheetHost* of(QWidget* window);
    // The sheet the window shows now, or null.
    static QWidget* attachedSheet(QWidget* window);
    // Ends a shown sheet with a response; nothing happens when the sheet is not shown.
    static void endSheet(QWidget* sheet, int response);

    void beginSheet(QWidget* sheet, std::function<void(int response)> completion);
    QWidget* currentSheet() const { return current; }
    // Distance of the sheet from the window's top edge (below the title strip).
    void setSheetTop(int top);
    // The dimmed picture of the window behind the sheet, as painted now.
    const QPixmap& pictureBehind() const { return picture; }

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
    // Paints the window without this host into `picture`, dimmed, at `ratio` device pixels a point.
    void takePicture(qreal ratio);
    // The same at the host's own scale, once the window's pending layouts have run (never within a paint).
    void takeLaidOutPicture();
    // Takes it again once the window's views are laid out anew (after a resize, a show, an appearance change).
    void retakePictureSoon();
    void finish(int response);
    bool handleKey(QObject* receiver, QKeyEvent* event);

    // Gives the keyboard back to the control that had it before the sheets.
    void restoreFocus();

    QPointer<QWidget> current;
    std::function<void(int)> currentCompletion;
    // The control of the window that had the keyboard when the first of the shown sheets began.
    QPointer<QWidget> focusBeforeSheets;
    std::deque<Pending> waiting;
    int sheetTop = 38;
    bool filtering = false;
    QPixmap picture;
    bool retakeQueued = false;
    int appearanceObserver = 0;
};
