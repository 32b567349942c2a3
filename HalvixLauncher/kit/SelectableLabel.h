#pragma once
// A wrapping label whose text the user can select and copy, as a selectable text field: drag or double-click
// (a word) with the mouse, Shift with the arrows or Ctrl+A with the keyboard, then Ctrl+C or the context menu.
// Tabbing into it selects the whole text. It wraps and measures exactly like WrappingLabel.
#include "kit/WrappingLabel.h"

class SelectableLabel : public WrappingLabel {
    Q_OBJECT
public:
    explicit SelectableLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString selectedText() const;
    bool hasSelection() const { return anchor != cursor; }
    void selectAll();
    // Selects `length` characters from `start` (clamped to the text); a length of 0 clears the selection.
    void setSelection(int start, int length);
    void copy() const;

    // The text position nearest to a point of the label (0 to the text's length).
    int positionAt(const QPointF& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void textReplaced() override;
    QList<QTextLayout::FormatRange> paragraphFormats(int start, int length) const override;

private:
    int textPosition(const QPointF& point, QTextLine::CursorPosition mode) const;
    void moveCursor(int position, bool extend);
    int selectionStart() const { return std::min(anchor, cursor); }
    int selectionEnd() const { return std::max(anchor, cursor); }

    int anchor = 0;
    int cursor = 0;
    bool dragging = false;
};
