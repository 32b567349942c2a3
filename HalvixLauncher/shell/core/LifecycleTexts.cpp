#include "shell/core/LifecycleTexts.h"

#include <initializer_list>

namespace {

struct CodeSentence {
  std::initializer_list<const char*> codes;
  const char* sentence;
};

const char* lookUp(std::initializer_list<CodeSentence> table, const QString& code) {
  for (const CodeSentence& row : table) {
    for (const char* known : row.codes) {
      if (code == QLatin1String(known)) return row.sentence;
    }
  }
  return nullptr;
}

const char* updateSentence(const QString& code) {
  return lookUp(
      {
          {{"RELEASE_UNAVAILABLE"}, "暂时无法连接正式更新渠道，请检查网络后重试。"},
          {{"RELEASE_TARGET_UNAVAILABLE"}, "暂未提供此 Mac 的正式更新包，请稍后重试。"},
          {{"RELEASE_SIGNATURE_INVALID", "RELEASE_HASH_MISMATCH"}, "更新包未通过安全校验。请等待新的正式更新包。"},
          {{"RELEASE_DOWNLOAD_FAILED", "RELEASE_SIZE_MISMATCH", "RELEASE_EXTRACT_FAILED"},
           "更新下载未完成或大小不符；未完成的下载已清理，请重试。"},
          {{"RELEASE_INDEX_INVALID"}, "更新清单无法解析，请稍后重试。"},
          {{"ALREADY_RUNNING"}, "另一项更新或后台操作正在进行，请稍后再试。"},
          {{"UPDATE_SERVICE_REGISTERED", "UPDATE_AGENT_RUNNING", "UPDATE_APP_ACTIVE"},
           "当前连接或任务仍在使用原版本。请完成任务后按 CLI 提示处理原服务。"},
          {{"UPDATE_TARGET_INVALID", "UPDATE_CONFIG_LOCATION_INVALID"},
           "当前安装配置未确认。请通过 CLI 指定已有连接的配置和安装目录。"},
          {{"APP_CONTROL_BUSY", "APP_CONTROL_CLOUD_PENDING", "APP_CONTROL_APP_ACTIVE", "APP_CONTROL_EXECUTION_UNCONFIRMED"},
           "后台仍有任务或未确认的操作，请完成后再次检查更新。"},
          {{"APP_CONTROL_UPGRADE_REQUIRED", "APP_CONTROL_TRANSPORT_UNSUPPORTED"},
           "当前后台无法确认安全更新，请检查连接状态后重试。"},
      },
      code);
}

const char* lifecycleSentence(const QString& code) {
  return lookUp(
      {
          {{"APP_CONTROL_BUSY", "APP_CONTROL_APP_ACTIVE", "APP_CONTROL_EXECUTION_UNCONFIRMED", "APP_CONTROL_CLOUD_PENDING"},
           "后台未能确认可以停止（任务、会话或回执仍在占用，或此后台版本不支持直接重启）；后台已保留。可以再试一次，或先更新后台版本。"},
          {{"APP_CONTROL_OLD_GENERATION_ACTIVE"}, "此连接还有旧版后台运行。请先确认旧版排空并退出；当前后台已保留。"},
          {{"APP_CONTROL_UPGRADE_REQUIRED", "APP_CONTROL_TRANSPORT_UNSUPPORTED"}, "当前后台尚不支持此操作，请先更新；后台已保留。"},
          {{"DESKTOP_CONSENT_PENDING"},
           "上一次系统授权请求的结果尚未确认；后台已安全停止并保留停止回执。请先核对原授权，再点“启动”恢复，勿重复发起。"},
          {{"GENERATION_CHANGED"}, "后台版本在操作中发生变化；后台已安全停止并保留停止回执。请重新检查后再恢复。"},
          {{"CONFIG_PRESERVED"}, "桌面控制能力未确认写入，后台保持停止。请重新检查后再试，未重复启动旧能力。"},
          {{"ALREADY_RUNNING"}, "另一项后台检查或更新尚未结束，请稍后再操作。"},
          {{"APP_CONTROL_QUITTING"}, "上次退出仍在停止当前连接，请稍后重新检查。"},
      },
      code);
}

}  // namespace

QString fullWidthParenthesised(const QString& code) { return QStringLiteral("（") + code + QStringLiteral("）"); }

QString updateErrorMessage(const QString& code, bool installing) {
  if (const char* sentence = updateSentence(code)) return QString::fromUtf8(sentence);
  return installing ? QStringLiteral("更新未确认完成。请用 CLI 查看状态，勿强制停止任务或重复安装。")
                    : QStringLiteral("检查更新失败，请检查网络后重试。");
}

QString updateErrorLine(const QString& code, bool installing) {
  return updateErrorMessage(code, installing) + fullWidthParenthesised(code);
}

QString updateErrorSummary(bool installing) {
  return installing ? QStringLiteral("更新未完成") : QStringLiteral("检查未完成");
}

QString lifecycleErrorLine(const QString& code) {
  const char* sentence = lifecycleSentence(code);
  return (sentence ? QString::fromUtf8(sentence)
                   : QStringLiteral("后台操作状态待确认，请到控制台检查原连接。勿强制退出或重复重启。")) +
         fullWidthParenthesised(code);
}

InterruptionQuestion interruptionQuestion(std::int64_t requests, std::int64_t appSessions) {
  const QString verb = QStringLiteral("重启");
  QStringList parts;
  if (requests >= 1) parts << QStringLiteral("请求 %1 项").arg(requests);
  if (appSessions >= 1) parts << QStringLiteral("App 会话 %1 个").arg(appSessions);
  const QString summary = parts.isEmpty() ? QStringLiteral("仍有任务在执行")
                                          : QStringLiteral("有") + parts.join(QStringLiteral("、")) + QStringLiteral("进行中");
  return {QStringLiteral("仍要") + verb + QStringLiteral("吗？"),
          summary + QStringLiteral("。") + verb +
              QStringLiteral("会中断它们：不取消、不重放，原请求和回执保留，结果显示“异常：执行状态待确认”。"),
          QStringLiteral("仍然") + verb};
}

UninstallQuestion uninstallQuestion() {
  return {QStringLiteral("卸载连接并清理？"),
          QStringLiteral("将停止当前后台服务、解除云端设备绑定，并清理属于此安装的浏览器宿主、Shell 路径和应用快捷方式。进行中的"
                         "任务可能中断。程序文件与历史记录会保留，需要时可手动删除；如果服务或配置被其他连接共享，清理会暂停。")};
}

QString uninstallIncompleteLine(std::int32_t status, const QString& code, const QStringList& preserved) {
  if (!preserved.isEmpty()) {
    const QString kept = preserved.join(QStringLiteral("、"));
    // The backend's "left" sentence holds only when the command itself succeeded.
    if (status == 0) return QStringLiteral("连接已退出，但部分外部配置无法确认归属，已保留：") + kept + QStringLiteral("。");
    return QStringLiteral("清理未完全确认") + fullWidthParenthesised(code) +
           QStringLiteral("；无法确认归属的外部配置已保留：") + kept + QStringLiteral("。");
  }
  return QStringLiteral("清理未完全确认") + fullWidthParenthesised(code) +
         QStringLiteral("；请检查网络、共享连接和原安装记录。");
}
