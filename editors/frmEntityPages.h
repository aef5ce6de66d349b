// The child pages of the entity editor: a grid bound to one of the table's
// child lists with its row buttons, and below it the detail of the focused
// row. Edits go straight into the model objects; the editor around the pages
// decides afterwards whether the table changed (and restores it on Cancel).
//  - TAttributesPage: the columns grid (key, name, data type, length,
//    precision, PK, not null, description, labels) with add, insert,
//    duplicate, delete (a package's columns together) and move; details
//    General (the column's properties), Attribute options, Note, To do.
//  - TIndexesPage: the indexes grid and, for the focused index, its column
//    grid (columns picked from a list, expressions) beside the index
//    properties (hidden when the target offers none).
//  - TTriggersPage: the triggers grid; details the trigger's code, Note, To do.
//  - TTableConstraintsPage: unique and check constraints; a unique
//    constraint's columns are picked with the attributes selector.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TBRNAttribute;
class TBRNAttributesSelector;
class TBRNEntity;
class TBRNGrid;
class TBRNIndex;
class TBRNNamedObject;
class TBRNProject;
class TPropertiesEditor;
class TBRNUserDefinedPropertiesEditor;

// The part of a page that holds a grid: the grid takes the area less the
// row buttons beside it.
class TEntityGridHost : public QWidget {
public:
    TEntityGridHost(TBRNGrid* grid, QWidget* parent);
    TBRNGrid* Grid() const { return m_grid; }
protected:
    void resizeEvent(QResizeEvent* event) override;
private:
    TBRNGrid* m_grid;
};

class TEntityChildPage : public QWidget {
public:
    explicit TEntityChildPage(QWidget* parent = nullptr);
    ~TEntityChildPage() override;

    // True while values must not be checked (the dialog's Cancel is the
    // active control); unset: always checked.
    std::function<bool()> CancelActive;
    // A question with Yes and No (true: Yes); unset: the user services.
    std::function<bool(const QString& text)> AskYesNo;

    TBRNGrid* Grid = nullptr;
    TEntityGridHost* GridHost = nullptr;
    QTabWidget* Details = nullptr;
    // The "User defined properties" sub-page (the last one), shown when the
    // data dictionary defines properties for the rows' kind.
    TBRNUserDefinedPropertiesEditor* UserProperties = nullptr;
    // The "Note" and "To do" sub-pages of the focused row.
    QPlainTextEdit* memNote = nullptr;
    QPlainTextEdit* memToDo = nullptr;

    virtual void SetEntity(TBRNEntity* entity, TBRNProject* project);
    TBRNEntity* Entity() const { return m_entity; }
    // Rebuilds the rows from the bound list and focuses the object (or the
    // first row when null and focusFirst).
    void Rebuild(const TBRNNamedObject* focus, bool focusFirst = false);
    // Ctrl+Insert and Ctrl+Delete of the dialog.
    void AddRow();
    void DeleteRow();
    // The column widths under the grid's registry sub-key ("grids\\attributes" ...).
    void SaveGridWidths();

protected:
    // The page's "No ... selected." label: it takes the place of the detail
    // area (same height, below the grid) while no row is focused.
    QLabel* MakeEmptyLabel(const QString& text, const QString& name);
    // Shows the detail area or, with nothing focused, the label in its place.
    void ShowDetails(bool focused, QLabel* empty);
    // The bound child list of the table.
    virtual class TBRNNamedObjectsList* BoundList() const = 0;
    virtual void FocusChanged(TBRNNamedObject* object) = 0;
    virtual void ButtonClicked(QObject* button) = 0;
    bool Asked(const QString& text) const;
    bool Checking() const { return !(CancelActive && CancelActive()); }
    // Numbers the visible detail tabs "&1. ", "&2. " ...
    void NumberDetailTabs(const QStringList& captions);
    // Puts the model list in the order of the rows (after a row moved).
    void SyncOrderFromRows();
    // Adds the "Note" and "To do" sub-pages.
    void AddNoteAndToDoTabs();
    // Adds the user-defined properties sub-page for the kind (built last).
    void AddUserPropertiesTab(int kind);
    // Loads the definitions of the table's data dictionary and shows the
    // sub-page when there are any.
    void LoadUserProperties();
    int m_userKind = 0;

    TBRNEntity* m_entity = nullptr;
    TBRNProject* m_project = nullptr;
    QList<TBRNNamedObject*> m_rows;
    QString m_gridKey;
    // Cut in the destructor: the children that go afterwards (the grids
    // with their selection) must not call back into a page half gone.
    QMetaObject::Connection m_focusConnection;
    void DetachChildGrid(TBRNGrid* grid);
};

class TAttributesPage : public TEntityChildPage {
public:
    explicit TAttributesPage(QWidget* parent = nullptr);
    ~TAttributesPage() override;

    TPropertiesEditor* General = nullptr;
    TPropertiesEditor* ConstraintOptions = nullptr;
    TPropertiesEditor* Advanced = nullptr;
    QPlainTextEdit* memOptions = nullptr;
    QLabel* lNoAttribute = nullptr;
    QLabel* lPackage = nullptr;

    void SetEntity(TBRNEntity* entity, TBRNProject* project) override;
    void AddAttribute();
    void InsertAttribute();
    void DuplicateAttribute();
    void DeleteAttribute();
    TBRNAttribute* FocusedAttribute() const;

protected:
    TBRNNamedObjectsList* BoundList() const override;
    void FocusChanged(TBRNNamedObject* object) override;
    void ButtonClicked(QObject* button) override;

private:
    void buildColumns();
    void buildGeneralPanel();
    bool eventFilter(QObject* watched, QEvent* event) override;
    TBRNAttribute* m_current = nullptr;
};

class TIndexesPage : public TEntityChildPage {
public:
    explicit TIndexesPage(QWidget* parent = nullptr);
    ~TIndexesPage() override;

    TBRNGrid* ColumnGrid = nullptr;
    TEntityGridHost* ColumnGridHost = nullptr;
    TPropertiesEditor* IndexProperties = nullptr;
    QLabel* lNoIndex = nullptr;

    void SetEntity(TBRNEntity* entity, TBRNProject* project) override;
    TBRNIndex* FocusedIndex() const;
    // "Add column": the picker of the table's columns not in the index yet.
    void AddIndexColumns();
    void AddExpressionColumn();
    void DeleteIndexColumn();

protected:
    TBRNNamedObjectsList* BoundList() const override;
    void FocusChanged(TBRNNamedObject* object) override;
    void ButtonClicked(QObject* button) override;

private:
    void rebuildColumns(const TBRNNamedObject* focus);
    bool eventFilter(QObject* watched, QEvent* event) override;
    TBRNIndex* m_current = nullptr;
    QList<TBRNNamedObject*> m_columnRows;
};

class TTriggersPage : public TEntityChildPage {
public:
    explicit TTriggersPage(QWidget* parent = nullptr);

    class TCodePanel* Code = nullptr;
    QLabel* lNoTrigger = nullptr;

    void SetEntity(TBRNEntity* entity, TBRNProject* project) override;

protected:
    TBRNNamedObjectsList* BoundList() const override;
    void FocusChanged(TBRNNamedObject* object) override;
    void ButtonClicked(QObject* button) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    TBRNNamedObject* m_current = nullptr;
    QWidget* m_codeWidget = nullptr;
};

class TTableConstraintsPage : public TEntityChildPage {
public:
    explicit TTableConstraintsPage(QWidget* parent = nullptr);

    TBRNAttributesSelector* Selector = nullptr;
    TPropertiesEditor* CheckPanel = nullptr;
    QPlainTextEdit* memOptions = nullptr;
    QLabel* lNoConstraint = nullptr;

    void SetEntity(TBRNEntity* entity, TBRNProject* project) override;
    // Adds a unique (type 2) or check (type 1) table constraint.
    void AddConstraint(int type);

protected:
    TBRNNamedObjectsList* BoundList() const override;
    void FocusChanged(TBRNNamedObject* object) override;
    void ButtonClicked(QObject* button) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    class TBRNConstraint* m_current = nullptr;
};
