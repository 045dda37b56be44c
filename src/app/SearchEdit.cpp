#include "app/SearchEdit.h"

#include "journal/JournalQuery.h"

#include <QFocusEvent>
#include <QKeyEvent>

TSearchEdit::TSearchEdit(QWidget* parent)
    : QLineEdit(parent)
{
    ShowPlaceholder();
    // A search put in from outside is a search, not the placeholder in silver.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (fPlaceholder && text != TJournalQueryBuilder::SearchPlaceholder())
            HidePlaceholder();
    });
}

void TSearchEdit::ShowPlaceholder()
{
    QPalette p = palette();
    p.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(p);
    setText(TJournalQueryBuilder::SearchPlaceholder());
    fPlaceholder = true;
}

void TSearchEdit::HidePlaceholder()
{
    fPlaceholder = false;
    setPalette(QPalette());
}

namespace {

// Switching to another program and back, or the box's own context menu, takes the focus and
// gives it back without the user leaving the box; only a move between controls counts.
bool MovesBetweenControls(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason;
}

} // namespace

void TSearchEdit::focusInEvent(QFocusEvent* event)
{
    const bool entered = MovesBetweenControls(event);
    if (entered && fPlaceholder) {
        HidePlaceholder();
        clear();
    }
    QLineEdit::focusInEvent(event);
    // The last search stays to be refined: entered from the keyboard it is selected, so that
    // typing replaces it; a click places the caret where the user clicked.
    if (entered && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TSearchEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (MovesBetweenControls(event) && text().isEmpty())
        ShowPlaceholder();
}

void TSearchEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit EnterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
