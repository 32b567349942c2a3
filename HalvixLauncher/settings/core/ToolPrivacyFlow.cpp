#include "settings/core/ToolPrivacyFlow.h"

ToolPrivacyFlow::ToolPrivacyFlow(CheckScheduler& scheduler, ToolPrivacyFlowView view)
    : scheduler(scheduler), view(std::move(view)), alive(std::make_shared<ToolPrivacyFlow*>(this)) {}

ToolPrivacyFlow::~ToolPrivacyFlow() {
  *alive = nullptr;
  if (watchdog) scheduler.cancel(*watchdog);
}

void ToolPrivacyFlow::refreshToolPrivacy() {
  if (checkingToolPrivacy || view.updating() || savingToolPrivacy) return;
  checkingToolPrivacy = true;
  toolPrivacyCheckTimedOut = false;
  view.show();
  const std::weak_ptr<ToolPrivacyFlow*> weak = alive;
  watchdog = scheduler.after(watchdogSeconds, [weak] {
    if (auto self = weak.lock(); self && *self) (*self)->watchdogFired();
  });
  view.run(privacyStatusArguments(),
           [weak](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
             if (auto self = weak.lock(); self && *self) (*self)->takeStatus(status, reply, code);
           });
}

void ToolPrivacyFlow::watchdogFired() {
  watchdog.reset();
  if (!checkingToolPrivacy) return;
  toolPrivacyCheckTimedOut = true;
  toolPrivacyEnabled.reset();
  if (pendingPrivacyChange) {
    pendingPrivacyChange.reset();
    view.feedback(privacy_text::watchdogDropped, true);
  }
  view.show();
  view.updatePermissionHint();
}

void ToolPrivacyFlow::takeStatus(std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
  if (watchdog) scheduler.cancel(*watchdog);
  watchdog.reset();
  checkingToolPrivacy = false;
  toolPrivacyCheckTimedOut = false;
  if (toolPrivacyRefreshAfterCurrent) {
    // The change came after this read began: judge it against a fresh one.
    toolPrivacyRefreshAfterCurrent = false;
    if (!view.updating()) refreshToolPrivacy();
    return;
  }
  if (status != 0 || !reply) {
    toolPrivacyEnabled.reset();
    toolPrivacyCategories.reset();
  } else {
    toolPrivacyEnabled = reply::triState(*reply, QStringLiteral("toolPrivacyEnabled"));
    toolPrivacyCategories = readPrivacyCategories(*reply);
  }
  view.updatePermissionHint();
  if (!pendingPrivacyChange) return;
  const PrivacyChange change = *pendingPrivacyChange;
  pendingPrivacyChange.reset();
  TriState current;
  if (change.category) {
    if (toolPrivacyCategories && toolPrivacyCategories->contains(*change.category))
      current = toolPrivacyCategories->value(*change.category);
  } else {
    current = toolPrivacyEnabled;
  }
  if (!current) {
    view.feedback(privacy_text::cannotRead(code), true);
  } else if (view.updating() || savingToolPrivacy || view.sheetAttached()) {
    view.feedback(privacy_text::busy, true);
  } else if (*current != change.enabled) {
    savePrivacyChange(change, *current);
  } else {
    view.feedback(privacy_text::unchanged, false);
  }
}

void ToolPrivacyFlow::requestPrivacyChange(const PrivacyChange& change) {
  if (view.updating() || savingToolPrivacy || view.sheetAttached()) {
    view.show();
    return;
  }
  if (checkingToolPrivacy && toolPrivacyCheckTimedOut) {
    view.feedback(privacy_text::stillChecking, true);
    view.show();
    return;
  }
  pendingPrivacyChange = change;
  view.feedback(privacy_text::checkingChange, false);
  view.show();
  if (!checkingToolPrivacy) {
    refreshToolPrivacy();
  } else {
    toolPrivacyRefreshAfterCurrent = true;
  }
}

void ToolPrivacyFlow::flightTogglePrivacy() {
  if (!toolPrivacyEnabled) {
    refreshToolPrivacy();
    return;
  }
  requestPrivacyChange({std::nullopt, !*toolPrivacyEnabled});
}

void ToolPrivacyFlow::savePrivacyChange(const PrivacyChange& change, bool expected) {
  savingToolPrivacy = true;
  view.updatePermissionHint();
  ++privacyMutationEpoch;
  if (checkingToolPrivacy) toolPrivacyRefreshAfterCurrent = true;
  view.feedback(privacy_text::saving, false);
  view.show();
  const std::weak_ptr<ToolPrivacyFlow*> weak = alive;
  view.run(privacySaveArguments(change, expected),
           [weak, change](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
             if (auto self = weak.lock(); self && *self) (*self)->takeSave(change, status, reply, code);
           });
}

void ToolPrivacyFlow::takeSave(const PrivacyChange& change, std::int32_t status, const std::optional<CliReply>& reply,
                               const QString& code) {
  savingToolPrivacy = false;
  if (privacySaveDone(change, status, reply)) {
    if (!change.category) {
      toolPrivacyEnabled = change.enabled;
      // Taken without the key check of a read; the next read checks again.
      if (auto categories = privacyCategoryMap(*reply, QStringLiteral("toolPrivacyCategories")))
        toolPrivacyCategories = categories;
    }
    if (activationLoaded(*reply)) {
      view.takeLoadState({true, reply::triState(*reply, QStringLiteral("toolPrivacyActive")),
                          privacyCategoryMap(*reply, QStringLiteral("toolPrivacyActiveCategories"))});
    }
    const PrivacyFeedback feedback = activationFeedback(*reply);
    view.feedback(feedback.text, feedback.warning);
    view.show();
    refreshToolPrivacy();
    view.refreshBackgroundState();
  } else {
    if (code == QLatin1String("PRIVACY_POLICY_CHANGED")) {
      view.feedback(privacy_text::changedElsewhere, true);
    } else {
      view.feedback(privacy_text::unconfirmedSave(status != 0 ? code : QStringLiteral("APP_CONTROL_UNCONFIRMED")), true);
    }
    view.show();
    refreshToolPrivacy();
  }
  view.updatePermissionHint();
}
