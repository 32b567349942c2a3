#include "topology/FlightTopologyAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>
#include <memory>

#include "topology/FlightTopology.h"

namespace {

// One card or row: a button with a label, a screen rectangle and a press action.
class StarAccessibleNode : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit StarAccessibleNode(QObject* diagram) : diagram_(diagram) {}

  bool isValid() const override { return !diagram_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override
  {
    auto* view = qobject_cast<QWidget*>(diagram_.data());
    return view ? view->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(diagram_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? label : QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return screenRect; }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override { return {}; }
  void* interface_cast(QAccessible::InterfaceType type) override
  {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override
  {
    if (name == pressAction() && activate)
      activate();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  QString label;
  QRect screenRect;
  std::function<void()> activate;

 private:
  QPointer<QObject> diagram_;
};

class FlightTopologyAccessible : public QAccessibleWidget {
 public:
  explicit FlightTopologyAccessible(FlightTopology* view) : QAccessibleWidget(view, QAccessible::Grouping) {}
  ~FlightTopologyAccessible() override
  {
    for (const auto& [key, id] : cache_)
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return int(children().size()); }
  QAccessibleInterface* child(int index) const override
  {
    const auto all = children();
    return index >= 0 && index < int(all.size()) ? all[std::size_t(index)] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override
  {
    const auto all = children();
    const auto found = std::find(all.begin(), all.end(), child);
    return found == all.end() ? -1 : int(found - all.begin());
  }
  QAccessibleInterface* childAt(int x, int y) const override
  {
    for (QAccessibleInterface* element : children()) {
      if (element->rect().contains(x, y))
        return element;
    }
    return nullptr;
  }

 private:
  FlightTopology* diagram() const { return static_cast<FlightTopology*>(widget()); }

  StarAccessibleNode* element(const QString& key, std::map<QString, QAccessible::Id>& kept) const
  {
    StarAccessibleNode* node = nullptr;
    if (const auto found = cache_.find(key); found != cache_.end())
      node = static_cast<StarAccessibleNode*>(QAccessible::accessibleInterface(found->second));
    if (!node) {
      node = new StarAccessibleNode(widget());
      kept[key] = QAccessible::registerAccessibleInterface(node);
    } else {
      kept[key] = cache_.at(key);
    }
    return node;
  }

  QRect screenRect(const KitRect& r) const
  {
    const QPoint origin = diagram()->mapToGlobal(QPoint(0, 0));
    return QRectF(r.x + origin.x(), r.y + origin.y(), r.width, r.height).toAlignedRect();
  }

  // Rebuilt on every request; elements of cards and rows no longer shown leave the cache.
  std::vector<QAccessibleInterface*> children() const
  {
    FlightTopology* view = diagram();
    FlightTopologyModel& model = view->model();
    const FlightLayout layout = model.positioned();
    const FlightTopologySnapshot& snapshot = model.snapshot();
    std::map<QString, QAccessible::Id> kept;
    std::vector<QAccessibleInterface*> result;
    QPointer<FlightTopology> weak(view);

    for (const StarNode& card : layout.nodes) {
      StarAccessibleNode* node =
          element((card.left ? QStringLiteral("account:") : QStringLiteral("machine:")) + card.id, kept);
      QString shown = card.name;
      if (card.left) {
        for (const FlightTopologyNode& client : snapshot.clients) {
          if (client.id == card.id) {
            if (!client.fullName.isEmpty())
              shown = client.fullName;
            break;
          }
        }
      }
      node->label = cardAccessibilityLabel(card, shown);
      node->screenRect = screenRect(card.rect);
      node->activate = [weak, id = card.id, left = card.left] {
        if (weak)
          weak->pressCard(id, left);
      };
      result.push_back(node);
    }

    const double top = layout.geometry.top, bottom = layout.geometry.bottom;
    for (const StarNode& card : layout.nodes) {
      if (!card.isFocused)
        continue;
      for (qsizetype j = 0; j < card.childIDs.size(); ++j) {
        const KitRect row = starRowRect(card, j);
        if (row.y + row.height < top || row.y > bottom)
          continue;
        const QString& rowId = card.childIDs[j];
        StarAccessibleNode* node =
            element((card.left ? QStringLiteral("conversation:") : QStringLiteral("binding:")) + rowId, kept);
        std::optional<int> inflight;
        int writes = 0;
        if (card.left) {
          for (const FlightConversation& c : snapshot.conversations) {
            if (c.id == rowId) {
              inflight = int(c.inflightCount);
              break;
            }
          }
        } else {
          writes = model.recentWriteCount(rowId);
          for (const FlightBinding& b : snapshot.bindings) {
            if (b.id == rowId) {
              inflight = int(b.inflightCount);
              break;
            }
          }
        }
        const QString text = card.children.value(j);
        node->label = rowAccessibilityLabel(card.left, text, inflight, writes);
        node->screenRect = screenRect(row);
        node->activate = [weak, left = card.left, rowId, text, valid = j < card.children.size()] {
          if (weak && valid)
            weak->pressRow(left, rowId, text);
        };
        result.push_back(node);
      }
    }

    for (const auto& [key, id] : cache_) {
      if (!kept.count(key))
        QAccessible::deleteAccessibleInterface(id);
    }
    cache_ = std::move(kept);

    if (QWidget* drawer = view->drawerView(); drawer && !model.drawer().hidden) {
      if (QAccessibleInterface* drawerInterface = QAccessible::queryAccessibleInterface(drawer))
        result.push_back(drawerInterface);
    }
    return result;
  }

  mutable std::map<QString, QAccessible::Id> cache_;
};

} // namespace

QAccessibleInterface* flightTopologyAccessibleFactory(const QString& className, QObject* object)
{
  if (className == QLatin1String("FlightTopology") && object && object->isWidgetType())
    return new FlightTopologyAccessible(static_cast<FlightTopology*>(object));
  return nullptr;
}
