// launcher-shots: renders named launcher views to PNG files, offscreen, in the dark and the light appearance.
//   launcher-shots [--out DIR] [--appearance dark|light|both] [--scale N] [--window-size WxH] [--list] [VIEW...]
// Without views it renders all of them. Files are named VIEW-dark.png and VIEW-light.png. --window-size renders
// the views of the main window at that size (at least the window's minimum) instead of their own.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPixmap>
#include <QTextStream>

#include <cstdio>
#include <optional>

#include "ShotView.h"
#include "kit/KitColor.h"
#include "kit/KitFocusRing.h"
#include "kit/StockWidgets.h"
#include "kit/core/DrawingAppearance.h"
#include "kit/core/MediaClock.h"

namespace {

double frozenTime = 1000;

QPixmap render(const ShotView& view, double scale, const std::optional<QSize>& windowSize)
{
    // Every view starts with the pointer off its windows; a view that needs it puts it somewhere.
    QCursor::setPos(QPoint(-10000, -10000));
    QApplication::processEvents();
    Shot shot = view.build();
    if (!shot.onScreen)
        shot.root->setAttribute(Qt::WA_DontShowOnScreen);
    if (!shot.keepSize)
        shot.root->adjustSize();
    if (windowSize && shot.root->inherits("ShellWindow"))
        shot.root->resize(*windowSize);
    shot.root->show();
    QApplication::processEvents();
    if (shot.afterShow)
        shot.afterShow();
    QApplication::processEvents();
    // Colour transitions started by the steps above are over by now.
    frozenTime += 1;
    QApplication::processEvents();
    QPixmap pixmap(shot.root->size() * scale);
    pixmap.setDevicePixelRatio(scale);
    shot.root->render(&pixmap);
    shot.root->close();
    delete shot.root;
    return pixmap;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text fades and sidebar motion end at once; colour transitions follow the frozen clock.
    qputenv("HALVIX_TOPOLOGY_REDUCE_MOTION", "1");
    QApplication app(argc, argv);
    setMediaTimeSource([] { return frozenTime; });
    // As the launcher starts: Qt's own texts in Chinese, stock widgets in the kit's look.
    loadQtChineseTexts(app);
    useKitLookForStockWidgets();
    KitFocusRing::install();

    QString outDir = QStringLiteral(".");
    QString appearances = QStringLiteral("both");
    double scale = 1;
    std::optional<QSize> windowSize;
    QStringList wanted;
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    const QList<ShotView> views = kitViews()                                //
                                  + shellViews()                            //
                                  + lifecycleViews()                        //
                                  + topologyViews()                         //
                                  + permissionViews()                       //
                                  + browserViews()                          //
                                  + historyViews()                          //
                                  + homeViews()                             //
                                  + homePanelViews()                        //
                                  + pairingViews()                          //
                                  + libraryViews()                          //
                                  + machineRowViews()                       //
                                  + chooserViews();
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--out") && i + 1 < args.size()) {
            outDir = args[++i];
        } else if (arg == QLatin1String("--appearance") && i + 1 < args.size()) {
            appearances = args[++i];
        } else if (arg == QLatin1String("--scale") && i + 1 < args.size()) {
            scale = args[++i].toDouble();
        } else if (arg == QLatin1String("--window-size") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(QLatin1Char('x'));
            const int w = parts.value(0).toInt(), h = parts.value(1).toInt();
            if (parts.size() != 2 || w <= 0 || h <= 0) {
                std::fprintf(stderr, "launcher-shots: --window-size takes WIDTHxHEIGHT, e.g. 700x560\n");
                return 64;
            }
            windowSize = QSize(w, h);
        } else if (arg == QLatin1String("--list")) {
            for (const ShotView& view : views)
                out << view.name << "\t" << view.description << "\n";
            return 0;
        } else if (arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "launcher-shots: unknown option %s\n", qPrintable(arg));
            return 64;
        } else {
            wanted << arg;
        }
    }
    if (scale <= 0 || !(appearances == "dark" || appearances == "light" || appearances == "both")) {
        std::fprintf(stderr, "launcher-shots: --scale must be positive, --appearance dark, light or both\n");
        return 64;
    }
    for (const QString& name : wanted) {
        if (std::none_of(views.begin(), views.end(), [&](const ShotView& view) { return view.name == name; })) {
            std::fprintf(stderr, "launcher-shots: no view named %s (see --list)\n", qPrintable(name));
            return 64;
        }
    }
    QDir().mkpath(outDir);
    QList<QPair<QString, Appearance>> looks;
    if (appearances != QLatin1String("light"))
        looks << qMakePair(QStringLiteral("dark"), Appearance::darkAqua);
    if (appearances != QLatin1String("dark"))
        looks << qMakePair(QStringLiteral("light"), Appearance::aqua);

    for (const ShotView& view : views) {
        if (!wanted.isEmpty() && !wanted.contains(view.name))
            continue;
        for (const auto& [lookName, look] : looks) {
            setDrawingAppearance(look);
            // Rings show only where a view uses the keyboard itself.
            KitFocusRing::setKeyboardInUse(false);
            const QString path = QDir(outDir).filePath(view.name + QLatin1Char('-') + lookName + QStringLiteral(".png"));
            if (!render(view, scale, windowSize).save(path)) {
                std::fprintf(stderr, "launcher-shots: cannot write %s\n", qPrintable(path));
                return 1;
            }
            out << path << "\n";
            out.flush();
        }
    }
    return 0;
}
