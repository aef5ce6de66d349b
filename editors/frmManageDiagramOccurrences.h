// "Manage occurrences in diagrams": which diagrams show an object. The main
// diagram's entry cannot be changed.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QListWidget;
class TBRNNamedObject;
class TBRNProject;

class TFormManageOccurrencesInDiagrams : public TFormSTD {
public:
    TFormManageOccurrencesInDiagrams(TBRNProject* project, TBRNNamedObject* object, QWidget* owner = nullptr);

    QListWidget* lb = nullptr;

    // One entry per diagram in order, ticked when its name is in Shown.
    void Fill(const QStringList& shown);
    // The ticked diagrams' names, in order.
    QStringList CheckedNames() const;

private:
    TBRNProject* m_project;
};

// DiagramNames: in, the diagrams that show the object; on OK (true), those
// that shall show it.
bool ShowManageOccurrences(TBRNNamedObject* object, QStringList& diagramNames);
