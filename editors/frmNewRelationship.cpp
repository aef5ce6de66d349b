/*
 * Lets the user pick a parent and a child table from those on a diagram. EntitiesOnDiagram
 * collects the tables, SetEntities fills both lists with them, and ApplyOK refuses to close until
 * both are chosen. The list items carry plain pointers to the tables, so the tables must live as
 * long as the dialog.
 */
#include "editors/frmNewRelationship.h"

#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "model/zEntity.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHash>
#include <QPushButton>

#include <algorithm>

TFormNewRelationship::TFormNewRelationship(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormNewRelationship"));
    setWindowTitle(QStringLiteral("New relationship"));
    resize(380, 150);
    auto* layout = new QFormLayout(Panel1);
    layout->setContentsMargins(12, 12, 12, 12);
    cbParent = new QComboBox(Panel1);
    cbParent->setObjectName(QStringLiteral("cbParent"));
    cbChild = new QComboBox(Panel1);
    cbChild->setObjectName(QStringLiteral("cbChild"));
    for (QComboBox* box : {cbParent, cbChild}) {
        box->setMinimumWidth(220);
        box->setMaxVisibleItems(20);
    }
    layout->addRow(QStringLiteral("Parent entity:"), cbParent);
    layout->addRow(QStringLiteral("Child entity:"), cbChild);
    bOK->setText(QStringLiteral("Create"));
    bHelp->hide();
}

void TFormNewRelationship::SetEntities(const QList<TBRNEntity*>& entities)
{
    m_entities = entities;
    // Names are counted first, so that every bearer of a repeated name gets its schema, not just
    // the later ones. Two tables Order in schemas a and b show as "Order (a)" and "Order (b)"; a
    // single Customer stays as it is.
    QHash<QString, int> named;
    for (const TBRNEntity* e : entities)
        ++named[e->GetName()];
    QList<std::pair<QString, TBRNEntity*>> items;
    for (TBRNEntity* e : entities) {
        QString text = e->GetName();
        if (named.value(text) > 1)
            text += QStringLiteral(" (") + e->SchemaName + QLatin1Char(')');
        items.append({text, e});
    }
    // The sort ignores case, and the stable form keeps tables with equal texts in the order they
    // came in.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (QComboBox* box : {cbParent, cbChild}) {
        box->clear();
        // The pointer goes in as void* made from TBRNEntity*; newrel_Chosen must cast back to
        // exactly that type.
        for (int i = 0; i < items.size(); ++i)
            box->addItem(items.at(i).first, QVariant::fromValue(static_cast<void*>(items.at(i).second)));
        // A combo box selects its first item when it is filled, so the selection is removed to
        // force a deliberate choice.
        box->setCurrentIndex(-1);
    }
}

namespace {
TBRNEntity* newrel_Chosen(const QComboBox* box)
{
    if (box->currentIndex() < 0)
        return nullptr;
    return static_cast<TBRNEntity*>(box->currentData().value<void*>());
}
} // namespace

TBRNEntity* TFormNewRelationship::Parent() const { return newrel_Chosen(cbParent); }
TBRNEntity* TFormNewRelationship::Child() const { return newrel_Chosen(cbChild); }

QString TFormNewRelationship::GetParentID() const
{
    const TBRNEntity* e = Parent();
    return e ? e->ID : QString();
}

QString TFormNewRelationship::GetChildID() const
{
    const TBRNEntity* e = Child();
    return e ? e->ID : QString();
}

void TFormNewRelationship::ApplyOK()
{
    // The parent is checked first, so with both missing only its message appears. The focus moves
    // before the throw, leaving the user at the list to fill. The same table may be chosen in both
    // lists.
    if (!Parent()) {
        cbParent->setFocus();
        throw EBRNException(QStringLiteral("Parent entity is required."));
    }
    if (!Child()) {
        cbChild->setFocus();
        throw EBRNException(QStringLiteral("Child entity is required."));
    }
}

void TFormNewRelationship::AfterShow() { cbParent->setFocus(); }

QList<TBRNEntity*> EntitiesOnDiagram(const TBRNDiagram* diagram)
{
    QList<TBRNEntity*> result;
    if (!diagram)
        return result;
    // Controls whose model object is not a table are skipped.
    for (int i = 0; i < diagram->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TBRNEntity*>(diagram->GetControl(i)->ModelObject()))
            result.append(e);
    return result;
}

bool ShowNewRelationship(const TBRNDiagram* diagram, TBRNEntity*& parent, TBRNEntity*& child)
{
    TFormNewRelationship form(AppMainForm());
    form.SetEntities(EntitiesOnDiagram(diagram));
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // The caller's pointers are written only after "Create"; on Cancel they keep their old values.
    // The tables belong to the model, so they stay valid after the form is gone.
    parent = form.Parent();
    child = form.Child();
    return parent && child;
}
