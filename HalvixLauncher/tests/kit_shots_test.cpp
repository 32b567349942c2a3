// The screen-shot tool run as a developer runs it: every view to PNG, in both appearances, and every view named for
// a question or a sheet shows it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "KitTestSupport.h"

namespace {

const QString tool = QStringLiteral(HALVIX_BINARY_DIR "/HalvixLauncher/tools/launcher-shots/launcher-shots");

QString run(const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(120000 * HALVIX_TEST_SLOWDOWN)) << "launcher-shots did not finish";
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

TEST(KitShots, RendersEveryKitViewInDarkAndLight)
{
    ensureApplication();
    int status = -1;
    const QStringList views = run({QStringLiteral("--list")}, &status).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(status, 0);
    QStringList names;
    for (const QString& line : views)
        names << line.section(QLatin1Char('\t'), 0, 0);
    for (const char* expected : {"kit-buttons", "kit-links", "kit-rows", "kit-decorations", "kit-symbols", "kit-dialog"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString written = run({QStringLiteral("--out"), out.path()}, &status);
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

// A view named for a dialog, an alert or a sheet over the main window shows it: in the light appearance the sheet's
// dark backdrop hangs from the title strip, where the page alone is light. (The update question is a window of its
// own over the middle of the main window.)
TEST(KitShots, EveryDialogViewShowsItsSheetOverTheWindow)
{
    ensureApplication();
    int status = -1;
    const QStringList lines = run({QStringLiteral("--list")}, &status).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(status, 0);
    const QStringList alsoSheets{QStringLiteral("pairing-chooser"), QStringLiteral("library-mcp-picker"),
                                 QStringLiteral("lifecycle-uninstall-done")};
    QStringList sheets;
    for (const QString& line : lines) {
        const QString name = line.section(QLatin1Char('\t'), 0, 0);
        const bool named = name.contains(QLatin1String("dialog")) || name.endsWith(QLatin1String("-alert"));
        if ((named || alsoSheets.contains(name)) && name != QLatin1String("lifecycle-update-alert"))
            sheets << name;
    }
    ASSERT_GE(sheets.size(), 15);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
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
