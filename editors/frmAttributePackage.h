// The package editor ("Edit package : <name>"): the name, the attributes with
// their data types and constraints, the description and the to-do text. OK
// checks the input and saves the package's file (the new file is written
// before the file of an old name goes); Cancel restores the items.
#pragma once

#include "ui/frmSimple.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TBRNPackage;
class TBRNPackageItem;
class TPropertiesEditor;

class TFormAttributePackage : public TFormSTD {
public:
    TFormAttributePackage(QWidget* owner, TBRNPackage& package);
    ~TFormAttributePackage() override;

    QTabWidget* PageControl = nullptr;
    QLineEdit* eName = nullptr;
    QTableWidget* Grid = nullptr;
    QToolButton* bUp = nullptr;
    QToolButton* bDown = nullptr;
    QToolButton* bAdd = nullptr;
    QToolButton* bDelete = nullptr;
    QTabWidget* pcProperties = nullptr;
    TPropertiesEditor* peGeneral = nullptr;
    TPropertiesEditor* peConstraints = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    QPlainTextEdit* memToDo = nullptr;

    // Shows a page (0 "&General"); with an item, the attributes with it focused.
    void ShowPage(int page, TBRNPackageItem* item);
    TBRNPackageItem* FocusedItem() const;
    void AddItem();
    void DeleteItem();
    void MoveItem(int delta);
    void ApplyOK() override;
    void done(int result) override;
    bool Renamed() const { return m_renamed; }
    const QString& KeptItems() const { return m_keptItems; }

private:
    void fillRows(int focus);
    void setRow(int row);
    void focusChanged();
    void cellChanged(int row, int column);
    TBRNPackage& m_package;
    QString m_keptItems;
    bool m_filling = false;
    bool m_renamed = false;
};

// The editor on the package of `package` or of `item` (then on the
// attributes page with the item focused), on `page`. True on OK (the file is
// saved then); renamed tells whether the name changed.
bool EditPackage(TBRNPackage* package, TBRNPackageItem* item, int page, bool& renamed);
