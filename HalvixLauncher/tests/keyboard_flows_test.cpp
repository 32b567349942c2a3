// Every flow a page opens from one of its controls, on the real delegate (offscreen, the demo's backend scenario
// answering, a fake relay giving the diagram its cards): Tab round the page, and at each stop press Space, the menu
// key, or click it with the keyboard on the stop before. Whatever that opened (a sheet, a question, a chooser, a
// popover, a menu, the node drawer, the update's question window) is ended by keys as a person would: Escape, else
// Tab to 取消, 稍后, 完成 or its close button and Space. Once the page has settled (no backend command out, nothing
// open) the keyboard is back with the control that had it: the opener when keys opened the flow (also when it was
// disabled meanwhile), the control that had it before the click when a button was clicked (a button takes no
// keyboard by a click), the ring drawn round it. A menu opened by keys highlights its checked item or its first
// enabled one, and one opened by a click nothing; the drawer opened by keys has the keyboard on its close button.
// And on every page, a stop that hides while it has the keyboard hands it to the stop next to it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <set>

#include "DiagramRelayScenario.h"
#include "FocusRingPixels.h"
#include "KitTestSupport.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightHomeController.h"
#include "home/FlightHomePage.h"
#include "home/FlightNodeDrawer.h"
#include "home/FlightPlainButton.h"
#include "kit/KeyboardKeeper.h"
#include "kit/KitFocusRing.h"
#include "kit/ReadingOrder.h"
#include "kit/SheetHost.h"
#include "library/HistoryOutline.h"
#include "library/LocalHistoryController.h"
#include "shell/HalvixLauncher.h"
#include "shell/ShellViews.h"
#include "shell/ShellWindow.h"
#include "shell/core/CommandRunner.h"
#include "topology/FlightTopology.h"
#include "support/DemoBackend.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_KEYBOARD_FLOWS_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

struct Page {
  const char* name;
  std::function<void(HalvixLauncher&)> open;
  // A control the page shows once its backend has answered.
  const char* ready;
  // Controls that must be among the page's openers (by accessible name): the tour found the flows it should.
  std::vector<const char*> openers;
  // The title strip and the sidebar are toured once, with the first page.
  bool wholeWindow = false;
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.name; }

const Page kPages[] = {
    {"Device", [](HalvixLauncher& d) { d.openDevice(); }, "全部", {"检查"}, true},
    {"Settings", [](HalvixLauncher& d) { d.openShellSettings(); }, "桌面控制开关", {"重启", "检查更新", "退出本账号"}},
    {"Skills", [](HalvixLauncher& d) { d.openSkills(); }, "Skills 列表", {}},
    {"Mcp", [](HalvixLauncher& d) { d.openMcp(); }, "MCP 列表", {}},
    {"History", [](HalvixLauncher& d) { d.openHistory(); }, "查看操作记录", {}},
    {"Plans", [](HalvixLauncher& d) { d.openPlans(); }, "刷新", {}},
    {"Redaction", [](HalvixLauncher& d) { d.showToolPrivacyPage(); }, "密码与口令脱敏开关", {}},
};

class KeyboardFlows : public ::testing::TestWithParam<Page> {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    KitFocusRing::install();
  }

  void SetUp() override {
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
    LauncherEnvironment environment = bundleLauncherEnvironment(bundle(), {});
    bundle().writeScenarioDocument(demoBackend(homeFolder.path(), demoFolder.path()));
    delegate = launchInActiveWindow(std::move(environment));
    window = delegate->window();
    ASSERT_TRUE(pairingCardGone(*delegate));
    KitFocusRing::setKeyboardInUse(true);
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [this] { endWhatIsOpen(); });
    closer.start();
  }

  FlightHomePage& home() { return *static_cast<FlightHomeController&>(delegate->flightHomeArea()).page(); }

  // What a press opened and is still open: its kind, or empty.
  std::string open() {
    if (QWidget* popup = QApplication::activePopupWidget())
      return qobject_cast<QMenu*>(popup) ? "menu" : "popover";
    if (QApplication::activeModalWidget()) return "question window";
    if (SheetHost::attachedSheet(window)) return "sheet";
    if (home().drawer->isVisible()) return "drawer";
    return {};
  }

  // Presses `key` where the window system sends it: to an open pop-up, else to the control with the keyboard,
  // else to the active window. A key from the keyboard reaches the application at its window first, where the ring
  // takes it as the keyboard in use, before any view's filter (a sheet's) may take it.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (QWidget* popup = QApplication::activePopupWidget())
      target = popup->focusWidget() ? popup->focusWidget() : popup;
    if (!target) target = QApplication::activeWindow();
    KitFocusRing::setKeyboardInUse(true);
    if (target) QTest::keyClick(target, key, modifiers);
  }

  // Tab on, at most a round, until `wanted` has the keyboard.
  static bool tabTo(const std::function<bool(QWidget*)>& wanted) {
    for (int presses = 0; presses < 60; ++presses) {
      if (QApplication::focusWidget() && wanted(QApplication::focusWidget())) return true;
      press(Qt::Key_Tab);
    }
    return false;
  }

  // Ends what is open by keys, one step a turn of the event loop (a chooser runs a loop of its own, in which this
  // goes on); each step is posted, so that a loop it begins does not hold the next one up.
  void endWhatIsOpen() {
    const std::string kind = open();
    if (kind.empty() || ending) return;
    ending = true;
    QTimer::singleShot(0, [this, kind] {
      ended.insert(kind);
      if (kind == "menu") expectHighlight(*static_cast<QMenu*>(QApplication::activePopupWidget()));
      if (kind == "drawer") {
        FlightNodeDrawer* drawer = home().drawer;
        if (byKeys) {
          EXPECT_EQ(QApplication::focusWidget(), drawer->closeButton)
              << "the drawer opened by keys left the keyboard on " << describe(QApplication::focusWidget());
          EXPECT_GE(ringOf(drawer->closeButton).pixels, 8) << "no ring on the drawer's close button";
        }
        if (tabTo([&](QWidget* focus) { return focus == drawer->closeButton; })) press(Qt::Key_Space);
      } else if (kind == "sheet") {
        QWidget* sheet = SheetHost::attachedSheet(window);
        press(Qt::Key_Escape);
        // A sheet without a button that answers Escape: Tab to the one that ends it.
        if (SheetHost::attachedSheet(window) == sheet && sheet) {
          const QSet<QString> enders{"取消", "稍后", "完成", "关闭", "好", "知道了"};
          if (tabTo([&](QWidget* focus) {
                auto* button = qobject_cast<QAbstractButton*>(focus);
                return button && sheet->isAncestorOf(button) && enders.contains(button->text());
              }))
            press(Qt::Key_Space);
        }
      } else {
        press(Qt::Key_Escape);
      }
      ending = false;
    });
  }

  // A menu opened by keys highlights the item one Return chooses: the checked one of a choice, else the first that
  // is enabled; one opened by a click highlights nothing.
  void expectHighlight(const QMenu& menu) {
    const QAction* active = menu.activeAction();
    if (!byKeys) {
      EXPECT_EQ(active, nullptr) << "a menu opened by a click highlights " << active->text().toStdString();
      return;
    }
    std::vector<const QAction*> checked, enabled;
    for (const QAction* item : menu.actions()) {
      if (item->isCheckable() && item->isChecked()) checked.push_back(item);
      if (item->isVisible() && item->isEnabled() && !item->isSeparator()) enabled.push_back(item);
    }
    ASSERT_FALSE(enabled.empty());
    const QAction* expected = checked.size() == 1 ? checked.front() : enabled.front();
    EXPECT_EQ(active, expected) << "a menu opened by keys highlights " << (active ? active->text().toStdString() : "nothing")
                                << ", not " << expected->text().toStdString();
  }

  // The event loop runs until the launcher has no backend command out and nothing is open, three turns running.
  bool settled() {
    int quiet = 0;
    return QTest::qWaitFor(
        [&] {
          quiet = CommandRunner::running() == 0 && open().empty() && !ending ? quiet + 1 : 0;
          return quiet >= 3;
        },
        60000);
  }

  bool openPage() {
    const Page& page = GetParam();
    page.open(*delegate);
    if (std::string(page.name) == "History") {
      auto& history = static_cast<LocalHistoryController&>(*delegate->historyController());
      if (!QTest::qWaitFor([&] { return !history.rules().treeByScope().isEmpty(); }, 30000)) return false;
      history.outline()->click(*history.rules().treeByScope().cbegin());
    }
    return QTest::qWaitFor(
        [&] {
          for (QWidget* view : window->findChildren<QWidget*>())
            if (view->isVisible() && view->accessibleName() == QString::fromUtf8(page.ready)) return true;
          return false;
        },
        30000) &&
           settled();
  }

  // The stops Tab visits from the page's first one round the window, those of the page alone unless the page
  // tours the whole window; the window's own controls (close, minimise, zoom) left out.
  std::vector<QPointer<QWidget>> stops() {
    window->focusShownPage();
    QWidget* page = delegate->pageHost()->shownPage();
    std::vector<QPointer<QWidget>> found;
    for (int presses = 0; presses < 200; ++presses) {
      press(Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      if (!focus || (!found.empty() && focus == found.front())) break;
      if (focus->property("kitWindowControl").toBool()) continue;
      if (!GetParam().wholeWindow && !page->isAncestorOf(focus)) continue;
      if (std::find(found.begin(), found.end(), focus) == found.end()) found.emplace_back(focus);
    }
    return found;
  }

  // The ring round `control`: the window grabbed with rings shown against the same without.
  NewRing ringOf(QWidget* control) {
    const QImage shown = window->grab().toImage();
    KitFocusRing::setKeyboardInUse(false);
    const QImage hidden = window->grab().toImage();
    KitFocusRing::setKeyboardInUse(true);
    const QRect around = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-4, -4, 4, 4);
    return newRingIn(hidden, shown, around);
  }

  CredentialFiles files;
  FakeRelay relay{quietDiagramScenario()};
  QTemporaryDir homeFolder, demoFolder;
  std::unique_ptr<HalvixLauncher> delegate;
  ShellWindow* window = nullptr;
  QTimer closer;
  bool ending = false;
  // Whether keys opened what is open (else a click).
  bool byKeys = true;
  std::set<std::string> ended;
};

// The keys that open something from a control: Space presses it; the menu key opens its menu (a diagram card's);
// on the diagram, its card menu's first item (highlighted as the menu opens) is 查看详情, which opens the node
// drawer. No keys: a click on the control.
struct Opening {
  const char* name;
  std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
  bool diagramOnly = false;
  // What the opening must have opened.
  const char* opens = nullptr;
};
const Opening kOpenings[] = {
    {"Space", {{Qt::Key_Space, Qt::NoModifier}}},
    {"the menu key", {{Qt::Key_Menu, Qt::NoModifier}}},
    {"查看详情 from the card menu", {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, true, "drawer"},
    {"a click", {}},
};

TEST_P(KeyboardFlows, EndingWhatAControlOpensLeavesTheKeyboardWithTheControlThatHadIt) {
  const Page& page = GetParam();
  ASSERT_TRUE(openPage());
  QWidget* pageView = delegate->pageHost()->shownPage();
  std::set<std::string> openers;
  const std::vector<QPointer<QWidget>> round = stops();
  for (std::size_t index = 0; index < round.size(); ++index) {
    const QPointer<QWidget>& stop = round[index];
    for (const Opening& opening : kOpenings) {
      // A press that went to another page (a row that opens its own page, the sidebar's items): back to this one.
      if (delegate->pageHost()->shownPage() != pageView || !window->isVisible()) {
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(openPage());
      }
      if (!stop || !stop->isVisible() || (opening.diagramOnly && stop.data() != home().topology)) continue;
      if (!QTest::qWaitFor([&] { return stop && stop->isEnabled(); }, 30000)) continue;
      const std::string name = describe(stop) + " by " + opening.name;
      SCOPED_TRACE(name);
      byKeys = !opening.keys.empty();
      // A click is made with the keyboard on the stop before.
      QPointer<QWidget> holder = stop;
      for (std::size_t before = index; !byKeys && before-- > 0;) {
        if (round[before] && round[before]->isVisible() && round[before]->isEnabled()) {
          holder = round[before];
          break;
        }
      }
      if (!byKeys && holder == stop) continue;
      holder->setFocus(Qt::TabFocusReason);
      KitFocusRing::setKeyboardInUse(true);
      ended.clear();
      const bool checkable = qobject_cast<QAbstractButton*>(stop) && qobject_cast<QAbstractButton*>(stop)->isCheckable();
      // Posted: a press that begins a chooser's own loop returns once the closer has ended it.
      bool pressed = false;
      QTimer::singleShot(0, [&] {
        if (byKeys) {
          for (const auto& [key, modifiers] : opening.keys) press(key, modifiers);
        } else if (stop) {
          // Seen before it is clicked.
          ReadingOrder::bringIntoSight(stop);
          QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
        }
        pressed = true;
      });
      ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }, 60000));
      // A panel that never takes the keyboard (the permission guide) leaves it with the window, as the window
      // system does; the offscreen platform activates every window it shows.
      if (QWidget* active = QApplication::activeWindow(); active && active->windowFlags() & Qt::WindowDoesNotAcceptFocus)
        QApplication::setActiveWindow(window);
      ASSERT_TRUE(settled()) << "the page never settled";
      // A window of the application that closed hands the activation back to the main window, as the window
      // system does; the offscreen platform leaves none active.
      if (!QApplication::activeWindow()) QApplication::setActiveWindow(window);
      if (opening.opens) {
        EXPECT_TRUE(ended.count(opening.opens)) << "no " << opening.opens;
      }
      if (ended.empty()) {
        // A switch goes back as it was.
        if (checkable && (!byKeys || opening.keys.front().first == Qt::Key_Space) && stop && stop->isEnabled()) {
          if (byKeys && QApplication::focusWidget() == stop) press(Qt::Key_Space);
          if (!byKeys) QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
          EXPECT_TRUE(settled());
        }
        continue;
      }
      std::string kinds;
      for (const std::string& kind : ended) kinds += " " + kind;
      std::cout << "  " << name << ": opened" << kinds << "\n";
      openers.insert(stop->accessibleName().toStdString());
      // The keyboard's owner: the opener, or after a click on a button or a drop-down the control that had it (a
      // click on a list or the diagram gives it the keyboard).
      const auto* dropDown = qobject_cast<QComboBox*>(stop.data());
      const bool pressedOnly = qobject_cast<QAbstractButton*>(stop) || (dropDown && !dropDown->isEditable());
      const QPointer<QWidget> owner = byKeys || !pressedOnly ? stop : holder;
      const bool back = QTest::qWaitFor([&] { return owner && QApplication::focusWidget() == owner && owner->isEnabled(); }, 30000);
      EXPECT_TRUE(back) << "after" << kinds << " the keyboard is on " << describe(QApplication::focusWidget()) << ", not "
                        << describe(owner);
      if (back) {
        EXPECT_GE(ringOf(owner).pixels, 8) << "no ring after" << kinds;
      }
    }
  }
  for (const char* expected : page.openers) {
    EXPECT_TRUE(std::any_of(openers.begin(), openers.end(), [&](const std::string& name) { return name.rfind(expected, 0) == 0; }))
        << expected << "… opened nothing";
  }
}

// Each stop of the page hidden while it has the keyboard (as a row, a banner's button or a drawer hides): the
// keyboard goes to the stop after it in Tab's round, or to the one before it when it was the page's last, with its
// ring; never to nothing.
TEST_P(KeyboardFlows, AStopThatHidesHandsTheKeyboardToTheStopNextToIt) {
  ASSERT_TRUE(openPage());
  closer.stop();
  const std::vector<QPointer<QWidget>> round = stops();
  ASSERT_GE(round.size(), 2u);
  for (std::size_t i = 0; i < round.size(); ++i) {
    QWidget* stop = round[i];
    if (!stop || !stop->isVisible() || !stop->isEnabled()) continue;
    SCOPED_TRACE(describe(stop));
    stop->setFocus(Qt::TabFocusReason);
    // The stops beside it in the same region, as Tab visited them.
    const auto sameRegion = [&](QWidget* other) {
      return other && (delegate->pageHost()->isAncestorOf(stop) == delegate->pageHost()->isAncestorOf(other)) &&
             (delegate->sidebarView()->isAncestorOf(stop) == delegate->sidebarView()->isAncestorOf(other));
    };
    QWidget* expected = nullptr;
    for (std::size_t j = i + 1; j < round.size() && !expected; ++j)
      if (round[j] && round[j]->isVisible() && sameRegion(round[j])) expected = round[j];
    for (std::size_t j = i; j-- > 0 && !expected;)
      if (round[j] && round[j]->isVisible() && sameRegion(round[j])) expected = round[j];
    stop->hide();
    QWidget* now = QApplication::focusWidget();
    if (expected) {
      EXPECT_EQ(now, expected) << "the keyboard went to " << describe(now) << ", not " << describe(expected);
      if (now == expected) {
        EXPECT_GE(ringOf(now).pixels, 8) << "no ring on " << describe(now);
      }
    } else {
      EXPECT_NE(now, nullptr) << "the keyboard is on nothing";
    }
    stop->show();
  }
}

INSTANTIATE_TEST_SUITE_P(Launcher, KeyboardFlows, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "keyboard_flows_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
