#pragma once
// The tool-result redaction row of the settings page, its feedback lines and its detail page with one switch
// per credential category. The change queue and the reply rules live in ToolPrivacyFlow; this class renders
// them and routes the switches' actions.
#include "kit/CompactSwitch.h"
#include "kit/WrappingLabel.h"
#include "settings/core/ToolPrivacyFlow.h"
#include "shell/LauncherHost.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <optional>


class ToolPrivacyController : public QObject {
  Q_OBJECT

 public:
  ToolPrivacyController(LauncherHost& host, CheckScheduler& scheduler);

  QWidget* makeToolPrivacyPage(QWidget* parent);
  void showToolPrivacy();
  void showToolPrivacyFeedback(const std::optional<QString>& text, bool warning);
  void openToolPrivacyDetails();

  void refreshToolPrivacy() { flow.refreshToolPrivacy(); }
  // The row's master switch, after the click flipped it.
  void toggleToolPrivacy();
  // A category switch; `tag` is its index among the categories.
  void togglePrivacyCategory(int tag, bool on);
  void flightTogglePrivacy() { flow.flightTogglePrivacy(); }

  ToolPrivacyFlow& state() { return flow; }
  const ToolPrivacyFlow& state() const { return flow; }
  QWidget* privacyPage() const { return page; }
  // The detail page's parts, made first if they were not yet.
  WrappingLabel* detailStatus() const {
    ensurePage();
    return privacyDetailStatus;
  }
  WrappingLabel* detailFeedback() const {
    ensurePage();
    return privacyDetailFeedback;
  }
  CompactSwitch* categorySwitch(const QString& key) const {
    ensurePage();
    return privacyCategorySwitches.value(key);
  }

 private:
  ToolPrivacyInputs inputs() const;
  void buildToolPrivacyPage(QWidget& root);
  void ensurePage() const;

  struct Feedback {
    QString text;
    bool warning = false;
  };

  LauncherHost& host;
  ToolPrivacyFlow flow;
  QPointer<QWidget> page;
  QPointer<WrappingLabel> privacyDetailStatus, privacyDetailFeedback;
  QMap<QString, QPointer<CompactSwitch>> privacyCategorySwitches;
  // The last feedback line, for a detail page made after it was shown.
  std::optional<Feedback> feedback;
};
