#include "kit/SheetHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEngine>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include <utility>

#include "kit/ActionButton.h"
#include "kit/ApplicationKeys.h"
#include "kit/DisplayLink.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/KeyboardKeeper.h"
#include "kit/KitColor.h"
#include "kit/ViewSight.h"
#include "kit/WindowPopups.h"
#include "kit/core/DrawingAppearance.h"
#include "kit/core/FlightTheme.h"

namespace {

constexpr double sheetRadius = 10;
// A light dim tells the window behind is waiting for the sheet.
constexpr float dimAlpha = 0.16f;

// Changes behind a sheet are taken into its picture once none came for a while (an animation's frames come
// faster), or a while after the first of them while they go on; and, as views that tell the time change every
// second, never sooner than a few seconds after the last picture: each costs a drawing of the whole window.
// The layout that follows a resize (the sidebar turning into a rail) is taken in as soon as it has settled.
constexpr int kSettleMs = 120;
constexpr int kLongestUnsettledMs = 1000;
constexpr int kRetakeSpacingMs = 5000;
constexpr int kLayoutAfterResizeMs = 2000;

constexpr char kWindowControl[] = "kitWindowControl";

QColor dimColour()
{
    QColor dim(0, 0, 0);
    dim.setAlphaF(dimAlpha);
    return dim;
}

// Rounds the sheet's corners and casts a soft shadow around it.
class SheetFrameEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(-20, -16, 20, 28); }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF frame(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // Layered translucent outlines approximate a blurred shadow.
        for (int step = 14; step >= 1; --step) {
            QColor shade(0, 0, 0);
            shade.setAlphaF(0.018f);
            painter->setBrush(shade);
            painter->drawRoundedRect(frame.adjusted(-step, -step + 6, step, step + 6), sheetRadius + step, sheetRadius + step);
        }
        QPainterPath outline;
        outline.addRoundedRect(frame, sheetRadius, sheetRadius);
        painter->setClipPath(outline);
        painter->drawPixmap(offset, pixmap);
        painter->setClipping(false);
        QColor edge(255, 255, 255);
        edge.setAlphaF(0.12f);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), sheetRadius, sheetRadius);
        painter->restore();
    }
};

bool isInside(QObject* object, const QWidget* container)
{
    for (QObject* node = object; node; node = node->parent())
        if (node == container)
            return true;
    return false;
}

} // namespace

SheetHost::SheetHost(QWidget* window)
    : QWidget(window)
{
    kitViewCreated();
    setObjectName(QStringLiteral("SheetHost"));
    // Every pixel comes from the picture: Qt paints nothing of the window beneath the host.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    sinceMade.start();
    settleTimer.setSingleShot(true);
    connect(&settleTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            takeLaidOutPicture();
    });
    window->installEventFilter(this);
    ViewSight::addCover(this, window);
    appearanceObserver = addAppearanceObserver([this] {
        if (isVisible())
            retakePictureSoon();
    });
}

SheetHost::~SheetHost()
{
    removeAppearanceObserver(appearanceObserver);
}

SheetHost* SheetHost::of(QWidget* window)
{
    QWidget* topLevel = window->window();
    if (auto* existing = topLevel->findChild<SheetHost*>(QStringLiteral("SheetHost"), Qt::FindDirectChildrenOnly))
        return existing;
    return new SheetHost(topLevel);
}

QWidget* SheetHost::attachedSheet(QWidget* window)
{
    if (!window)
        return nullptr;
    auto* host = window->window()->findChild<SheetHost*>(QStringLiteral("SheetHost"), Qt::FindDirectChildrenOnly);
    return host ? host->currentSheet() : nullptr;
}

void SheetHost::endSheet(QWidget* sheet, int response)
{
    if (!sheet)
        return;
    auto* host = qobject_cast<SheetHost*>(sheet->parentWidget());
    if (host && host->current == sheet)
        host->finish(response);
}

void SheetHost::markWindowControl(QWidget* control)
{
    control->setProperty(kWindowControl, true);
}

void SheetHost::beginSheet(QWidget* sheet, std::function<void(int)> completion)
{
    if (!current && waiting.empty()) {
        // The control the keyboard belongs to: also one that keeps it while it is disabled.
        const KeyboardKeeper* keeper = KeyboardKeeper::of(parentWidget());
        QWidget* focus = keeper ? keeper->holder() : parentWidget()->focusWidget();
        focusBeforeSheets = focus && !isAncestorOf(focus) ? focus : nullptr;
    }
    sheet->hide();
    sheet->setParent(this);
    waiting.push_back({sheet, std::move(completion)});
    if (!current)
        showNext();
}

void SheetHost::setSheetTop(int top)
{
    sheetTop = top;
    place();
}

void SheetHost::showNext()
{
    while (!waiting.empty() && !waiting.front().sheet)
        waiting.pop_front();
    if (waiting.empty()) {
        hide();
        picture = QPixmap();
        settleTimer.stop();
        unsettledSince.reset();
        if (filtering) {
            qApp->removeEventFilter(this);
            filtering = false;
        }
        return;
    }
    current = waiting.front().sheet;
    currentCompletion = std::move(waiting.front().completion);
    waiting.pop_front();
    // The sheet is what the window answers now: nothing shown from the window (a popover whose action began
    // the sheet, a menu) stays over it or keeps its keys. A sheet begun meanwhile waits behind this one.
    closePopupsOf(parentWidget());
    if (!current) {
        showNext();
        return;
    }
    if (!current->graphicsEffect())
        current->setGraphicsEffect(new SheetFrameEffect(current));
    if (!filtering) {
        qApp->installEventFilter(this);
        filtering = true;
    }
    place();
    show();
    raise();
    raiseWindowControls();
    current->show();
    current->setFocus(Qt::OtherFocusReason);
    leaveControlsAboveHost();
    // The window as it is now, also under a sheet that follows another: showing the host gave the views under it
    // the pointer's leave, and the keyboard has gone to the sheet, so nothing behind is drawn hovered or focused.
    takeLaidOutPicture();
}

void SheetHost::place()
{
    if (QWidget* window = parentWidget())
        setGeometry(0, sheetTop, window->width(), std::max(0, window->height() - sheetTop));
    if (current)
        current->move((width() - current->width()) / 2, 0);
}

void SheetHost::raiseWindowControls()
{
    // A copy: raising a child reorders the list of children.
    const QObjectList children = parentWidget()->children();
    for (QObject* child : children) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow() && control->property(kWindowControl).toBool())
            control->raise();
    }
}

bool SheetHost::answersPointerUnderSheet(const QWidget* widget)
{
    const bool control = qobject_cast<const QAbstractButton*>(widget) || (widget->focusPolicy() & Qt::ClickFocus);
    return !control || widget->property(kWindowControl).toBool();
}

void SheetHost::leaveControlsAboveHost()
{
    // The widgets Qt counts under the pointer, from the window down; those in the title strip that stop answering
    // the pointer drop their hover look as if it had left them.
    std::vector<QPointer<QWidget>> under;
    for (QWidget* widget = parentWidget(); widget;) {
        QWidget* next = nullptr;
        for (QObject* child : widget->children()) {
            auto* inner = qobject_cast<QWidget*>(child);
            if (inner && inner != this && !inner->isWindow() && inner->testAttribute(Qt::WA_UnderMouse)) {
                next = inner;
                break;
            }
        }
        if (next && !answersPointerUnderSheet(next))
            under.emplace_back(next);
        widget = next;
    }
    for (auto it = under.rbegin(); it != under.rend(); ++it)
        if (*it)
            sendPointerLeave(*it);
}

void SheetHost::catchUpBehind()
{
    // Views that animate by the clock stand still under the cover; drawn now, they show the moment, not the one the
    // cover came at (a row's flash long faded). Then the layouts still waiting (a page changed just before). What
    // that changes is in the picture about to be taken.
    const bool wasTaking = std::exchange(taking, true);
    DisplayLink::catchUpUnderCover(parentWidget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    taking = wasTaking;
}

void SheetHost::takePicture(qreal ratio)
{
    settleTimer.stop();
    unsettledSince.reset();
    lastTaken = sinceMade.elapsed();
    ++pictureCount;
    if (size().isEmpty()) {
        picture = QPixmap();
        return;
    }
    // Rendering polishes and lays out views: those are no changes to take in again.
    const bool wasTaking = std::exchange(taking, true);
    QWidget* window = parentWidget();
    QPixmap shot(size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(resolved(window, FlightTheme::bg0));
    {
        QPainter painter(&shot);
        // Where the window's top left lands in the picture. It is given to each render rather than set on the
        // painter: Qt clips a view drawn through an effect (a control drawn faded) to where it would stand
        // without the painter's translation, so under a title strip such views were missing from the picture.
        const QPoint origin = -pos();
        // The window's own face, then its views in their stacking order, leaving out this host and the sheets.
        window->render(&painter, origin, QRegion(), QWidget::DrawWindowBackground);
        for (QObject* child : window->children()) {
            auto* view = qobject_cast<QWidget*>(child);
            if (!view || view == this || view->isWindow() || view->isHidden())
                continue;
            view->render(&painter, origin + view->pos(), QRegion(), QWidget::DrawChildren);
        }
        painter.fillRect(rect(), dimColour());
    }
    picture = std::move(shot);
    taking = wasTaking;
}

void SheetHost::takeLaidOutPicture()
{
    catchUpBehind();
    takePicture(devicePixelRatioF());
    update();
}

void SheetHost::retakePictureSoon()
{
    if (retakeQueued)
        return;
    retakeQueued = true;
    // After the event that asked: the window's views take their new geometry and colours first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            retakeQueued = false;
            if (!isVisible())
                return;
            takeLaidOutPicture();
            layoutAfterResizeUntil = lastTaken + kLayoutAfterResizeMs;
        },
        Qt::QueuedConnection);
}

void SheetHost::viewBehindChanged()
{
    if (!isVisible())
        return;
    const qint64 now = sinceMade.elapsed();
    if (!unsettledSince)
        unsettledSince = now;
    const qint64 spacing = now < layoutAfterResizeUntil ? 0 : kRetakeSpacingMs;
    const qint64 due = std::max(lastTaken + spacing, std::min(now + kSettleMs, *unsettledSince + kLongestUnsettledMs));
    settleTimer.start(int(std::max<qint64>(0, due - now)));
}

bool SheetHost::changesViewBehind(const QWidget* widget, const QEvent* event) const
{
    if (isInside(const_cast<QWidget*>(widget), this))
        return false;
    // A view that is hidden shows nothing, unless it has just hidden.
    if (event->type() != QEvent::Hide && !widget->isVisible())
        return false;
    QRect area(widget->mapTo(parentWidget(), QPoint()), widget->size());
    if (event->type() == QEvent::Move) {
        const auto* move = static_cast<const QMoveEvent*>(event);
        area |= area.translated(move->oldPos() - move->pos());
    } else if (event->type() == QEvent::Resize) {
        area |= QRect(area.topLeft(), static_cast<const QResizeEvent*>(event)->oldSize());
    }
    return area.intersects(geometry());
}

void SheetHost::finish(int response)
{
    QPointer<QWidget> ended = current;
    auto completion = std::move(currentCompletion);
    current = nullptr;
    currentCompletion = nullptr;
    if (ended) {
        ended->hide();
        ended->deleteLater();
    }
    showNext();
    if (!current)
        restoreFocus();
    if (completion)
        completion(response);
}

void SheetHost::restoreFocus()
{
    // Hiding the sheet moved the keyboard on (to the page); the control the user left for the sheet takes it back.
    // A control disabled meanwhile keeps it until it is enabled again, where the window has a keeper.
    const QPointer<QWidget> control = std::exchange(focusBeforeSheets, nullptr);
    if (!control || !(control->focusPolicy() & Qt::TabFocus))
        return;
    if (KeyboardKeeper* keeper = KeyboardKeeper::of(parentWidget()))
        keeper->giveTo(control);
    else if (control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

bool SheetHost::handleKey(QObject* receiver, QKeyEvent* event)
{
    // The application's own keys (quit) work behind a sheet too.
    if (ApplicationKeys::claims(event))
        return false;
    for (ActionButton* button : current->findChildren<ActionButton*>()) {
        if (button->isEnabled() && button->isVisible() && button->answersKey(event->key())) {
            if (event->type() == QEvent::KeyPress)
                button->click();
            return true;
        }
    }
    // Everything behind the sheet ignores the keyboard while it is shown.
    return !isInside(receiver, current);
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
        if (isVisible()) {
            raiseWindowControls();
            retakePictureSoon();
        }
        return false;
    }
    if (watched == parentWidget() && event->type() == QEvent::Show && isVisible()) {
        retakePictureSoon();
        return false;
    }
    if (!current || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != parentWidget())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (handleKey(watched, static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // The title strip above the host moves and zooms the window, its window controls answer; its other
        // controls wait for the sheet like the rest of the window.
        return !isInside(widget, this) && !answersPointerUnderSheet(widget);
    // Views behind laid out anew (rows come and go, a text changes its width, the sidebar turns into a rail): what
    // the window shows there changed. Views that only repaint are taken in with the next such change.
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        if (!taking && changesViewBehind(widget, event))
            viewBehindChanged();
        return false;
    default:
        return false;
    }
}

void SheetHost::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Drawn at another scale (a screen of another density, a picture of the window at another scale): the picture
    // is taken again at that scale, so the window behind stays sharp.
    const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    if (!picture.isNull() && !qFuzzyCompare(picture.devicePixelRatio(), ratio))
        takePicture(ratio);
    // Qt clips to the area to paint, so only that part of the picture is copied.
    painter.drawPixmap(QPoint(), picture);
    // A window grown before its new picture is taken: the dimmed background where the picture ends.
    const QRegion rest = event->region() - QRect(QPoint(), picture.deviceIndependentSize().toSize());
    if (!rest.isEmpty()) {
        painter.setClipRegion(rest);
        painter.fillRect(rect(), resolved(this, FlightTheme::bg0));
        painter.fillRect(rect(), dimColour());
    }
}

void SheetHost::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SheetHost::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SheetHost::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
