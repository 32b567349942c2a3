#pragma once
// The plans list: one 58-point row per entry (title over time and details), drawn like the history timeline's
// rows. A click or the arrow keys report the row; choosing a row from the program does not.
#include "kit/KitFocusRing.h"

#include <QJsonObject>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class PlansTable : public QWidget, public KitFocusShape {
 public:
  explicit PlansTable(QTimeZone zone, QWidget* parent = nullptr);

  static constexpr int rowHeight = 58;
  void setRows(const std::vector<QJsonObject>& rows, std::optional<int> selected, bool projectSource);
  std::optional<int> selectedRow() const { return selected; }
  // A click on a row, as the user makes it.
  void click(int row);
  // The two texts of a row, as drawn.
  QString title(int row) const;
  QString subtitle(int row) const;

  std::function<void(int)> onSelect;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  QSize sizeHint() const override { return {200, int(rows.size()) * rowHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  // The keyboard's ring goes round the part of the list in sight, inside its frame.
  QPainterPath focusRingMask() const override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool event(QEvent*) override;

 private:
  std::vector<QJsonObject> rows;
  std::optional<int> selected;
  bool project = false;
  QTimeZone zone;
};
