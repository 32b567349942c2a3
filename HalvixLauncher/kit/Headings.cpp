#include "kit/Headings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/Hairlines.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"

QWidget* groupHeader(const QString& number, const QString& title)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Made inside the header: shown on its own, it would become a window of its own for a moment.
    auto* numberLabel = new KitLabel(number, header);
    numberLabel->setObjectName(QStringLiteral("sectionNumber"));
    numberLabel->setFont(FlightTheme::mono(11, KitWeight::medium));
    numberLabel->setTextColor(FlightTheme::text3);
    numberLabel->setVisible(!number.isEmpty());
    auto* titleLabel = new KitLabel(title);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    titleLabel->setFont(kitFont(12, KitWeight::semibold));
    titleLabel->setTextColor(FlightTheme::text1);
    auto* line = new PixelLine;
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(numberLabel, 0, Qt::AlignVCenter);
    row->addWidget(titleLabel, 0, Qt::AlignVCenter);
    row->addWidget(line, 1, Qt::AlignVCenter);
    return header;
}

QWidget* flightPageHeading(KitLabel* titleField, const QString& subtitle, const QList<QWidget*>& actions)
{
    titleField->setFont(kitFont(16, KitWeight::semibold));
    titleField->setTextColor(FlightTheme::text1);
    auto* subtitleLabel = new KitLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("pageSubtitle"));
    subtitleLabel->setFont(FlightTheme::mono(11, KitWeight::regular));
    subtitleLabel->setTextColor(FlightTheme::text3);

    auto* titles = new QWidget;
    auto* titleStack = new QVBoxLayout(titles);
    titleStack->setContentsMargins(0, 0, 0, 0);
    titleStack->setSpacing(3);
    titleStack->addWidget(titleField);
    titleStack->addWidget(subtitleLabel);
    titles->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(titles, 0, Qt::AlignVCenter);
    row->addStretch(1);
    for (QWidget* action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(new PixelLine);
    return heading;
}
