#pragma once
// The development server's traffic rate and scenario as last confirmed, and what each "/__dev/control"
// answer makes of them. A reply changes the confirmed values only when it is accepted; every failure keeps
// them, so the choosers fall back to what the server last said.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct FlightSandboxScenario {
  QString id;
  QString label;
  friend bool operator==(const FlightSandboxScenario&, const FlightSandboxScenario&) = default;
};

class FlightSandboxControl {
 public:
  static inline const QStringList kRates{"paused", "low", "normal", "high", "burst"};
  static inline const QStringList kRateTitles{"暂停", "低速", "正常", "高速", "突发"};
  static inline const QString kPath = QStringLiteral("/__dev/control");
  static inline const QString kConnecting = QStringLiteral("连接本地模拟后端…");
  static inline const QString kUnavailable = QStringLiteral("模拟后端不可用，请重新选择强度重试");
  static inline const QString kChangingRate = QStringLiteral("正在调整…");
  static inline const QString kChangingScenario = QStringLiteral("正在切换场景…");

  QString rate = QStringLiteral("normal");
  std::vector<FlightSandboxScenario> scenarios;
  QString scenario;

  struct Outcome {
    bool accepted = false;
    // The scenario list was replaced by the reply's.
    bool scenariosReplaced = false;
    QString status;
  };
  // Takes the server's answer (the object only with a 200 reply).
  Outcome take(const std::optional<QJsonObject>& reply, int status);

  // The choosers' selections for the confirmed values (-1: nothing to select).
  int rateIndex() const { return int(kRates.indexOf(rate)); }
  int scenarioIndex() const;
  // The status line for the confirmed rate.
  QString statusText() const;
};
