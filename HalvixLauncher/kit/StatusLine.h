#pragma once
// A line telling how something goes (progress, an outcome, an error) among a page's controls. It holds its room:
// never shorter than `reservedLines` lines, and at each width as tall as the tallest text it has had there, empty
// or not. A text that changes, empties or takes another number of lines within that room moves nothing around it,
// so a page scrolled to its end is not pulled under the pointer when the answer to a click arrives.
#include "kit/WrappingLabel.h"

#include <QHash>

class StatusLine : public WrappingLabel {
    Q_OBJECT
public:
    explicit StatusLine(const QString& text = {}, int reservedLines = 2, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The height of `lines` lines of this label's font, Chinese and Latin alike.
    int linesHeight(int lines) const;

    int reservedLines;
    mutable QHash<int, int> tallestAt;
};
