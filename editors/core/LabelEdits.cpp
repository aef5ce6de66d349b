/*
 * Edits labels on a private copy and writes the result back in one step, and lists, measures and
 * paints label names. The copies keep their IDs, and Apply relies on this to tell a renamed label
 * from a deleted one. Parent links are IDs as well, so they survive both the copying and a rename.
 * Until Apply runs, neither the project nor the source list changes.
 */
#include "editors/core/LabelEdits.h"

#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/gfx/Canvas.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"

namespace {
TBRNLabel* labeledits_copyOf(const TBRNLabel* label, TBRNPersistent* owner)
{
    // The three label fields are set after Assign, so the copy has them whether or not Assign
    // carries them over.
    auto* copy = new TBRNLabel(owner);
    copy->Assign(label);
    copy->LabelColor = label->LabelColor;
    copy->IsTreeLabel = label->IsTreeLabel;
    copy->ParentLabelID = label->ParentLabelID;
    return copy;
}
} // namespace

TLabelWorkList::TLabelWorkList(const TBRNNamedObjectsList& labels)
{
    // Objects that are not labels are skipped, which is what makes the static casts on m_copy in
    // the other methods valid.
    for (TBRNNamedObject* object : labels)
        if (auto* label = dynamic_cast<TBRNLabel*>(object))
            m_copy.Add(labeledits_copyOf(label, &m_copy));
}

TBRNLabel* TLabelWorkList::Add()
{
    return static_cast<TBRNLabel*>(m_copy.AddNew(ClassOf<TBRNLabel>(), true));
}

void TLabelWorkList::Delete(TBRNLabel* label)
{
    if (!label || !m_copy.Contains(label))
        return;
    // Links to the label are cleared while its ID can still be read; otherwise the children would
    // name a parent that no longer exists. They become top labels and do not move up to the
    // grandparent.
    for (TBRNNamedObject* object : m_copy)
        if (auto* child = static_cast<TBRNLabel*>(object); child != label &&
                                                             child->ParentLabelID.compare(label->ID, Qt::CaseInsensitive) == 0)
            child->ParentLabelID.clear();
    // Taken out of the list first, so that the list does not hold a deleted pointer.
    m_copy.Extract(label);
    delete label;
}

void TLabelWorkList::Rename(TBRNLabel* label, const QString& name)
{
    if (!label)
        return;
    label->ValidatePropertyValue(QStringLiteral("ObjectName"), name);
    label->SetName(name.trimmed());
}

void TLabelWorkList::SetColor(TBRNLabel* label, const QString& color)
{
    if (label)
        label->LabelColor = color;
}

QList<TBRNLabel*> TLabelWorkList::ParentChoices(const TBRNLabel* label) const
{
    QList<TBRNLabel*> descendants;
    // In a chain A > B > C, label B may go under A but not under itself or C. Without a label
    // nothing is excluded and the whole list is offered.
    if (label)
        GetSubLabels(m_copy, label, descendants, false);
    QList<TBRNLabel*> result;
    for (TBRNNamedObject* object : m_copy) {
        auto* candidate = static_cast<TBRNLabel*>(object);
        if (candidate != label && !descendants.contains(candidate))
            result << candidate;
    }
    return result;
}

void TLabelWorkList::SetParent(TBRNLabel* label, const TBRNLabel* parent)
{
    if (!label)
        return;
    if (!parent) {
        label->ParentLabelID.clear();
        return;
    }
    // The test compares pointers, so the parent must be a label of this working copy; one from the
    // project's list is refused even with the same ID.
    if (!ParentChoices(label).contains(const_cast<TBRNLabel*>(parent)))
        throw EBRNException(QStringLiteral("Label \"%1\" cannot be the parent of label \"%2\".")
                                .arg(parent->GetName(), label->GetName()));
    label->ParentLabelID = parent->ID;
}

void TLabelWorkList::Apply(TBRNProject* project, TBRNNamedObjectsList& labels) const
{
    // Must run before the list is refilled: the old names, by which the project finds its uses of
    // a label, exist only in the given list. A change of colour or parent alone needs no call
    // here.
    if (project) {
        for (TBRNNamedObject* object : labels) {
            const TBRNNamedObject* copy = m_copy.FindByID(object->ID);
            if (!copy)
                project->RemoveLabel(object->GetName());
            else if (copy->WriteElement() != object->WriteElement() && copy->GetName() != object->GetName())
                project->RenameLabel(object->GetName(), copy->GetName());
        }
    }
    // Pointers to the previous labels must not be used after this. The list gets fresh copies, so
    // the working copy keeps its own labels.
    labels.FreeAll();
    for (TBRNNamedObject* object : m_copy)
        labels.Add(labeledits_copyOf(static_cast<TBRNLabel*>(object), &labels));
    if (project && project->Diagrams && project->Diagrams->ActiveDiagram)
        RefreshDiagramControls(project->Diagrams->ActiveDiagram);
}

QStringList KeptLabelNames(const TBRNNamedObjectsList& labels, const QStringList& kept)
{
    // For labels A, B, C and kept names C, X, A the result is A, C. Names are compared with regard
    // to case.
    QStringList result;
    for (TBRNNamedObject* object : labels)
        if (kept.contains(object->GetName()))
            result << object->GetName();
    return result;
}

QStringList LabelNames(const TBRNNamedObjectsList& labels)
{
    QStringList names;
    for (TBRNNamedObject* object : labels)
        names << object->GetName();
    return names;
}

TPoint LabelStripSize(TCanvas& canvas, const QStringList& names)
{
    if (names.isEmpty())
        return TPoint{1, 1};
    // Two names 30 and 50 wide give 34 + 54 + 2 = 90; the gap is counted only between tags.
    int width = 0;
    for (const QString& name : names)
        width += canvas.TextWidth(name) + 4;
    width += 2 * int(names.size() - 1);
    return TPoint{width, canvas.TextHeight(QStringLiteral("W")) + 2};
}

void PaintLabelStrip(TCanvas& canvas, const QStringList& names, const TBRNNamedObjectsList* labels)
{
    int x = 0;
    for (const QString& name : names) {
        const TColor color = labels ? GetLabelColor(*labels, name) : TColor(10789024);
        // DrawLabelTag reports the area it used in rect, and its right edge places the next tag.
        TRect rect;
        DrawLabelTag(canvas, x, 0, rect, color, name, 100, 0);
        x = rect.Right + 2;
    }
}
