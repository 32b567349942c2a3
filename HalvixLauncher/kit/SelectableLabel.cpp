#include "kit/SelectableLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"

namespace {

// The selection's wash: the accent, light enough that the text keeps its own colour.
const DynColor selectionWash = FlightTheme::withAlpha(FlightTheme::accent, 0.28);

// The boundary after or before `position` of this kind (a whole character, or a word's edge).
int nextBoundary(const QString& text, int position, QTextBoundaryFinder::BoundaryType type, bool forward)
{
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(position);
    for (;;) {
        const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (next < 0)
            return forward ? int(text.size()) : 0;
        // Word edges: stop only where a word starts (backward) or ends (forward).
        if (type != QTextBoundaryFinder::Word)
            return int(next);
        const auto reasons = finder.boundaryReasons();
        if (reasons & (forward ? QTextBoundaryFinder::EndOfItem : QTextBoundaryFinder::StartOfItem))
            return int(next);
    }
}

} // namespace

SelectableLabel::SelectableLabel(const QString& text, QWidget* parent)
    : WrappingLabel(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

QString SelectableLabel::selectedText() const
{
    return content.mid(selectionStart(), selectionEnd() - selectionStart());
}

void SelectableLabel::selectAll()
{
    setSelection(0, int(content.size()));
}

void SelectableLabel::setSelection(int start, int length)
{
    anchor = std::clamp(start, 0, int(content.size()));
    cursor = std::clamp(start + std::max(0, length), anchor, int(content.size()));
    update();
}

void SelectableLabel::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

int SelectableLabel::positionAt(const QPointF& point) const
{
    return textPosition(point, QTextLine::CursorBetweenCharacters);
}

int SelectableLabel::textPosition(const QPointF& point, QTextLine::CursorPosition mode) const
{
    // The first line whose bottom lies below the point: a point above the text gives its first line, one below
    // the text its end.
    int found = -1;
    const double y = point.y() - textTop();
    layOut(width(), [&](const QTextLayout& layout, int start, double, bool) {
        for (int i = 0; found < 0 && i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (y < line.y() + line.height())
                found = start + line.xToCursor(point.x(), mode);
        }
    });
    return found >= 0 ? found : int(content.size());
}

void SelectableLabel::moveCursor(int position, bool extend)
{
    cursor = std::clamp(position, 0, int(content.size()));
    if (!extend)
        anchor = cursor;
    update();
}

void SelectableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging = true;
    moveCursor(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void SelectableLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging && (event->buttons() & Qt::LeftButton))
        moveCursor(positionAt(event->position()), true);
}

void SelectableLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || content.isEmpty())
        return;
    // The word under the pointer (a path component, an id); on a space or a mark, that run alone.
    const int at = std::min(textPosition(event->position(), QTextLine::CursorOnCharacter), int(content.size()) - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, content);
    finder.setPosition(at);
    const qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    const qsizetype end = finder.toNextBoundary();
    anchor = int(std::max<qsizetype>(0, start));
    cursor = end < 0 ? int(content.size()) : int(end);
    dragging = false;
    update();
}

void SelectableLabel::keyPressEvent(QKeyEvent* event)
{
    const int length = int(content.size());
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::SelectNextChar || event == QKeySequence::MoveToNextChar) {
        moveCursor(nextBoundary(content, cursor, QTextBoundaryFinder::Grapheme, true), event == QKeySequence::SelectNextChar);
    } else if (event == QKeySequence::SelectPreviousChar || event == QKeySequence::MoveToPreviousChar) {
        moveCursor(nextBoundary(content, cursor, QTextBoundaryFinder::Grapheme, false),
                   event == QKeySequence::SelectPreviousChar);
    } else if (event == QKeySequence::SelectNextWord) {
        moveCursor(nextBoundary(content, cursor, QTextBoundaryFinder::Word, true), true);
    } else if (event == QKeySequence::SelectPreviousWord) {
        moveCursor(nextBoundary(content, cursor, QTextBoundaryFinder::Word, false), true);
    } else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfDocument) {
        moveCursor(0, true);
    } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfDocument) {
        moveCursor(length, true);
    } else {
        // Everything else (Tab, Return, Escape, scrolling keys) belongs to the page.
        event->ignore();
        return;
    }
    event->accept();
}

void SelectableLabel::focusInEvent(QFocusEvent* event)
{
    WrappingLabel::focusInEvent(event);
    // Like a text field reached by Tab: the whole text, ready to copy.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void SelectableLabel::focusOutEvent(QFocusEvent* event)
{
    WrappingLabel::focusOutEvent(event);
    // The context menu borrows the focus; the selection stays for its "复制".
    if (event->reason() != Qt::PopupFocusReason)
        setSelection(0, 0);
}

void SelectableLabel::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyAction = menu->addAction(QStringLiteral("复制"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction* selectAllAction = menu->addAction(QStringLiteral("全选"), this, [this] { selectAll(); });
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!content.isEmpty());
    menu->popup(event->globalPos());
}

void SelectableLabel::textReplaced()
{
    anchor = cursor = 0;
    dragging = false;
}

QList<QTextLayout::FormatRange> SelectableLabel::paragraphFormats(int start, int length) const
{
    const int from = std::max(selectionStart(), start);
    const int to = std::min(selectionEnd(), start + length);
    if (from >= to)
        return {};
    QTextLayout::FormatRange range;
    range.start = from - start;
    range.length = to - from;
    range.format.setBackground(resolved(this, selectionWash));
    range.format.setForeground(resolved(this, textColor()));
    return {range};
}
