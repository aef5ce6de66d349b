/*
 * Lets the user pick one string from a sorted list, by mouse, by arrow keys or by typing its
 * beginning. The edit line and the list follow each other: TypeAhead moves the list to match the
 * typed text, and TakeSelection copies the selected row into the edit. The result is read from the
 * list's selection, never from the edit. An event filter on both controls decides which direction
 * applies to a key.
 */
#include "ui/frmPickList.h"

#include "ui/DialogRunner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

TFormPickList::TFormPickList(QWidget* owner, const QString& helpTopic, const QStringList& items)
    : TFormSimple(owner), HelpTopic(helpTopic)
{
    setObjectName(QStringLiteral("FormPickList"));
    resize(323, 300);
    auto* outer = new QVBoxLayout(Panel1);
    outer->setContentsMargins(4, 4, 4, 4); // the inner panel's border
    outer->setSpacing(0);
    auto* textRow = new QWidget(Panel1);
    textRow->setFixedHeight(30);
    auto* textLayout = new QVBoxLayout(textRow);
    textLayout->setContentsMargins(0, 2, 0, 7);
    eText = new QLineEdit(textRow);
    eText->setFixedHeight(21);
    textLayout->addWidget(eText);
    ListBox = new QListWidget(Panel1);
    // The list sorts itself, so row 0, preselected below, is the first in sort order and not
    // necessarily the first of the items passed in.
    ListBox->setSortingEnabled(true);
    outer->addWidget(textRow);
    outer->addWidget(ListBox, 1);
    bHelp->setVisible(!HelpTopic.isEmpty());
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
    connect(ListBox, &QListWidget::itemClicked, this, [this] { TakeSelection(); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] {
        TakeSelection();
        accept();
    });
    eText->installEventFilter(this);
    ListBox->installEventFilter(this);
    ListBox->addItems(items);
    if (ListBox->count() > 0) {
        ListBox->setCurrentRow(0);
        eText->setText(ListBox->item(0)->text());
    }
}

// A typed text that matches no row leaves nothing selected and gives "", even though the edit
// still shows it.
QString TFormPickList::Choice() const
{
    const QList<QListWidgetItem*> sel = ListBox->selectedItems();
    return sel.isEmpty() ? QString() : sel.constFirst()->text();
}

void TFormPickList::TypeAhead()
{
    // Both sides are put in upper case, so "be" finds "Berlin". An empty text is the beginning of
    // every row and selects the first.
    const QString t = eText->text().toUpper();
    for (int i = 0; i < ListBox->count(); ++i) {
        if (ListBox->item(i)->text().left(t.size()).toUpper() == t) {
            ListBox->setCurrentRow(i);
            ListBox->scrollToItem(ListBox->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
    // Without a match the old row must not stay selected, or OK would return something the user
    // did not type.
    ListBox->clearSelection();
    ListBox->setCurrentRow(-1);
}

void TFormPickList::TakeSelection()
{
    const QString choice = Choice();
    // With nothing selected the typed text stays as it is. Otherwise the focus returns to the edit
    // with the cursor at the end, ready for more typing.
    if (choice.isEmpty())
        return;
    eText->setText(choice);
    eText->setFocus();
    eText->setCursorPosition(int(choice.size()));
}

void TFormPickList::bHelpClick()
{
    // Help topics are opened through the help system of the main window; here
    // only a web address is handed to the desktop.
    if (HelpTopic.startsWith(u"http://") || HelpTopic.startsWith(u"https://"))
        QDesktopServices::openUrl(QUrl(HelpTopic));
}

bool TFormPickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Without a selection the row counts as -1: Down then goes to row 0 and Up does
            // nothing. At either end of the list the row stays.
            const int row = ListBox->selectedItems().isEmpty() ? -1 : ListBox->currentRow();
            if (key == Qt::Key_Down && row + 1 < ListBox->count())
                ListBox->setCurrentRow(row + 1);
            else if (key == Qt::Key_Up && row > 0)
                ListBox->setCurrentRow(row - 1);
            TakeSelection();
            // The press is swallowed here so that the edit does not handle the arrow as well.
            return true;
        }
    } else if (watched == eText && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Matching waits for the release because at the press the edit has not yet taken in the
        // character. Arrows are left out, since a new search could jump back to an earlier row
        // with the same beginning.
        if (key != Qt::Key_Down && key != Qt::Key_Up)
            TypeAhead();
    } else if (watched == ListBox && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const bool handled = QObject::eventFilter(watched, event);
        // By the release the list has already moved its selection, so the new row is the one
        // copied.
        if (event->type() == QEvent::KeyRelease)
            TakeSelection();
        return handled;
    }
    return TFormSimple::eventFilter(watched, event);
}

void TFormPickList::showEvent(QShowEvent* e)
{
    TFormSimple::showEvent(e);
    eText->setFocus();
}

QString ShowPickList(const QStringList& items, const QString& caption, const QString& helpTopic)
{
    TFormPickList form(QApplication::activeWindow(), helpTopic, items);
    form.setWindowTitle(caption);
    const int result = RunModal(form, QDialog::Rejected);
    // The form still exists after it closes, so its selection can be read. Cancel and OK without a
    // selection both give "".
    return result == QDialog::Accepted ? form.Choice() : QString();
}
