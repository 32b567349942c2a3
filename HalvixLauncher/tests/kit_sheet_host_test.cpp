// The window behind a sheet, offscreen: it holds still under a dimmed picture of itself (no frames, no paints),
// taken with its pending layouts done, that follows a resize, a change of appearance and the scale it is drawn at,
// while the sheet's own views go on; once the sheet ends the window's views are painted and get their frames again.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "KitTestSupport.h"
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

    // Behind the sheet nothing gets frames or paints, whatever asks for them; the sheet's own view goes on.
    EXPECT_FALSE(behind->link->isTicking());
    EXPECT_TRUE(inSheet->link->isTicking());
    const int paintsBehind = behind->paints, framesInSheet = inSheet->frames;
    behind->link->requestFrame();
    DisplayLink::runFrame();
    DisplayLink::runFrame();
    behind->update();
    window.repaint();
    EXPECT_EQ(behind->frames, 1);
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
    EXPECT_EQ(behind->frames, 1);

    // Once it ends, the window's views are painted and get their frames again.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(behind->link->isTicking());
    DisplayLink::runFrame();
    EXPECT_EQ(behind->frames, 2);
    window.repaint();
    EXPECT_GT(behind->paints, paintsBehind);
    EXPECT_EQ(window.grab().toImage().pixel(grown), toQColor(FlightTheme::text1.resolve(Appearance::aqua)).rgb());
}

// Each kind of sheet goes through the host: the question, the file chooser and the account chooser all hold the
// window behind still, and Escape gives it its frames back.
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

} // namespace
