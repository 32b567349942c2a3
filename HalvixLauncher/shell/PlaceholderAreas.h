#pragma once
// Stand-ins for the areas a test or a shot leaves out: every call does nothing, and every page is an empty page
// that shows its title. The pairing stand-in builds the relay's real card, so it stands with it
// (relay/PlaceholderPairing.h).
#include "shell/LauncherAreas.h"

#include <QPointer>
#include <QWidget>

class KitLabel;

// An empty page with its title at the top.
class PlaceholderPage : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
  QString title() const;
  void setTitle(const QString& title);

 private:
  KitLabel* titleField;
};

class PlaceholderFlightHome : public FlightHomeArea {
 public:
  QWidget* makeFlightHome(QWidget* parent) override;
};

// Until the settings pages land, their rows read as being checked.
class PlaceholderMachineSettings : public MachineSettingsArea {
 public:
  explicit PlaceholderMachineSettings(LauncherHost& host) : host(host) {}
  QWidget* makeToolPrivacyPage(QWidget* parent) override;
  void showPermissions(const std::optional<QJsonObject>& document, bool pending) override;
  void showXcodePermission() override;
  void showMobileStatus() override;
  void showBrowserStatus() override;

 private:
  LauncherHost& host;
};

class PlaceholderHistory : public LocalHistoryArea {
 public:
  PlaceholderHistory();
  ~PlaceholderHistory() override;
  QWidget* view() override { return page; }
  QWidget* sidebarTree() override { return tree; }

 private:
  QPointer<QWidget> page;
  QPointer<QWidget> tree;
};

class PlaceholderPlans : public LocalPlansArea {
 public:
  PlaceholderPlans();
  ~PlaceholderPlans() override;
  QWidget* view() override { return page; }

 private:
  QPointer<QWidget> page;
};

class PlaceholderMachineLibrary : public MachineLibraryArea {
 public:
  PlaceholderMachineLibrary();
  ~PlaceholderMachineLibrary() override;
  QWidget* view() override { return page; }
  void activate(const QString& kind) override;

 private:
  QPointer<PlaceholderPage> page;
};
