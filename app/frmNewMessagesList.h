// The messages panel ("Messages list"): the shared message list into which
// model checks, conversions, searches and generation runs write their lines.
// A message added while the panel is hidden shows it.
#pragma once

#include <QWidget>

class TBRNMessagesPanel;

class TFormNewMessagesList : public QWidget {
public:
    explicit TFormNewMessagesList(QWidget* parent = nullptr);
    TBRNMessagesPanel* MessagesPanel() const { return m_panel; }
    // The widget shown when a message arrives: the dock that holds this
    // window, else the window itself.
    QWidget* HostWidget();

private:
    TBRNMessagesPanel* m_panel = nullptr;
};
