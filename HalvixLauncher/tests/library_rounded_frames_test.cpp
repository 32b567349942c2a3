// The rounded frames around the plans and history pages' lists and texts, drawn as the pages draw them: nothing
// shows outside a frame's curve (the page's canvas does), the border is whole along the curve, and a chosen row
// scrolled under a corner is cut by the curve. Dark and light, at scale 1 and 2.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "KitTestSupport.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "library/LibraryWidgets.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/PlansTable.h"

#include <cmath>
#include <functional>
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

// The backend as both pages read it, answering at once.
QJsonObject reply(const QStringList& arguments) {
  const QString action = option(arguments, "--action");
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

// A list in its frame, and how a row of it is chosen.
struct FramedList {
  QWidget* list;
  std::function<void(int)> choose;
};

// Both pages with their lists filled and a row chosen in each: the plans page; the history page with a session
// chosen, its plans embedded and its timeline open.
struct Pages {
  Pages() {
    plans.loadPlans(true);
    plansShown = std::make_unique<ShownPage>(plans.view());
    history.loadSessions(true);
    historyShown = std::make_unique<ShownPage>(history.view());
    history.outline()->click(history.rules().treeByScope().value(QStringLiteral("s1")));
    history.rules().toggleRecords();
    for (const FramedList& framed : lists()) framed.choose(1);
    QApplication::processEvents();
  }
  std::vector<FramedList> lists() {
    PlansTable* embedded = history.sessionPlans().table();
    return {{plans.table(), [this](int row) { plans.table()->click(row); }},
            {embedded, [embedded](int row) { embedded->click(row); }},
            {history.table(), [this](int row) { history.table()->selectRow(row); }}};
  }

  LocalPlansController plans{answer, false, QTimeZone::utc()};
  LocalHistoryController history{answer, [] {}, [] {}};
  std::unique_ptr<ShownPage> plansShown, historyShown;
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

// What is wrong at the four corners of a frame: device pixels lying wholly beyond the border's inner edge (on the
// border or outside the curve, where the page's canvas shows) that differ from the same frame drawn empty. The
// frame draws its border with radius 10 half a point inside its bounds: the inner edge has radius 9.5 from one
// point inside the bounds, around the same centre 10.5 points from the corner.
std::vector<std::string> cornerFaults(QWidget* frame, double scale) {
  constexpr double centre = 10.5, innerEdge = 9.5;
  RoundedFrame empty(new QWidget);
  empty.resize(frame->size());
  const QImage image = renderView(frame, scale), expected = renderView(&empty, scale);
  const double w = frame->width(), h = frame->height();
  const struct {
    const char* name;
    double cx, cy;  // the corner curve's centre
    double sx, sy;  // towards the corner
  } corners[] = {{"top left", centre, centre, -1, -1},
                 {"top right", w - centre, centre, 1, -1},
                 {"bottom left", centre, h - centre, -1, 1},
                 {"bottom right", w - centre, h - centre, 1, 1}};
  std::vector<std::string> faults;
  for (const auto& corner : corners) {
    int differing = 0, compared = 0;
    for (int py = 0; py < image.height(); ++py) {
      for (int px = 0; px < image.width(); ++px) {
        const double dx = ((px + 0.5) / scale - corner.cx) * corner.sx, dy = ((py + 0.5) / scale - corner.cy) * corner.sy;
        if (dx <= 0 || dy <= 0 || std::hypot(dx, dy) <= innerEdge + 0.75 / scale) continue;
        ++compared;
        if (image.pixel(px, py) != expected.pixel(px, py)) ++differing;
      }
    }
    if (differing)
      faults.push_back(std::string(corner.name) + ": " + std::to_string(differing) + " of " + std::to_string(compared) +
                       " pixels on the border or outside the curve are not the frame's own");
  }
  return faults;
}

std::vector<RoundedFrame*> shownFrames(QWidget* window) {
  std::vector<RoundedFrame*> frames;
  for (QWidget* view : window->findChildren<QWidget*>())
    if (auto* frame = dynamic_cast<RoundedFrame*>(view); frame && frame->isVisibleTo(window)) frames.push_back(frame);
  return frames;
}

// The list or text a frame holds, as a failure names it.
std::string framedName(RoundedFrame* frame) {
  QWidget* content = frame->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (auto* scroll = qobject_cast<QScrollArea*>(content)) content = scroll->widget();
  return describe(content);
}

class RoundedFrames : public ::testing::TestWithParam<Look> {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

TEST_P(RoundedFrames, NothingOfAListOrTextIsDrawnOutsideTheCurve) {
  AppearanceScope look(GetParam().appearance);
  Pages pages;
  // Plans: the list and its text; history: the embedded plans' list and text, the timeline and the record's text.
  const auto plansFrames = shownFrames(&pages.plansShown->window);
  const auto historyFrames = shownFrames(&pages.historyShown->window);
  ASSERT_EQ(plansFrames.size(), 2u);
  ASSERT_EQ(historyFrames.size(), 4u);
  for (const auto* frames : {&plansFrames, &historyFrames}) {
    for (RoundedFrame* frame : *frames) {
      for (const std::string& fault : cornerFaults(frame, GetParam().scale))
        ADD_FAILURE() << framedName(frame) << " framed, " << fault;
    }
  }
}

// A chosen row's wash scrolled across the top and then the bottom of its list, under both corners there.
TEST_P(RoundedFrames, AChosenRowScrolledUnderACornerIsCutByTheCurve) {
  AppearanceScope look(GetParam().appearance);
  Pages pages;
  for (const FramedList& framed : pages.lists()) {
    auto* scroll = qobject_cast<QScrollArea*>(framed.list->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    QWidget* frame = scroll->parentWidget();
    const int rowHeight = framed.list->sizeHint().height() / kEntries;
    const int viewport = scroll->viewport()->height();
    // The first row that can be scrolled both ways past the viewport's edges.
    const int row = (viewport + 10) / rowHeight + 1;
    ASSERT_LT(row, kEntries) << "the list is too short";
    framed.choose(row);
    // The wash is 4 points inside its row with corners of radius 6: its top edge 6 points above the viewport, so
    // that its straight sides cross the viewport's top edge, then its bottom edge 6 points below.
    for (const int value : {row * rowHeight + 10, (row + 1) * rowHeight - 10 - viewport}) {
      scroll->verticalScrollBar()->setValue(value);
      ASSERT_EQ(scroll->verticalScrollBar()->value(), value);
      for (const std::string& fault : cornerFaults(frame, GetParam().scale))
        ADD_FAILURE() << describe(framed.list) << " scrolled to " << value << ", " << fault;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RoundedFrames, ::testing::ValuesIn(kLooks),
                         [](const auto& info) {
                           std::string name = named(info.param);
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
