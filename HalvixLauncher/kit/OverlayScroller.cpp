#include "kit/OverlayScroller.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

#include "kit/DisplayLink.h"
#include "kit/KitColor.h"
#include "kit/core/DesignTokens.h"
#include "kit/core/MediaClock.h"
#include "kit/core/Motion.h"

namespace {

// Light on the dark ground, dark on the light one; a faint track while the pointer is over it.
constexpr DynColor kHandle{rgbaFromHex(0xFFFFFF, 0.36), rgbaFromHex(0x000000, 0.34)};
constexpr DynColor kHandlePointed{rgbaFromHex(0xFFFFFF, 0.52), rgbaFromHex(0x000000, 0.5)};
constexpr DynColor kTrack{rgbaFromHex(0xFFFFFF, 0.06), rgbaFromHex(0x000000, 0.05)};
constexpr int kInset = 2;         // from the area's edges
constexpr int kThin = 6;          // the handle's width, and under the pointer
constexpr int kThick = 8;
constexpr int kShortestHandle = 24;

// A control that moves its own place with Home and End when it has the keyboard itself.
bool usesHomeAndEnd(const QAbstractScrollArea* area)
{
    if (qobject_cast<const QAbstractItemView*>(area))
        return true;
    constexpr auto keyed = Qt::TextEditable | Qt::TextSelectableByKeyboard;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(area))
        return text->textInteractionFlags() & keyed;
    if (const auto* text = qobject_cast<const QTextEdit*>(area))
        return text->textInteractionFlags() & keyed;
    return false;
}

} // namespace

OverlayScroller::OverlayScroller(QAbstractScrollArea* area)
    : QWidget(area)
    , area(area)
{
    setObjectName(QStringLiteral("overlayScroller"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    link = new DisplayLink(this, [this] { frame(); });
    connect(bar(), &QScrollBar::valueChanged, this, [this] { flash(); });
    connect(bar(), &QScrollBar::rangeChanged, this, [this] { place(); });
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    place();
}

OverlayScroller* OverlayScroller::of(const QAbstractScrollArea* area)
{
    return area ? area->findChild<OverlayScroller*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QScrollBar* OverlayScroller::bar() const
{
    return area->verticalScrollBar();
}

void OverlayScroller::place()
{
    const QRect port = area->viewport()->geometry();
    setGeometry(port.right() + 1 - kWidth, port.top(), kWidth, port.height());
    const bool scrolls = bar()->maximum() > bar()->minimum();
    if (scrolls != isVisibleTo(area)) {
        setVisible(scrolls);
        if (!scrolls)
            hovered = dragging = false;
    }
    raise();
    update();
}

double OverlayScroller::opacity() const
{
    if (hovered || dragging)
        return 1;
    if (!awake)
        return 0;
    const double since = mediaTime() - lastActive;
    if (since < kHold)
        return 1;
    if (systemReduceMotion() || since >= kHold + kFade)
        return 0;
    return 1 - DesignTokens::easeOut.ease((since - kHold) / kFade);
}

void OverlayScroller::flash()
{
    wake();
    update();
}

void OverlayScroller::wake()
{
    lastActive = mediaTime();
    awake = true;
    // Under the pointer or in a drag it stays as it is: no frames needed until that ends.
    link->setRunning(!hovered && !dragging);
}

void OverlayScroller::frame()
{
    // While it is held at full strength the frames only wait: nothing to paint.
    const double now = opacity();
    if (now != drawnOpacity)
        update();
    if (now == 0) {
        awake = false;
        link->setRunning(false);
    }
}

QRect OverlayScroller::handleRect() const
{
    const QScrollBar* b = bar();
    const qint64 range = qint64(b->maximum()) - b->minimum();
    const int track = height() - 2 * kInset;
    if (range <= 0 || track <= 0)
        return {};
    const int length = std::clamp(int(qint64(track) * b->pageStep() / (range + b->pageStep())), std::min(kShortestHandle, track), track);
    const int top = kInset + int((track - length) * double(b->value() - b->minimum()) / range + 0.5);
    return QRect(0, top, width(), length);
}

void OverlayScroller::paintEvent(QPaintEvent*)
{
    const double strength = drawnOpacity = opacity();
    if (strength <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(strength);
    painter.setPen(Qt::NoPen);
    const bool pointed = hovered || dragging;
    const int thickness = pointed ? kThick : kThin;
    const double x = width() - kInset - thickness;
    const double radius = thickness / 2.0;
    if (pointed) {
        painter.setBrush(resolved(this, kTrack));
        painter.drawRoundedRect(QRectF(x, kInset, thickness, height() - 2 * kInset), radius, radius);
    }
    const QRect handle = handleRect();
    painter.setBrush(resolved(this, pointed ? kHandlePointed : kHandle));
    painter.drawRoundedRect(QRectF(x, handle.top(), thickness, handle.height()), radius, radius);
}

void OverlayScroller::enterEvent(QEnterEvent*)
{
    hovered = true;
    link->setRunning(false);
    update();
}

void OverlayScroller::leaveEvent(QEvent*)
{
    hovered = false;
    wake();
    update();
}

void OverlayScroller::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QRect handle = handleRect();
    const int y = int(event->position().y());
    if (handle.contains(handle.center().x(), y)) {
        dragging = true;
        dragOffset = y - handle.top();
        link->setRunning(false);
    } else {
        bar()->triggerAction(y < handle.top() ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    }
    update();
}

void OverlayScroller::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    const QRect handle = handleRect();
    const int travel = height() - 2 * kInset - handle.height();
    if (travel <= 0)
        return;
    const double share = (event->position().y() - dragOffset - kInset) / travel;
    QScrollBar* b = bar();
    b->setValue(b->minimum() + int(std::clamp(share, 0.0, 1.0) * (b->maximum() - b->minimum()) + 0.5));
}

void OverlayScroller::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging)
        return;
    dragging = false;
    wake();
    update();
}

void OverlayScroller::wheelEvent(QWheelEvent* event)
{
    // As over the content: the area hands the wheel to its scroll bar (one that cannot go further leaves it to
    // the scroll area around).
    QCoreApplication::sendEvent(bar(), event);
}

bool OverlayScroller::scrollsToEdge(const QKeyEvent* key)
{
    if ((key->key() != Qt::Key_Home && key->key() != Qt::Key_End) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    if (bar()->maximum() <= bar()->minimum())
        return false;
    // The key reaches the area after the controls inside it let it go; the area itself, with the keyboard, may
    // use it first.
    const QWidget* focus = area->window()->focusWidget();
    if ((focus == area || focus == area->viewport()) && usesHomeAndEnd(area))
        return false;
    bar()->triggerAction(key->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
    return true;
}

bool OverlayScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area && event->type() == QEvent::KeyPress && scrollsToEdge(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    return QWidget::eventFilter(watched, event);
}

OverlayScroller* useOverlayScroller(QAbstractScrollArea* area)
{
    if (OverlayScroller* present = OverlayScroller::of(area))
        return present;
    return new OverlayScroller(area);
}
