#include "kit/SheetHost.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEngine>
#include <QPaintEvent>

#include <utility>

#include "kit/ActionButton.h"
#include "kit/ApplicationKeys.h"
#include "kit/KitColor.h"
#include "kit/ViewSight.h"
#include "kit/WindowPopups.h"
#include "kit/core/DrawingAppearance.h"
#include "kit/core/FlightTheme.h"

namespace {

constexpr double sheetRadius = 10;
// A light dim tells the window behind is waiting for the sheet.
constexpr float dimAlpha = 0.16f;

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

void SheetHost::beginSheet(QWidget* sheet, std::function<void(int)> completion)
{
    if (!current && waiting.empty()) {
        QWidget* focus = parentWidget()->focusWidget();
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
    // The window as it is now, before the host covers it; a sheet after another keeps the picture it has.
    if (isHidden())
        takeLaidOutPicture();
    show();
    raise();
    current->show();
    current->setFocus(Qt::OtherFocusReason);
}

void SheetHost::place()
{
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    if (current)
        current->move((width() - current->width()) / 2, std::min(sheetTop, std::max(0, height() - current->height())));
}

void SheetHost::takePicture(qreal ratio)
{
    QWidget* window = parentWidget();
    if (window->size().isEmpty()) {
        picture = QPixmap();
        return;
    }
    QPixmap shot(window->size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(resolved(window, FlightTheme::bg0));
    {
        QPainter painter(&shot);
        // The window's own face, then its views in their stacking order, leaving out this host and the sheets.
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (QObject* child : window->children()) {
            auto* view = qobject_cast<QWidget*>(child);
            if (!view || view == this || view->isWindow() || view->isHidden())
                continue;
            view->render(&painter, view->pos(), QRegion(), QWidget::DrawChildren);
        }
        painter.fillRect(QRect(QPoint(), window->size()), dimColour());
    }
    picture = std::move(shot);
}

void SheetHost::takeLaidOutPicture()
{
    // The views as they will be drawn: layouts still waiting to run (a page changed just before) first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    takePicture(devicePixelRatioF());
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
            update();
        },
        Qt::QueuedConnection);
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
    const QPointer<QWidget> control = std::exchange(focusBeforeSheets, nullptr);
    if (control && control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus))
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
        if (isVisible())
            retakePictureSoon();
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
