// The redaction settings: the strict reply reading, the save rules, the activation feedback, the row's status
// table, and the change queue stepped by hand (the backend's replies are delivered by the test).
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "settings/core/ToolPrivacyFlow.h"
#include "support/FakeCheckScheduler.h"

#include <QJsonDocument>

using testing_support::FakeCheckScheduler;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

const char kFourOn[] = R"({"passwords":true,"tokens":true,"apiKeys":true,"privateKeys":true})";

QJsonObject statusReply(bool enabled, const char* categories = kFourOn) {
  return QJsonObject{{"toolPrivacyEnabled", enabled}, {"toolPrivacyCategories", json(categories)}};
}

struct Harness {
  using Completion = std::function<void(std::int32_t, const std::optional<CliReply>&, const QString&)>;
  struct Call {
    QStringList arguments;
    Completion completion;
  };
  FakeCheckScheduler scheduler;
  std::vector<Call> calls;
  bool updating = false, sheet = false;
  std::optional<QString> feedback;
  bool warning = false;
  int backgroundChecks = 0;
  std::optional<PrivacyLoadState> load;
  std::unique_ptr<ToolPrivacyFlow> flow;

  Harness() {
    ToolPrivacyFlowView view;
    view.run = [this](const QStringList& arguments, Completion completion) { calls.push_back({arguments, std::move(completion)}); };
    view.updating = [this] { return updating; };
    view.sheetAttached = [this] { return sheet; };
    view.feedback = [this](const std::optional<QString>& text, bool isWarning) {
      feedback = text;
      warning = isWarning;
    };
    view.refreshBackgroundState = [this] { ++backgroundChecks; };
    view.takeLoadState = [this](const PrivacyLoadState& state) { load = state; };
    flow = std::make_unique<ToolPrivacyFlow>(scheduler, std::move(view));
  }
  // Answers the oldest unanswered call.
  void answer(std::size_t index, std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code = {}) {
    calls.at(index).completion(status, reply, code);
  }
  QStringList arguments(std::size_t index) const { return calls.at(index).arguments; }
  // A settled state read at launch.
  void readAtLaunch(bool enabled) {
    flow->refreshToolPrivacy();
    answer(calls.size() - 1, 0, statusReply(enabled));
  }
};

const QStringList kStatus = privacyStatusArguments();

}  // namespace

TEST(ToolPrivacyRead, CategoriesNeedExactlyTheFourKnownKeysAllBoolean) {
  struct Case {
    const char* categories;
    bool known;
  } cases[] = {
      {kFourOn, true},
      {R"({"passwords":true,"tokens":false,"apiKeys":true,"privateKeys":true,"cookies":true})", false},
      {R"({"tokens":false,"apiKeys":true,"privateKeys":true})", false},
      {R"({"passwords":"yes","tokens":false,"apiKeys":true,"privateKeys":true})", false},
      {R"({"password":true,"tokens":false,"apiKeys":true,"privateKeys":true})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readPrivacyCategories(statusReply(true, c.categories)).has_value(), c.known) << c.categories;
  }
  EXPECT_FALSE(readPrivacyCategories(QJsonObject{{"toolPrivacyCategories", QJsonArray{}}}).has_value());
}

TEST(ToolPrivacyRead, SaveArgumentsAndWhenASaveCountsAsDone) {
  EXPECT_EQ(privacySaveArguments({QStringLiteral("tokens"), false}, true),
            (QStringList{"app-control", "--action", "set-tool-privacy-category", "--privacy-category", "tokens",
                         "--privacy-enabled", "false", "--expected-privacy-enabled", "true"}));
  EXPECT_EQ(privacySaveArguments({std::nullopt, true}, false),
            (QStringList{"app-control", "--action", "enable-tool-privacy", "--expected-tool-privacy", "false"}));
  EXPECT_EQ(privacySaveArguments({std::nullopt, false}, true),
            (QStringList{"app-control", "--action", "disable-tool-privacy", "--expected-tool-privacy", "true"}));

  const PrivacyChange master{std::nullopt, true}, tokensOff{QStringLiteral("tokens"), false};
  EXPECT_TRUE(privacySaveDone(master, 0, QJsonObject{{"toolPrivacyEnabled", true}}));
  EXPECT_FALSE(privacySaveDone(master, 0, QJsonObject{{"toolPrivacyEnabled", false}})) << "another value";
  EXPECT_FALSE(privacySaveDone(master, 0, QJsonObject{{"toolPrivacyEnabled", "true"}})) << "not a Boolean";
  EXPECT_FALSE(privacySaveDone(master, 1, QJsonObject{{"toolPrivacyEnabled", true}})) << "non-zero exit";
  EXPECT_FALSE(privacySaveDone(master, 0, std::nullopt));
  EXPECT_TRUE(privacySaveDone(tokensOff, 0, QJsonObject{{"toolPrivacyCategories", json(R"({"tokens":false})")}}));
  EXPECT_FALSE(privacySaveDone(tokensOff, 0, QJsonObject{{"toolPrivacyCategories", json(R"({"apiKeys":false})")}}));
}

TEST(ToolPrivacyRead, ActivationFeedbackTable) {
  struct Case {
    QJsonValue activation;
    const char* text;
    bool warning;
  } cases[] = {
      {"applied", "设置已保存，后台已加载。", false},
      {"stopped", "设置已保存；后台启动后加载。", false},
      {"restart_required", "设置已保存；当前后台需重启后加载。", false},
      {"upgrade_required", "设置已保存；更新后台后才能应用凭据类型设置。", true},
      {"superseded", "设置已被其他窗口更改，正在读取最新状态。", true},
      {QJsonValue::Undefined, "设置已保存；后台加载状态待确认，请重新检查。", true},
      {42, "设置已保存；后台加载状态待确认，请重新检查。", true},
      {"later", "设置已保存；后台加载状态待确认，请重新检查。", false},
  };
  for (const Case& c : cases) {
    QJsonObject reply;
    if (!c.activation.isUndefined()) reply["activation"] = c.activation;
    EXPECT_EQ(activationFeedback(reply), (PrivacyFeedback{QString::fromUtf8(c.text), c.warning})) << c.text;
  }
}

TEST(ToolPrivacyLook, StatusTable) {
  const PrivacyCategories four = *readPrivacyCategories(statusReply(true));
  PrivacyCategories other = four;
  other["tokens"] = false;
  const PrivacyLoadState loaded{true, true, four};
  struct Case {
    const char* name;
    ToolPrivacyInputs in;
    const char* status;
    bool confirmed;
  };
  auto with = [&](TriState enabled, PrivacyLoadState load, std::optional<QString> background, bool pending = false) {
    ToolPrivacyInputs in;
    in.enabled = enabled;
    in.categories = four;
    in.load = load;
    in.backgroundState = background;
    in.backgroundOperationPending = pending;
    return in;
  };
  ToolPrivacyInputs checking = with(std::nullopt, {}, "running");
  checking.checking = true;
  ToolPrivacyInputs unfinished = checking;
  unfinished.checkTimedOut = true;
  const Case cases[] = {
      {"unknown, read past watchdog", unfinished, "检查未结束", false},
      {"unknown, reading", checking, "正在检查…", false},
      {"unknown", with(std::nullopt, loaded, "running"), "待确认", false},
      {"on and loaded", with(true, loaded, "running"), "已开启", true},
      {"off and loaded", with(false, {true, false, std::nullopt}, "running"), "未开启", false},
      {"on, stopped", with(true, loaded, "stopped"), "已设置开启 · 后台已停止", false},
      {"on, rules for other categories", with(true, {true, true, other}, "running"), "已开启 · 规则待加载", false},
      {"off, backend still active", with(false, loaded, "running"), "已设置关闭 · 待后台加载", false},
      {"on, operation pending", with(true, loaded, "running", true), "已设置开启 · 后台待确认", false},
      {"on, background unknown", with(true, loaded, std::nullopt), "已设置开启 · 后台待确认", false},
      {"on, unsupported backend", with(true, {false, true, four}, "running"), "已设置开启 · 待后台加载", true},
  };
  for (const Case& c : cases) {
    const ToolPrivacyLook look = toolPrivacyLook(c.in);
    EXPECT_EQ(look.status, QString::fromUtf8(c.status)) << c.name;
    EXPECT_EQ(look.confirmed, c.confirmed) << c.name;
  }
}

TEST(ToolPrivacyLook, RecheckSuffixSwitchesAndCategoriesIndependentOfTheMaster) {
  ToolPrivacyInputs in;
  in.enabled = false;
  in.categories = *readPrivacyCategories(statusReply(false, R"({"passwords":true,"tokens":false,"apiKeys":true,"privateKeys":true})"));
  in.checking = true;
  ToolPrivacyLook look = toolPrivacyLook(in);
  EXPECT_EQ(look.status, "已设置关闭 · 后台待确认") << "a known state keeps its text while rechecking";
  EXPECT_EQ(look.accessibilityLabel, "工具结果脱敏：已设置关闭 · 后台待确认（上次检查，正在复查） · 查看详情与配置…");
  EXPECT_FALSE(look.switchEnabled);
  EXPECT_EQ(look.categorySwitches["passwords"], (CategorySwitchLook{true, false}));

  in.checking = false;
  look = toolPrivacyLook(in);
  EXPECT_TRUE(look.switchEnabled);
  EXPECT_FALSE(look.switchOn);
  EXPECT_EQ(look.categorySwitches["passwords"], (CategorySwitchLook{true, true})) << "on while the master is off";
  EXPECT_EQ(look.categorySwitches["tokens"], (CategorySwitchLook{false, true}));

  in.enabled.reset();
  in.checking = true;
  in.categories.reset();
  look = toolPrivacyLook(in);
  EXPECT_EQ(look.accessibilityLabel, "工具结果脱敏：正在检查… · 查看详情与配置…") << "no suffix while unknown";
  for (const CategorySwitchLook& toggle : look.categorySwitches) EXPECT_EQ(toggle, (CategorySwitchLook{false, false}));
}

TEST(ToolPrivacyQueue, AChangeDuringAReadIsJudgedAgainstAFreshRead) {
  Harness h;
  h.flow->refreshToolPrivacy();
  h.flow->requestPrivacyChange({std::nullopt, false});
  EXPECT_EQ(h.feedback, "正在核对本机脱敏设置…");
  h.flow->requestPrivacyChange({QStringLiteral("tokens"), false});  // replaces the first
  ASSERT_EQ(h.calls.size(), 1u);
  h.answer(0, 0, statusReply(true));  // began before the change: dropped
  ASSERT_EQ(h.calls.size(), 2u);
  EXPECT_EQ(h.arguments(1), kStatus);
  EXPECT_FALSE(h.flow->toolPrivacyEnabled.has_value()) << "the stale reply is not applied";
  h.answer(1, 0, statusReply(true, R"({"passwords":true,"tokens":true,"apiKeys":false,"privateKeys":true})"));
  ASSERT_EQ(h.calls.size(), 3u);
  EXPECT_EQ(h.arguments(2), privacySaveArguments({QStringLiteral("tokens"), false}, true)) << "only the second change";
  EXPECT_TRUE(h.flow->savingToolPrivacy);
  EXPECT_EQ(h.flow->privacyMutationEpoch, 1);
  EXPECT_EQ(h.feedback, "正在保存本机脱敏设置…");
}

TEST(ToolPrivacyQueue, AnEqualValueRunsNothing) {
  Harness h;
  h.readAtLaunch(true);
  h.flow->requestPrivacyChange({std::nullopt, true});
  h.answer(1, 0, statusReply(true));
  EXPECT_EQ(h.calls.size(), 2u);
  EXPECT_EQ(h.feedback, "本机设置已经是所选状态。");
  EXPECT_FALSE(h.warning);
}

TEST(ToolPrivacyQueue, UnreadableCategoriesEndACategoryChangeWithTheCannotReadWarning) {
  Harness h;
  h.flow->requestPrivacyChange({QStringLiteral("passwords"), false});
  h.answer(0, 0, statusReply(true, R"({"passwords":true,"tokens":true,"apiKeys":true,"privateKeys":true,"x":true})"),
           QStringLiteral("UPDATE_FAILED"));
  EXPECT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.feedback, "无法读取本机脱敏设置（UPDATE_FAILED）；未修改设置，请检查连接配置后重试。");
  EXPECT_TRUE(h.warning);
  EXPECT_TRUE(h.flow->toolPrivacyEnabled == true) << "the master switch is still read";
  EXPECT_FALSE(h.flow->toolPrivacyCategories.has_value());
}

TEST(ToolPrivacyQueue, BusySheetOrSavingRefusesAndTheJudgedChangeEndsWhenBusy) {
  Harness h;
  h.readAtLaunch(true);
  h.sheet = true;
  h.flow->requestPrivacyChange({std::nullopt, false});
  EXPECT_EQ(h.calls.size(), 1u);
  EXPECT_FALSE(h.flow->pendingPrivacyChange.has_value());
  h.sheet = false;
  h.flow->requestPrivacyChange({std::nullopt, false});
  h.updating = true;  // the launcher became busy while the read ran
  h.answer(1, 0, statusReply(true));
  EXPECT_EQ(h.calls.size(), 2u);
  EXPECT_EQ(h.feedback, "请先完成当前操作，再切换脱敏设置。");
}

TEST(ToolPrivacyQueue, ChangedElsewhereAndUnconfirmedSavesReadAgain) {
  struct Case {
    std::int32_t status;
    QJsonObject reply;
    QString code;
    const char* feedback;
  } cases[] = {
      {1, {}, "PRIVACY_POLICY_CHANGED", "脱敏设置已被其他窗口更改，本次没有覆盖。请查看最新状态后重新选择。"},
      {1, {}, "UPDATE_FAILED", "脱敏设置未确认保存（UPDATE_FAILED）。请重新检查状态。"},
      {0, {{"toolPrivacyEnabled", true}}, "", "脱敏设置未确认保存（APP_CONTROL_UNCONFIRMED）。请重新检查状态。"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.readAtLaunch(true);
    h.flow->requestPrivacyChange({std::nullopt, false});
    h.answer(1, 0, statusReply(true));
    h.answer(2, c.status, c.reply, c.code);
    EXPECT_EQ(h.feedback, QString::fromUtf8(c.feedback));
    EXPECT_TRUE(h.warning);
    ASSERT_EQ(h.calls.size(), 4u) << c.feedback;
    EXPECT_EQ(h.arguments(3), kStatus);
    EXPECT_TRUE(h.flow->toolPrivacyEnabled == true) << "the stored state stays as read";
    EXPECT_EQ(h.backgroundChecks, 0);
  }
}

TEST(ToolPrivacyQueue, OnlyAppliedOrSupersededTakesTheLoadState) {
  for (const char* activation : {"restart_required", "applied", "superseded"}) {
    Harness h;
    h.readAtLaunch(true);
    h.flow->requestPrivacyChange({std::nullopt, false});
    h.answer(1, 0, statusReply(true));
    h.answer(2, 0,
             QJsonObject{{"toolPrivacyEnabled", false}, {"activation", activation}, {"toolPrivacyActive", false},
                         {"toolPrivacyActiveCategories", json(R"({"passwords":true})")},
                         {"toolPrivacyCategories", json(R"({"passwords":false})")}});
    EXPECT_TRUE(h.flow->toolPrivacyEnabled == false);
    EXPECT_EQ(h.flow->toolPrivacyCategories, (PrivacyCategories{{"passwords", false}})) << "taken without the key check";
    EXPECT_EQ(h.backgroundChecks, 1);
    EXPECT_EQ(h.arguments(3), kStatus);
    if (QLatin1String(activation) == QLatin1String("restart_required")) {
      EXPECT_FALSE(h.load.has_value()) << "the backend's load state stays as it was";
    } else {
      ASSERT_TRUE(h.load.has_value()) << activation;
      EXPECT_TRUE(h.load->supported == true);
      EXPECT_TRUE(h.load->active == false);
      EXPECT_EQ(h.load->activeCategories, (PrivacyCategories{{"passwords", true}}));
    }
  }
}

TEST(ToolPrivacyQueue, TheWatchdogDropsAQueuedChangeAndTheLateReplyStillLands) {
  Harness h;
  h.flow->requestPrivacyChange({std::nullopt, false});
  h.scheduler.advance(9.9);
  EXPECT_FALSE(h.flow->toolPrivacyCheckTimedOut);
  h.scheduler.advance(0.2);
  EXPECT_TRUE(h.flow->toolPrivacyCheckTimedOut);
  EXPECT_FALSE(h.flow->pendingPrivacyChange.has_value());
  EXPECT_EQ(h.feedback, "脱敏设置检查尚未结束，请等待原检查完成后再操作。");
  h.flow->requestPrivacyChange({std::nullopt, false});
  EXPECT_EQ(h.feedback, "上一次脱敏设置检查尚未结束，请等待原检查完成。");
  EXPECT_FALSE(h.flow->pendingPrivacyChange.has_value());
  h.flow->refreshToolPrivacy();
  EXPECT_EQ(h.calls.size(), 1u) << "no second read before the late reply";
  h.answer(0, 0, statusReply(true));
  EXPECT_TRUE(h.flow->toolPrivacyEnabled == true);
  EXPECT_EQ(h.calls.size(), 1u) << "nothing saved";
}

TEST(ToolPrivacyQueue, TheHomeToggleOnlyReadsWhileUnknown) {
  Harness h;
  h.flow->flightTogglePrivacy();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_FALSE(h.flow->pendingPrivacyChange.has_value());
  h.answer(0, 0, statusReply(false));
  h.flow->flightTogglePrivacy();
  EXPECT_EQ(h.flow->pendingPrivacyChange, (PrivacyChange{std::nullopt, true}));
}
