// Every scroll area of the launcher's pages (offscreen, the real delegate, the demo's backend answering, the window
// at its smallest so that the pages scroll): at rest the content keeps the area's whole width and nothing is drawn
// over it, also on 会话历史 after a session is chosen.
// On each page that scrolls as a whole, End and Home from a button of the page take it to its end and back to its
// top; the scroller shows while it moves and is gone once the fade after it is over.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include "DiagramRelayScenario.h"
#include "KitTestSupport.h"
#include "kit/DisplayLink.h"
#include "library/HistoryOutline.h"
#include "library/LocalHistoryController.h"
#include "shell/HalvixLauncher.h"
#include "shell/ShellViews.h"
#include "shell/ShellWindow.h"
#include "shell/core/CommandRunner.h"
#include "shell/core/ShellGeometry.h"
#include "support/DemoBackend.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_SCROLLING_PAGES_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

// The scope of the first session the demo's backend lists.
QString firstSessionScope() {
  for (const QJsonValue value : demoBackend({}, {}).value("commands").toArray()) {
    const QJsonObject command = value.toObject();
    if (command.value("argv_prefix").toArray() != QJsonArray{"app-history", "--action", "sessions"}) continue;
    const QJsonObject json = command.value("answers")[0].toObject().value("steps")[0].toObject().value("json").toObject();
    return json.value("sessions")[0].toObject().value("scope").toString();
  }
  return {};
}

QImage opaque(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

// Whether anything is drawn over `area`'s content: the area's pixels against its viewport's own.
bool drawnOverContent(QAbstractScrollArea* area) {
  return opaque(area->grab(area->viewport()->geometry())) != opaque(area->viewport()->grab());
}

struct Page {
  const char* name;
  std::function<void(HalvixLauncher&)> open;
  // A control the page shows once its backend has answered (on the history and plan pages, once a plan is read).
  const char* ready;
  // Whether the page scrolls as a whole at the smallest size (Skills and MCP scroll their list, which moves its
  // current row with Home and End; 工具结果脱敏 fits).
  bool scrollsWhole;
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.name; }

const Page kPages[] = {
    {"Settings", [](HalvixLauncher& d) { d.openShellSettings(); }, "桌面控制开关", true},
    {"Skills", [](HalvixLauncher& d) { d.openSkills(); }, "Skills 列表", false},
    {"Mcp", [](HalvixLauncher& d) { d.openMcp(); }, "MCP 列表", false},
    {"History", [](HalvixLauncher& d) { d.openHistory(); }, "打开任务目录", true},
    {"Plans", [](HalvixLauncher& d) { d.openPlans(); }, "打开任务目录", true},
    {"Redaction", [](HalvixLauncher& d) { d.showToolPrivacyPage(); }, "密码与口令脱敏开关", false},
};

class ScrollingPages : public ::testing::TestWithParam<Page> {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  void SetUp() override {
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
    LauncherEnvironment environment = bundleLauncherEnvironment(bundle(), {});
    bundle().writeScenarioDocument(demoBackend(homeFolder.path(), demoFolder.path()));
    delegate = launchInActiveWindow(std::move(environment));
    window = delegate->window();
    ASSERT_TRUE(pairingCardGone(*delegate));
    window->resize(ShellGeometry::kMinimumContentSize.toSize());
  }

  // The page opened (on 会话历史 with its first session chosen) once its backend has answered and it settled.
  bool openPage() {
    const Page& page = GetParam();
    page.open(*delegate);
    if (std::string(page.name) == "History") {
      // The session the backend lists first (the outline's order is the backend's, and it has plans).
      auto& history = static_cast<LocalHistoryController&>(*delegate->historyController());
      const QString scope = firstSessionScope();
      if (!QTest::qWaitFor([&] { return history.rules().treeByScope().contains(scope); }, 30000)) return false;
      history.outline()->click(history.rules().treeByScope().value(scope));
    }
    const bool ready = QTest::qWaitFor(
        [&] {
          for (QWidget* view : window->findChildren<QWidget*>())
            if (view->isVisible() && view->accessibleName() == QString::fromUtf8(page.ready)) return true;
          return false;
        },
        30000);
    return ready && settled();
  }
  // No backend command out, three turns of the event loop running.
  static bool settled() {
    int quiet = 0;
    return QTest::qWaitFor([&] { return (quiet = CommandRunner::running() == 0 ? quiet + 1 : 0) >= 3; }, 60000);
  }

  // From here on the clock is the test's: it stands still until the test moves it on and gives a display frame.
  void takeTheClock() { clock.emplace().now = mediaTime() + 1; }
  void after(double seconds) {
    clock->advance(seconds);
    DisplayLink::runFrame();
  }
  // Longer than any scroller shows after the content moved.
  void rest() { after(5); }

  std::vector<QAbstractScrollArea*> shownScrollAreas() const {
    std::vector<QAbstractScrollArea*> areas;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>())
      if (area->isVisible()) areas.push_back(area);
    return areas;
  }

  // The page's own scroll area: the largest one shown.
  QAbstractScrollArea* pageScrollArea() const {
    QAbstractScrollArea* largest = nullptr;
    for (QAbstractScrollArea* area : shownScrollAreas())
      if (!largest || area->width() * area->height() > largest->width() * largest->height()) largest = area;
    return largest;
  }

  // A button of the page that the page's own area scrolls (none inside a list or another scroll area).
  static QAbstractButton* buttonIn(QAbstractScrollArea* area) {
    for (QAbstractButton* button : area->findChildren<QAbstractButton*>()) {
      QWidget* up = button->parentWidget();
      while (up && !qobject_cast<QAbstractScrollArea*>(up)) up = up->parentWidget();
      if (up == area && button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus))
        return button;
    }
    return nullptr;
  }

  CredentialFiles files;
  FakeRelay relay{quietDiagramScenario()};
  QTemporaryDir homeFolder, demoFolder;
  std::unique_ptr<HalvixLauncher> delegate;
  ShellWindow* window = nullptr;
  std::optional<FakeClock> clock;
};

TEST_P(ScrollingPages, AtRestTheContentHasTheWholeWidthAndNoScrollerIsDrawn) {
  ASSERT_TRUE(openPage());
  takeTheClock();
  rest();
  const std::vector<QAbstractScrollArea*> areas = shownScrollAreas();
  ASSERT_FALSE(areas.empty());
  for (QAbstractScrollArea* area : areas) {
    SCOPED_TRACE(describe(area));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->viewport()->width(), area->maximumViewportSize().width()) << "the content gave room to a scroller";
    EXPECT_FALSE(drawnOverContent(area));
  }
  if (GetParam().scrollsWhole) {
    EXPECT_GT(pageScrollArea()->verticalScrollBar()->maximum(), 0) << "the page does not scroll at the smallest size";
  }
}

using WholeScrollingPages = ScrollingPages;

TEST_P(WholeScrollingPages, EndAndHomeFromAButtonTakeThePageToItsEndAndTop) {
  ASSERT_TRUE(openPage());
  QAbstractScrollArea* area = pageScrollArea();
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << describe(area) << " does not scroll at the smallest size";
  QAbstractButton* button = buttonIn(area);
  ASSERT_NE(button, nullptr);
  button->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), button);
  bar->setValue(0);
  takeTheClock();
  rest();

  QTest::keyClick(button, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum()) << "End from " << describe(button);
  EXPECT_TRUE(drawnOverContent(area)) << "the scroller shows while the page moves";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0) << "Home";
  rest();
  EXPECT_FALSE(drawnOverContent(area)) << "the scroller has gone after its fade";
  EXPECT_EQ(QApplication::focusWidget(), button) << "the keys moved only the page";
}

std::string pageName(const ::testing::TestParamInfo<Page>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Launcher, ScrollingPages, ::testing::ValuesIn(kPages), pageName);
INSTANTIATE_TEST_SUITE_P(Launcher, WholeScrollingPages,
                         ::testing::ValuesIn([] {
                           std::vector<Page> whole;
                           for (const Page& page : kPages)
                             if (page.scrollsWhole) whole.push_back(page);
                           return whole;
                         }()),
                         pageName);

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "scrolling_pages_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
