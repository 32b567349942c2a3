#include "settings/core/ToolPrivacyRules.h"

namespace {

const QString kCategoriesKey = QStringLiteral("toolPrivacyCategories");
const QString kEnabledKey = QStringLiteral("toolPrivacyEnabled");

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

const QList<PrivacyCategorySpec>& privacyCategorySpecs() {
  static const QList<PrivacyCategorySpec> specs{
      {QStringLiteral("passwords"), QStringLiteral("密码与口令"), QStringLiteral("识别 password、passwd、passphrase 等字段")},
      {QStringLiteral("tokens"), QStringLiteral("访问令牌与会话凭据"), QStringLiteral("识别 token、Bearer、授权头和 Cookie 字段")},
      {QStringLiteral("apiKeys"), QStringLiteral("API 密钥与凭据"), QStringLiteral("识别常见 API 密钥前缀、secret 和 credential 字段")},
      {QStringLiteral("privateKeys"), QStringLiteral("私钥"), QStringLiteral("识别 PEM 私钥和 private_key 字段")},
  };
  return specs;
}

std::optional<PrivacyCategories> privacyCategoryMap(const QJsonObject& reply, const QString& key) {
  const auto entries = reply::object(reply, key);
  if (!entries) return std::nullopt;
  PrivacyCategories map;
  for (auto entry = entries->begin(); entry != entries->end(); ++entry) {
    if (!entry.value().isBool()) return std::nullopt;
    map.insert(entry.key(), entry.value().toBool());
  }
  return map;
}

std::optional<PrivacyCategories> readPrivacyCategories(const QJsonObject& reply) {
  auto map = privacyCategoryMap(reply, kCategoriesKey);
  if (!map || map->size() != privacyCategorySpecs().size()) return std::nullopt;
  for (const PrivacyCategorySpec& spec : privacyCategorySpecs()) {
    if (!map->contains(spec.key)) return std::nullopt;
  }
  return map;
}

QStringList privacyStatusArguments() {
  return {QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("privacy-status")};
}

QStringList privacySaveArguments(const PrivacyChange& change, bool expected) {
  if (change.category) {
    return {QStringLiteral("app-control"),        QStringLiteral("--action"),
            QStringLiteral("set-tool-privacy-category"), QStringLiteral("--privacy-category"),
            *change.category,                     QStringLiteral("--privacy-enabled"),
            boolText(change.enabled),             QStringLiteral("--expected-privacy-enabled"),
            boolText(expected)};
  }
  return {QStringLiteral("app-control"), QStringLiteral("--action"),
          change.enabled ? QStringLiteral("enable-tool-privacy") : QStringLiteral("disable-tool-privacy"),
          QStringLiteral("--expected-tool-privacy"), boolText(expected)};
}

bool privacySaveDone(const PrivacyChange& change, std::int32_t status, const std::optional<QJsonObject>& reply) {
  if (!reply || status != 0) return false;
  if (change.category) {
    const auto map = privacyCategoryMap(*reply, kCategoriesKey);
    return map && map->contains(*change.category) && map->value(*change.category) == change.enabled;
  }
  return reply::triState(*reply, kEnabledKey) == change.enabled;
}

PrivacyFeedback activationFeedback(const QJsonObject& reply) {
  const auto activation = reply::text(reply, QStringLiteral("activation"));
  const QString pending = QStringLiteral("设置已保存；后台加载状态待确认，请重新检查。");
  if (!activation) return {pending, true};
  if (*activation == QLatin1String("applied")) return {QStringLiteral("设置已保存，后台已加载。"), false};
  if (*activation == QLatin1String("stopped")) return {QStringLiteral("设置已保存；后台启动后加载。"), false};
  if (*activation == QLatin1String("restart_required")) return {QStringLiteral("设置已保存；当前后台需重启后加载。"), false};
  if (*activation == QLatin1String("upgrade_required"))
    return {QStringLiteral("设置已保存；更新后台后才能应用凭据类型设置。"), true};
  if (*activation == QLatin1String("superseded")) return {QStringLiteral("设置已被其他窗口更改，正在读取最新状态。"), true};
  return {pending, false};
}

bool activationLoaded(const QJsonObject& reply) {
  const QString activation = reply::textOr(reply, QStringLiteral("activation"));
  return activation == QLatin1String("applied") || activation == QLatin1String("superseded");
}

QString privacy_text::cannotRead(const QString& code) {
  return QStringLiteral("无法读取本机脱敏设置（") + code + QStringLiteral("）；未修改设置，请检查连接配置后重试。");
}

QString privacy_text::unconfirmedSave(const QString& code) {
  return QStringLiteral("脱敏设置未确认保存（") + code + QStringLiteral("）。请重新检查状态。");
}

ToolPrivacyLook toolPrivacyLook(const ToolPrivacyInputs& in) {
  const auto& C = in.categories;
  const auto& A = in.load.activeCategories;
  const bool running = in.backgroundState == QLatin1String("running");
  const bool categoriesMatch = in.enabled == true ? (C && A && *C == *A) : true;
  const bool inEffect = in.load.supported == true && in.load.active.has_value() && in.load.active == in.enabled &&
                        running && !in.backgroundOperationPending && categoriesMatch;

  ToolPrivacyLook look;
  const auto pair = [&in](const char* on, const char* off) {
    return QString::fromUtf8(in.enabled == true ? on : off);
  };
  if (!in.enabled) {
    look.status = in.checking && in.checkTimedOut ? QStringLiteral("检查未结束")
                  : in.checking                   ? QStringLiteral("正在检查…")
                                                  : QStringLiteral("待确认");
  } else if (inEffect) {
    look.status = *in.enabled ? QStringLiteral("已开启") : QStringLiteral("未开启");
  } else if (in.backgroundState == QLatin1String("stopped")) {
    look.status = pair("已设置开启 · 后台已停止", "已设置关闭 · 后台已停止");
  } else if (running && *in.enabled && in.load.active == true && !categoriesMatch) {
    look.status = QStringLiteral("已开启 · 规则待加载");
  } else if (running && !in.backgroundOperationPending) {
    look.status = pair("已设置开启 · 待后台加载", "已设置关闭 · 待后台加载");
  } else {
    look.status = pair("已设置开启 · 后台待确认", "已设置关闭 · 后台待确认");
  }
  look.confirmed = in.enabled == true && in.load.active == true && running && !in.backgroundOperationPending && C &&
                   A && *C == *A;
  const bool idle = !in.updating && !in.saving && !in.checking;
  look.switchOn = in.enabled == true;
  look.switchEnabled = in.enabled.has_value() && idle;
  look.accessibilityLabel = QStringLiteral("工具结果脱敏：") + look.status +
                            (in.enabled && (in.checkingBackground || in.checking) ? QStringLiteral("（上次检查，正在复查）")
                                                                                  : QString()) +
                            QStringLiteral(" · 查看详情与配置…");
  for (const PrivacyCategorySpec& spec : privacyCategorySpecs()) {
    const bool known = C && C->contains(spec.key);
    look.categorySwitches.insert(spec.key, {known && C->value(spec.key), known && idle});
  }
  return look;
}
