/*
 * Shows a small modal box with the program's icon, name and version, all of them supplied from
 * outside the class. ShowAbout builds the dialog on the stack, stores the two strings and runs it;
 * the constructor just lays out empty labels, and showEvent calls FormShow to fill them. The
 * strings must be set before the window is shown, because a later change reaches the labels at the
 * next show.
 */
#include "app/TFormAbout.h"

#include "ui/DialogRunner.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TFormAbout::TFormAbout(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setHorizontalSpacing(16);
    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setFixedSize(48, 48);
    IconImage->setScaledContents(true);
    // Spans the four rows of the right-hand column, so the icon's height does not stretch the
    // product name's row.
    layout->addWidget(IconImage, 0, 0, 4, 1, Qt::AlignTop);
    lProductName = new QLabel(this);
    lProductName->setObjectName(QStringLiteral("lProductName"));
    QFont bold = lProductName->font();
    bold.setBold(true);
    // Scales the label's own size: a 10 point font becomes 13 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lProductName->setFont(bold);
    layout->addWidget(lProductName, 0, 1);
    lVersion = new QLabel(this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    layout->addWidget(lVersion, 1, 1);
    auto* publisher = new QLabel(QStringLiteral("Brennholt\nDesign, generate and document relational databases."),
                                 this);
    publisher->setObjectName(QStringLiteral("lPublisher"));
    layout->addWidget(publisher, 2, 1);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(bOK, 3, 1, Qt::AlignRight);
}

void TFormAbout::FormShow()
{
    QIcon icon = QApplication::windowIcon();
    // Without an application icon the style's computer icon is used, so the square is not left
    // blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    IconImage->setPixmap(icon.pixmap(48, 48));
    lProductName->setText(ProductName);
    lVersion->setText(Version);
}

void TFormAbout::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void ShowAbout(QWidget* owner, const QString& productName, const QString& version)
{
    TFormAbout about(owner);
    about.ProductName = productName;
    about.Version = version;
    RunModal(about, QDialog::Accepted);
}
