// The package browser panel: the attribute packages of the active data
// dictionary's target, each with its items. A package is dragged from here
// onto a diagram.
#pragma once

#include "app/BrowserSupport.h"
#include "ui/zTreeOfObjects.h"

#include <QWidget>

class TBRNPackages;

class TBRNPackageBrowserTree : public TBRNTreeOfObjects {
public:
    explicit TBRNPackageBrowserTree(QWidget* parent = nullptr) : TBRNTreeOfObjects(parent) {}

    // The packages of the active data dictionary; set by the main window.
    TBRNPackages* Packages = nullptr;

    void ClearTree();

    void FillTree() override;
    QVariant GetNodeImage(const TNode* node) const override;
    // Only a package is dragged (onto a diagram).
    void StartDrag() override;
};

class TFormNewPackageBrowser : public QWidget {
public:
    explicit TFormNewPackageBrowser(QWidget* parent = nullptr);
    TBRNPackageBrowserTree* Tree() const { return m_tree; }
    // Binds the tree to a data dictionary's packages (nullptr: none) and rebuilds.
    void Bind(TBRNPackages* packages);

private:
    TBRNPackageBrowserTree* m_tree = nullptr;
};
