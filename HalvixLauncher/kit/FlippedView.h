#pragma once
// A plain container whose content grows downwards from its top-left corner: the document view of scroll
// views and the base of pages.
#include <QWidget>

class FlippedView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
