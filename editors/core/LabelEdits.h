// The logic of the two label dialogs without their widgets: the working copy
// that "Manage labels" edits (add, rename, recolour, reparent, delete) and
// applies to the project on OK, the names that "Select labels" checks again
// after the labels were managed, and the size of a label strip.
#pragma once

#include "foundation/gfx/GfxTypes.h"
#include "model/zLabel.h"

#include <QStringList>

class TBRNProject;
class TCanvas;

class TLabelWorkList {
public:
    // Copies every label of the list (same properties, ID included); the
    // list itself is only touched by Apply.
    explicit TLabelWorkList(const TBRNNamedObjectsList& labels);

    TBRNLabels& Labels() { return m_copy; }
    const TBRNLabels& Labels() const { return m_copy; }
    int Count() const { return m_copy.Count(); }
    TBRNLabel* Label(int index) const { return m_copy.GetLabel(index); }

    // A new label with a new ID and a unique numbered name, appended.
    TBRNLabel* Add();
    // Removes the label; its children lose their parent link.
    void Delete(TBRNLabel* label);
    // Refuses an empty name and the name of another label ignoring case
    // (two labels would merge) with the model's message; trims the name.
    void Rename(TBRNLabel* label, const QString& name);
    void SetColor(TBRNLabel* label, const QString& color);
    // The labels that may become the label's parent: every other label but
    // its own descendants (a cycle would never end), in list order.
    QList<TBRNLabel*> ParentChoices(const TBRNLabel* label) const;
    // nullptr (or "") makes a top label; a parent outside ParentChoices raises.
    void SetParent(TBRNLabel* label, const TBRNLabel* parent);

    // Writes the copy back: a label without a copy is removed from every
    // object and diagram of the project, a label whose copy has another
    // name is renamed there; then the given list is refilled with copies of
    // the working labels in their order, and the active diagram's controls
    // are recomputed. The project may be nullptr (only the list changes).
    void Apply(TBRNProject* project, TBRNNamedObjectsList& labels) const;

private:
    TBRNLabels m_copy;
};

// "Select labels" after "New label...": the kept names that still name a
// label, in label-list order.
QStringList KeptLabelNames(const TBRNNamedObjectsList& labels, const QStringList& kept);

// The names of the labels, in list order.
QStringList LabelNames(const TBRNNamedObjectsList& labels);

// A label strip's size for its names: 1 x 1 without names; otherwise every
// tag is its text's width plus 4, tags stand 2 apart, and the height is the
// canvas font's height of "W" plus 2.
TPoint LabelStripSize(TCanvas& canvas, const QStringList& names);
// Paints the tags from the left edge, each in its label's colour (grey
// when the list has no such label), 2 pixels apart.
void PaintLabelStrip(TCanvas& canvas, const QStringList& names, const TBRNNamedObjectsList* labels);
