#include "library/LibraryListAccessible.h"

#include "library/LibraryList.h"
#include "library/core/MachineLibraryCore.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <map>

namespace {

// One box or title of a row.
class LibraryControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit LibraryControlAccessible(LibraryList* list) : list(list) {}

  bool isValid() const override { return !list.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list ? list->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return name;
    if (kind == QAccessible::Description) return description;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!list) return {};
    return QRect(list->mapToGlobal(area.topLeft()), area.size());
  }
  QAccessible::Role role() const override { return control.part == LibraryList::Part::box ? QAccessible::CheckBox : QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.disabled = !enabled;
    s.focusable = enabled;
    s.focused = list && list->hasFocus() && list->focusedControl() == control;
    if (control.part == LibraryList::Part::box) {
      s.checkable = true;
      s.checked = check == Qt::Checked;
      s.checkStateMixed = check == Qt::PartiallyChecked;
    } else {
      s.expandable = true;
      s.expanded = expanded;
      s.collapsed = !expanded;
    }
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    if (!enabled) return {};
    return {control.part == LibraryList::Part::box ? toggleAction() : pressAction()};
  }
  void doAction(const QString& action) override {
    if (list && actionNames().contains(action)) list->press(control);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  LibraryList::Focus control;
  QString name, description;
  QRect area;
  Qt::CheckState check = Qt::Unchecked;
  bool enabled = true;
  bool expanded = false;

 private:
  QPointer<LibraryList> list;
};

class LibraryListAccessible : public QAccessibleWidget {
 public:
  explicit LibraryListAccessible(LibraryList* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~LibraryListAccessible() override {
    for (const auto& [key, id] : cache) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return int(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto all = children();
    return index >= 0 && index < int(all.size()) ? all[size_t(index)] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto all = children();
    const auto found = std::find(all.begin(), all.end(), child);
    return found == all.end() ? -1 : int(found - all.begin());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (QAccessibleInterface* element : children()) {
      if (element->rect().contains(x, y)) return element;
    }
    return nullptr;
  }

 private:
  LibraryList* list() const { return static_cast<LibraryList*>(widget()); }

  LibraryControlAccessible* element(const LibraryList::Focus& control, std::map<std::pair<int, int>, QAccessible::Id>& kept) const {
    const std::pair<int, int> key{control.row, int(control.part)};
    LibraryControlAccessible* element = nullptr;
    if (const auto found = cache.find(key); found != cache.end()) {
      element = static_cast<LibraryControlAccessible*>(QAccessible::accessibleInterface(found->second));
      kept[key] = found->second;
    }
    if (!element) {
      element = new LibraryControlAccessible(list());
      kept[key] = QAccessible::registerAccessibleInterface(element);
    }
    element->control = control;
    return element;
  }

  // The controls of the rows on screen, made afresh on every request; those of rows gone from sight are dropped.
  std::vector<QAccessibleInterface*> children() const {
    LibraryList* view = list();
    MachineLibraryCore& rules = view->rules();
    std::map<std::pair<int, int>, QAccessible::Id> kept;
    std::vector<QAccessibleInterface*> result;
    const QRect shown = view->visibleRegion().boundingRect();
    for (int row = std::max(0, view->rowAt(shown.top())); row >= 0 && row < view->rowCount(); ++row) {
      const QRect area = view->rowRect(row);
      if (area.top() > shown.bottom()) break;
      auto* box = element({row, LibraryList::Part::box}, kept);
      box->area = view->checkBoxRect(row);
      if (rules.isHeading(row)) {
        const LibraryHeadingCell cell = rules.headingCell(row);
        box->name = cell.checkboxLabel;
        box->check = cell.check;
        box->enabled = cell.checkEnabled;
        auto* title = element({row, LibraryList::Part::title}, kept);
        title->name = cell.accessibleLabel;
        title->description = cell.tooltip;
        title->area = view->titleRect(row);
        title->expanded = cell.expanded;
        result.push_back(box);
        result.push_back(title);
      } else {
        const LibraryEntryCell cell = rules.entryCell(row);
        box->name = cell.checkboxLabel;
        box->description = cell.title + QStringLiteral("：") + cell.detail;
        box->check = cell.checked ? Qt::Checked : Qt::Unchecked;
        box->enabled = cell.checkEnabled;
        result.push_back(box);
      }
    }
    for (const auto& [key, id] : cache) {
      if (!kept.count(key)) QAccessible::deleteAccessibleInterface(id);
    }
    cache = std::move(kept);
    return result;
  }

  mutable std::map<std::pair<int, int>, QAccessible::Id> cache;
};

}  // namespace

QAccessibleInterface* libraryListAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("LibraryList") && object && object->isWidgetType())
    return new LibraryListAccessible(static_cast<LibraryList*>(object));
  return nullptr;
}
