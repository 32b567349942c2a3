// The rounded frames around the plans and history pages' lists and texts, and the card around the Skills list,
// drawn as the pages draw them: nothing shows outside a frame's curve (the page's canvas does), the border is whole,
// and a chosen row scrolled under the corners is cut by the curve. Dark and light, at scale 1 and 2.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "FocusRingPixels.h"
#include "KitTestSupport.h"
#include "kit/KitFocusRing.h"
#include "kit/SettingsGroup.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "library/LibraryWidgets.h"
#include "library/LocalHistoryController.h"
#include "library/LibraryList.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "library/PlansTable.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

QString option(const QStringList& arguments, const char* name) {
  const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
  return at < 0 ? QString() : arguments.value(at + 1);
}

// Enough entries that every list scrolls well past a row.
constexpr int kEntries = 20;

QJsonObject plansPage() {
  QJsonArray plans;
  for (int i = 0; i < kEntries; ++i)
    plans.append(QJsonObject{{"record", QStringLiteral("plan-%1").arg(i)},
                             {"goal", QStringLiteral("计划 %1").arg(i)},
                             {"createdAt", 1773126000000.0 - i * 3600000.0}});
  return QJsonObject{{"available", true}, {"plans", plans}};
}

QJsonObject recordsPage() {
  QJsonArray records;
  for (int i = 0; i < kEntries; ++i)
    records.append(QJsonObject{{"record", QStringLiteral("r%1").arg(i)}, {"tool", "act"}, {"executionPhase", "terminal"}});
  return QJsonObject{{"available", true}, {"records", records}};
}

QJsonObject skillsList() {
  QJsonArray skills;
  // The Skills list is as tall as its page allows.
  for (int i = 0; i < 3 * kEntries; ++i)
    skills.append(QJsonObject{{"name", QStringLiteral("skill%1").arg(i)},
                              {"path", QStringLiteral("/Users/lin/.claude/skills/skill%1").arg(i)},
                              {"source", "Claude"},
                              {"available", true}});
  return QJsonObject{{"skills", skills}, {"mcps", QJsonArray{}}};
}

// The backend as the pages read it, answering at once.
QJsonObject reply(const QStringList& arguments) {
  const QString action = option(arguments, "--action");
  if (arguments.value(0) == QLatin1String("machine-library")) {
    if (action == QLatin1String("list")) return skillsList();
    return QJsonObject{{"skills", QJsonArray{}}, {"mcps", QJsonArray{}}};
  }
  if (action == QLatin1String("sessions"))
    return json(R"({"available":true,"sessions":[{"scope":"s1","sessionId":"one","latestAt":1773126000000,"title":"修复登录"}]})");
  if (action == QLatin1String("statistics")) return json(R"({"available":true,"total":1,"tools":[{"tool":"act","count":1}]})");
  if (action == QLatin1String("plans")) return plansPage();
  if (action == QLatin1String("list")) return recordsPage();
  return json(R"({"text":"目标：修复登录"})");
}

void answer(const QStringList& arguments, CliCompletion completion) { completion(0, reply(arguments), {}); }

// A page in a window of its own, as the shell shows it.
struct ShownPage {
  explicit ShownPage(QWidget* page) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window.resize(760, 900);
    window.show();
    QApplication::processEvents();
  }
  QWidget window;
};

// A list in its rounded surface: where its rows lie and how one is chosen.
struct FramedList {
  QWidget* list;
  std::function<QRect(int)> rowRect;
  std::function<void(int)> choose;
  int rows;
};

// The three pages with their lists filled: the plans page; the history page with a session chosen, its plans
// embedded and its timeline open; the Skills page with its one source open.
struct Pages {
  Pages() {
    plans.loadPlans(true);
    shown.push_back(std::make_unique<ShownPage>(plans.view()));
    history.loadSessions(true);
    shown.push_back(std::make_unique<ShownPage>(history.view()));
    history.outline()->click(history.rules().treeByScope().value(QStringLiteral("s1")));
    history.rules().toggleRecords();
    library.rules().activate(QStringLiteral("skill"));
    shown.push_back(std::make_unique<ShownPage>(library.view()));
    library.rules().toggleGroup(0);
    QApplication::processEvents();
  }
  std::vector<FramedList> lists() {
    const auto tableRow = [](int height) { return [height](int row) { return QRect(0, row * height, 1, height); }; };
    PlansTable* embedded = history.sessionPlans().table();
    LibraryList* skills = library.list();
    return {{plans.table(), tableRow(PlansTable::rowHeight), [this](int row) { plans.table()->click(row); }, kEntries},
            {embedded, tableRow(PlansTable::rowHeight), [embedded](int row) { embedded->click(row); }, kEntries},
            {history.table(), tableRow(HistoryRecordsTable::rowHeight), [this](int row) { history.table()->selectRow(row); },
             kEntries},
            {skills, [skills](int row) { return skills->rowRect(row); }, [this](int row) { library.rules().selectRow(row); },
             skills->rowCount()}};
  }

  LocalPlansController plans{answer, false, QTimeZone::utc()};
  LocalHistoryController history{answer, [] {}, [] {}};
  MachineLibraryController library{answer, [](int, std::function<void()>) {}};
  std::vector<std::unique_ptr<ShownPage>> shown;
};

struct Look {
  Appearance appearance;
  double scale;
};

const Look kLooks[] = {{Appearance::darkAqua, 1}, {Appearance::darkAqua, 2}, {Appearance::aqua, 1}, {Appearance::aqua, 2}};

std::string named(const Look& look) {
  return std::string(look.appearance == Appearance::darkAqua ? "dark" : "light") + " at scale " +
         std::to_string(int(look.scale));
}

// The rounded surfaces of a window: each with the radius of its border's centre line.
std::vector<std::pair<QWidget*, double>> shownSurfaces(QWidget* window) {
  std::vector<std::pair<QWidget*, double>> surfaces;
  for (QWidget* view : window->findChildren<QWidget*>()) {
    if (!view->isVisibleTo(window)) continue;
    if (dynamic_cast<RoundedFrame*>(view)) surfaces.emplace_back(view, 10);
    if (qobject_cast<SettingsGroup*>(view)) surfaces.emplace_back(view, 8);
  }
  return surfaces;
}

// Where a surface drawn with what it holds differs from the surface drawn alone, on its border or outside its
// curve: device pixels lying wholly beyond the border's inner edge (one point inside the bounds, its corners half a
// point tighter than the border's centre line), counted by side and corner.
std::vector<std::string> borderFaults(QWidget* surface, double radius, double scale) {
  const QImage drawn = renderView(surface, scale);
  QImage alone(drawn.size(), QImage::Format_ARGB32_Premultiplied);
  alone.setDevicePixelRatio(scale);
  alone.fill(Qt::transparent);
  surface->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());
  const double inner = radius - 0.5;
  const double halfWidth = surface->width() / 2.0 - 1, halfHeight = surface->height() / 2.0 - 1;
  std::map<std::string, int> differing;
  for (int py = 0; py < drawn.height(); ++py) {
    for (int px = 0; px < drawn.width(); ++px) {
      // Distance from the pixel's centre to the inside's rounded rectangle (positive outside).
      const double x = (px + 0.5) / scale - surface->width() / 2.0, y = (py + 0.5) / scale - surface->height() / 2.0;
      const double qx = std::abs(x) - (halfWidth - inner), qy = std::abs(y) - (halfHeight - inner);
      const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - inner;
      if (outside <= 0.75 / scale || drawn.pixel(px, py) == alone.pixel(px, py)) continue;
      const bool corner = qx > 0 && qy > 0;
      std::string where = corner ? std::string(y < 0 ? "top " : "bottom ") + (x < 0 ? "left" : "right") + " corner"
                                 : qx > qy ? (x < 0 ? "left side" : "right side") : (y < 0 ? "top side" : "bottom side");
      ++differing[where];
    }
  }
  std::vector<std::string> faults;
  for (const auto& [where, count] : differing)
    faults.push_back(where + ": " + std::to_string(count) + " pixels on the border or outside the curve are not its own");
  return faults;
}

// The list or text a surface holds, as a failure names it.
std::string heldName(QWidget* surface) {
  QWidget* content = surface->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (auto* scroll = qobject_cast<QScrollArea*>(content)) content = scroll->widget();
  return describe(content);
}

class RoundedFrames : public ::testing::TestWithParam<Look> {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

TEST_P(RoundedFrames, NothingOfAListOrTextIsDrawnOnTheBorderOrOutsideTheCurve) {
  AppearanceScope look(GetParam().appearance);
  Pages pages;
  for (const FramedList& framed : pages.lists()) framed.choose(1);
  QApplication::processEvents();
  std::set<QWidget*> checked;
  for (const auto& page : pages.shown) {
    for (const auto& [surface, radius] : shownSurfaces(&page->window)) {
      checked.insert(surface);
      for (const std::string& fault : borderFaults(surface, radius, GetParam().scale))
        ADD_FAILURE() << heldName(surface) << " in its surface, " << fault;
    }
  }
  // Among them the surfaces around the four lists (the others: the texts' frames and the history's cards).
  for (const FramedList& framed : pages.lists())
    EXPECT_TRUE(checked.count(framed.list->parentWidget()->parentWidget()->parentWidget())) << describe(framed.list);
}

// A chosen row's wash scrolled across the top and then the bottom of its list, under the corners there.
TEST_P(RoundedFrames, AChosenRowScrolledUnderTheCornersIsCutByTheCurve) {
  AppearanceScope look(GetParam().appearance);
  Pages pages;
  for (const FramedList& framed : pages.lists()) {
    auto* scroll = qobject_cast<QScrollArea*>(framed.list->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    QWidget* surface = scroll->parentWidget();
    const double radius = dynamic_cast<RoundedFrame*>(surface) ? 10 : 8;
    const int viewport = scroll->viewport()->height();
    // The first row that can be scrolled both ways past the viewport's edges.
    int row = 1;
    while (row < framed.rows && framed.rowRect(row).top() < viewport + 10) ++row;
    ASSERT_LT(row, framed.rows) << describe(framed.list) << " is too short";
    framed.choose(row);
    // The wash is 4 points inside its row with corners of radius 6: its top edge 6 points above the viewport, so
    // that its straight sides cross the viewport's top edge, then its bottom edge 6 points below.
    const QRect chosen = framed.rowRect(row);
    for (const int value : {chosen.top() + 10, chosen.bottom() + 1 - 10 - viewport}) {
      scroll->verticalScrollBar()->setValue(value);
      ASSERT_EQ(scroll->verticalScrollBar()->value(), value) << describe(framed.list);
      for (const std::string& fault : borderFaults(surface, radius, GetParam().scale))
        ADD_FAILURE() << describe(framed.list) << " scrolled to " << value << ", " << fault;
    }
  }
}

// The keyboard's ring inside the border: round the part of a table in sight, along the curve at all four corners,
// however far the table is scrolled; on a Skills row scrolled under the corners, cut by the curve as the row is.
TEST_P(RoundedFrames, TheKeyboardsRingStaysInsideTheBorder) {
  AppearanceScope look(GetParam().appearance);
  Pages pages;
  KitFocusRing::setKeyboardInUse(true);
  const std::vector<FramedList> lists = pages.lists();
  for (const FramedList& framed : lists) {
    auto* scroll = qobject_cast<QScrollArea*>(framed.list->parentWidget()->parentWidget());
    QWidget* surface = scroll->parentWidget();
    const double radius = dynamic_cast<RoundedFrame*>(surface) ? 10 : 8;
    QApplication::setActiveWindow(framed.list->window());
    framed.list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KitFocusRing::shown(framed.list)) << describe(framed.list);
    const bool table = &framed != &lists.back();
    if (table) {
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
      const QImage drawn = renderView(surface, GetParam().scale);
      QImage blank(drawn.size(), drawn.format());
      blank.fill(Qt::transparent);
      const int corner = int((radius + 1) * GetParam().scale);
      for (const QPoint& at : {QPoint(0, 0), QPoint(drawn.width() - corner, 0), QPoint(0, drawn.height() - corner),
                               QPoint(drawn.width() - corner, drawn.height() - corner)}) {
        EXPECT_GT(newRingIn(blank, drawn, QRect(at, QSize(corner, corner))).pixels, 0)
            << describe(framed.list) << ": no ring in the corner at " << at.x() << "," << at.y();
      }
    } else {
      // The last entry row, reached by End, its box off (already added): the ring goes round the row.
      QTest::keyClick(framed.list, Qt::Key_End);
      const QRect last = framed.rowRect(framed.rows - 1);
      scroll->verticalScrollBar()->setValue(last.bottom() + 1 - 10 - scroll->viewport()->height());
    }
    for (const std::string& fault : borderFaults(surface, radius, GetParam().scale))
      ADD_FAILURE() << describe(framed.list) << " with the keyboard's ring, " << fault;
  }
  KitFocusRing::setKeyboardInUse(false);
}

INSTANTIATE_TEST_SUITE_P(Looks, RoundedFrames, ::testing::ValuesIn(kLooks),
                         [](const auto& info) {
                           std::string name = named(info.param);
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
