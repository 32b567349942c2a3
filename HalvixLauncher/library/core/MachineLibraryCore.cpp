#include "library/core/MachineLibraryCore.h"

#include "shell/core/ReplyFields.h"

#include <QJsonArray>

#include <limits>

using namespace library;

namespace {

const QString scanning = QStringLiteral("正在扫描本机…");
const QString stateKey = QStringLiteral("state");

QStringList libraryCommand(const QString& action) {
  return {QStringLiteral("machine-library"), QStringLiteral("--action"), action};
}

// The reply's entries of one list member, each marked with the kind (and the state when given).
void appendMarked(Entries& into, const QJsonObject& reply, const QString& member, const QString& kind,
                  const std::optional<QString>& state = std::nullopt) {
  for (const QJsonValue& value : reply::array(reply, member).value_or(QJsonArray{})) {
    if (!value.isObject()) continue;
    QJsonObject entry = value.toObject();
    entry.insert(QStringLiteral("kind"), kind);
    if (state) entry.insert(stateKey, *state);
    into.push_back(std::move(entry));
  }
}

}  // namespace

struct MachineLibraryCore::Batch {
  Entries candidates;
  size_t index = 0;
  int added = 0, failed = 0;
  QStringList failures;
};

MachineLibraryCore::MachineLibraryCore(BackendRun run, After after)
    : run_(std::move(run)), after_(std::move(after)), alive_(std::make_shared<MachineLibraryCore*>(this)) {
  updateControls();
}

MachineLibraryCore::~MachineLibraryCore() = default;

void MachineLibraryCore::attach(MachineLibraryView* view) {
  view_ = view;
  if (view_) view_->rowsReloaded(true);
  publish();
}

void MachineLibraryCore::publish() {
  if (view_) view_->pageChanged(page_);
}

// ---- Reading ---------------------------------------------------------------------------------------------

void MachineLibraryCore::read(
    const QStringList& arguments, std::function<void(MachineLibraryCore&)> onTimeout,
    std::function<void(MachineLibraryCore&, std::int32_t, const std::optional<QJsonObject>&, const QString&)> completion) {
  if (readEpoch_ == std::numeric_limits<std::int64_t>::max()) qFatal("library read epoch overflow");
  const std::int64_t epoch = ++readEpoch_;
  std::weak_ptr<MachineLibraryCore*> weak = alive_;
  // Whichever comes first, the reply or the limit, moves the epoch on; the other then finds it changed.
  after_(readLimitMs, [weak, epoch, onTimeout] {
    auto self = weak.lock();
    if (!self || (*self)->readEpoch_ != epoch) return;
    (*self)->readEpoch_ = epoch + 1;
    onTimeout(**self);
  });
  run_(arguments, [weak, epoch, completion](std::int32_t status, const std::optional<QJsonObject>& reply,
                                            const QString& code) {
    auto self = weak.lock();
    if (!self || (*self)->readEpoch_ != epoch) return;
    (*self)->readEpoch_ = epoch + 1;
    completion(**self, status, reply, code);
  });
}

void MachineLibraryCore::activate(const QString& kind) {
  kind_ = kind;
  const bool skills = kind == QLatin1String("skill");
  page_.title = skills ? QStringLiteral("Skills") : QStringLiteral("MCP");
  page_.tableAccessibleName = skills ? QStringLiteral("Skills 列表") : QStringLiteral("MCP 列表");
  page_.addSkillShown = skills;
  page_.addMcpShown = kind == QLatin1String("mcp");
  selectedRow_.reset();
  showEntries(std::nullopt, std::nullopt);
  if (busy_) return;
  hasScanned_ = true;
  refresh(std::nullopt);
}

void MachineLibraryCore::startScan() {
  busy_ = true;
  updateControls();
  page_.status = scanning;
  publish();
}

void MachineLibraryCore::refresh(const std::optional<QString>& message) {
  busy_ = true;
  updateControls();
  read(
      libraryCommand(QStringLiteral("list")),
      [](MachineLibraryCore& core) {
        core.registered_.clear();
        core.registryAvailable_ = false;
        core.startScan();
        core.performScan(QStringLiteral("已添加列表读取未完成，请检查系统文件访问权限。"));
      },
      [message](MachineLibraryCore& core, std::int32_t status, const std::optional<QJsonObject>& reply,
                const QString& code) {
        const bool read = backendSucceeded(status, reply);
        core.registered_.clear();
        core.registryAvailable_ = read;
        if (read) {
          appendMarked(core.registered_, *reply, QStringLiteral("skills"), QStringLiteral("skill"), QStringLiteral("registered"));
          appendMarked(core.registered_, *reply, QStringLiteral("mcps"), QStringLiteral("mcp"), QStringLiteral("registered"));
        }
        if (core.hasScanned_) {
          core.startScan();
          core.performScan(read ? message : std::optional<QString>(messageFor(code)));
        } else if (read) {
          core.busy_ = false;
          core.showEntries(message, std::nullopt);
        } else {
          core.busy_ = false;
          core.page_.status = messageFor(code);
          core.updateControls();
        }
      });
}

void MachineLibraryCore::readScan(const std::optional<QString>& path,
                                  std::function<void(MachineLibraryCore&, ScanResult)> completion) {
  nextScanPage(std::make_shared<ScanResult>(), path, 0, std::move(completion));
}

void MachineLibraryCore::nextScanPage(std::shared_ptr<ScanResult> accumulated, const std::optional<QString>& path,
                                      std::int64_t offset, std::function<void(MachineLibraryCore&, ScanResult)> completion) {
  QStringList arguments = libraryCommand(QStringLiteral("scan"));
  arguments << QStringLiteral("--after") << QString::number(offset);
  if (path) arguments << QStringLiteral("--file") << *path;
  read(
      arguments,
      [accumulated, completion](MachineLibraryCore& core) {
        completion(core, {std::move(accumulated->entries), {}, QStringLiteral("扫描尚未完成，请检查系统文件访问权限。")});
      },
      [accumulated, path, offset, completion](MachineLibraryCore& core, std::int32_t status,
                                              const std::optional<QJsonObject>& reply, const QString& code) {
        if (!backendSucceeded(status, reply)) {
          completion(core, {std::move(accumulated->entries), {}, messageFor(code)});
          return;
        }
        appendMarked(accumulated->entries, *reply, QStringLiteral("skills"), QStringLiteral("skill"));
        appendMarked(accumulated->entries, *reply, QStringLiteral("mcps"), QStringLiteral("mcp"));
        // Only the last page's summary is passed on.
        QJsonObject skipped = reply::objectOrEmpty(*reply, QStringLiteral("skipped"));
        const auto next = reply::integer(*reply, QStringLiteral("nextOffset"));
        if (next && offset < *next) {
          core.nextScanPage(accumulated, path, *next, completion);
        } else if (next) {
          completion(core, {std::move(accumulated->entries), std::move(skipped), QStringLiteral("扫描分页异常，结果可能不完整。")});
        } else {
          completion(core, {std::move(accumulated->entries), std::move(skipped), std::nullopt});
        }
      });
}

void MachineLibraryCore::performScan(const std::optional<QString>& message) {
  readScan(std::nullopt, [message](MachineLibraryCore& core, ScanResult common) {
    if (!common.message && core.scanPath_) {
      auto shared = std::make_shared<ScanResult>(std::move(common));
      core.readScan(core.scanPath_, [shared, message](MachineLibraryCore& core, ScanResult folder) {
        core.busy_ = false;
        core.scanned_ = mergeFolder(shared->entries, folder.entries);
        core.showEntries(folder.message ? folder.message : message, mergeSkipped(shared->skipped, folder.skipped));
      });
      return;
    }
    core.busy_ = false;
    core.scanned_ = std::move(common.entries);
    core.showEntries(common.message ? common.message : message, common.skipped);
  });
}

void MachineLibraryCore::scanCommon() {
  hasScanned_ = true;
  startScan();
  performScan(std::nullopt);
}

void MachineLibraryCore::scanFolderChosen(const QString& path) {
  hasScanned_ = true;
  scanPath_ = path;
  startScan();
  performScan(std::nullopt);
}

void MachineLibraryCore::showEntries(const std::optional<QString>& message, const std::optional<QJsonObject>& skipped) {
  groups_ = groupEntries(kind_, registered_, scanned_);
  checkedItems_ = prunedChecks(checkedItems_, scanned_);
  renderRows();
  StatusInputs inputs;
  inputs.message = message;
  inputs.registryAvailable = registryAvailable_;
  inputs.hasScanned = hasScanned_;
  inputs.skipped = skipped;
  inputs.kind = kind_;
  for (const QJsonObject& entry : registered_) inputs.registeredOfKind += reply::textOr(entry, QStringLiteral("kind")) == kind_;
  for (const QJsonObject& entry : scanned_) inputs.scannedOfKind += reply::textOr(entry, QStringLiteral("kind")) == kind_;
  page_.status = statusLine(inputs);
  updateControls();
}

// ---- Rows and selection ----------------------------------------------------------------------------------

void MachineLibraryCore::renderRows() {
  entries_ = library::renderRows(groups_, expandedGroups_, kind_, scanPath_);
  selectedRow_.reset();
  if (view_) view_->rowsReloaded(true);
  updateControls();
}

bool MachineLibraryCore::isHeading(int row) const {
  return row >= 0 && size_t(row) < entries_.size() && entries_[size_t(row)].contains(QStringLiteral("heading"));
}

int MachineLibraryCore::rowLevel(int row) const {
  if (row < 0 || size_t(row) >= entries_.size()) return 0;
  return int(reply::integerOr(entries_[size_t(row)], QStringLiteral("level"), 0));
}

void MachineLibraryCore::selectRow(std::optional<int> row) {
  selectedRow_ = row && canSelectRow(*row) ? row : std::nullopt;
  updateControls();
}

void MachineLibraryCore::toggleGroup(int row) {
  if (row < 0 || size_t(row) >= entries_.size()) return;
  const auto key = reply::text(entries_[size_t(row)], QStringLiteral("groupKey"));
  if (!key) return;
  if (!expandedGroups_.remove(*key)) expandedGroups_.insert(*key);
  renderRows();
}

void MachineLibraryCore::toggleGroupSelection(int row) {
  if (busy_ || row < 0 || size_t(row) >= entries_.size()) return;
  const QSet<QString> keys = selectableKeys(groups_, entries_[size_t(row)]);
  if (checkedItems_.contains(keys)) {
    checkedItems_.subtract(keys);
  } else {
    checkedItems_.unite(keys);
  }
  if (view_) view_->rowsReloaded(false);
  updateControls();
}

bool MachineLibraryCore::toggleCandidate(int row, bool on) {
  if (row < 0 || size_t(row) >= entries_.size()) return false;
  const QJsonObject& entry = entries_[size_t(row)];
  const auto key = selectionKey(entry);
  if (reply::text(entry, stateKey) != QStringLiteral("available") || !key) return entryCell(row).checked;
  if (busy_) return checkedItems_.contains(*key);
  if (on) {
    checkedItems_.insert(*key);
  } else {
    checkedItems_.remove(*key);
  }
  // The headings above the entry show how much of them is checked: they are drawn again with it.
  if (view_) view_->rowsReloaded(false);
  updateControls();
  return on;
}

LibraryHeadingCell MachineLibraryCore::headingCell(int row) const {
  LibraryHeadingCell cell;
  if (row < 0 || size_t(row) >= entries_.size()) return cell;
  const QJsonObject& heading = entries_[size_t(row)];
  const QString title = reply::textOr(heading, QStringLiteral("heading"));
  const bool expanded = expandedGroups_.contains(reply::textOr(heading, QStringLiteral("groupKey")));
  const QString count = QString::number(reply::integerOr(heading, QStringLiteral("count"), 0));
  cell.level = int(reply::integerOr(heading, QStringLiteral("level"), 0));
  cell.expanded = expanded;
  cell.title = (expanded ? QStringLiteral("▾") : QStringLiteral("▸")) + QStringLiteral("  ") + title +
               QStringLiteral("  (") + count + QStringLiteral(")");
  cell.tooltip = title;
  cell.accessibleLabel = title + QStringLiteral("，") + count + QStringLiteral(" 项，") +
                         (expanded ? QStringLiteral("已展开") : QStringLiteral("已收起"));
  cell.checkboxLabel = QStringLiteral("全选") + title + QStringLiteral("中可添加的项目");
  // Drawn for every heading on screen: with nothing checked, the first candidate settles the box.
  QSet<QString> keys;
  qsizetype checked = 0;
  visitSelectableKeys(groups_, heading, [&](const QString& key) {
    keys.insert(key);
    checked += checkedItems_.contains(key);
    return !checkedItems_.isEmpty();
  });
  cell.checkEnabled = !busy_ && !keys.isEmpty();
  cell.check = checked == 0 ? Qt::Unchecked : checked == keys.size() ? Qt::Checked : Qt::PartiallyChecked;
  return cell;
}

LibraryEntryCell MachineLibraryCore::entryCell(int row) const {
  LibraryEntryCell cell;
  if (row < 0 || size_t(row) >= entries_.size()) return cell;
  const QJsonObject& entry = entries_[size_t(row)];
  const QString kindLabel =
      reply::textOr(entry, QStringLiteral("kind")) == QLatin1String("skill") ? QStringLiteral("Skill") : QStringLiteral("MCP");
  const QString name = reply::textOr(entry, QStringLiteral("name"), QStringLiteral("—"));
  const QString state = reply::textOr(entry, stateKey, QStringLiteral("unsupported"));
  const EntryDetail detail = entryDetail(entry);
  cell.title = kindLabel + QStringLiteral(" · ") + name;
  cell.detail = detail.text;
  cell.good = detail.good;
  cell.checkboxLabel = QStringLiteral("选择 ") + kindLabel + QLatin1Char(' ') + name;
  cell.checkEnabled = !busy_ && state == QLatin1String("available");
  const auto key = selectionKey(entry);
  cell.checked = state == QLatin1String("registered") || (key && checkedItems_.contains(*key));
  cell.level = int(reply::integerOr(entry, QStringLiteral("level"), 0));
  return cell;
}

Entries MachineLibraryCore::selectedCandidates() const {
  Entries candidates;
  if (checkedItems_.isEmpty()) return candidates;
  for (const QJsonObject& entry : scanned_) {
    if (reply::textOr(entry, QStringLiteral("kind")) != kind_ || reply::textOr(entry, stateKey) != QLatin1String("available")) {
      continue;
    }
    if (const auto key = selectionKey(entry); key && checkedItems_.contains(*key)) candidates.push_back(entry);
  }
  return candidates;
}

void MachineLibraryCore::updateControls() {
  page_.scanEnabled = !busy_;
  const qsizetype checked = qsizetype(selectedCandidates().size());
  page_.addSelectedLabel = checked > 0 ? QStringLiteral("添加已勾选（") + QString::number(checked) + QStringLiteral("）")
                                       : QStringLiteral("添加已勾选");
  page_.addSelectedEnabled = !busy_ && checked > 0;
  page_.removeEnabled = !busy_ && selectedRow_ && size_t(*selectedRow_) < entries_.size() &&
                        reply::text(entries_[size_t(*selectedRow_)], stateKey) == QStringLiteral("registered");
  publish();
}

// ---- Changes ---------------------------------------------------------------------------------------------

void MachineLibraryCore::change(const QString& action, const std::optional<QString>& file,
                                const std::optional<QString>& name) {
  busy_ = true;
  updateControls();
  page_.status = QStringLiteral("正在保存…");
  publish();
  QStringList arguments = libraryCommand(action);
  if (file) arguments << QStringLiteral("--file") << *file;
  if (name) arguments << QStringLiteral("--name") << *name;
  std::weak_ptr<MachineLibraryCore*> weak = alive_;
  run_(arguments, [weak](std::int32_t status, const std::optional<QJsonObject>&, const QString& code) {
    auto self = weak.lock();
    if (!self) return;
    MachineLibraryCore& core = **self;
    core.busy_ = false;
    if (status == 0) {
      core.refresh(std::nullopt);
      return;
    }
    core.page_.status = messageFor(code);
    core.updateControls();
  });
}

void MachineLibraryCore::inspectMcp(const QString& file) {
  busy_ = true;
  updateControls();
  page_.status = QStringLiteral("正在读取服务器列表…");
  publish();
  QStringList arguments = libraryCommand(QStringLiteral("inspect-mcp"));
  arguments << QStringLiteral("--file") << file;
  std::weak_ptr<MachineLibraryCore*> weak = alive_;
  run_(arguments, [weak, file](std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code) {
    auto self = weak.lock();
    if (!self) return;
    MachineLibraryCore& core = **self;
    core.busy_ = false;
    core.updateControls();
    if (!backendSucceeded(status, reply) || !reply::array(*reply, QStringLiteral("servers"))) {
      core.page_.status = messageFor(code);
      core.publish();
      return;
    }
    const std::vector<McpServer> servers = addableServers(*reply);
    if (servers.empty()) {
      core.page_.status =
          QStringLiteral("配置中没有可添加的 MCP；OAuth、授权规则、宿主专用变量或远程运行环境暂不支持。");
      core.publish();
      return;
    }
    QStringList titles;
    for (const McpServer& server : servers) titles << server.name + QStringLiteral(" · ") + server.transport;
    if (!core.view_) return;
    core.view_->pickServer(titles, [weak, file, servers](std::optional<int> chosen) {
      auto self = weak.lock();
      if (!self || !chosen || *chosen < 0 || size_t(*chosen) >= servers.size()) return;
      (*self)->change(QStringLiteral("add-mcp"), file, servers[size_t(*chosen)].name);
    });
  });
}

void MachineLibraryCore::removeSelected() {
  if (!selectedRow_ || size_t(*selectedRow_) >= entries_.size()) return;
  const QJsonObject& entry = entries_[size_t(*selectedRow_)];
  const auto name = reply::text(entry, QStringLiteral("name"));
  const auto kind = reply::text(entry, QStringLiteral("kind"));
  if (!name || !kind || reply::text(entry, stateKey) != QStringLiteral("registered")) return;
  change(*kind == QLatin1String("skill") ? QStringLiteral("remove-skill") : QStringLiteral("remove-mcp"), std::nullopt,
         *name);
}

void MachineLibraryCore::addSelected() {
  auto batch = std::make_shared<Batch>();
  batch->candidates = selectedCandidates();
  if (batch->candidates.empty()) return;
  busy_ = true;
  updateControls();
  page_.status = QStringLiteral("正在添加所选内容…");
  publish();
  addNext(std::move(batch));
}

void MachineLibraryCore::addNext(std::shared_ptr<Batch> batch) {
  while (batch->index < batch->candidates.size()) {
    const QJsonObject candidate = batch->candidates[batch->index++];
    const auto kind = reply::text(candidate, QStringLiteral("kind"));
    const auto path = reply::text(candidate, QStringLiteral("path"));
    const auto name = reply::text(candidate, QStringLiteral("name"));
    if (!kind || !path || !name) {
      ++batch->failed;
      continue;
    }
    const bool skill = *kind == QLatin1String("skill");
    QStringList arguments = libraryCommand(skill ? QStringLiteral("add-skill") : QStringLiteral("add-mcp"));
    arguments << QStringLiteral("--file") << *path;
    if (*kind == QLatin1String("mcp")) arguments << QStringLiteral("--name") << *name;
    std::weak_ptr<MachineLibraryCore*> weak = alive_;
    const QString key = *selectionKey(candidate);
    run_(arguments, [weak, batch, key, name = *name](std::int32_t status, const std::optional<QJsonObject>&,
                                                     const QString& code) {
      auto self = weak.lock();
      if (!self) return;
      if (status == 0) {
        ++batch->added;
        (*self)->checkedItems_.remove(key);
      } else {
        ++batch->failed;
        batch->failures << name + QStringLiteral("：") + messageFor(code);
      }
      (*self)->addNext(batch);
    });
    return;
  }
  busy_ = true;
  updateControls();
  refresh(batchSummary(batch->added, batch->failed, batch->failures));
}
