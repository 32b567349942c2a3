#include "kit/SmallSpinner.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/KitColor.h"
#include "kit/ViewSight.h"
#include "kit/core/SystemColors.h"

namespace {
constexpr int spokes = 8;
}

// Twelve steps a second for the spinners that turn; stopped while none does.
class SpinnerClock : public QObject {
public:
    static SpinnerClock& shared()
    {
        static QPointer<SpinnerClock> clock;
        if (!clock)
            clock = new SpinnerClock(QCoreApplication::instance());
        return *clock;
    }

    bool has(const SmallSpinner* spinner) const
    {
        return std::find(turning.begin(), turning.end(), spinner) != turning.end();
    }
    void join(SmallSpinner* spinner)
    {
        if (!has(spinner))
            turning.push_back(spinner);
        if (!timer.isActive())
            timer.start();
    }
    void leave(SmallSpinner* spinner)
    {
        turning.erase(std::remove(turning.begin(), turning.end(), spinner), turning.end());
        if (turning.empty())
            timer.stop();
    }

private:
    explicit SpinnerClock(QObject* parent)
        : QObject(parent)
    {
        timer.setInterval(1000 / 12);
        connect(&timer, &QTimer::timeout, this, [this] {
            ++step;
            const std::vector<SmallSpinner*> now = turning;
            for (SmallSpinner* spinner : now) {
                if (!spinner->turned(step))
                    leave(spinner);
            }
        });
    }

    QTimer timer;
    std::vector<SmallSpinner*> turning;
    int step = 0;
};

SmallSpinner::SmallSpinner(QWidget* parent)
    : QWidget(parent)
    , sight(new ViewSight(this))
{
    kitViewCreated();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    sight->onChanged = [this](bool) { followSight(); };
}

SmallSpinner::~SmallSpinner()
{
    SpinnerClock::shared().leave(this);
}

void SmallSpinner::startAnimation()
{
    animating = true;
    followSight();
}

void SmallSpinner::stopAnimation()
{
    animating = false;
    followSight();
}

bool SmallSpinner::isTurning() const
{
    return SpinnerClock::shared().has(this);
}

void SmallSpinner::followSight()
{
    if (animating && sight->canBeSeen() && ViewSight::someOfItShows(*this))
        SpinnerClock::shared().join(this);
    else
        SpinnerClock::shared().leave(this);
}

bool SmallSpinner::turned(int step)
{
    // Scrolled out of its viewport it sends no word: it leaves the clock, and the paint that shows it again
    // brings it back.
    if (!animating || !sight->canBeSeen() || !ViewSight::someOfItShows(*this))
        return false;
    phase = step % spokes;
    update();
    return true;
}

void SmallSpinner::paintEvent(QPaintEvent*)
{
    if (animating && !isTurning())
        followSight();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double outer = std::min(width(), height()) / 2.0;
    QColor colour = resolved(this, SystemColors::label);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is darkest; the others fade behind it.
        const int age = (phase - i + spokes) % spokes;
        QColor spoke = colour;
        spoke.setAlphaF(float(colour.alphaF() * (1.0 - age / double(spokes) * 0.8)));
        const double angle = i * 2 * M_PI / spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + direction * outer * 0.45, centre + direction * (outer - 0.9));
    }
}
