// The screen-shot tool run as a developer runs it: every view to PNG, in both appearances, and every view named for
// a question or a sheet shows it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <string>

#include "KitTestSupport.h"

namespace {

const QString tool = QStringLiteral(HALVIX_BINARY_DIR "/HalvixLauncher/tools/launcher-shots/launcher-shots");

QString run(const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(tool, arguments);
    // The tool's exit is the event waited for; a hung tool is ended by the test's own time limit.
    EXPECT_TRUE(process.waitForFinished(-1)) << "launcher-shots did not start";
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Distinct colours in a coarse sample: a blank or broken render has one or two.
int colourVariety(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The views the tool lists, by name.
QStringList listedViews()
{
    int status = -1;
    const QStringList lines = run({QStringLiteral("--list")}, &status).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(status, 0);
    QStringList names;
    for (const QString& line : lines)
        names << line.section(QLatin1Char('\t'), 0, 0);
    return names;
}

TEST(KitShots, ListsEveryKitGallery)
{
    ensureApplication();
    const QStringList names = listedViews();
    for (const char* expected : {"kit-buttons", "kit-links", "kit-rows", "kit-decorations", "kit-symbols", "kit-dialog"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
}

// Every view in one run of the tool takes minutes under a sanitizer, so the views are rendered in shares, each a
// test that ctest runs beside the others. A share is every kShares-th view of the list, so that a new view falls
// into one by itself and the costly launcher views spread over all of them.
constexpr int kShares = 8;

class KitShotsShare : public testing::TestWithParam<int> {};

TEST_P(KitShotsShare, RendersItsViewsInDarkAndLight)
{
    ensureApplication();
    const QStringList listed = listedViews();
    QStringList names;
    for (int i = GetParam(); i < listed.size(); i += kShares)
        names << listed[i];
    ASSERT_FALSE(names.isEmpty());

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int status = -1;
    const QString written = run(QStringList{QStringLiteral("--out"), out.path()} + names, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(written.count(QLatin1Char('\n')), 2 * names.size());
    for (const QString& name : names) {
        const QImage dark(QDir(out.path()).filePath(name + QStringLiteral("-dark.png")));
        const QImage light(QDir(out.path()).filePath(name + QStringLiteral("-light.png")));
        ASSERT_FALSE(dark.isNull()) << qPrintable(name);
        ASSERT_FALSE(light.isNull()) << qPrintable(name);
        EXPECT_GT(dark.width(), 200);
        EXPECT_GT(dark.height(), 100);
        EXPECT_EQ(dark.size(), light.size());
        EXPECT_GT(colourVariety(dark), 20) << qPrintable(name);
        EXPECT_GT(colourVariety(light), 20) << qPrintable(name);
        // The page behind is dark in one and light in the other.
        EXPECT_LT(dark.pixelColor(2, 2).lightness(), 40) << qPrintable(name);
        EXPECT_GT(light.pixelColor(2, 2).lightness(), 200) << qPrintable(name);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryView, KitShotsShare, testing::Range(0, kShares),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Share" + std::to_string(info.param + 1) + "Of" + std::to_string(kShares);
                         });

// A view named for a dialog, an alert or a sheet over the main window shows it: in the light appearance the sheet's
// dark backdrop hangs from the title strip, where the page alone is light. (The update question is a window of its
// own over the middle of the main window.)
TEST(KitShots, EveryDialogViewShowsItsSheetOverTheWindow)
{
    ensureApplication();
    const QStringList alsoSheets{QStringLiteral("pairing-chooser"), QStringLiteral("library-mcp-picker"),
                                 QStringLiteral("lifecycle-uninstall-done")};
    QStringList sheets;
    for (const QString& name : listedViews()) {
        const bool named = name.contains(QLatin1String("dialog")) || name.endsWith(QLatin1String("-alert"));
        if ((named || alsoSheets.contains(name)) && name != QLatin1String("lifecycle-update-alert"))
            sheets << name;
    }
    ASSERT_GE(sheets.size(), 15);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int status = -1;
    run(QStringList{QStringLiteral("--out"), out.path(), QStringLiteral("--appearance"), QStringLiteral("light")} + sheets,
        &status);
    ASSERT_EQ(status, 0);
    for (const QString& name : sheets) {
        const QImage shot(QDir(out.path()).filePath(name + QStringLiteral("-light.png")));
        ASSERT_FALSE(shot.isNull()) << qPrintable(name);
        // Just below the title strip, across the middle of the sheet's width.
        const QImage top = shot.copy(320, 42, 280, 8);
        int dark = 0;
        for (int y = 0; y < top.height(); ++y)
            for (int x = 0; x < top.width(); ++x)
                dark += qGray(top.pixel(x, y)) < 64;
        EXPECT_GT(dark, top.width() * top.height() * 9 / 10) << qPrintable(name) << " shows no sheet";
    }
}

TEST(KitShots, RefusesUnknownViewsAndOptions)
{
    ensureApplication();
    QTemporaryDir out;
    for (const QStringList& arguments : {QStringList{QStringLiteral("--out"), out.path(), QStringLiteral("no-such-view")},
                                         QStringList{QStringLiteral("--colour")},
                                         QStringList{QStringLiteral("--appearance"), QStringLiteral("sepia")}}) {
        int status = -1;
        run(arguments, &status);
        EXPECT_EQ(status, 64) << qPrintable(arguments.join(' '));
    }
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST(KitShots, ScaleTwoDoublesThePixels)
{
    ensureApplication();
    QTemporaryDir out;
    int status = -1;
    run({QStringLiteral("--out"), out.path(), QStringLiteral("--appearance"), QStringLiteral("dark"), QStringLiteral("kit-buttons")},
        &status);
    ASSERT_EQ(status, 0);
    const QSize single = QImage(QDir(out.path()).filePath(QStringLiteral("kit-buttons-dark.png"))).size();
    run({QStringLiteral("--out"), out.path(), QStringLiteral("--appearance"), QStringLiteral("dark"), QStringLiteral("--scale"),
         QStringLiteral("2"), QStringLiteral("kit-buttons")},
        &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(QImage(QDir(out.path()).filePath(QStringLiteral("kit-buttons-dark.png"))).size(), single * 2);
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("kit-buttons-light.png"))));
}

} // namespace
