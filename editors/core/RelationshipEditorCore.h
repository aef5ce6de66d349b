// The relationship editor without its widgets: the referential actions a
// target allows, the live expansion of the two name templates, the working
// pairs of the linked attributes panel (edited on a copy that only the
// editor's OK writes back), the apply step, and the relationship example
// painted on any canvas.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNAttribute;
class TBRNDatabaseSettings;
class TBRNEntity;
class TBRNRelationship;
class TCanvas;

// "None", "Restrict", "Cascade", "Set Null", "Set Default".
const QStringList& ReferentialActionNames();
// The names of the actions whose bit is set in the target's mask, in that order.
QStringList AllowedReferentialActions(unsigned mask);
// The action of a name; "None" (0) for any other text.
int ReferentialActionFromText(const QString& text);

// The relationship name the template gives.
QString ExpandRelationshipName(const TBRNRelationship* relationship, const QString& nameTemplate);
// The FK constraint's name: "%relname%" stands for the relationship name
// combo's text, then the template is expanded for the relationship.
QString ExpandForeignKeyName(const TBRNRelationship* relationship, const QString& fkTemplate,
                             const QString& relationshipNameText);

// Identifying relationships always have a mandatory parent.
inline bool MandatoryParentEditable(int type) { return type == 1; }

// The parent key attributes paired with child attributes, by index.
class TLinkedPairs {
public:
    QList<TBRNAttribute*> Parents;
    QList<TBRNAttribute*> Children;

    enum TState { lsUnlinked, lsConnect, lsDisconnect };
    // Reads the relationship's pairs (a pair whose attribute is gone is left out).
    void Load(const TBRNRelationship* relationship);
    // The button's state for the selected attributes (nullptr: no selection).
    TState State(const TBRNAttribute* parent, const TBRNAttribute* child) const;
    // What the button does in that state; false when nothing.
    bool Toggle(TBRNAttribute* parent, TBRNAttribute* child);
    // Puts the pairs in the order of the parent table's columns, dropping
    // those whose parent attribute is no column of it.
    void ArrangeByKeyOrder(const TBRNEntity* parentEntity);
    // Swaps the pair with its neighbour (step -1 or +1); false at either end.
    bool Move(int index, int step);
    // Replaces the relationship's pairs by these, in order.
    void Apply(TBRNRelationship* relationship) const;
    int Count() const { return int(Parents.size()); }
};

// What the editor writes on OK.
struct TRelationshipValues {
    int Type = 0; // 0 identifying, 1 non identifying (a subcategory keeps its type)
    int Cardinality = 0;
    bool MandatoryParent = false;
    QString NameTemplate;
    QString FKNameTemplate;
    QString FKOptions;
    QString VerbPhrase;
    QString InversePhrase;
    QString Note;
    QString ToDo;
    QString UpdateRule; // the behaviour lists' texts
    QString DeleteRule;
};

// The apply step of the editor. Raises with the user's message: a bad
// relationship or FK constraint name (nothing written), a self reference
// that is identifying (nothing written), an identifying cycle (the values
// stay written, pairs and key untouched). Then writes the pairs, moves the
// child's key columns when the type changed, and makes them not null when
// the parent became mandatory.
void ApplyRelationshipValues(TBRNRelationship* relationship, const TRelationshipValues& values,
                             const TLinkedPairs* pairs, int typeAtOpening, bool mandatoryAtOpening);

// The picture of the two tables and the line between them.
struct TRelationshipExampleData {
    QString ParentName;
    QString ChildName;
    int Cardinality = 0;
    int Kind = 0; // 0 identifying, 1 non identifying, 2 subcategory
    bool MandatoryParent = false;
    int Notation = 0; // 0 relational, 1 IDEF1X
    QString VerbPhrase;
    QString InversePhrase;
};
void PaintRelationshipExample(TCanvas& canvas, int width, int height, const TRelationshipExampleData& data);
