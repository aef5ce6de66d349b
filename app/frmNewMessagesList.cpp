/*
 * Hosts the message panel in a window of its own and brings that window and its dock into view
 * when a message arrives.
 */
#include "app/frmNewMessagesList.h"

#include "ui/BRNMessagesPanel.h"

#include <QDockWidget>
#include <QVBoxLayout>

TFormNewMessagesList::TFormNewMessagesList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFormNewMessagesList"));
    setWindowTitle(QStringLiteral("Messages list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new TBRNMessagesPanel(this);
    layout->addWidget(m_panel);
    // Both widgets are tested, because a shown window inside a hidden dock stays invisible.
    m_panel->OnMessageAdded = [this](TBRNMessagesPanel*) {
        QWidget* host = HostWidget();
        if (isHidden())
            show();
        if (host != this && host->isHidden())
            host->show();
    };
    resize(500, 150);
}

QWidget* TFormNewMessagesList::HostWidget()
{
    // The nearest dock wins if docks are nested.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return this;
}
