/*
 * Lets the user pick attributes of one entity and tick the entities that should receive them. The
 * lists hold object IDs beside the displayed names, and ApplyOK turns these back into objects
 * through the source entity and its data dictionary. CopyAttributes then makes the copies, with
 * the undo list it is given. Attributes are chosen by selecting rows, targets by their check
 * boxes.
 */
#include "editors/frmCopyAttributes.h"

#include "editors/core/AttributeTools.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormCopyAttributes::TFormCopyAttributes(QWidget* owner, TBRNEntity* entity, TBRNUndoList* undo)
    : TFormSTD(owner), m_entity(entity), m_undo(undo)
{
    setObjectName(QStringLiteral("FormCopyAttributes"));
    setWindowTitle(QStringLiteral("Copy attributes from entity \"") + entity->GetName() +
                   QStringLiteral("\" to another entity"));
    HelpTopic = QStringLiteral("Copyingattributes");
    bOK->setText(QStringLiteral("Copy"));
    resize(560, 400);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Attributes:"), Panel1));
    lbAttributes = new QListWidget(Panel1);
    lbAttributes->setObjectName(QStringLiteral("lbAttributes"));
    lbAttributes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < entity->AttributeCount(); ++i) {
        auto* item = new QListWidgetItem(entity->GetAttribute(i)->GetName(), lbAttributes);
        // The list is sorted afterwards, so a row number no longer matches the attribute's index;
        // the ID does.
        item->setData(Qt::UserRole, entity->GetAttribute(i)->ID);
    }
    lbAttributes->sortItems();
    left->addWidget(lbAttributes, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Copy attributes to:"), Panel1));
    lbEntities = new QListWidget(Panel1);
    lbEntities->setObjectName(QStringLiteral("lbEntities"));
    QList<TBRNNamedObject*> entities;
    // An entity that is not owned by a data dictionary gets an empty target list.
    if (auto* dictionary = dynamic_cast<TBRNDataDictionary*>(entity->Owner))
        dictionary->GetEntities(entities);
    // Counts display names without regard to case, so that names occurring more than once can be
    // told apart by schema. "Orders" and "ORDERS" count as 2, and each is shown with its schema
    // name in brackets; a name that occurs once stays plain.
    QHash<QString, int> counts;
    for (TBRNNamedObject* o : entities)
        ++counts[o->GetDisplayName().toUpper()];
    for (TBRNNamedObject* o : entities) {
        QString text = o->GetDisplayName();
        if (counts.value(text.toUpper()) > 1)
            if (auto* d = dynamic_cast<TBRNDatabaseObject*>(o))
                text += QStringLiteral(" (") + d->SchemaName + QLatin1Char(')');
        auto* item = new QListWidgetItem(text, lbEntities);
        item->setData(Qt::UserRole, o->ID);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lbEntities->sortItems();
    right->addWidget(lbEntities, 1);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

// Both lists are gathered in displayed order, which is sorted by name. An ID that no longer leads
// to an object of the right type is skipped.
void TFormCopyAttributes::ApplyOK()
{
    QList<TBRNAttribute*> attributes;
    for (int i = 0; i < lbAttributes->count(); ++i)
        if (lbAttributes->item(i)->isSelected())
            if (TBRNAttribute* a = m_entity->FindAttributeByID(lbAttributes->item(i)->data(Qt::UserRole).toString()))
                attributes << a;
    auto* dictionary = dynamic_cast<TBRNDataDictionary*>(m_entity->Owner);
    // Without a dictionary the targets cannot be looked up, so nothing is copied.
    if (!dictionary)
        return;
    QList<TBRNEntity*> targets;
    for (int i = 0; i < lbEntities->count(); ++i)
        if (lbEntities->item(i)->checkState() == Qt::Checked)
            if (auto* e = dynamic_cast<TBRNEntity*>(
                    dictionary->FindByID(lbEntities->item(i)->data(Qt::UserRole).toString())))
                targets << e;
    CopyAttributes(*dictionary, m_undo, attributes, targets);
}

// The result tells whether the dialog ended with OK, not whether anything was copied: OK with
// nothing selected also gives true.
bool ShowCopyAttributes(TBRNEntity* entity, TBRNUndoList* undo)
{
    if (!entity)
        return false;
    TFormCopyAttributes form(AppMainForm(), entity, undo);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
