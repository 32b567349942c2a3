// The extension connection's state machine on a hand-stepped scheduler, with backend commands held until the
// test answers them: coalesced status queries, the registration epoch, the monitor, the install wait and the
// compatibility check.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "settings/core/ChromeExtensionConnection.h"
#include "support/FakeCheckScheduler.h"

#include <deque>

using testing_support::FakeCheckScheduler;

namespace {

struct PendingCommand {
  QStringList arguments;
  ConnectionCompletion completion;
};

const QStringList kRegister{"chrome-extension", "--action", "register"};
const QStringList kStatus{"chrome-extension", "--action", "status"};
const QStringList kEnsure{"chrome-extension", "--action", "ensure-compatible"};

class Connection : public ::testing::Test {
 protected:
  Connection() {
    ChromeConnectionHooks hooks;
    hooks.run = [this](const QStringList& arguments, ConnectionCompletion completion) {
      issued << arguments.join(' ');
      pending.push_back({arguments, std::move(completion)});
    };
    hooks.now = [this] { return scheduler.time(); };
    hooks.pageVisible = [this] { return pageVisible; };
    hooks.isOperating = [this] { return operating; };
    hooks.setOperating = [this](bool on) {
      operating = on;
      operatingChanges << on;
    };
    hooks.openUpdatedApplication = [this](const QJsonObject& reply) { updatedReplies << reply; };
    hooks.showChromeExtensionStatus = [this] { rowTexts << chromeRowStatus(connection->view()); };
    hooks.dropInstallGuide = [this] { ++guideDrops; };
    hooks.clearBrowserFeedback = [this] { ++feedbackClears; };
    connection = std::make_unique<ChromeExtensionConnection>(scheduler, std::move(hooks));
  }

  // Answers the oldest command, which must be `arguments`.
  void answer(const QStringList& arguments, int status, const std::optional<QJsonObject>& reply = QJsonObject{},
              const QString& code = {}) {
    ASSERT_FALSE(pending.empty()) << "no command runs; expected " << arguments.join(' ').toStdString();
    PendingCommand command = std::move(pending.front());
    pending.pop_front();
    ASSERT_EQ(command.arguments, arguments);
    command.completion(status, reply, code);
  }
  void registered() {
    connection->prepareChromeExtensionHost();
    answer(kRegister, 0);
    answer(kStatus, 1, std::nullopt, "NOT_YET");
    issued.clear();
  }
  int count(const QStringList& arguments) const { return int(issued.count(arguments.join(' '))); }

  FakeCheckScheduler scheduler;
  std::unique_ptr<ChromeExtensionConnection> connection;
  std::deque<PendingCommand> pending;
  QStringList issued, rowTexts;
  QList<bool> operatingChanges;
  QList<QJsonObject> updatedReplies;
  bool pageVisible = true, operating = false;
  int guideDrops = 0, feedbackClears = 0;
};

TEST_F(Connection, RequestsDuringAQueryYieldOneMoreWhoseReplyIsApplied) {
  registered();
  connection->refreshChromeExtensionStatus();
  connection->refreshChromeExtensionStatus();
  connection->refreshChromeExtensionStatus();
  EXPECT_EQ(count(kStatus), 1);
  answer(kStatus, 0, QJsonObject{{"connected", false}});
  EXPECT_EQ(count(kStatus), 2) << "the pending repeat runs";
  EXPECT_FALSE(connection->chromeExtensionConnected.has_value()) << "the first reply was dropped";
  answer(kStatus, 0, QJsonObject{{"connected", true}, {"enabled", "yes"}});
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(connection->chromeExtensionConnected, true);
  EXPECT_FALSE(connection->chromeExtensionEnabled.has_value()) << "a non-Boolean reads as unknown";
  EXPECT_EQ(chromeRowStatus(connection->view()), "扩展已暂停");
}

TEST_F(Connection, ARegistrationDuringAQueryDiscardsItsReplyAndRerunsOnlyAfterSuccess) {
  for (const bool registrationSucceeds : {true, false}) {
    SCOPED_TRACE(registrationSucceeds);
    pending.clear();
    connection->chromeExtensionPrepared = true;
    connection->preparingChromeExtension = connection->checkingChromeExtension = false;
    connection->chromeExtensionConnected.reset();
    issued.clear();
    connection->refreshChromeExtensionStatus();
    connection->prepareChromeExtensionHost();
    answer(kStatus, 0, QJsonObject{{"connected", true}, {"enabled", true}});
    EXPECT_FALSE(connection->chromeExtensionConnected.has_value()) << "a reply from before the registration";
    EXPECT_EQ(count(kStatus), 1) << "no query while the registration runs";
    answer(kRegister, registrationSucceeds ? 0 : 1);
    EXPECT_EQ(count(kStatus), registrationSucceeds ? 2 : 1);
    EXPECT_EQ(connection->chromeExtensionPrepared, registrationSucceeds);
    if (!registrationSucceeds) {
      EXPECT_EQ(chromeRowStatus(connection->view()), "通道待处理");
    }
  }
}

TEST_F(Connection, TheMonitorQueriesOnlyAVisibleIdleRegisteredPage) {
  connection->startChromeExtensionStatusMonitoring();
  connection->startChromeExtensionStatusMonitoring();
  EXPECT_EQ(scheduler.activeTimers(), 1u);
  scheduler.advance(15);
  EXPECT_EQ(count(kStatus), 0) << "not registered";
  registered();
  const struct {
    const char* name;
    std::function<void()> set, reset;
  } blockers[] = {
      {"hidden window or another page", [this] { pageVisible = false; }, [this] { pageVisible = true; }},
      {"busy", [this] { operating = true; }, [this] { operating = false; }},
      {"registering", [this] { connection->preparingChromeExtension = true; },
       [this] { connection->preparingChromeExtension = false; }},
  };
  for (const auto& blocker : blockers) {
    SCOPED_TRACE(blocker.name);
    blocker.set();
    scheduler.advance(15);
    EXPECT_EQ(count(kStatus), 0);
    blocker.reset();
  }
  scheduler.advance(15);
  EXPECT_EQ(count(kStatus), 1);
}

TEST_F(Connection, AWaitWithANeverRegisteredHostRegistersAndEndsAtTheNextTickWhenThatFails) {
  connection->waitForChromeExtensionConnection();
  EXPECT_EQ(issued, QStringList{kRegister.join(' ')});
  EXPECT_EQ(guideDrops, 1);
  EXPECT_EQ(feedbackClears, 1);
  EXPECT_EQ(connection->chromeExtensionFeedback, chrome_texts::waiting);
  EXPECT_EQ(chromeRowStatus(connection->view()), "正在连接…");
  answer(kRegister, 1);
  EXPECT_TRUE(connection->waiting());
  scheduler.advance(2);
  EXPECT_FALSE(connection->waiting());
  EXPECT_FALSE(connection->chromeExtensionInstallDeadline.has_value());
  EXPECT_EQ(connection->chromeExtensionFeedback, chrome_texts::notConnected);
  EXPECT_DOUBLE_EQ(scheduler.time(), 2);
}

TEST_F(Connection, AConnectedReplyEndsTheWaitAtOnceWithTheConnectedOrPausedMessage) {
  const struct {
    QJsonObject reply;
    QString message;
  } cases[] = {{{{"connected", true}, {"enabled", true}}, chrome_texts::connected},
               {{{"connected", true}}, chrome_texts::paused},
               {{{"connected", true}, {"enabled", false}}, chrome_texts::paused}};
  registered();
  for (const auto& c : cases) {
    connection->waitForChromeExtensionConnection();
    answer(kStatus, 0, c.reply);
    EXPECT_FALSE(connection->waiting());
    EXPECT_EQ(connection->chromeExtensionFeedback, c.message);
  }
  // Later replies move a current message along; disconnection replaces a connected one.
  connection->chromeExtensionFeedback = chrome_texts::paused;
  connection->refreshChromeExtensionStatus();
  answer(kStatus, 0, QJsonObject{{"connected", false}});
  EXPECT_EQ(connection->chromeExtensionFeedback, chrome_texts::disconnected);
}

TEST_F(Connection, FailingQueriesEndTheWaitAtTheFirstTickAtOrAfterItsDeadline) {
  registered();
  connection->waitForChromeExtensionConnection();
  answer(kStatus, 1, std::nullopt, "BROKEN");
  for (int tick = 1; tick <= 37; ++tick) {
    scheduler.advance(2);
    ASSERT_TRUE(connection->waiting()) << "ended at " << scheduler.time();
    answer(kStatus, 0, std::nullopt);
  }
  EXPECT_EQ(chromeRowStatus(connection->view()), "正在连接…");
  scheduler.advance(2);
  EXPECT_FALSE(connection->waiting()) << "76 s is the first tick past 75 s";
  EXPECT_EQ(connection->chromeExtensionFeedback, chrome_texts::notConnected);
  EXPECT_EQ(chromeRowStatus(connection->view()), "待确认");
}

TEST_F(Connection, TheCompatibilityCheck) {
  registered();
  operating = true;
  connection->ensureChromeExtensionCompatibility();
  EXPECT_EQ(count(kEnsure), 0) << "refused while busy";
  EXPECT_EQ(guideDrops, 0);
  operating = false;

  const struct {
    const char* code;
    QString text;
  } failures[] = {
      {"RELEASE_TARGET_UNAVAILABLE", "本机连接组件版本过旧，暂没有可用的兼容更新包。"},
      {"ALREADY_RUNNING", "后台任务或连接状态尚未结束，已保留原服务；完成后请重新检查。"},
      {"APP_CONTROL_TRANSPORT_UNSUPPORTED", "当前后台无法确认安全更新，请先检查后台版本和运行状态。"},
      {"SOMETHING_NEW", "连接组件检查或更新未确认（SOMETHING_NEW），请查看连接详情后再操作。"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.code);
    connection->chromeExtensionConnected = true;
    connection->ensureChromeExtensionCompatibility();
    EXPECT_TRUE(operating);
    EXPECT_EQ(chromeRowStatus(connection->view()), "正在更新或检查…");
    answer(kEnsure, 3, std::nullopt, failure.code);
    EXPECT_FALSE(operating);
    EXPECT_EQ(connection->chromeExtensionConnected, false);
    EXPECT_EQ(connection->chromeExtensionFeedback, failure.text);
  }

  // Neither updated nor compatible: idle with the unconfirmed message.
  connection->ensureChromeExtensionCompatibility();
  answer(kEnsure, 0, QJsonObject{{"compatible", "true"}});
  EXPECT_FALSE(operating);
  EXPECT_EQ(connection->chromeExtensionFeedback, chrome_texts::unconfirmed);

  // Compatible: a new 75 s wait.
  scheduler.advance(10);
  connection->ensureChromeExtensionCompatibility();
  answer(kEnsure, 0, QJsonObject{{"compatible", true}});
  EXPECT_FALSE(operating);
  EXPECT_TRUE(connection->waiting());
  EXPECT_DOUBLE_EQ(*connection->chromeExtensionInstallDeadline, scheduler.time() + 75);
  answer(kStatus, 0, QJsonObject{{"connected", false}});

  // Updated: handed over with the reply; the busy state stays with the update flow.
  const QJsonObject updated{{"updated", true}, {"appPath", "/Applications/Halvix.app"}, {"version", "2.0.0"}};
  connection->ensureChromeExtensionCompatibility();
  EXPECT_FALSE(connection->waiting()) << "the check stops the poll";
  EXPECT_TRUE(connection->chromeExtensionInstallDeadline.has_value()) << "the deadline stays";
  answer(kEnsure, 0, updated);
  EXPECT_EQ(updatedReplies, QList<QJsonObject>{updated});
  EXPECT_TRUE(operating);
  EXPECT_EQ(connection->chromeExtensionFeedback, chrome_texts::updated);
}

}  // namespace
