#include "ui/frmPickList.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {
std::function<int(TFormPickList&)>& picklist_runner()
{
    static std::function<int(TFormPickList&)> runner;
    return runner;
}
} // namespace

TFormPickList::TFormPickList(QWidget* owner, const QString& helpTopic, const QStringList& items)
    : QDialog(owner), HelpTopic(helpTopic)
{
    resize(323, 300);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(0);
    eText = new QLineEdit(this);
    eText->setFixedHeight(21);
    auto* textRow = new QWidget(this);
    textRow->setFixedHeight(30);
    auto* textLayout = new QVBoxLayout(textRow);
    textLayout->setContentsMargins(0, 2, 0, 7);
    textLayout->addWidget(eText);
    eText->setParent(textRow);
    ListBox = new QListWidget(this);
    ListBox->setSortingEnabled(true);
    outer->addWidget(textRow);
    outer->addWidget(ListBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    bHelp = new QPushButton(QStringLiteral("&Help"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bOK->setDefault(true);
    buttons->addWidget(bHelp);
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    outer->addLayout(buttons);
    bHelp->setVisible(!HelpTopic.isEmpty());
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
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

QString TFormPickList::Choice() const
{
    const QList<QListWidgetItem*> sel = ListBox->selectedItems();
    return sel.isEmpty() ? QString() : sel.constFirst()->text();
}

void TFormPickList::TypeAhead()
{
    const QString t = eText->text().toUpper();
    for (int i = 0; i < ListBox->count(); ++i) {
        if (ListBox->item(i)->text().left(t.size()).toUpper() == t) {
            ListBox->setCurrentRow(i);
            ListBox->scrollToItem(ListBox->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
    ListBox->clearSelection();
    ListBox->setCurrentRow(-1);
}

void TFormPickList::TakeSelection()
{
    const QString choice = Choice();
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
            const int row = ListBox->selectedItems().isEmpty() ? -1 : ListBox->currentRow();
            if (key == Qt::Key_Down && row + 1 < ListBox->count())
                ListBox->setCurrentRow(row + 1);
            else if (key == Qt::Key_Up && row > 0)
                ListBox->setCurrentRow(row - 1);
            TakeSelection();
            return true;
        }
    } else if (watched == eText && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up)
            TypeAhead();
    } else if (watched == ListBox && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const bool handled = QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyRelease)
            TakeSelection();
        return handled;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormPickList::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    eText->setFocus();
}

void SetPickListRunner(std::function<int(TFormPickList&)> runner)
{
    picklist_runner() = std::move(runner);
}

QString ShowPickList(const QStringList& items, const QString& caption, const QString& helpTopic)
{
    TFormPickList form(QApplication::activeWindow(), helpTopic, items);
    form.setWindowTitle(caption);
    const int result = picklist_runner() ? picklist_runner()(form) : form.exec();
    return result == QDialog::Accepted ? form.Choice() : QString();
}
