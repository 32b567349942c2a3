#include "shell/ShellViews.h"

#include "kit/HoverFollowsPointer.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SheetHost.h"
#include "kit/Symbols.h"
#include "kit/core/FlightTheme.h"
#include "shell/core/ShellGeometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

ShellBox::ShellBox(const DynColor& fill, double cornerRadius, QWidget* parent)
    : QWidget(parent), colour(fill), radius(cornerRadius) {
  kitViewCreated();
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShellBox::setFill(const DynColor& fill) {
  colour = fill;
  update();
}

void ShellBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (radius <= 0) {
    painter.fillRect(rect(), resolved(this, colour));
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(path, resolved(this, colour));
}

ShellCanvasBackground::ShellCanvasBackground(QWidget* parent) : QWidget(parent) {
  kitViewCreated();
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ShellCanvasBackground::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), resolved(this, FlightTheme::bg0));
  if (firstPainted) std::exchange(firstPainted, nullptr)();
}

ShellBackgroundView::ShellBackgroundView(QWidget* parent) : QWidget(parent) { kitViewCreated(); }

void ShellBackgroundView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), resolved(this, FlightTheme::bg1));
}

WindowButton::WindowButton(Role role, QWidget* parent) : QAbstractButton(parent), buttonRole(role) {
  setFixedSize(sizeHint());
  // As on the desktop it stands for, the window buttons are for the pointer: the keyboard never rests on them.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  hoverFollowsPointer();
  // As on the system's own title bar, they work while the window shows a sheet.
  SheetHost::markWindowControl(this);
  static const char* names[] = {"关闭", "最小化", "缩放"};
  setAccessibleName(QString::fromUtf8(names[static_cast<int>(role)]));
}

void WindowButton::enterEvent(QEnterEvent*) {
  hover = true;
  update();
}

void WindowButton::leaveEvent(QEvent*) {
  hover = false;
  update();
}

void WindowButton::paintEvent(QPaintEvent*) {
  static const QColor fills[] = {QColor(0xFF, 0x5F, 0x57), QColor(0xFE, 0xBC, 0x2E), QColor(0x28, 0xC8, 0x40)};
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = fills[static_cast<int>(buttonRole)];
  if (isDown()) fill = fill.darker(125);
  painter.setBrush(fill);
  painter.setPen(QPen(fill.darker(118), 0.5));
  painter.drawEllipse(box);
  if (!hover) return;
  // The glyph shows while the pointer is over the button.
  painter.setPen(QPen(QColor(0, 0, 0, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = box.center();
  const double r = 2.6;
  switch (buttonRole) {
    case Role::close:
      painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
      painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
      break;
    case Role::miniaturize: painter.drawLine(c + QPointF(-r - 0.5, 0), c + QPointF(r + 0.5, 0)); break;
    case Role::zoom:
      painter.drawLine(c + QPointF(-r - 0.5, 0), c + QPointF(r + 0.5, 0));
      painter.drawLine(c + QPointF(0, -r - 0.5), c + QPointF(0, r + 0.5));
      break;
  }
}

TitleAccountButton::TitleAccountButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  kitViewCreated();
  setText(title);
  setFont(kitFont(11, KitWeight::regular));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
}

QSize TitleAccountButton::sizeHint() const {
  return {QFontMetrics(font()).horizontalAdvance(text()) + 4, 22};
}

void TitleAccountButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  QColor ink = resolved(this, FlightTheme::text2);
  if (isDown()) ink.setAlphaF(ink.alphaF() * 0.6);
  painter.setPen(ink);
  const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 4);
  painter.drawText(QRectF(rect()).adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

namespace {

constexpr double kChevronPoints = 8;
constexpr double kChevronGap = 4;
constexpr int kTitlePadding = 8;

}  // namespace

TitleMenuButton::TitleMenuButton(const QString& title, QWidget* parent) : HoverButton(parent) {
  setText(title);
  setFont(kitFont(12.5, KitWeight::medium));
  setAccessibleName(title);
  setToolTip(QStringLiteral("Halvix 菜单"));
}

QSize TitleMenuButton::sizeHint() const {
  const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
  return {int(std::ceil(textWidth + kChevronGap + symbolSide(kChevronPoints))) + 2 * kTitlePadding, 24};
}

void TitleMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovering() || isDown()) {
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(plate, resolved(this, FlightTheme::withAlpha(FlightTheme::text1, isDown() ? 0.12 : 0.07)));
  }
  const double chevron = symbolSide(kChevronPoints);
  const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
  const double left = std::max<double>(kTitlePadding, (width() - textWidth - kChevronGap - chevron) / 2);
  const QRectF textBox(left, 0, std::max(0.0, width() - left - kChevronGap - chevron - kTitlePadding), height());
  painter.setFont(font());
  painter.setPen(resolved(this, hovering() || isDown() ? FlightTheme::text1 : FlightTheme::text2));
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
  const QRectF chevronBox(std::min(left + textWidth, textBox.right()) + kChevronGap, (height() - chevron) / 2 + 1, chevron,
                          chevron);
  drawSymbol(painter, QStringLiteral("chevron.down"), chevronBox, chevron, KitWeight::semibold,
             resolved(this, FlightTheme::text3));
}

ShellTitlebar::ShellTitlebar(const QString& title, bool withAccountButton, QWidget* parent)
    : ShellBackgroundView(parent),
      titleButton(new TitleMenuButton(title, this)),
      relayLabel(new KitLabel(QString(), this)),
      relayDot(new ShellBox(FlightTheme::text3, 3.5, this)),
      hairline(new ShellBox(FlightTheme::border, 0, this)) {
  relayLabel->setFont(FlightTheme::mono(11, KitWeight::regular));
  relayLabel->setTextColor(FlightTheme::text2);
  relayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  relayLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (withAccountButton) accountButton = new TitleAccountButton(QStringLiteral("账号待确认"), this);
  windowButtons = {new WindowButton(WindowButton::Role::close, this),
                   new WindowButton(WindowButton::Role::miniaturize, this),
                   new WindowButton(WindowButton::Role::zoom, this)};
}

void ShellTitlebar::layOutLabels() {
  const int h = height();
  const QSize titleSize = titleButton->sizeHint();
  const int titleWidth = std::min(titleSize.width(), std::max(0, width() - 2 * 260));
  titleButton->setGeometry((width() - titleWidth) / 2, (h - titleSize.height()) / 2, titleWidth, titleSize.height());
  const QSize relaySize = relayLabel->sizeHint();
  const int relayWidth = std::min(relaySize.width(), 220);
  relayLabel->setGeometry(width() - 14 - relayWidth, (h - relaySize.height()) / 2, relayWidth, relaySize.height());
  relayDot->setGeometry(relayLabel->x() - 7 - 7, relayLabel->geometry().center().y() - 3, 7, 7);
  hairline->setGeometry(0, h - 1, width(), 1);
  if (accountButton) {
    const QSize size = accountButton->sizeHint();
    accountButton->setGeometry(85, (h - size.height()) / 2, std::min(size.width(), 170), size.height());
  }
}

void ShellTitlebar::resizeEvent(QResizeEvent*) { layOutLabels(); }

bool ShellTitlebar::event(QEvent* event) {
  // A control asks for another size (the account button given the account's name, or shown again): the strip
  // places its controls anew, or the name stays cut to the width of the text before.
  if (event->type() == QEvent::LayoutRequest) layOutLabels();
  return ShellBackgroundView::event(event);
}

void ShellTitlebar::mousePressEvent(QMouseEvent* event) { frameDrag.press(this, event); }

void ShellTitlebar::mouseMoveEvent(QMouseEvent* event) { frameDrag.move(this, event); }

void ShellTitlebar::mouseReleaseEvent(QMouseEvent*) { frameDrag.release(this); }

void ShellTitlebar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit zoomRequested();
}

PageHost::PageHost(QWidget* parent) : QWidget(parent) {}

void PageHost::addPage(QWidget* page) {
  page->setParent(this);
  page->setGeometry(rect());
  page->raise();
  // Added to a host already on screen, a page not hidden on purpose shows with it.
  if (isVisible() && !page->testAttribute(Qt::WA_WState_ExplicitShowHide)) page->show();
}

QWidget* PageHost::shownPage() const {
  const QObjectList& pages = children();
  for (auto at = pages.rbegin(); at != pages.rend(); ++at) {
    auto* page = qobject_cast<QWidget*>(*at);
    if (!page || page->isWindow() || page->isHidden()) continue;
    if (auto* host = qobject_cast<PageHost*>(page)) {
      if (QWidget* inner = host->shownPage()) return inner;
    }
    return page;
  }
  return nullptr;
}

void PageHost::resizeEvent(QResizeEvent*) {
  for (QObject* child : children()) {
    if (auto* page = qobject_cast<QWidget*>(child); page && !page->isWindow()) page->setGeometry(rect());
  }
}
