// Status lines never move the page under the pointer: on every page with status lines (and the settings page's
// warning banner at its top), in the smallest window and scrolled to its end, each says a short text, a long one
// and nothing in turn, and every control on screen stays where it stood; with a sheet over the page, the picture
// behind it shows the controls there too.
// The real delegate (offscreen); the history page answers from canned replies in-process.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "KitTestSupport.h"
#include "LauncherComposition.h"
#include "kit/Dialog.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "relay/PlaceholderPairing.h"
#include "shell/SettingsPage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// One session with a record, its statistics and no plans: enough for every part of the history page to show.
QJsonObject historyReply(const QStringList& arguments) {
  const QString action = arguments.value(arguments.indexOf(QStringLiteral("--action")) + 1);
  if (action == QLatin1String("sessions"))
    return json(R"({"available":true,"sessions":[{"scope":"s1","sessionId":"one","latestAt":1773126000000,"title":"修复登录"}]})");
  if (action == QLatin1String("list"))
    return json(R"({"available":true,"records":[{"record":"r1","folderName":"web","tool":"act","executionPhase":"terminal"}]})");
  if (action == QLatin1String("statistics"))
    return json(R"({"available":true,"total":1,"tools":[{"tool":"act","count":1}]})");
  if (action == QLatin1String("detail")) return json(R"({"text":"{}","nextOffset":2})");
  return json(R"({"available":true})");
}

struct Launcher {
  Launcher() {
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.areas.pairing = [](LauncherHost&) { return std::make_unique<PlaceholderPairing>(); };
    environment.areas.history = [](RunClosure, std::function<void()> onTreeSelection, std::function<void()> onProjectSelection) {
      return std::make_unique<LocalHistoryController>(
          [](const QStringList& arguments, CliCompletion completion) { completion(0, historyReply(arguments), {}); },
          std::move(onTreeSelection), std::move(onProjectSelection));
    };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(defaultsDir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->launchFinished(); }));
    delegate->window()->resize(700, 560);
  }
  ToolPrivacyController& privacy() {
    return static_cast<MachineSettingsController&>(delegate->machineSettings()).toolPrivacy();
  }
  QTemporaryDir defaultsDir;
  std::unique_ptr<HalvixLauncher> delegate;
};

// Lets the layouts that posted events ask for run, and the scroll areas follow them.
void settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The status line of a page: the label showing the text its rules gave it.
WrappingLabel* labelShowing(QWidget* page, const QString& text) {
  for (WrappingLabel* label : page->findChildren<WrappingLabel*>())
    if (label->text() == text && label->isVisibleTo(page)) return label;
  return nullptr;
}

// Every scroll area of the page at its end.
void scrollToEnd(QWidget* page) {
  QList<QScrollArea*> scrolls = page->findChildren<QScrollArea*>();
  if (auto* own = qobject_cast<QScrollArea*>(page)) scrolls << own;
  for (QScrollArea* scroll : scrolls) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  settle();
}

// Where a control stands in its window.
QRect placeInWindow(QWidget* control) { return QRect(control->mapTo(control->window(), QPoint()), control->size()); }

// Where the page's controls (what a click or a key acts on: buttons, lists, texts) that can be seen in the window
// stand.
std::map<QWidget*, QRect> controlsOnScreen(QWidget* page) {
  std::map<QWidget*, QRect> shown;
  for (QWidget* control : page->findChildren<QWidget*>()) {
    const bool acts = qobject_cast<QAbstractButton*>(control) || (control->focusPolicy() & Qt::ClickFocus);
    if (!acts || !control->isVisibleTo(page->window()) || control->visibleRegion().isEmpty()) continue;
    shown[control] = placeInWindow(control);
  }
  return shown;
}

// The picture behind the sheet where each control stands (or stood).
std::map<QWidget*, QImage> controlsInPicture(QWidget* window, const std::map<QWidget*, QRect>& controls) {
  SheetHost* host = SheetHost::of(window);
  const QImage picture = host->pictureBehind().toImage();
  std::map<QWidget*, QImage> parts;
  for (const auto& [control, rect] : controls) parts[control] = picture.copy(rect.translated(-host->mapTo(window, QPoint())));
  return parts;
}

struct PageCase {
  const char* name;
  // The longest kind of text the line says.
  QString longText;
  std::function<QWidget*(Launcher&)> open;
  // Writes the page's status line through the page's own way of writing it.
  std::function<void(Launcher&, QWidget* page, const QString& text)> say;
};

// A label's status written as its page's rules write it: the label takes the text they give.
auto labelSays(std::function<QString(Launcher&)> current) {
  auto label = std::make_shared<QPointer<WrappingLabel>>();
  return [label, current](Launcher& launcher, QWidget* page, const QString& text) {
    if (!*label) *label = labelShowing(page, current(launcher));
    ASSERT_NE(label->data(), nullptr) << "no status line on the page";
    (*label)->setText(text);
  };
}

const QString kShort = QStringLiteral("已读取。");
// An error of the lifecycle, two lines at the smallest window; the redaction's answers, one line.
const QString kLong = QStringLiteral("后台未能确认可以停止（任务、会话或回执仍在占用，或此后台版本不支持直接重启）；后台已保留。可以再试一次，或先更新后台版本。");
const QString kRedactionLong = QStringLiteral("无法读取本机脱敏设置（PRIVACY_STATUS_UNAVAILABLE）；未修改设置，请检查连接配置后重试。");

std::vector<PageCase> pages() {
  return {
      {"设置: the lifecycle's line", kLong,
       [](Launcher& l) {
         l.delegate->openShellSettings();
         return static_cast<QWidget*>(l.delegate->settingsControls().shellSettingsScroll);
       },
       [](Launcher& l, QWidget*, const QString& text) { setSettingsStatusLine(&l.delegate->settingsControls(), text, true); }},
      {"设置: the warning banner at its top", kLong,
       [](Launcher& l) {
         l.delegate->openShellSettings();
         return static_cast<QWidget*>(l.delegate->settingsControls().shellSettingsScroll);
       },
       [](Launcher& l, QWidget*, const QString& text) { setSettingsWarning(&l.delegate->settingsControls(), text); }},
      {"设置: the redaction feedback", kRedactionLong,
       [](Launcher& l) {
         l.delegate->openShellSettings();
         return static_cast<QWidget*>(l.delegate->settingsControls().shellSettingsScroll);
       },
       [](Launcher& l, QWidget*, const QString& text) {
         l.privacy().showToolPrivacyFeedback(text.isEmpty() ? std::nullopt : std::optional<QString>(text), false);
       }},
      {"工具结果脱敏", kRedactionLong,
       [](Launcher& l) {
         l.delegate->showToolPrivacyPage();
         return l.delegate->privacyPage();
       },
       [](Launcher& l, QWidget*, const QString& text) {
         l.privacy().showToolPrivacyFeedback(text.isEmpty() ? std::nullopt : std::optional<QString>(text), true);
       }},
      {"Skills", kLong,
       [](Launcher& l) {
         l.delegate->openSkills();
         return l.delegate->machineLibraryController()->view();
       },
       labelSays([](Launcher& l) {
         return static_cast<MachineLibraryController&>(*l.delegate->machineLibraryController()).rules().page().status;
       })},
      {"MCP", kLong,
       [](Launcher& l) {
         l.delegate->openMcp();
         return l.delegate->machineLibraryController()->view();
       },
       labelSays([](Launcher& l) {
         return static_cast<MachineLibraryController&>(*l.delegate->machineLibraryController()).rules().page().status;
       })},
      {"会话历史", kLong,
       [](Launcher& l) -> QWidget* {
         auto& history = static_cast<LocalHistoryController&>(*l.delegate->historyController());
         l.delegate->openHistory();
         EXPECT_TRUE(QTest::qWaitFor([&] { return history.rules().treeByScope().contains(QStringLiteral("s1")); }));
         history.outline()->click(history.rules().treeByScope().value(QStringLiteral("s1")));
         history.rules().toggleRecords();
         history.table()->selectRow(0);
         return history.view();
       },
       labelSays([](Launcher& l) {
         return static_cast<LocalHistoryController&>(*l.delegate->historyController()).rules().page().status;
       })},
      {"任务计划", kLong,
       [](Launcher& l) {
         l.delegate->openPlans();
         return l.delegate->plansController()->view();
       },
       labelSays([](Launcher& l) { return static_cast<LocalPlansController&>(*l.delegate->plansController()).rules().page().status; })},
  };
}

class StatusLines : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

TEST_P(StatusLines, AStatusLineThatChangesMovesNoControlOfAPageScrolledToItsEnd) {
  const bool underSheet = GetParam();
  for (const PageCase& c : pages()) {
    Launcher launcher;
    QWidget* page = c.open(launcher);
    ASSERT_NE(page, nullptr) << c.name;
    settle();
    scrollToEnd(page);
    std::map<QWidget*, QRect> before = controlsOnScreen(page);
    ASSERT_FALSE(before.empty()) << c.name;
    std::map<QWidget*, QImage> pictured;
    if (underSheet) {
      presentDialog(launcher.delegate->window(), QStringLiteral("arrow.clockwise"), Palette::amber, QStringLiteral("仍要重启吗？"),
                    QString(), QStringLiteral("重启"), ActionButtonKind::primary, QStringLiteral("取消"), [](bool) {});
      ASSERT_NE(SheetHost::attachedSheet(launcher.delegate->window()), nullptr) << c.name;
      settle();
      pictured = controlsInPicture(launcher.delegate->window(), before);
    }
    for (const QString& text : {kShort, c.longText, QString(), kShort}) {
      // Live, the page is at its end again before each text (the one before may have lengthened it); under the sheet
      // it stays where the sheet found it.
      if (!underSheet) {
        scrollToEnd(page);
        before = controlsOnScreen(page);
      }
      c.say(launcher, page, text);
      settle();
      std::map<QWidget*, QRect> after;
      for (const auto& [control, rect] : before) {
        after[control] = placeInWindow(control);
        EXPECT_EQ(after[control], rect) << c.name << ": \"" << text.toStdString() << "\" moved "
                                        << control->accessibleName().toStdString();
      }
      if (underSheet) {
        EXPECT_TRUE(controlsInPicture(launcher.delegate->window(), after) == pictured)
            << c.name << ": behind the sheet the controls stand elsewhere than live after \"" << text.toStdString() << "\"";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LiveAndUnderASheet, StatusLines, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UnderASheet" : "Live"; });

}  // namespace
