// The entity editor: the property dialog of one table with its numbered
// pages (General, the child pages, scripts, texts, SQL preview, user defined
// properties). The user can move on to any other table, or create one,
// without leaving it; each table visited is one undo action of its own.
#pragma once

#include "editors/core/EntityEditorCore.h"
#include "ui/frmSimple.h"

#include <QList>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolButton;
class TAttributesPage;
class TBRNEntity;
class TBRNLabelsButton;
class TBRNLabelsGraphicControl;
class TBRNNamedObject;
class TBRNProject;
class TBRNUndoList;
class TBRNUserDefinedPropertiesEditor;
class TCodePanel;
class TEntityChildPage;
class TIndexesPage;
class TTableConstraintsPage;
class TTriggersPage;

class TFormEntity : public TFormSTD {
public:
    // The pages in their fixed order (the page index of the opener).
    enum TPage {
        pgGeneral, pgAttributes, pgIndexes, pgTriggers, pgTableConstraints, pgScripts, pgDescription, pgNote,
        pgPreview, pgToDo, pgUserProperties, pgCount
    };

    TFormEntity(QWidget* owner, TBRNProject* project, TBRNUndoList* undo);
    ~TFormEntity() override;

    // The opener's arguments.
    TBRNEntity* StartEntity = nullptr;
    TBRNNamedObject* ObjectToShow = nullptr;
    QList<TBRNEntity*>* ChangedEntities = nullptr;
    int AddKind = 0;
    int PageIndex = -1;
    // Tables made with "New entity" while the dialog was open.
    QList<TBRNEntity*> NewEntities;

    // Header.
    TBRNLabelsGraphicControl* LabelsStrip = nullptr;
    TBRNLabelsButton* bLabels = nullptr;
    QToolButton* bPrevious = nullptr;
    QToolButton* bNext = nullptr;
    QComboBox* cbEntities = nullptr;
    QToolButton* bNewEntity = nullptr;
    // Pages.
    QTabWidget* Pages = nullptr;
    QLineEdit* eName = nullptr;
    QComboBox* cbSchema = nullptr;
    QLineEdit* eAbbreviation = nullptr;
    QComboBox* cbPKConstraintName = nullptr;
    QComboBox* cbPKClustering = nullptr;
    QPlainTextEdit* memPKOptions = nullptr;
    QPlainTextEdit* memTableOptions = nullptr;
    TAttributesPage* AttributesPage = nullptr;
    TIndexesPage* IndexesPage = nullptr;
    TTriggersPage* TriggersPage = nullptr;
    TTableConstraintsPage* ConstraintsPage = nullptr;
    QTabBar* tsScripts = nullptr;
    TCodePanel* BeginScript = nullptr;
    TCodePanel* EndScript = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    QPlainTextEdit* memNote = nullptr;
    TCodePanel* Preview = nullptr;
    QPlainTextEdit* memToDo = nullptr;
    TBRNUserDefinedPropertiesEditor* UserProperties = nullptr;
    // The dialog's keyboard commands.
    QAction* acAddRow = nullptr;
    QAction* acDeleteRow = nullptr;
    QAction* acNewEntity = nullptr;
    QAction* acNextEntity = nullptr;
    QAction* acPreviousEntity = nullptr;

    TBRNEntity* Entity() const { return m_session.Entity(); }
    QWidget* PageWidget(TPage page) const { return m_pages[page]; }
    void ShowPage(TPage page);
    TPage CurrentPage() const;

    // Applies the table shown and moves on to the other one (by name, ignoring
    // case); raises with the message when the apply fails.
    void SwitchTo(TBRNEntity* next);
    void SwitchToName(const QString& name);
    void NextEntity();
    void PreviousEntity();
    void NewEntity();
    void UpdatePreviewSQL();
    // What the General page and the text pages hold now.
    TEntityGeneralValues Values() const;

    void ApplyOK() override;
    void done(int result) override;

protected:
    void PrepareShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QWidget* parent);
    void buildGeneralPage();
    void loadEntity(TBRNEntity* entity);
    void applyEntity();
    void pageChanged();
    void fillEntityCombo();
    void setPageCaptions();
    void onComboReturn();
    void runGuarded(const std::function<void()>& step);
    TEntityChildPage* currentChildPage() const;
    void saveGridWidths();

    TBRNProject* m_project;
    TEntityEditSession m_session;
    QWidget* m_pages[pgCount] = {};
    QStringList m_pageCaptions;
    QStackedWidget* m_scriptStack = nullptr;
    bool m_started = false;
    bool m_loading = false;
};

// Opens the editor on the table (see TFormEntity); true when at least one
// table changed (ChangedEntities not empty afterwards).
bool EditEntity(TBRNEntity* entity, TBRNNamedObject* shown, QList<TBRNEntity*>& changed, int addKind, int page,
                TBRNUndoList* undo);
