#pragma once
// The redaction settings' change queue: a change waits for a read that began after it, is judged against that
// read, and is saved with the read's value as the expectation so a change made elsewhere is never overwritten.
// One read and one save at a time; a read past its 10 s watchdog keeps running and is still applied.
#include "settings/core/CheckScheduler.h"
#include "settings/core/ToolPrivacyRules.h"
#include "settings/core/CliRun.h"

#include <functional>
#include <memory>

// What the flow reaches outside itself; the controller wires each to the launcher.
struct ToolPrivacyFlowView {
  CliRun run;
  std::function<bool()> updating = [] { return false; };
  std::function<bool()> sheetAttached = [] { return false; };
  std::function<void()> show = [] {};
  std::function<void(const std::optional<QString>& text, bool warning)> feedback = [](const auto&, bool) {};
  std::function<void()> updatePermissionHint = [] {};
  std::function<void()> refreshBackgroundState = [] {};
  // A loaded save hands the backend's load state from its reply.
  std::function<void(const PrivacyLoadState&)> takeLoadState = [](const PrivacyLoadState&) {};
};

class ToolPrivacyFlow {
 public:
  static constexpr double watchdogSeconds = 10.0;

  ToolPrivacyFlow(CheckScheduler& scheduler, ToolPrivacyFlowView view);
  ~ToolPrivacyFlow();

  void refreshToolPrivacy();
  void requestPrivacyChange(const PrivacyChange& change);
  // The master switch from the home page: an unknown state only reads.
  void flightTogglePrivacy();

  TriState toolPrivacyEnabled;
  std::optional<PrivacyCategories> toolPrivacyCategories;
  bool checkingToolPrivacy = false, toolPrivacyCheckTimedOut = false, savingToolPrivacy = false;
  bool toolPrivacyRefreshAfterCurrent = false;
  std::optional<PrivacyChange> pendingPrivacyChange;
  int privacyMutationEpoch = 0;

 private:
  void takeStatus(std::int32_t status, const std::optional<CliReply>& reply, const QString& code);
  void savePrivacyChange(const PrivacyChange& change, bool expected);
  void takeSave(const PrivacyChange& change, std::int32_t status, const std::optional<CliReply>& reply,
                const QString& code);
  void watchdogFired();

  CheckScheduler& scheduler;
  ToolPrivacyFlowView view;
  std::optional<CheckScheduler::TimerId> watchdog;
  // Completions that arrive after the flow is gone do nothing.
  std::shared_ptr<ToolPrivacyFlow*> alive;
};
