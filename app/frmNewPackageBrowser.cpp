/*
 * Shows a list of packages as a two-level tree, each package above its items, and lets a selected
 * package start a drag. Bind is the way in: it swaps the list the tree points to and rebuilds, and
 * FillTree reads the list through that pointer.
 */
#include "app/frmNewPackageBrowser.h"

#include "model/zPackages.h"

#include <QVBoxLayout>

void TBRNPackageBrowserTree::ClearTree()
{
    // The current index is dropped first, while the node it refers to still exists.
    setCurrentIndex({});
    TreeModel()->Clear();
}

void TBRNPackageBrowserTree::FillTree()
{
    if (!Packages)
        return;
    for (int i = 0; i < Packages->Packages.Count(); ++i) {
        auto* package = dynamic_cast<TBRNPackage*>(Packages->Packages.GetObject(i));
        if (!package)
            continue;
        TNode* node = AddNode(nullptr, QString(), package, 0, 0);
        for (int k = 0; k < package->Items.Count(); ++k)
            AddNode(node, QString(), package->Items.GetObject(k), 0, 0);
    }
}

QVariant TBRNPackageBrowserTree::GetNodeImage(const TNode* node) const
{
    if (!node || !node->Object)
        return {};
    // Image 0 marks a package, image 2 any other object, such as an item.
    const QPixmap image = BrowserPackageImage(dynamic_cast<const TBRNPackage*>(node->Object) ? 0 : 2);
    return image.isNull() ? QVariant() : QVariant(image);
}

void TBRNPackageBrowserTree::StartDrag()
{
    if (Packages && dynamic_cast<TBRNPackage*>(GetSelectedObject()))
        StartBrowserDrag(this);
}

TFormNewPackageBrowser::TFormNewPackageBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFormNewPackageBrowser"));
    setWindowTitle(QStringLiteral("Package browser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pPackages = new QWidget(this);
    pPackages->setObjectName(QStringLiteral("pPackages"));
    SetWhiteBackground(pPackages);
    auto* inner = new QVBoxLayout(pPackages);
    inner->setContentsMargins(0, 0, 0, 0);
    m_tree = new TBRNPackageBrowserTree(pPackages);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu); // the main window's PopupPackages
    inner->addWidget(m_tree);
    layout->addWidget(pPackages);
    resize(250, 300);
}

void TFormNewPackageBrowser::Bind(TBRNPackages* packages)
{
    // Emptied before the pointer changes, since the nodes hold objects of the old list. With
    // nullptr FillTree adds nothing and the tree stays empty.
    m_tree->ClearTree();
    m_tree->Packages = packages;
    m_tree->Rebuild();
}
