#include "shell/FlightSidebarView.h"

#include "kit/KitColor.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/PlainToolTip.h"
#include "kit/SymbolView.h"
#include "kit/Symbols.h"
#include "kit/core/FlightTheme.h"
#include "shell/core/ShellGeometry.h"
#include "shell/core/ShellTexts.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SidebarAccountButton::SidebarAccountButton(QWidget* parent)
    : QAbstractButton(parent), icon(new SymbolView(QString(), 16, KitWeight::regular, this)), label(new KitLabel()) {
  hoverFollowsPointer();
  label->setParent(this);
  label->setFont(kitFont(12, KitWeight::regular));
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  setCursor(Qt::PointingHandCursor);
}

void SidebarAccountButton::layOutContent() {
  const int side = 16;
  icon->setGeometry(int(iconLeading), (height() - side) / 2, side, side);
  const int textX = icon->geometry().right() + 1 + 10;
  const int textHeight = label->sizeHint().height();
  label->setGeometry(textX, (height() - textHeight) / 2, std::max(0, width() - 6 - textX), textHeight);
}

void SidebarAccountButton::paintEvent(QPaintEvent*) {
  if (borderWidth <= 0 && !underMouse()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  if (underMouse()) painter.fillPath(path, resolved(this, FlightTheme::withAlpha(FlightTheme::text1, 0.04)));
  if (borderWidth > 0) {
    painter.setPen(QPen(resolved(this, FlightTheme::withAlpha(FlightTheme::accent, 0.35)), borderWidth));
    painter.drawPath(path);
  }
}

FlightSidebarView::FlightSidebarView(QWidget* parent) : ShellBackgroundView(parent), account(new SidebarAccountButton(this)) {
  connect(account, &QAbstractButton::clicked, this, &FlightSidebarView::requestPairing);
  updateAccount();
}

void FlightSidebarView::updateAccount() {
  QString text;
  if (paired == true) {
    text = accountLabel && !accountLabel->isEmpty() ? *accountLabel : QStringLiteral("已配对");
  } else if (!paired) {
    text = QStringLiteral("账户状态待确认");
  } else {
    text = QStringLiteral("未登录 · 用配对码登录");
  }
  account->label->setText(text);
  setPlainToolTip(account, text);
  account->setAccessibleName(text);
  account->setEnabled(true);
  struct Look {
    const char* symbol;
    double points;
    DynColor tint;
    DynColor ink;
  };
  const Look look = !paired ? Look{"questionmark.circle", 16, FlightTheme::text3, FlightTheme::text2}
                    : *paired ? Look{"circle.fill", 7, FlightTheme::ok, FlightTheme::text1}
                              : Look{"key", 16, FlightTheme::accent, FlightTheme::accent};
  // The symbol's size is part of the image: a paired account shows a small dot.
  delete account->icon;
  account->icon = new SymbolView(QString::fromLatin1(look.symbol), look.points, KitWeight::regular, account);
  account->icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  account->icon->setTint(look.tint);
  account->icon->show();
  account->label->setTextColor(look.ink);
  account->iconLeading = collapsed ? 12 : 10;
  account->label->setVisible(!collapsed);
  account->borderWidth = paired == false && !collapsed ? 1 : 0;
  account->layOutContent();
  account->update();
}

void FlightSidebarView::requestPairing() {
  if (paired == true) return;
  if (onRequestPairing) onRequestPairing();
}

void FlightSidebarView::setWidthConstant(double width) {
  if (constant == width) return;
  constant = width;
  emit widthConstantChanged();
}

void FlightSidebarView::setParts(const Parts& newParts) {
  parts = newParts;
  layOutParts();
}

void FlightSidebarView::resizeEvent(QResizeEvent*) { layOutParts(); }

void FlightSidebarView::layOutParts() {
  const int w = width();
  const int h = height();
  constexpr int bottomHeight = 76;
  const int bottomTop = h - bottomHeight;
  account->setGeometry(8, bottomTop - 32, std::max(0, w - 16), 32);
  if (parts.navigationStack) {
    const int stackHeight = parts.navigationStack->sizeHint().height();
    parts.navigationStack->setGeometry(8, 10, std::max(0, w - 16), stackHeight);
    const int separatorTop = bottomTop - 40 - 1;
    if (parts.separator) parts.separator->setGeometry(0, separatorTop, w, 1);
    const int treeTop = 10 + stackHeight + 8;
    if (parts.historyTree) parts.historyTree->setGeometry(8, treeTop, std::max(0, w - 16), std::max(0, separatorTop - treeTop));
  }
  if (parts.bottomArea) {
    parts.bottomArea->setGeometry(0, bottomTop, w, bottomHeight);
    if (parts.settingsItem) parts.settingsItem->setGeometry(8, 6, std::max(0, w - 16), 32);
    if (parts.collapseButton) parts.collapseButton->setGeometry(w - 8 - 24, bottomHeight - 9 - 24, 24, 24);
    const int centreY = bottomHeight - 9 - 12;
    if (parts.statusDot) parts.statusDot->setGeometry(18, centreY - 3, 7, 7);
    if (parts.version) {
      const int versionX = 18 + 7 + 8;
      const int versionHeight = parts.version->sizeHint().height();
      const int limit = (parts.collapseButton ? parts.collapseButton->x() : w) - 2;
      parts.version->setGeometry(versionX, centreY - versionHeight / 2, std::max(0, limit - versionX), versionHeight);
    }
  }
  if (parts.resizeHandle) {
    parts.resizeHandle->setGeometry(w - 5, 0, 5, h);
    parts.resizeHandle->raise();
  }
  if (laidOut) laidOut();
}

SidebarIndicator::SidebarIndicator(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* glow = new QGraphicsDropShadowEffect(this);
  glow->setBlurRadius(16);
  glow->setOffset(0, 0);
  QColor shadow = resolved(FlightTheme::accent);
  shadow.setAlphaF(0.55);
  glow->setColor(shadow);
  setGraphicsEffect(glow);
}

void SidebarIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 1, 1);
  painter.fillPath(path, resolved(this, FlightTheme::accent));
}

SidebarCollapseButton::SidebarCollapseButton(QWidget* parent) : QAbstractButton(parent) {
  setAccessibleName(QStringLiteral("收起或展开侧栏"));
  setToolTip(QString::fromUtf8(ShellText::collapseSidebar));
  setCursor(Qt::PointingHandCursor);
  kitViewCreated();
}

void SidebarCollapseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(rotation * 180.0 / M_PI);
  const double side = symbolSide(14);
  QColor tint = resolved(this, FlightTheme::text3);
  if (isDown()) tint.setAlphaF(tint.alphaF() * 0.6);
  drawSymbol(painter, QStringLiteral("sidebar.left"), QRectF(-side / 2, -side / 2, side, side), side,
             KitWeight::regular, tint);
}

FlightSidebarResizeHandle::FlightSidebarResizeHandle(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SizeHorCursor);
  setToolTip(QStringLiteral("拖动调整侧栏宽度，双击恢复默认"));
}

void FlightSidebarResizeHandle::mousePressEvent(QMouseEvent* event) {
  startX = event->scenePosition().x();
  startWidth = parentWidget() ? parentWidget()->width() : ShellGeometry::kDefaultSidebarWidth;
}

void FlightSidebarResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  if (onResize) onResize(startWidth + (event->scenePosition().x() - startX));
}

void FlightSidebarResizeHandle::mouseDoubleClickEvent(QMouseEvent*) {
  if (onResize) onResize(ShellGeometry::kDefaultSidebarWidth);
}
