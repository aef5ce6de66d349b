// The choice of the objects that take part in an operation (the generation):
// the keys by which left-out objects are remembered between runs, the nodes
// of the check tree that shows the choice, and turning a stored list of keys
// into the objects' Selected flags without building the tree.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TBRNDataDictionary;
class TBRNNamedObject;

// The key of an object: the element tag of its kind, ":" and its unquoted
// qualified name; for a constraint the table's name, "." and the
// constraint's name; for an index the table's name, "." and the index's name.
QString GetObjectCheckKey(const TBRNNamedObject* object);

// The keys as a set compared without regard to case.
QSet<QString> ObjectCheckKeySet(const QStringList& keys);
bool IsObjectCheckKeyIn(const QSet<QString>& keys, const TBRNNamedObject* object);

// One node of the check tree, in tree order (a folder, then its nodes).
struct TObjectCheckNode {
    int Level = 0;                       // 0 folders, 1 their objects (or sub-folders), 2 objects of a sub-folder
    QString Text;
    TBRNNamedObject* Object = nullptr;   // nullptr for a folder
    bool Checked = true;
};

// The folders registered (caption, class name) in their order; the class
// names with content are TBRNEntity, TBRNView, TBRNSubCategory, TBRNProcedure,
// TBRNSequence, TBRNDomain, TBRNIndex, TBRNTrigger, TBRNRelationship and
// TBRNConstraint; any other gives a folder without objects. Every object node
// is checked unless its key is among the unselected keys.
using TObjectCheckKinds = QList<std::pair<QString, QString>>;
std::vector<TObjectCheckNode> BuildObjectCheckNodes(TBRNDataDictionary& dictionary, const TObjectCheckKinds& kinds,
                                                    const QStringList& unselectedKeys);

// Every object of the dictionary, and every column, trigger, constraint and
// index of each table, whose key is in the list loses its Selected flag.
void DeselectObjectsByKeys(TBRNDataDictionary& dictionary, const QStringList& unselectedKeys);
