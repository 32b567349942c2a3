// The topology diagram on its own, 1000 x 620, with snapshots the real parser makes of the fake relay's
// scenario files: empty (idle and searching), live traffic mid-flight, an open card with rows and group cards,
// reconnecting and offline. The diagram runs on its own stepped clocks with motion, so packets are caught in
// flight.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "ShotView.h"
#include "TopologyScenario.h"
#include "relay/core/TopologyParser.h"
#include "topology/FlightTopology.h"

namespace {

struct TopologyLook {
  bool cards = true;
  FlightRelayState relay = FlightRelayState::connected;
  bool traffic = false;
  bool focused = false;
};

// Holds the diagram with its model and defaults; the view goes first.
class TopologyShotRoot : public QWidget {
 public:
  explicit TopologyShotRoot(const TopologyLook& look)
  {
    FlightTopologyModel::Environment env;
    env.mediaTime = [this] { return media; };
    env.now = [this] { return wall; };
    env.random = [] { return 0.5; };
    env.motionAllowed = [] { return true; };
    env.hostName = [] { return QStringLiteral("studio-mac"); };
    model = std::make_unique<FlightTopologyModel>(settings, false, env);
    view = new FlightTopology(*model, settings, this);
    // Rendered offscreen, the diagram counts as seen so its packets stay in flight.
    model->setAnimationVisibility([] { return true; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    resize(1000, 620);
    model->setViewSize(1000, 620);

    if (look.cards) {
      QJsonObject document = scenarioTopology(QStringLiteral("diagram"));
      if (look.focused) {
        QJsonArray bindings = document["bindings"].toArray();
        bindings.append(QJsonObject{{"id", "b-docs"}, {"machineId", "m-studio"}, {"kind", "folder"},
                                    {"label", "docs/<design> & notes"}, {"state", "idle"}});
        document["bindings"] = bindings;
      }
      if (auto snapshot = parseTopologyDocument(document, document["selfMachineId"].toString(), 0))
        model->setSnapshot(*snapshot);
    }
    view->setRelayState(look.relay);
    if (look.focused) {
      for (const StarNode& node : model->positioned().nodes) {
        if (node.id == QLatin1String("m-studio") || node.id == QLatin1String("z"))
          view->openNode(node);
      }
      model->recordCompletedWrite(QStringLiteral("b-site"), QStringLiteral("w1"), wall);
    }
    if (look.traffic) {
      const struct {
        const char* conversation;
        const char* binding;
        const char* call;
        const char* phase;
        double after;
      } calls[] = {{"c1", "b-site", "s1", "received", 0},   {"c2", "b-shell", "s2", "received", 0.1},
                   {"c4", "b-api", "s3", "received", 0.2},  {"c1", "b-site", "s4", "received", 0.3},
                   {"c1", "b-site", "s5", "received", 0.32}, {"c1", "b-site", "s6", "received", 0.34},
                   {"c2", "b-shell", "s2", "error", 0.45},  {"c4", "b-api", "s3", "returned", 0.5}};
      double at = 0;
      for (const auto& call : calls) {
        step(call.after - at);
        at = call.after;
        model->receive(call.conversation, call.binding, "read", call.phase, std::nullopt, QString(), call.call,
                       std::nullopt, wall);
      }
      step(0.35);
    }
  }

  ~TopologyShotRoot() override { delete view; }

  void step(double seconds)
  {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      media += 1.0 / 60;
      wall += 1.0 / 60;
      model->tick(true);
    }
  }

  QTemporaryDir folder;
  QSettings settings{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
  double media = 1000;
  FlightTime wall = 1'772'359'200;  // the scenarios' "now"
  std::unique_ptr<FlightTopologyModel> model;
  FlightTopology* view = nullptr;
};

ShotView topologyView(const QString& name, const QString& description, TopologyLook look)
{
  return {name, description, [look] { return Shot{new TopologyShotRoot(look), {}, true}; }};
}

// Two empty diagrams side by side: waiting and searching.
Shot emptyShot()
{
  auto* root = new ShotCanvas;
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (FlightRelayState relay : {FlightRelayState::idle, FlightRelayState::searching}) {
    TopologyLook look;
    look.cards = false;
    look.relay = relay;
    auto* diagram = new TopologyShotRoot(look);
    diagram->setFixedSize(1000, 620);
    diagram->model->setViewSize(1000, 620);
    diagram->step(0.3);
    layout->addWidget(diagram);
  }
  root->resize(1000, 1240);
  return {root, {}, true};
}

} // namespace

QList<ShotView> topologyViews()
{
  return {
      {QStringLiteral("topology-empty"), QStringLiteral("diagram without cards: idle (top) and searching (bottom)"),
       emptyShot},
      topologyView(QStringLiteral("topology-live"), QStringLiteral("connected, calls and effects mid-flight"),
                   {true, FlightRelayState::connected, true, false}),
      topologyView(QStringLiteral("topology-focused"), QStringLiteral("an open client and machine card with rows and group cards"),
                   {true, FlightRelayState::connected, false, true}),
      topologyView(QStringLiteral("topology-reconnecting"), QStringLiteral("relay reconnecting"),
                   {true, FlightRelayState::reconnecting, false, false}),
      topologyView(QStringLiteral("topology-offline"), QStringLiteral("relay offline"),
                   {true, FlightRelayState::offline, false, false}),
  };
}
