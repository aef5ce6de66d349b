// Shared pieces of the window import tests: an empty main window on its
// start page, the items of Database | Import database found by name, the
// selection of tables answered, the imported tables' names, the checks on the project an import made, and the
// check that a project saved after an import opens again the same.
#pragma once

#include "app/TFormMain.h"
#include "diagram/core/zDiagram.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "project/zVersions.h"
#include "ui/zFilteredListBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace importfix {

// The item named `objectName` in the menu or its sub-menus.
inline QAction* FindItem(QMenu* menu, const QString& objectName)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == objectName)
            return a;
        if (QMenu* sub = a->menu())
            if (QAction* found = FindItem(sub, objectName))
                return found;
    }
    return nullptr;
}

// The item named `objectName` under Database | Import database.
inline QAction* ImportItem(TFormMain& window, const QString& objectName)
{
    return FindItem(window.Menu(QStringLiteral("mnuImportDatabase")), objectName);
}

// A new main window shown on its start page, no project open.
inline std::unique_ptr<TFormMain> EmptyWindow(TUpdateFetcher* updates = nullptr)
{
    TFormMain::TStartSettings s;
    s.ShowSplash = false;
    s.AutoStart = false;
    s.RegisterFileTypes = false;
    s.UpdateFetcher = updates;
    s.Parameters = QStringList();
    auto window = std::make_unique<TFormMain>(s);
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// Answers the selection of objects: every table taken but those `leftOut`
// names, then OK.
inline void TakeTablesBut(TFormSelectObjectsToAddToProject& select,
                          const std::function<bool(const QString&)>& leftOut)
{
    TBRNFilteredListBox* tables = select.Pages[0].List;
    for (int i = 0; i < tables->count(); ++i)
        if (leftOut(tables->item(i)->text()))
            tables->item(i)->setCheckState(Qt::Unchecked);
    select.bOK->click();
}

// The objects' names, sorted.
inline QStringList Names(const QList<TBRNNamedObject*>& objects)
{
    QStringList names;
    for (TBRNNamedObject* o : objects)
        names << o->GetName();
    names.sort();
    return names;
}

// What an import leaves on the main diagram: a box per table and a line per
// relationship; the model archived once and nothing to undo. Returns the
// main diagram, null (a failure) when there is none.
inline TBRNDiagram* ExpectLaidOutOnMainDiagram(TBRNProject& p, TFormMain& window, int tables, int relationships)
{
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    EXPECT_TRUE(main);
    if (main) {
        std::vector<TDGControl*> controls;
        main->GetControls(controls);
        EXPECT_EQ(int(controls.size()), tables);
        EXPECT_EQ(main->ConnectorCount(), relationships);
    }
    EXPECT_EQ(p.OldVersions->Count(), 1);
    EXPECT_EQ(window.UndoList()->Count(), 0);
    return main;
}

// The model as its file holds it.
inline QString ModelTextOf(TBRNProject& p)
{
    return BuildVersionText(QString(), p.ProjectSettings.get(), p.DataDictionary.get(), p.Diagrams.get(),
                            p.Labels.get());
}

// Saves the project as `file` and opens that file again: the same model.
inline std::unique_ptr<TBRNProject> SaveAndReopen(TBRNProject& p, const QString& file)
{
    p.SetFileName(file);
    p.Save();
    auto reopened = std::make_unique<TBRNProject>();
    reopened->OpenFile(file);
    EXPECT_EQ(ModelTextOf(*reopened), ModelTextOf(p));
    return reopened;
}

} // namespace importfix
