/*
 * Holds the logic of editing a relationship: referential action names, name expansion, the pairing
 * of parent and child attributes, the checks and storing of the edited values, and a sample
 * drawing. TLinkedPairs is a working copy: Load fills it from the relationship, Toggle, Move and
 * ArrangeByKeyOrder change only its two lists, and Apply writes the result back.
 * ApplyRelationshipValues validates the names first, then sets the fields, and after that applies
 * the pairs and the follow-up changes to the foreign key. PaintRelationshipExample stands apart
 * and draws from its data argument alone.
 */
#include "editors/core/RelationshipEditorCore.h"

#include "foundation/BRNException.h"
#include "foundation/gfx/Canvas.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/Shapes.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

const QStringList& ReferentialActionNames()
{
    // The index in this list is the stored rule value and also the bit number in the mask of
    // allowed actions, so the order must agree with the action constants.
    static const QStringList names{QStringLiteral("None"), QStringLiteral("Restrict"), QStringLiteral("Cascade"),
                                   QStringLiteral("Set Null"), QStringLiteral("Set Default")};
    return names;
}

QStringList AllowedReferentialActions(unsigned mask)
{
    QStringList result;
    // Bit i admits name i: a mask of 5 has bits 0 and 2 set and gives "None" and "Cascade".
    for (int i = 0; i < ReferentialActionNames().size(); ++i)
        if (mask & (1u << i))
            result << ReferentialActionNames()[i];
    return result;
}

int ReferentialActionFromText(const QString& text)
{
    const int index = int(ReferentialActionNames().indexOf(text));
    return index < 0 ? raNone : index;
}

QString ExpandRelationshipName(const TBRNRelationship* relationship, const QString& nameTemplate)
{
    return ExpandNameTemplate(relationship, nameTemplate);
}

QString ExpandForeignKeyName(const TBRNRelationship* relationship, const QString& fkTemplate,
                             const QString& relationshipNameText)
{
    QString text = fkTemplate;
    // The relationship name goes in before the general expansion, so macros inside that name are
    // expanded too. It comes from the caller because the edited name may not be stored in the
    // relationship yet.
    text.replace(QStringLiteral("%relname%"), relationshipNameText, Qt::CaseInsensitive);
    return ExpandNameTemplate(relationship, text);
}

// ---------------------------------------------------------------------------

void TLinkedPairs::Load(const TBRNRelationship* relationship)
{
    Parents.clear();
    Children.clear();
    auto* parent = dynamic_cast<TBRNEntity*>(relationship->GetParentEntity());
    auto* child = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());
    // With either end not an entity the lists stay empty, as they were cleared above.
    if (!parent || !child)
        return;
    for (int i = 0; i < relationship->PairCount(); ++i) {
        const auto* pair = static_cast<const TBRNPair*>(relationship->Pairs.GetObject(i));
        TBRNAttribute* p = parent->FindAttributeByID(pair->KeyID);
        TBRNAttribute* c = child->FindAttributeByID(pair->ForeignKeyID);
        // A pair enters only when both attributes are found, which keeps the two lists equally
        // long and index i of one matched to index i of the other.
        if (p && c) {
            Parents << p;
            Children << c;
        }
    }
}

// With A paired to x, the answer for A and x is lsDisconnect, and for the free B and y it is
// lsConnect. A with y or B with x gives lsUnlinked, because one side is already taken by another
// partner.
TLinkedPairs::TState TLinkedPairs::State(const TBRNAttribute* parent, const TBRNAttribute* child) const
{
    if (!parent || !child)
        return lsUnlinked;
    const int at = int(Parents.indexOf(const_cast<TBRNAttribute*>(parent)));
    if (at >= 0 && Children[at] == child)
        return lsDisconnect;
    if (at < 0 && !Children.contains(const_cast<TBRNAttribute*>(child)))
        return lsConnect;
    return lsUnlinked;
}

bool TLinkedPairs::Toggle(TBRNAttribute* parent, TBRNAttribute* child)
{
    switch (State(parent, child)) {
    case lsConnect:
        Parents << parent;
        Children << child;
        return true;
    case lsDisconnect: {
        // State has just confirmed this pair, so the index is valid; it is taken once, before the
        // first removal shifts the list.
        const int at = int(Parents.indexOf(parent));
        Parents.removeAt(at);
        Children.removeAt(at);
        return true;
    }
    default: return false;
    }
}

// Rebuilds both lists by walking the entity's attributes, so pairs follow the attribute order. A
// pair whose parent attribute is not in this entity drops out.
void TLinkedPairs::ArrangeByKeyOrder(const TBRNEntity* parentEntity)
{
    QList<TBRNAttribute*> parents;
    QList<TBRNAttribute*> children;
    for (int i = 0; i < parentEntity->AttributeCount(); ++i) {
        TBRNAttribute* a = parentEntity->GetAttribute(i);
        const int at = int(Parents.indexOf(a));
        if (at >= 0) {
            parents << a;
            children << Children[at];
        }
    }
    Parents = parents;
    Children = children;
}

bool TLinkedPairs::Move(int index, int step)
{
    // Both positions are checked before anything is swapped, so moving the first pair up or the
    // last one down returns false and changes nothing.
    const int other = index + step;
    if (index < 0 || index >= Count() || other < 0 || other >= Count())
        return false;
    Parents.swapItemsAt(index, other);
    Children.swapItemsAt(index, other);
    return true;
}

void TLinkedPairs::Apply(TBRNRelationship* relationship) const
{
    // The comparison covers order as well as content, so a mere reordering also rebuilds the
    // pairs, while an identical list leaves the relationship's pair objects untouched.
    bool same = relationship->PairCount() == Count();
    for (int i = 0; same && i < Count(); ++i) {
        const auto* pair = static_cast<const TBRNPair*>(relationship->Pairs.GetObject(i));
        same = pair->KeyID == Parents[i]->ID && pair->ForeignKeyID == Children[i]->ID;
    }
    if (same)
        return;
    // The pair objects only: the child's columns stay whatever is paired.
    while (relationship->Pairs.Count() > 0)
        relationship->Pairs.Delete(relationship->Pairs.GetObject(0));
    for (int i = 0; i < Count(); ++i)
        relationship->AddPair(Parents[i]->ID, Children[i]->ID);
}

// ---------------------------------------------------------------------------

void ApplyRelationshipValues(TBRNRelationship* rel, const TRelationshipValues& v, const TLinkedPairs* pairs,
                             int typeAtOpening, bool mandatoryAtOpening)
{
    const TBRNDatabaseSettings* s = rel->GetDatabaseSettings();
    // Taken before any field is set. A subcategory relationship keeps its type, cardinality and
    // mandatory flag whatever the edited values say.
    const bool subcategory = rel->RelType == rtSubCategory;
    rel->ValidateName(ExpandRelationshipName(rel, v.NameTemplate), QStringLiteral("Relationship name"), false, false,
                      {}, -1, dynamic_cast<const TBRNDatabaseObjectsList*>(rel->Owner));
    TBRNConstraint* fk = rel->ForeignKeyConstraint.get();
    auto* child = dynamic_cast<TBRNEntity*>(rel->GetChildEntity());
    if (fk && fk->IsNameSupported() && child) {
        TBRNConstraintsList& constraints = child->GetAllConstraints();
        // The name is checked as it will read with the edited relationship name, which is stored
        // only further down. Without a positive length limit in the database settings, -1 is
        // passed.
        fk->ValidateName(ExpandForeignKeyName(rel, v.FKNameTemplate, v.NameTemplate),
                         QStringLiteral("Foreign key constraint name"), false, true, {},
                         s && s->maxconstraintnamelength > 0 ? s->maxconstraintnamelength : -1, &constraints);
    }
    const bool selfReference = rel->GetParentEntity() == rel->GetChildEntity();
    if (!subcategory && v.Type == rtIdentifying && selfReference)
        throw EBRNException(QStringLiteral("A self referencing relationship may not be an identifying relationship."));

    rel->DeleteRule = quint8(ReferentialActionFromText(v.DeleteRule));
    rel->UpdateRule = quint8(ReferentialActionFromText(v.UpdateRule));
    if (rel->NameTemplate != v.NameTemplate)
        rel->SetNameTemplate(v.NameTemplate);
    if (!subcategory) {
        rel->Cardinality = quint8(v.Cardinality);
        // An identifying self reference was refused above; a self reference with another type is
        // stored as non-identifying.
        rel->RelType = quint8(selfReference ? rtNonIdentifying : v.Type);
        // An identifying relationship makes the parent mandatory, whatever was entered.
        rel->MandatoryParent = rel->RelType == rtIdentifying ? true : v.MandatoryParent;
    }
    rel->ParentPhrase = v.VerbPhrase;
    rel->ChildPhrase = v.InversePhrase;
    rel->Note = v.Note;
    rel->ToDo = v.ToDo;
    if (fk && s && s->enablefkconstraintnames && fk->NameTemplate != v.FKNameTemplate)
        fk->SetNameTemplate(v.FKNameTemplate);
    if (fk && s && s->enablefkconstraintoptions)
        fk->ConstraintOptions = v.FKOptions;
    // This check takes no arguments and judges the relationship itself, so it has to follow the
    // assignment of the type.
    if (rel->HasIdentifyingCycle())
        throw EBRNException(QStringLiteral("Recursive relationship. The relationship will not be recursive when you "
                                           "make it's type \"non identifying\"."));
    // A null pairs leaves the existing pairs alone. New pairs are written before the two steps
    // below, so that these work on the final pairing.
    if (pairs)
        pairs->Apply(rel);
    if (rel->RelType != typeAtOpening)
        rel->ApplyRelationshipType();
    // Runs only when the flag went from optional to mandatory; the opposite change does not touch
    // the foreign key here.
    if (rel->MandatoryParent != mandatoryAtOpening && rel->MandatoryParent)
        rel->MakeForeignKeyNotNull();
}

// ---------------------------------------------------------------------------

void PaintRelationshipExample(TCanvas& canvas, int width, int height, const TRelationshipExampleData& d)
{
    // Each box takes a third of the width and the line runs between them at half height. For 300
    // by 100 the boxes span 0 to 100 and 200 to 300, and the line goes from x 100 to 200 at y 50.
    const int w = width / 3;
    const int m = height / 2;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clCream;
    canvas.FillRect(TRect{0, 0, width, height});
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clBlack;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = clWhite;
    const TRect parent{0, 0, w, height};
    const TRect child{width - w, 0, width, height};
    if (d.Notation == 1) {
        canvas.Rectangle(parent);
        canvas.Rectangle(child);
    } else {
        canvas.RoundRect(parent, 24, 24);
        canvas.RoundRect(child, 24, 24);
    }
    canvas.Font.Style = 0;
    // The height of a sample text places the verb phrase: with a line height of 16 and the middle
    // at 50 it starts at y 26 and ends 8 above the line.
    const int lineHeight = canvas.TextHeight(QStringLiteral("Wg"));
    if (!d.VerbPhrase.trimmed().isEmpty())
        canvas.TextOut(w + 8, m - lineHeight - 8, d.VerbPhrase);
    if (!d.InversePhrase.trimmed().isEmpty())
        canvas.TextOut(width - w - canvas.TextWidth(d.InversePhrase) - 8, m + 8, d.InversePhrase);
    canvas.Font.Style = fsBold;
    auto centred = [&](const TRect& box, const QString& text) {
        const TSize size = canvas.TextExtent(text);
        canvas.TextRect(box, box.Left + (box.Width() - size.cx) / 2, box.Top + (box.Height() - size.cy) / 2, text);
    };
    centred(parent, d.ParentName);
    centred(child, d.ChildName);
    canvas.Pen.Style = d.Kind == 1 ? psDash : psSolid;
    canvas.MoveTo(w, m);
    canvas.LineTo(width - w, m);
    // Back to solid, so that a dashed line does not make the end symbols dashed as well.
    canvas.Pen.Style = psSolid;
    // The end symbols in 22 x 14 boxes at the line's ends.
    const TRect atParent{w, m - 7, w + 22, m + 7};
    const TRect atChild{width - w - 22, m - 7, width - w, m + 7};
    auto symbol = [&](const TRect& box, int kind, int side) {
        DrawConnectorEndSymbol(canvas, box, kind, side, 0, 0, 100, clCream);
    };
    if (d.Notation == 1) {
        if (d.Kind == 1 && !d.MandatoryParent)
            symbol(atParent, cesDiamond, csLeft);
        symbol(atChild, cesFilledCircle, csRight);
        // Indexed by cardinality; 0 has no letter, and the range test below keeps other values
        // from reading outside the array.
        static const char* const letters[] = {"", "P", "Z", "1"};
        if (d.Cardinality >= 1 && d.Cardinality <= 3) {
            const QString letter = QLatin1String(letters[d.Cardinality]);
            // A clear brush keeps the letter's background from painting over the symbol and line
            // next to it.
            canvas.Brush.Style = bsClear;
            canvas.TextOut(width - w - canvas.TextWidth(letter) - 6, m + 6, letter);
            canvas.Brush.Style = bsSolid;
        }
    } else {
        symbol(atParent, d.MandatoryParent ? cesBar : cesOpenCircle, csLeft);
        // Two symbols drawn into the same box combine: 0 shows a fork with a circle, 1 a fork with
        // a bar. Values other than 0, 1 and 2 get the bar alone.
        switch (d.Cardinality) {
        case 0:
            symbol(atChild, cesFork, csRight);
            symbol(atChild, cesOpenCircle, csRight);
            break;
        case 1:
            symbol(atChild, cesFork, csRight);
            symbol(atChild, cesBar, csRight);
            break;
        case 2: symbol(atChild, cesOpenCircle, csRight); break;
        default: symbol(atChild, cesBar, csRight); break;
        }
    }
}
