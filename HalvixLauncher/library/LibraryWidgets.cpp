#include "library/LibraryWidgets.h"

#include <QEvent>
#include <QPointer>

#include "kit/ActionButton.h"
#include "kit/Dialog.h"
#include "kit/KitColor.h"
#include "kit/OverlayScroller.h"
#include "kit/SelectableLabel.h"
#include "kit/StatusLine.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/ListKeys.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
template <typename Label>
Label* styledPageLabel(Label* label, KitWeight weight, const DynColor& colour, bool monospaced) {
  if (monospaced) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(qtPointSize(12));
    label->setFont(font);
  } else {
    label->setFont(kitFont(12, weight));
  }
  label->setTextColor(colour);
  return label;
}
}  // namespace

WrappingLabel* pageLabel(const QString& text, KitWeight weight, const DynColor& colour, bool monospaced) {
  return styledPageLabel(new WrappingLabel(text), weight, colour, monospaced);
}

StatusLine* pageStatusLine(const QString& text) {
  return styledPageLabel(new StatusLine(text), KitWeight::regular, SystemColors::secondaryLabel, false);
}

SelectableLabel* selectablePageLabel(const QString& text, KitWeight weight, const DynColor& colour, bool monospaced) {
  return styledPageLabel(new SelectableLabel(text), weight, colour, monospaced);
}

ActionButton* pageButton(const QString& title, QObject* context, std::function<void()> action) {
  auto* control = new ActionButton(title, ActionButton::Kind::secondary);
  control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QObject::connect(control, &QAbstractButton::clicked, context, [action] { action(); });
  return control;
}

QWidget* pageRow(const QList<QWidget*>& items, int spacing, int stretchAfter) {
  auto* container = new QWidget;
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (int i = 0; i < items.size(); ++i) {
    layout->addWidget(items[i], i == stretchAfter ? 1 : 0, Qt::AlignVCenter);
    if (i == stretchAfter && i + 1 < items.size()) layout->addStretch(0);
  }
  return container;
}

QWidget* paddedColumn(const QList<QWidget*>& items, const QMargins& margins, int spacing) {
  auto* container = new QWidget;
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item);
  return container;
}

namespace {
class ViewportResizeWatcher : public QObject {
 public:
  ViewportResizeWatcher(QWidget* viewport, QObject* context, std::function<void()> resized)
      : QObject(viewport), context(context), resized(std::move(resized)) {
    viewport->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && context) resized();
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QObject> context;
  std::function<void()> resized;
};
}  // namespace

void onViewportResize(QScrollArea* scroll, QObject* context, std::function<void()> resized) {
  new ViewportResizeWatcher(scroll->viewport(), context, std::move(resized));
}

std::optional<int> steppedRow(QWidget* list, const QKeyEvent* event, std::optional<int> current, int count, int rowHeight) {
  if (event->modifiers() & ~Qt::KeypadModifier) return std::nullopt;
  const int pageRows = list->visibleRegion().boundingRect().height() / rowHeight;
  const auto row = rowAfterKey(event->key(), current, count, pageRows);
  if (row) revealInScroll(list, QRect(0, *row * rowHeight, list->width(), rowHeight));
  return row;
}

QRect listKeyboardSpot(const QWidget* list, std::optional<int> chosen, int rowHeight) {
  const int row = chosen ? *chosen : std::max(0, list->visibleRegion().boundingRect().top()) / rowHeight;
  return QRect(0, row * rowHeight, list->width(), rowHeight);
}

QScrollArea* plainScroll(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  useOverlayScroller(scroll);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  // setWidget() makes the content paint the palette's window colour; the page's canvas shows through instead.
  content->setAutoFillBackground(false);
  return scroll;
}

QPlainTextEdit* detailTextView(const QString& text, const QFont& font, const QString& accessibleName, int margin) {
  auto* details = new QPlainTextEdit;
  details->setReadOnly(true);
  details->setFrameShape(QFrame::NoFrame);
  details->setFont(font);
  details->setAccessibleName(accessibleName);
  details->document()->setDocumentMargin(margin);
  // The text comes last, so it is laid out once, in its own font and margin.
  details->setPlainText(text);
  details->setContentsMargins(2, 0, 2, 0);
  QPalette palette = details->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, resolved(details, FlightTheme::text1));
  details->setPalette(palette);
  details->viewport()->setAutoFillBackground(false);
  useOverlayScroller(details);
  return details;
}

void refuseBackupFile(QWidget* window) {
  presentDialog(window, QStringLiteral("exclamationmark.triangle"), Palette::amber, QStringLiteral("请选择 agent.sqlite"),
                QStringLiteral("请在 Halvix 备份目录中选择 agent.sqlite 记录库。"), QStringLiteral("好"),
                ActionButton::Kind::primary, std::nullopt, [](bool) {});
}

RoundedFrame::RoundedFrame(QWidget* content) : RoundedSurface(10) {
  auto* layout = new QVBoxLayout(this);
  // Inside the border.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(content);
}

void RoundedFrame::paintEvent(QPaintEvent*) { paintSurface(this); }

std::optional<QRectF> rowSeparatorRect(double width, double height, double ratio) {
  const auto round = [](double value) { return std::round(value); };  // half away from zero
  const double x0 = round(14 * ratio);
  const double x1 = round((width - 14) * ratio);
  const double y = round(height * ratio) - 1;
  if (!(x0 < x1)) return std::nullopt;
  return QRectF(x0 / ratio, y / ratio, (x1 - x0) / ratio, 1 / ratio);
}

void paintListRowBackground(QPainter& painter, const QWidget* on, const QRectF& row, bool selected) {
  if (selected) {
    QPainterPath path;
    path.addRoundedRect(row.adjusted(4, 4, -4, -4), 6, 6);
    painter.fillPath(path, resolved(on, Palette::signalWash));
    painter.setPen(QPen(resolved(on, Palette::signalLine), 1));
    painter.drawPath(path);
  } else if (auto line = rowSeparatorRect(row.width(), row.height(), on->devicePixelRatioF())) {
    painter.fillRect(line->translated(row.left(), row.top()), resolved(on, Palette::groupLine));
  }
}
