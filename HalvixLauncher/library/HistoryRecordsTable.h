#pragma once
// The timeline of recorded calls: one 62-point row per record (tool and status, folder and source, time), a
// rounded wash on the chosen row and a one-device-pixel separator between the others. A click or the arrow keys
// (with Home, End and the page keys) choose a row, as in any list.
#include "kit/KitFocusRing.h"

#include <QJsonObject>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class HistoryRecordsTable : public QWidget, public KitFocusShape {
 public:
  explicit HistoryRecordsTable(QTimeZone zone, QWidget* parent = nullptr);

  static constexpr int rowHeight = 62;
  void setRows(const std::vector<QJsonObject>& rows);
  void selectRow(std::optional<int> row);
  std::optional<int> selectedRow() const { return selected; }

  std::function<void(std::optional<int>)> onSelect;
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
  QTimeZone zone;
};
