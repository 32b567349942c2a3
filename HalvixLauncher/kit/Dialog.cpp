#include "kit/Dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "kit/ActionButton.h"
#include "kit/DialogActions.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/SheetHost.h"
#include "kit/StockWidgets.h"
#include "kit/SymbolTile.h"
#include "kit/TechBackdrop.h"
#include "kit/WindowKeyboard.h"
#include "kit/WindowSystem.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/KitTexts.h"
#include "kit/core/SystemColors.h"

namespace {

constexpr int sheetWidth = 460;

// The alert's face: symbol tile and title, the message, the accessory and the buttons, on the dark backdrop.
// Each button calls `choose` with its index.
TechBackdrop* buildAlert(const AlertSpec& spec, const std::function<void(int)>& choose, QObject* buttonContext)
{
    auto* face = new TechBackdrop;
    face->setWindowTitle(spec.title);
    face->setAccessibleName(spec.title);
    // The backdrop is dark in both appearances, so its texts and buttons are drawn dark too.
    setViewAppearance(face, Appearance::darkAqua);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SymbolTile(spec.symbol, spec.tint, false, 36), 0, Qt::AlignVCenter);
    auto* titleLabel = new WrappingLabel(spec.title);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(kitFont(14, KitWeight::semibold));
    titleLabel->setTextColor(SystemColors::label);
    header->addWidget(titleLabel, 1, Qt::AlignVCenter);

    auto* messageLabel =
        new WrappingLabel(QString::fromStdString(collapseParagraphBreaks(spec.message.toStdString())));
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setFont(kitFont(12, KitWeight::regular));
    messageLabel->setTextColor(SystemColors::secondaryLabel);
    messageLabel->setLineSpacing(3);
    messageLabel->setParagraphSpacing(8);

    // Named as the two-button dialog always named them: the first is the primary, the second the secondary.
    static const char* const names[] = {"primaryButton", "secondaryButton"};
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (int index = static_cast<int>(spec.buttons.size()) - 1; index >= 0; --index) {
        const AlertButton& button = spec.buttons[static_cast<std::size_t>(index)];
        auto* view = new ActionButton(button.title, button.kind);
        view->setObjectName(index < 2 ? QString::fromLatin1(names[index]) : QStringLiteral("button%1").arg(index));
        if (!button.key.isEmpty())
            view->setKeyEquivalent(button.key);
        QObject::connect(view, &QAbstractButton::clicked, buttonContext, [choose, index] { choose(index); });
        buttons->addWidget(view);
    }

    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(messageLabel);
    int width = sheetWidth;
    if (spec.accessory) {
        // Stock widgets in the accessory (pop-ups, fields) take the dark backdrop's colours in both appearances.
        spec.accessory->setPalette(kitStockPalette(Appearance::darkAqua));
        column->addWidget(spec.accessory, 0, Qt::AlignLeft);
        width = std::max(width, spec.accessory->width() + 48);
    }
    column->addSpacing(16 - 12);
    column->addLayout(buttons);

    face->setFixedWidth(width);
    face->setFixedHeight(column->totalHeightForWidth(width));
    return face;
}

// An alert in a window of its own that holds the whole application until it is answered. Return and Escape
// press the buttons that answer to them; closing the window answers with no button.
class ModalAlertWindow : public QWidget {
public:
    ModalAlertWindow(QWidget* over, std::function<void(int)> completion)
        : QWidget(over, Qt::Dialog)
        , completion(std::move(completion))
    {
        setObjectName(QStringLiteral("modalAlert"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::ApplicationModal);
    }

    void setFace(QWidget* face)
    {
        face->setParent(this);
        // A one-point edge sets the dark face off from a dark window behind it (a sheet has its shadow).
        face->move(edge, edge);
        setWindowTitle(face->windowTitle());
        setAccessibleName(face->accessibleName());
        setFixedSize(face->size() + QSize(2 * edge, 2 * edge));
    }

    void finish(int button)
    {
        if (finished)
            return;
        finished = true;
        close();
        if (completion)
            completion(button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(FlightTheme::borderStrong.resolve(Appearance::darkAqua)));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        for (ActionButton* button : findChildren<ActionButton*>()) {
            if (button->isEnabled() && button->isVisible() && button->answersKey(event->key())) {
                button->click();
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // Where no window manager runs, nothing hands the keyboard back to the window this one stood over: the
        // server's focus falls to the root window and keys go nowhere until a click. Asked right after this
        // window's unmapping, so no key can fall between the two.
        QWidget* below = parentWidget() ? parentWidget()->window() : nullptr;
        if (below && !windowManagerRuns())
            takeKeyboard(below);
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (!finished) {
            finished = true;
            if (completion)
                completion(-1);
        }
    }

private:
    static constexpr int edge = 1;

    std::function<void(int)> completion;
    bool finished = false;
};

} // namespace

QWidget* presentAlert(QWidget* on, const AlertSpec& spec, std::function<void(int)> completion)
{
    // Lives as long as the sheet; holds it weakly so a late click does nothing.
    auto* actions = new DialogActions;
    TechBackdrop* sheet = buildAlert(spec, [actions](int index) { actions->choose(index); }, actions);
    sheet->setObjectName(QStringLiteral("dialogSheet"));
    actions->setParent(sheet);
    actions->sheet = sheet;

    SheetHost::of(on)->beginSheet(sheet, [completion = std::move(completion)](int response) {
        if (!completion)
            return;
        const int index = response - DialogActions::firstButtonResponse;
        completion(index >= 0 ? index : -1);
    });
    return sheet;
}

QWidget* presentApplicationModalAlert(QWidget* over, const AlertSpec& spec, std::function<void(int)> completion)
{
    auto* window = new ModalAlertWindow(over, std::move(completion));
    const QPointer<ModalAlertWindow> alive(window);
    window->setFace(buildAlert(spec, [alive](int index) { if (alive) alive->finish(index); }, window));
    // Centred over the window it belongs to while that one is on screen, else on the screen.
    const QWidget* anchor = over && over->isVisible() ? over->window() : nullptr;
    const QRect area = anchor ? anchor->frameGeometry()
                              : (window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1440, 900));
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool)> completion, QWidget* accessory)
{
    AlertSpec spec{symbol, tint, title, message, {{primary, primaryKind, QKeySequence(Qt::Key_Return)}}, accessory};
    if (secondary)
        spec.buttons.push_back({*secondary, ActionButtonKind::secondary, QKeySequence(Qt::Key_Escape)});
    presentAlert(on, spec, [completion = std::move(completion)](int button) {
        if (completion)
            completion(button == 0);
    });
}
