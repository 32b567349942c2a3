#include "kit/KitFileChooser.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "kit/ActionButton.h"
#include "kit/HoverButton.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SheetHost.h"
#include "kit/Symbols.h"
#include "kit/OverlayScroller.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"

namespace {

constexpr int sheetWidth = 640;
constexpr int bodyHeight = 248;
constexpr int placesWidth = 136;
constexpr int rowHeight = 28;
constexpr double radius = 8;

// ---- The folder's entries --------------------------------------------------------------------------------------

constexpr int entryRole = Qt::UserRole + 1;

QString entrySymbol(const ChooserEntry& entry, const QString& bundleSymbol)
{
    if (entry.bundle)
        return bundleSymbol;
    return entry.kind == ChooserEntry::Kind::folder ? QStringLiteral("folder") : QStringLiteral("doc");
}

} // namespace

class ChooserEntryModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<ChooserEntry> list)
    {
        beginResetModel();
        entries = std::move(list);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(entries.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(entries.size()))
            return {};
        const ChooserEntry& entry = entries[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return entry.name;
        if (role == entryRole)
            return index.row();
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.row() >= int(entries.size()))
            return Qt::NoItemFlags;
        // Entries that cannot be chosen are shown, but neither selected nor opened.
        if (entries[std::size_t(index.row())].kind == ChooserEntry::Kind::unavailable)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    std::vector<ChooserEntry> entries;
};

namespace {

// One row: symbol, name, date modified and, for folders, a chevron.
class ChooserEntryDelegate : public QStyledItemDelegate {
public:
    ChooserEntryDelegate(const ChooserEntryModel* model, QString bundleSymbol, QObject* parent)
        : QStyledItemDelegate(parent)
        , model(model)
        , bundleSymbol(std::move(bundleSymbol))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, rowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ChooserEntry& entry = model->entries[std::size_t(index.row())];
        const QWidget* view = option.widget;
        const bool available = entry.kind != ChooserEntry::Kind::unavailable;
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = available && (option.state & QStyle::State_MouseOver);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(4, 1, -4, -1);
        if (selected || hovered) {
            QPainterPath shape;
            shape.addRoundedRect(row, 6, 6);
            painter->fillPath(shape, resolved(view, selected ? FlightTheme::withAlpha(FlightTheme::accent, 0.2)
                                                              : FlightTheme::withAlpha(FlightTheme::text2, 0.1)));
        }
        const double side = symbolSide(13);
        const QRectF symbolBox(row.left() + 8, row.center().y() - side / 2, side, side);
        DynColor tint = FlightTheme::text2;
        if (!available)
            tint = FlightTheme::text3;
        else if (entry.bundle)
            tint = Palette::amber;
        else if (entry.kind == ChooserEntry::Kind::folder)
            tint = FlightTheme::accent;
        drawSymbol(*painter, entrySymbol(entry, bundleSymbol), symbolBox, side, KitWeight::regular, resolved(view, tint));

        double right = row.right() - 10;
        if (entry.kind == ChooserEntry::Kind::folder) {
            const double chevron = symbolSide(9);
            drawSymbol(*painter, QStringLiteral("chevron.right"),
                       QRectF(right - chevron, row.center().y() - chevron / 2, chevron, chevron), chevron,
                       KitWeight::medium, resolved(view, FlightTheme::text3));
            right -= chevron + 8;
        }
        const QFont dateFont = FlightTheme::mono(11, KitWeight::regular);
        const QString date = entry.modified.isValid() ? entry.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
        const double dateWidth = QFontMetricsF(dateFont).horizontalAdvance(date);
        painter->setFont(dateFont);
        painter->setPen(resolved(view, FlightTheme::text3));
        painter->drawText(QRectF(right - dateWidth, row.top(), dateWidth + 1, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, date);

        const QFont nameFont = kitFont(12.5, KitWeight::regular);
        const double nameLeft = symbolBox.right() + 8;
        const double nameWidth = std::max(0.0, right - dateWidth - 16 - nameLeft);
        painter->setFont(nameFont);
        painter->setPen(resolved(view, available ? FlightTheme::text1 : FlightTheme::text3));
        painter->drawText(QRectF(nameLeft, row.top(), nameWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(nameFont).elidedText(entry.name, Qt::ElideMiddle, nameWidth));
        painter->restore();
    }

private:
    const ChooserEntryModel* model;
    QString bundleSymbol;
};

// The entries' list: no frame, the overlay scroller, and a word when there is nothing to show.
class ChooserListView : public QListView {
public:
    using QListView::QListView;
    QString emptyText;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QListView::paintEvent(event);
        if (model() && model()->rowCount() > 0)
            return;
        QPainter painter(viewport());
        painter.setFont(kitFont(12, KitWeight::regular));
        painter.setPen(resolved(this, FlightTheme::text3));
        painter.drawText(viewport()->rect(), Qt::AlignCenter, emptyText);
    }
};

// A place on the left: symbol and name, marked while it is the folder shown.
class ChooserPlaceButton : public HoverButton {
public:
    ChooserPlaceButton(QString symbol, const QString& name, QString path, QWidget* parent = nullptr)
        : HoverButton(parent)
        , symbol(std::move(symbol))
        , path(std::move(path))
    {
        setText(name);
        setAccessibleName(name);
        setToolTip(this->path);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(26);
    }

    QString folder() const { return path; }
    void setCurrent(bool on)
    {
        current = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 1, -4, -1);
        if (current || hovering()) {
            QPainterPath shape;
            shape.addRoundedRect(box, 6, 6);
            painter.fillPath(shape, resolved(this, current ? FlightTheme::withAlpha(FlightTheme::accent, 0.16)
                                                          : FlightTheme::withAlpha(FlightTheme::text2, 0.1)));
        }
        const double side = symbolSide(12);
        drawSymbol(painter, symbol, QRectF(box.left() + 8, box.center().y() - side / 2, side, side), side,
                   KitWeight::regular, resolved(this, current ? FlightTheme::accent : FlightTheme::text2));
        const QFont font = kitFont(12, current ? KitWeight::medium : KitWeight::regular);
        painter.setFont(font);
        painter.setPen(resolved(this, FlightTheme::text1));
        const QRectF label(box.left() + 14 + side, box.top(), box.width() - side - 20, box.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width()));
    }

private:
    QString symbol;
    QString path;
    bool current = false;
};

// The rounded well holding the places and the entries.
class ChooserWell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(shape, resolved(this, FlightTheme::bg0));
        painter.setPen(QPen(resolved(this, FlightTheme::border), 1));
        painter.drawPath(shape);
        painter.drawLine(QPointF(placesWidth + 0.5, 1), QPointF(placesWidth + 0.5, height() - 1));
    }
};

// Hands the keys typed into the field to the chooser first.
class FieldKeys : public QObject {
public:
    FieldKeys(std::function<bool(QKeyEvent*)> take, QObject* parent)
        : QObject(parent)
        , take(std::move(take))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && take(static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QKeyEvent*)> take;
};

QString allowedTypes(const FileChooserRules& rules)
{
    QStringList types;
    for (const QString& extension : rules.bundleExtensions + rules.fileExtensions)
        types << QLatin1Char('.') + extension;
    types.removeDuplicates();
    return types.join(QStringLiteral("、"));
}

} // namespace

KitFileChooser::KitFileChooser(const FileChooserOptions& chooserOptions, QWidget* parent)
    : QWidget(parent)
    , options(chooserOptions)
    , home(QDir::cleanPath(QDir::homePath()))
{
    kitViewCreated();
    setObjectName(QStringLiteral("fileChooser"));
    setWindowTitle(options.title.isEmpty() ? options.message : options.title);
    setAccessibleName(windowTitle());

    WrappingLabel* title = nullptr;
    if (!options.title.isEmpty()) {
        title = new WrappingLabel(options.title);
        title->setObjectName(QStringLiteral("chooserTitle"));
        title->setFont(kitFont(14, KitWeight::semibold));
        title->setTextColor(FlightTheme::text1);
    }
    WrappingLabel* message = nullptr;
    if (!options.message.isEmpty()) {
        message = new WrappingLabel(options.message);
        message->setObjectName(QStringLiteral("chooserMessage"));
        // Without a title the message heads the sheet.
        message->setFont(kitFont(title ? 12 : 13, title ? KitWeight::regular : KitWeight::medium));
        message->setTextColor(title ? FlightTheme::text2 : FlightTheme::text1);
        message->setLineSpacing(2);
    }

    upButton = new ActionButton(QStringLiteral("上一级"), ActionButtonKind::ghost, QStringLiteral("chevron.up"));
    upButton->setToolTip(QStringLiteral("上一级文件夹（Ctrl+↑）"));
    connect(upButton, &QAbstractButton::clicked, this, &KitFileChooser::showEnclosingFolder);
    folderLabel = new KitLabel;
    folderLabel->setObjectName(QStringLiteral("chooserFolder"));
    folderLabel->setFont(FlightTheme::mono(11.5, KitWeight::regular));
    folderLabel->setTextColor(FlightTheme::text2);
    auto* navigation = new QHBoxLayout;
    navigation->setSpacing(10);
    navigation->addWidget(upButton);
    navigation->addWidget(folderLabel, 1);

    // Places and entries.
    auto* well = new ChooserWell;
    well->setFixedHeight(bodyHeight);
    auto* placesColumn = new QVBoxLayout;
    placesColumn->setContentsMargins(4, 8, 4, 8);
    placesColumn->setSpacing(2);
    const struct {
        const char* symbol;
        const char* name;
        QString path;
    } placeList[] = {{"house", "主目录", home},
                     {"desktopcomputer", "桌面", home + QStringLiteral("/Desktop")},
                     {"doc", "文稿", home + QStringLiteral("/Documents")},
                     {"arrow.down.circle", "下载", home + QStringLiteral("/Downloads")},
                     {"folder", "根目录", QStringLiteral("/")}};
    for (const auto& place : placeList) {
        if (!QFileInfo(place.path).isDir())
            continue;
        auto* button = new ChooserPlaceButton(QString::fromLatin1(place.symbol), QString::fromUtf8(place.name), place.path);
        connect(button, &QAbstractButton::clicked, this, [this, path = place.path] { showFolder(path); });
        placesColumn->addWidget(button);
        places.push_back(button);
    }
    placesColumn->addStretch(1);
    auto* placesPane = new QWidget;
    placesPane->setFixedWidth(placesWidth);
    placesPane->setLayout(placesColumn);

    model = new ChooserEntryModel(this);
    auto* listView = new ChooserListView;
    entryList = listView;
    entryList->setObjectName(QStringLiteral("chooserEntries"));
    entryList->setModel(model);
    entryList->setItemDelegate(new ChooserEntryDelegate(model, options.bundleSymbol, entryList));
    entryList->setFrameShape(QFrame::NoFrame);
    entryList->setAutoFillBackground(false);
    entryList->viewport()->setAutoFillBackground(false);
    entryList->viewport()->setAttribute(Qt::WA_Hover);
    hoverFollowsPointer();
    entryList->setMouseTracking(true);
    entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    entryList->setUniformItemSizes(true);
    entryList->setFocusPolicy(Qt::NoFocus);
    entryList->setAccessibleName(QStringLiteral("文件夹内容"));
    useOverlayScroller(entryList);
    connect(entryList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { entrySelected(); });
    connect(entryList, &QListView::doubleClicked, this, [this](const QModelIndex& index) { entryActivated(index.row()); });
    auto* body = new QHBoxLayout(well);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(1);
    body->addWidget(placesPane);
    body->addWidget(entryList, 1);

    pathField = new QLineEdit;
    pathField->setObjectName(QStringLiteral("chooserField"));
    pathField->setFont(kitFont(12.5, KitWeight::regular));
    pathField->setFixedHeight(30);
    pathField->setTextMargins(6, 0, 6, 0);
    pathField->setPlaceholderText(QStringLiteral("输入名称或完整路径，例如 ~/Projects"));
    pathField->setAccessibleName(QStringLiteral("名称或路径"));
    pathField->installEventFilter(new FieldKeys([this](QKeyEvent* key) { return fieldKey(key); }, this));
    connect(pathField, &QLineEdit::textEdited, this, [this] { showError({}); });
    connect(pathField, &QLineEdit::textChanged, this, &KitFileChooser::updatePrompt);
    setFocusProxy(pathField);

    errorLabel = new KitLabel;
    errorLabel->setObjectName(QStringLiteral("chooserError"));
    errorLabel->setFont(kitFont(11.5, KitWeight::regular));
    errorLabel->setTextColor(Palette::bad);
    errorLabel->setFixedHeight(16);

    auto* cancelButton = new ActionButton(QStringLiteral("取消"), ActionButtonKind::secondary);
    cancelButton->setObjectName(QStringLiteral("secondaryButton"));
    cancelButton->setKeyEquivalent(QKeySequence(Qt::Key_Escape));
    connect(cancelButton, &QAbstractButton::clicked, this, &KitFileChooser::cancel);
    prompt = new ActionButton(options.prompt, ActionButtonKind::primary);
    prompt->setObjectName(QStringLiteral("primaryButton"));
    prompt->setKeyEquivalent(QKeySequence(Qt::Key_Return));
    connect(prompt, &QAbstractButton::clicked, this, &KitFileChooser::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(prompt);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(10);
    if (title)
        column->addWidget(title);
    if (message)
        column->addWidget(message);
    column->addSpacing(2);
    column->addLayout(navigation);
    column->addWidget(well);
    auto* entry = new QVBoxLayout;
    entry->setSpacing(4);
    entry->addWidget(pathField);
    entry->addWidget(errorLabel);
    column->addLayout(entry);
    column->addLayout(buttons);

    setFixedWidth(sheetWidth);
    setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth) : column->totalSizeHint().height());

    const QString start = QFileInfo(options.startFolder).isDir() ? options.startFolder : home;
    showFolder(start);
}

KitFileChooser::~KitFileChooser() = default;

const std::vector<ChooserEntry>& KitFileChooser::entries() const { return model->entries; }

// The sheet's own surface; its frame effect rounds the corners.
void KitFileChooser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(this, FlightTheme::bg1));
}

void KitFileChooser::showFolder(const QString& folder)
{
    shownFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    model->setEntries(listChooserFolder(shownFolder, options.rules));
    static_cast<ChooserListView*>(entryList)->emptyText =
        QFileInfo(shownFolder).isReadable() ? QStringLiteral("此文件夹为空") : QStringLiteral("无法读取此文件夹");
    entryList->scrollToTop();
    folderLabel->setText(displayedFolder(shownFolder, home));
    folderLabel->setToolTip(shownFolder);
    upButton->setEnabled(shownFolder != QLatin1String("/"));
    for (const QPointer<QWidget>& place : places) {
        if (auto* button = static_cast<ChooserPlaceButton*>(place.data()))
            button->setCurrent(QDir::cleanPath(button->folder()) == shownFolder);
    }
    pathField->clear();
    showError({});
    updatePrompt();
}

void KitFileChooser::showEnclosingFolder()
{
    QDir enclosing(shownFolder);
    if (enclosing.cdUp())
        showFolder(enclosing.absolutePath());
}

bool KitFileChooser::selectEntry(const QString& name)
{
    for (std::size_t row = 0; row < model->entries.size(); ++row) {
        if (model->entries[row].name != name || model->entries[row].kind == ChooserEntry::Kind::unavailable)
            continue;
        entryList->setCurrentIndex(model->index(int(row)));
        return true;
    }
    return false;
}

void KitFileChooser::showNamedFolder()
{
    const QString typed = pathField->text().trimmed();
    if (typed.isEmpty())
        return;
    // Read as if it ended in a separator: a folder opens, anything else (a file, a bundle) stays where it is.
    const ChooserStep step = stepForTyped(typed + QLatin1Char('/'), shownFolder, home, options.rules);
    if (step.action == ChooserStep::Action::open)
        showFolder(step.path);
}

const ChooserEntry* KitFileChooser::selectedEntry() const
{
    const QModelIndex current = entryList->currentIndex();
    if (!current.isValid() || current.row() >= int(model->entries.size()))
        return nullptr;
    return &model->entries[std::size_t(current.row())];
}

// Up and down alone move through the list; Ctrl (or Alt) with the up arrow goes to the enclosing folder, with the
// down arrow into the folder the field names. Left and right go up and in where they would do nothing in the
// text: left in an empty field, right at the end of a selected folder's name.
bool KitFileChooser::fieldKey(QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool command = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (command) {
            key->key() == Qt::Key_Up ? showEnclosingFolder() : showNamedFolder();
            return true;
        }
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), Qt::NoModifier);
        QCoreApplication::sendEvent(entryList, &forwarded);
        return true;
    }
    case Qt::Key_Left:
        if (modifiers != Qt::NoModifier || !pathField->text().isEmpty())
            return false;
        showEnclosingFolder();
        return true;
    case Qt::Key_Right: {
        const ChooserEntry* entry = selectedEntry();
        const bool atNameEnd = entry && entry->kind == ChooserEntry::Kind::folder && pathField->text() == entry->name &&
                               pathField->cursorPosition() == pathField->text().size() && !pathField->hasSelectedText();
        if (modifiers != Qt::NoModifier || !atNameEnd)
            return false;
        showFolder(entry->path);
        return true;
    }
    default:
        return false;
    }
}

void KitFileChooser::entrySelected()
{
    const QModelIndex current = entryList->currentIndex();
    if (!current.isValid())
        return;
    pathField->setText(model->entries[std::size_t(current.row())].name);
    showError({});
    updatePrompt();
}

void KitFileChooser::entryActivated(int row)
{
    if (row < 0 || row >= int(model->entries.size()))
        return;
    const ChooserEntry entry = model->entries[std::size_t(row)];
    // A double click opens a folder even in the folder chooser; the button chooses it.
    if (entry.kind == ChooserEntry::Kind::folder) {
        showFolder(entry.path);
    } else if (entry.kind == ChooserEntry::Kind::item) {
        chosen = entry.path;
        finish(chosenResponse);
    }
}

void KitFileChooser::confirm()
{
    const QString typed = pathField->text().trimmed();
    const ChooserStep step = typed.isEmpty() ? stepForSelection(nullptr, shownFolder, options.rules)
                                             : stepForTyped(typed, shownFolder, home, options.rules);
    const QString name = QFileInfo(step.path).fileName();
    switch (step.action) {
    case ChooserStep::Action::choose:
        chosen = step.path;
        finish(chosenResponse);
        return;
    case ChooserStep::Action::open:
        showFolder(step.path);
        return;
    case ChooserStep::Action::missing:
        if (!step.path.isEmpty())
            showError(QStringLiteral("找不到“%1”。").arg(displayedFolder(step.path, home)));
        return;
    case ChooserStep::Action::refused:
        if (options.rules.folders)
            showError(QStringLiteral("“%1”不是文件夹。").arg(name));
        else
            showError(QStringLiteral("不能选择“%1”；这里可以选择 %2。").arg(name, allowedTypes(options.rules)));
        return;
    }
}

void KitFileChooser::cancel()
{
    chosen.clear();
    finish(cancelledResponse);
}

QString KitFileChooser::errorText() const { return errorLabel->text(); }

void KitFileChooser::updatePrompt()
{
    prompt->setEnabled(options.rules.folders || !pathField->text().trimmed().isEmpty());
}

void KitFileChooser::showError(const QString& text) { errorLabel->setText(text); }

void KitFileChooser::finish(int response) { SheetHost::endSheet(this, response); }

// ---- Presenting -------------------------------------------------------------------------------------------------

void beginFileChooser(QWidget* window, const FileChooserOptions& options,
                      std::function<void(const std::optional<QString>&)> done)
{
    auto* chooser = new KitFileChooser(options);
    const QPointer<KitFileChooser> sheet(chooser);
    SheetHost::of(window)->beginSheet(chooser, [sheet, done = std::move(done)](int response) {
        std::optional<QString> path;
        if (sheet && response == KitFileChooser::chosenResponse && !sheet->chosenPath().isEmpty())
            path = sheet->chosenPath();
        if (done)
            done(path);
    });
}

std::optional<QString> runFileChooser(QWidget* window, const FileChooserOptions& options)
{
    const QPointer<QWidget> topLevel(window->window());
    QEventLoop loop;
    auto answer = std::make_shared<std::optional<std::optional<QString>>>();
    beginFileChooser(window, options, [answer, loop = QPointer<QEventLoop>(&loop)](const std::optional<QString>& path) {
        *answer = path;
        if (loop)
            loop->quit();
    });
    QObject::connect(topLevel, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!answer->has_value())
        loop.exec();
    return answer->value_or(std::nullopt);
}
