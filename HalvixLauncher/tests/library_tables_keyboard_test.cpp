// The history timeline and the plans list reached by Tab: the scroll area around a list taller than itself keeps the
// chosen row in sight (with none chosen, what showed), where it centred the list and scrolled the chosen row away.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "KitTestSupport.h"
#include "kit/KeyboardKeeper.h"
#include "kit/KitFocusRing.h"
#include "library/HistoryRecordsTable.h"
#include "library/LibraryWidgets.h"
#include "library/PlansTable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 30;

struct Table {
  const char* name;
  int rowHeight;
  // A list of kRows rows with `chosen` chosen.
  std::function<QWidget*(std::optional<int> chosen)> make;
};

std::vector<QJsonObject> entries() {
  std::vector<QJsonObject> rows;
  for (int i = 0; i < kRows; ++i)
    rows.push_back(QJsonObject{{"record", QStringLiteral("r%1").arg(i)}, {"goal", QStringLiteral("计划 %1").arg(i)}, {"tool", "act"}});
  return rows;
}

const Table kTables[] = {
    {"plans", PlansTable::rowHeight,
     [](std::optional<int> chosen) {
       auto* table = new PlansTable(QTimeZone::utc());
       table->setRows(entries(), chosen, false);
       return static_cast<QWidget*>(table);
     }},
    {"timeline", HistoryRecordsTable::rowHeight,
     [](std::optional<int> chosen) {
       auto* table = new HistoryRecordsTable(QTimeZone::utc());
       table->setRows(entries());
       table->selectRow(chosen);
       return static_cast<QWidget*>(table);
     }},
};

struct Start {
  std::optional<int> chosen;
  int scrolledToRow;  // the row at the top of the view before Tab
};

const Start kStarts[] = {{0, 0}, {12, 10}, {std::nullopt, 7}};

// A window whose Tab goes through the kit's reading order, as the launcher's does: a button, then the list in its
// scroll area, on a page in a scroll area of its own.
class KeptWindow : public QWidget {
 public:
  KeptWindow(QWidget* list, int rowHeight) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    before = new QPushButton(QStringLiteral("前一个"));
    before->setFocusPolicy(Qt::StrongFocus);
    scroll = plainScroll(list);
    scroll->setFixedHeight(4 * rowHeight);
    layout->addWidget(before);
    layout->addWidget(scroll);
    QScrollArea* pageScroll = plainScroll(page);
    (new QVBoxLayout(this))->addWidget(pageScroll);
    keeper = new KeyboardKeeper(this, [pageScroll] { return QList<QWidget*>{pageScroll}; }, [page] { return page; });
    resize(500, 6 * rowHeight);
    show();
    QApplication::setActiveWindow(this);
  }
  QPushButton* before;
  QScrollArea* scroll;

 protected:
  bool focusNextPrevChild(bool next) override { return keeper->focusNextPrevChild(next); }

 private:
  KeyboardKeeper* keeper;
};

TEST(LibraryTablesKeyboard, TabIntoATallListKeepsTheChosenRowInSight) {
  ensureApplication();
  // As in the launcher: scroll areas are containers, the lists in them take the keyboard.
  KitFocusRing::install();
  for (const Table& kind : kTables) {
    for (const Start& start : kStarts) {
      QWidget* list = kind.make(start.chosen);
      KeptWindow window(list, kind.rowHeight);
      window.before->setFocus(Qt::OtherFocusReason);
      QScrollBar* bar = window.scroll->verticalScrollBar();
      bar->setValue(start.scrolledToRow * kind.rowHeight);
      const int value = bar->value();
      ASSERT_EQ(value, start.scrolledToRow * kind.rowHeight);

      QTest::keyClick(window.before, Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), list) << kind.name;
      const int row = start.chosen.value_or(start.scrolledToRow);
      const int top = bar->value();
      EXPECT_TRUE(row * kind.rowHeight >= top && (row + 1) * kind.rowHeight <= top + window.scroll->viewport()->height())
          << kind.name << ": row " << row << " out of sight, scrolled from " << value << " to " << top;
    }
  }
}

}  // namespace
