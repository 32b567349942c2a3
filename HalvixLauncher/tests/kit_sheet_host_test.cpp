// The window behind a sheet, offscreen: it holds still under a dimmed picture of itself (no frames, no paints),
// taken with its pending layouts done, that follows a resize, a change of appearance and the scale it is drawn at,
// while the sheet's own views go on; once the sheet ends the window's views are painted and get their frames again.
// The picture is the window as it is: taken again for a sheet that follows another, once views behind have settled
// after they changed, and with nothing drawn hovered. The title strip above the host stays live: it takes the
// pointer, its window controls work, its other controls wait for the sheet.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/Dialog.h"
#include "kit/DisplayLink.h"
#include "kit/KitColor.h"
#include "kit/SheetHost.h"
#include "kit/KitFileChooser.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "relay/PairingAccountChooser.h"

#include <functional>

namespace {

// A view that fills itself with one of the kit's colours and counts its paints and display frames, as an animated
// view (a diagram, a spinner) does.
class AnimatedSurface : public QWidget {
public:
    explicit AnimatedSurface(DynColor fill = FlightTheme::text1)
        : link(new DisplayLink(this, [this] { ++frames; }))
        , fill(fill)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        link->setRunning(true);
    }
    DisplayLink* link;
    int frames = 0;
    int paints = 0;
    void setFill(const DynColor& colour)
    {
        fill = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), resolved(this, fill));
    }

private:
    DynColor fill;
};

// The colour of `colour` under the sheet host's dim (black at 16 %), within a step of rounding.
bool dimmedFrom(QRgb pixel, const DynColor& colour, Appearance appearance)
{
    const QColor full = toQColor(colour.resolve(appearance));
    const auto near = [](int shown, int of) { return std::abs(shown - int(std::lround(of * 0.84))) <= 2; };
    return near(qRed(pixel), full.red()) && near(qGreen(pixel), full.green()) && near(qBlue(pixel), full.blue());
}

// What the host shows for `view`'s pixels: the view's face under the dim.
QImage dimmed(const QImage& face)
{
    QImage shown = face.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shown);
    QColor dim(0, 0, 0);
    dim.setAlphaF(0.16f);
    painter.fillRect(shown.rect(), dim);
    return shown;
}

void askQuestion(QWidget* window, std::function<void(bool)> completion = {})
{
    presentDialog(window, QStringLiteral("trash"), Palette::bad, QStringLiteral("卸载连接并清理？"), QStringLiteral("说明"),
                  QStringLiteral("清理连接"), ActionButtonKind::danger, QStringLiteral("取消"), std::move(completion));
}

// A window filled by one animated view.
class KitSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    KitSheet()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(behind);
    }
    void show(QSize size)
    {
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    AnimatedSurface* behind = new AnimatedSurface;
};

TEST_F(KitSheet, TheWindowBehindASheetHoldsStillUnderItsDimmedPictureAndMovesAgainOnceItEnds)
{
    AppearanceScope dark(Appearance::darkAqua);
    show(QSize(600, 420));
    DisplayLink::runFrame();
    EXPECT_EQ(behind->frames, 1);

    // A sheet with an animated view of its own (as a spinner in it would be).
    auto* inSheet = new AnimatedSurface;
    inSheet->setFixedSize(120, 20);
    std::optional<bool> answer;
    presentDialog(&window, QStringLiteral("trash"), Palette::bad, QStringLiteral("卸载连接并清理？"), QStringLiteral("说明"),
                  QStringLiteral("清理连接"), ActionButtonKind::danger, QStringLiteral("取消"),
                  [&](bool primary) { answer = primary; }, inSheet);
    SheetHost* host = SheetHost::of(&window);
    ASSERT_TRUE(host->isVisible());
    QApplication::processEvents();

    // Behind the sheet nothing gets frames or paints, whatever asks for them, but the one frame each picture brings it
    // up to the moment with; the sheet's own view goes on.
    const auto framesBehind = [&] { return 1 + host->picturesTaken(); };
    EXPECT_FALSE(behind->link->isTicking());
    EXPECT_TRUE(inSheet->link->isTicking());
    const int paintsBehind = behind->paints, framesInSheet = inSheet->frames;
    behind->link->requestFrame();
    DisplayLink::runFrame();
    DisplayLink::runFrame();
    behind->update();
    window.repaint();
    EXPECT_EQ(behind->frames, framesBehind());
    EXPECT_EQ(behind->paints, paintsBehind) << "the window's views under the host were painted";
    EXPECT_EQ(inSheet->frames, framesInSheet + 2);

    // The host shows the window as it was, dimmed, and the sheet over it.
    const QPoint corner(590, 410);
    EXPECT_TRUE(dimmedFrom(window.grab().toImage().pixel(corner), FlightTheme::text1, Appearance::darkAqua));
    EXPECT_EQ(host->pictureBehind().deviceIndependentSize().toSize(), window.size());

    // A resize lays the window out anew and the picture follows it; so does a change of appearance.
    window.resize(760, 520);
    const QPoint grown(750, 510);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->pictureBehind().deviceIndependentSize().toSize() == window.size(); }));
    EXPECT_TRUE(dimmedFrom(window.grab().toImage().pixel(grown), FlightTheme::text1, Appearance::darkAqua))
        << "the grown part shows the view laid out to the new size";
    EXPECT_EQ(SheetHost::attachedSheet(&window)->x(), (760 - 460) / 2);
    setDrawingAppearance(Appearance::aqua);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return dimmedFrom(host->pictureBehind().toImage().pixel(grown), FlightTheme::text1, Appearance::aqua);
    }));
    EXPECT_TRUE(dimmedFrom(window.grab().toImage().pixel(grown), FlightTheme::text1, Appearance::aqua));
    EXPECT_EQ(behind->frames, framesBehind());
    const int framesUnderTheSheet = behind->frames;

    // Once it ends, the window's views are painted and get their frames again.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(behind->link->isTicking());
    DisplayLink::runFrame();
    EXPECT_EQ(behind->frames, framesUnderTheSheet + 1);
    window.repaint();
    EXPECT_GT(behind->paints, paintsBehind);
    EXPECT_EQ(window.grab().toImage().pixel(grown), toQColor(FlightTheme::text1.resolve(Appearance::aqua)).rgb());
}

TEST_F(KitSheet, ThePictureShowsTheWindowLaidOutAsItIsWhenTheSheetBegins)
{
    AppearanceScope dark(Appearance::darkAqua);
    auto* below = new AnimatedSurface(FlightTheme::accent);
    below->setFixedHeight(0);
    window.layout()->addWidget(below);
    show(QSize(600, 420));
    // A change that waits for its layout (the page changed just before the sheet began).
    below->setFixedHeight(200);
    presentDialog(&window, QStringLiteral("trash"), Palette::bad, QStringLiteral("卸载连接并清理？"), QStringLiteral("说明"),
                  QStringLiteral("清理连接"), ActionButtonKind::danger, QStringLiteral("取消"), {});
    const QImage picture = SheetHost::of(&window)->pictureBehind().toImage();
    EXPECT_TRUE(dimmedFrom(picture.pixel(10, 410), FlightTheme::accent, Appearance::darkAqua));
    EXPECT_TRUE(dimmedFrom(picture.pixel(10, 210), FlightTheme::text1, Appearance::darkAqua));

    // Drawn at twice the scale (a denser screen, a shot at scale 2), the window behind is taken at that scale.
    QPixmap twice(window.size() * 2);
    twice.setDevicePixelRatio(2);
    window.render(&twice);
    EXPECT_EQ(SheetHost::of(&window)->pictureBehind().devicePixelRatio(), 2);
    EXPECT_TRUE(dimmedFrom(twice.toImage().pixel(20, 820), FlightTheme::accent, Appearance::darkAqua));
    QTest::keyClick(&window, Qt::Key_Escape);
}

// Each kind of sheet goes through the host: the question, the file chooser and the account chooser all hold the
// window behind still, and Escape gives it its frames back.
TEST_F(KitSheet, EveryKindOfSheetHoldsTheWindowBehindStill)
{
    show(QSize(760, 560));

    bool answered = false;
    const struct {
        const char* kind;
        std::function<void()> present;
    } sheets[] = {
        {"question",
         [&] {
             presentDialog(&window, QStringLiteral("trash"), Palette::bad, QStringLiteral("卸载连接并清理？"),
                           QStringLiteral("说明"), QStringLiteral("清理连接"), ActionButtonKind::danger,
                           QStringLiteral("取消"), [&](bool) { answered = true; });
         }},
        {"file chooser",
         [&] { beginFileChooser(&window, FileChooserOptions{}, [&](const std::optional<QString>&) { answered = true; }); }},
        {"account chooser", [&] { presentAccountChooser(&window, [&](AccountChoice) { answered = true; }); }},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.kind);
        answered = false;
        sheet.present();
        QApplication::processEvents();
        ASSERT_NE(SheetHost::attachedSheet(&window), nullptr);
        const int frames = behind->frames, paints = behind->paints;
        behind->link->requestFrame();
        DisplayLink::runFrame();
        behind->update();
        window.repaint();
        EXPECT_EQ(behind->frames, frames);
        EXPECT_EQ(behind->paints, paints);

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        EXPECT_TRUE(answered);
        EXPECT_EQ(SheetHost::attachedSheet(&window), nullptr);
        DisplayLink::runFrame();
        EXPECT_EQ(behind->frames, frames + 1);
    }
}

TEST_F(KitSheet, ASheetThatFollowsAnotherStandsOverTheWindowAsItIsThen)
{
    AppearanceScope dark(Appearance::darkAqua);
    show(QSize(600, 420));
    SheetHost* host = SheetHost::of(&window);
    const QPoint corner(590, 410);

    // Begun from the first one's answer, after what the answer changed (a change of colour alone, which nothing
    // else would take in).
    askQuestion(&window, [&](bool) {
        behind->setFill(FlightTheme::accent);
        askQuestion(&window);
    });
    EXPECT_TRUE(dimmedFrom(host->pictureBehind().toImage().pixel(corner), FlightTheme::text1, Appearance::darkAqua));
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_NE(SheetHost::attachedSheet(&window), nullptr);
    EXPECT_TRUE(dimmedFrom(host->pictureBehind().toImage().pixel(corner), FlightTheme::accent, Appearance::darkAqua));

    // Begun while the first was up, it waits; as it begins, the window as it is then.
    askQuestion(&window);
    behind->setFill(Palette::signal);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_NE(SheetHost::attachedSheet(&window), nullptr);
    EXPECT_TRUE(dimmedFrom(host->pictureBehind().toImage().pixel(corner), Palette::signal, Appearance::darkAqua));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(SheetHost::attachedSheet(&window), nullptr);
}

TEST_F(KitSheet, ViewsLaidOutAnewBehindASheetAreTakenInOnceTheySettle)
{
    AppearanceScope dark(Appearance::darkAqua);
    auto* below = new AnimatedSurface(FlightTheme::accent);
    below->setFixedHeight(0);
    window.layout()->addWidget(below);
    show(QSize(600, 420));
    askQuestion(&window);
    SheetHost* host = SheetHost::of(&window);
    const auto shownAt = [&](int y) { return host->pictureBehind().toImage().pixel(10, y); };
    ASSERT_TRUE(dimmedFrom(shownAt(410), FlightTheme::text1, Appearance::darkAqua));

    // An answer arrived: a view behind grows, as a list given rows does. Its frames are not wanted: the view
    // behind is still under cover.
    const int before = host->picturesTaken();
    below->setFixedHeight(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->picturesTaken() > before; }, 60000));
    EXPECT_TRUE(dimmedFrom(shownAt(410), FlightTheme::accent, Appearance::darkAqua));
    EXPECT_TRUE(dimmedFrom(shownAt(100), FlightTheme::text1, Appearance::darkAqua));
    EXPECT_FALSE(below->link->isTicking());

    // Views that go on changing (an animation's frames, 60 a second) are taken in every few seconds at most, not at
    // each change, and once more after they settle.
    QElapsedTimer animating;
    animating.start();
    const int beforeAnimation = host->picturesTaken();
    for (int step = 0; step < 90; ++step) {
        below->setFixedHeight(100 + step);
        QTest::qWait(16);
    }
    const qint64 animated = animating.elapsed();
    EXPECT_LE(host->picturesTaken() - beforeAnimation, animated / 1000 + 1);
    // The last frame left the view 189 points high at the window's bottom.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dimmedFrom(shownAt(420 - 187), FlightTheme::accent, Appearance::darkAqua); }, 60000))
        << "the picture never showed the views as they settled";
    EXPECT_TRUE(dimmedFrom(shownAt(420 - 210), FlightTheme::text1, Appearance::darkAqua));

    // Taking a picture lays the window out, which is no change to take again: once all is taken in, no more are.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->changesWaiting(); }, 60000));
    const int settled = host->picturesTaken();
    QTest::qWait(3000);
    EXPECT_EQ(host->picturesTaken(), settled);
    EXPECT_FALSE(host->changesWaiting());
    QTest::keyClick(&window, Qt::Key_Escape);
}

TEST_F(KitSheet, NothingBehindASheetIsDrawnHovered)
{
    AppearanceScope dark(Appearance::darkAqua);
    auto* button = new ActionButton(QStringLiteral("退出本账号"), ActionButtonKind::danger);
    button->setFixedSize(120, 34);
    window.layout()->addWidget(button);
    show(QSize(600, 420));
    // The middle of its face, clear of its rounded corners.
    const QRect face(8, 6, 104, 22);
    const QRect place = face.translated(button->mapTo(&window, QPoint()));
    QTest::mouseMove(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hovering(); }));
    QTest::qWaitFor([&] { return button->surfaceShown() == button->surfaceColors(); });
    const QImage hovered = button->grab().toImage().copy(face);

    // The button that was clicked begins the sheet with the pointer still on it.
    QObject::connect(button, &QAbstractButton::clicked, [&] { askQuestion(&window); });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(SheetHost::attachedSheet(&window), nullptr);
    EXPECT_FALSE(button->hovering());
    const QImage resting = button->grab().toImage().copy(face);
    ASSERT_NE(resting, hovered) << "the hover look is the resting look: this test shows nothing";
    EXPECT_EQ(SheetHost::of(&window)->pictureBehind().toImage().copy(place), dimmed(resting))
        << "the picture shows the button as it looks hovered or halfway";
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(SheetHost::attachedSheet(&window), nullptr);

    // The pointer leaves the button, and a sheet begins before its fade back has run (a click on a switch beside
    // a row): the picture shows where the fade ends, not its first frame.
    QTest::mouseMove(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hovering(); }));
    QTest::qWaitFor([&] { return button->surfaceShown() == button->surfaceColors(); });
    QTest::mouseMove(&window, QPoint(580, 400));
    ASSERT_FALSE(button->hovering());
    askQuestion(&window);
    EXPECT_EQ(SheetHost::of(&window)->pictureBehind().toImage().copy(place), dimmed(resting))
        << "the picture keeps the first frame of the fade from the hover look";
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(SheetHost::attachedSheet(&window), nullptr);

    // Pressed with the space bar, the pointer elsewhere: the button is released before its click begins the sheet.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_NE(SheetHost::attachedSheet(&window), nullptr);
    EXPECT_EQ(SheetHost::of(&window)->pictureBehind().toImage().copy(place), dimmed(resting))
        << "the picture shows the button pressed";
    QTest::keyClick(&window, Qt::Key_Escape);
}

// A window with a title strip over its content, as the main window has: the strip moves the window (it counts the
// presses it takes), a window control (a zoom button) and a resize edge of the window answer, the strip's other
// control (a menu) does not.
class KitSheetUnderTitleStrip : public KitSheet {
protected:
    class Strip : public QWidget {
    public:
        using QWidget::QWidget;
        int presses = 0, doubleClicks = 0;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), resolved(this, Palette::signal)); }
        void mousePressEvent(QMouseEvent*) override { ++presses; }
        void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    };

    KitSheetUnderTitleStrip()
    {
        window.layout()->setContentsMargins(0, 38, 0, 0);
        strip->setGeometry(0, 0, 600, 38);
        zoom->setGeometry(40, 10, 18, 18);
        menu->setGeometry(250, 6, 100, 26);
        SheetHost::markWindowControl(zoom);
        SheetHost::markWindowControl(edge);
        SheetHost::markWindowControl(bottomEdge);
        SheetHost::of(&window)->setSheetTop(38);
        QObject::connect(zoom, &QAbstractButton::clicked, [this] { ++zooms; });
        QObject::connect(menu, &QAbstractButton::clicked, [this] { ++menus; });
        QObject::connect(edge, &QAbstractButton::clicked, [this] { ++resizes; });
        QObject::connect(bottomEdge, &QAbstractButton::clicked, [this] { ++resizes; });
    }

    Strip* strip = new Strip(&window);
    QPushButton* zoom = new QPushButton(strip);
    QPushButton* menu = new QPushButton(QStringLiteral("Halvix"), strip);
    // Along the window's right and bottom edges, below the strip.
    QPushButton* edge = new QPushButton(&window);
    QPushButton* bottomEdge = new QPushButton(&window);
    int zooms = 0, menus = 0, resizes = 0;
};

TEST_F(KitSheetUnderTitleStrip, TheStripAboveASheetMovesAndZoomsTheWindowWhileItsOtherControlsWait)
{
    AppearanceScope dark(Appearance::darkAqua);
    show(QSize(600, 420));
    edge->setGeometry(596, 38, 4, 382);
    bottomEdge->setGeometry(0, 416, 596, 4);
    QTest::mouseMove(menu);
    ASSERT_TRUE(menu->underMouse());
    std::optional<bool> answer;
    askQuestion(&window, [&](bool primary) { answer = primary; });
    SheetHost* host = SheetHost::of(&window);
    ASSERT_TRUE(host->isVisible());

    // The sheet hangs from the strip's bottom edge; the strip is drawn live, the rest under the dim.
    EXPECT_EQ(SheetHost::attachedSheet(&window)->mapTo(&window, QPoint()).y(), 38);
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixel(150, 20), toQColor(Palette::signal.resolve(Appearance::darkAqua)).rgb());
    EXPECT_TRUE(dimmedFrom(shown.pixel(10, 410), FlightTheme::text1, Appearance::darkAqua));
    EXPECT_EQ(host->pictureBehind().deviceIndependentSize().toSize(), QSize(600, 382));
    // The control the strip keeps from the pointer dropped the hover it had.
    EXPECT_FALSE(menu->underMouse());

    QTest::mouseClick(menu, Qt::LeftButton);
    QTest::mouseClick(zoom, Qt::LeftButton);
    QTest::mouseClick(edge, Qt::LeftButton);
    QTest::mouseClick(bottomEdge, Qt::LeftButton);
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(150, 20));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(150, 20));
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(menus, 0) << "the strip's menu opened under the sheet";
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(resizes, 2);
    EXPECT_GE(strip->presses, 1);
    EXPECT_EQ(strip->doubleClicks, 1);

    // The sheet is still up and answers its keys.
    EXPECT_FALSE(answer);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(answer, true);
    QTest::mouseClick(menu, Qt::LeftButton);
    EXPECT_EQ(menus, 1);
}

TEST_F(KitSheetUnderTitleStrip, AViewDrawnFadedIsInThePictureAsTheWindowDrawsIt)
{
    // A disabled button is drawn faded through an effect on the view, inside a page below the strip.
    AppearanceScope dark(Appearance::darkAqua);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* button = new ActionButton(QStringLiteral("移除"), ActionButtonKind::secondary);
    button->setFixedSize(120, 34);
    button->setEnabled(false);
    column->addWidget(button);
    window.layout()->addWidget(page);
    show(QSize(600, 420));
    const QRect inWindow(button->mapTo(&window, QPoint()), button->size());
    const QImage shown = window.grab().toImage().copy(inWindow);

    askQuestion(&window);
    const QImage behind = SheetHost::of(&window)->pictureBehind().toImage().copy(inWindow.translated(0, -38));
    EXPECT_EQ(behind, dimmed(shown)) << "the faded button is not in the picture as the window draws it";
}

} // namespace

