// The object list editor: a grid of every domain, sequence, procedure, view,
// user defined property or label over the detail pages of the focused one.
// It works on copies (TObjectListSession); OK merges them back in one undo
// action, Cancel throws them away.
#pragma once

#include "editors/core/ObjectListCore.h"
#include "ui/frmSimple.h"

#include <QList>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class TBRNDataDictionary;
class TBRNProject;
class TBRNSortGrid;
class TBRNUndoList;
class TBRNUserDefinedPropertiesEditor;
class TCodePanel;
class TEntityGridHost;
class TPropertiesEditor;

class TFormGrid : public TFormSTD {
public:
    enum TPage { pgGeneral, pgDescription, pgNote, pgDomainUsage, pgPreview, pgToDo, pgUserProperties, pgCount };

    TFormGrid(QWidget* owner, TBRNDataDictionary& dictionary, int kind, TBRNProject* project, TBRNUndoList* undo);
    ~TFormGrid() override;

    // The object to focus when shown (may be empty).
    QString PreselectID;
    // The delete question (true: delete); unset: a yes/no question.
    std::function<bool(const QString& description)> ConfirmDelete;

    TObjectListSession& Session() { return *m_session; }
    TObjectListKindInfo Info() const { return m_info; }

    TBRNSortGrid* Grid = nullptr;
    TEntityGridHost* GridHost = nullptr;
    QTabWidget* Details = nullptr;
    TPropertiesEditor* Properties = nullptr; // domains, sequences, user defined properties, labels
    TCodePanel* Code = nullptr;              // views and procedures
    QPushButton* bQueryBuilder = nullptr;    // views: disabled while there is no query builder
    QPlainTextEdit* memDescription = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QListWidget* lbDomainUsage = nullptr;
    TCodePanel* Preview = nullptr;
    QPlainTextEdit* memToDo = nullptr;
    TBRNUserDefinedPropertiesEditor* UserProperties = nullptr;

    TBRNNamedObject* Focused() const { return m_focused; }
    QWidget* PageWidget(TPage page) const { return m_pages[page]; }
    bool PageVisible(TPage page) const;
    // Whether the page shows "No object selected." instead of its content.
    bool PageEmpty(TPage page) const;
    void ShowPage(TPage page);

    // The row commands (also Ctrl+Insert and Ctrl+Delete).
    TBRNNamedObject* AddRow();
    void DeleteRow();
    // Rebuilds the rows and focuses the copy (none: no row).
    void Rebuild(const TBRNNamedObject* focus);
    void FocusCopy(const TBRNNamedObject* copy);
    void UpdatePreviewSQL();

    void ApplyOK() override;

protected:
    void PrepareShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void buildPages();
    void buildProperties();
    void focusChanged();
    void pageChanged();
    // The to-do text, description, note and code (0..3) into the focused
    // copy, each only when it differs from what was loaded.
    void commitTexts();
    void commitText(int which);
    QStringList loadedTexts() const;
    void syncOrderFromRows();
    void setPagesEmpty(bool empty);

    std::unique_ptr<TObjectListSession> m_session;
    TBRNUndoList* m_undo;
    TBRNProject* m_project;
    int m_kind;
    TObjectListKindInfo m_info;
    QList<TBRNNamedObject*> m_rows;
    TBRNNamedObject* m_focused = nullptr;
    QWidget* m_pages[pgCount] = {};
    QStackedWidget* m_stacks[pgCount] = {};
    QStringList m_captions;
    QStringList m_loadedTexts;
    QWidget* m_codeMemo = nullptr;
    bool m_shown = false;
    QMetaObject::Connection m_focusConnection;
};

// Opens the list editor of the kind: the object with the ID preselected, or
// with addNew a new copy added and focused at once. True when closed with OK.
bool ShowObjectListEditor(TBRNDataDictionary* dictionary, int kind, const QString& objectID, bool addNew,
                          TBRNProject* project, TBRNUndoList* undo,
                          const std::function<bool(const QString&)>& confirmDelete = {});
