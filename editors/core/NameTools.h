// Renaming many objects of a data dictionary at once: applying a default name
// template of the project to the constraints or relationships of its kind,
// and converting the case of the names of chosen kinds of objects. Each run
// is one undo action of the given undo list (none when nothing changed).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNDataDictionary;
class TBRNNamedObject;
class TBRNUndoList;

// One template key of the project's NAMETEMPLATES group.
struct TNameTemplateKind {
    const char* Key;
    const char* MenuText;   // "Primary key"
    const char* KindText;   // "primary key constraint name"
};
// The eight keys in menu order.
const QList<TNameTemplateKind>& NameTemplateKinds();
// nullptr for an unknown key.
const TNameTemplateKind* FindNameTemplateKind(const QString& key);

// The objects a key applies to, in data dictionary order.
QList<TBRNNamedObject*> NameTemplateObjects(const TBRNDataDictionary& dictionary, const QString& key);

enum TNameTemplateScope : int { ntsAll = 0, ntsEmptyNames = 1 };

// Sets `nameTemplate` on the objects of the key: with scope ntsEmptyNames
// only where the expanded name is empty; with ntsAll and an empty
// onlyTemplate where the object's template differs; with an onlyTemplate only
// where the object's template equals it. One undo action "apply name
// template: " + the template. Returns the number of objects changed. When a
// change fails, the changes made so far are taken back before the error goes
// on.
int ApplyNameTemplate(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& key,
                      const QString& nameTemplate, int scope, const QString& onlyTemplate = QString());

// The kinds of names a case change applies to.
struct TCaseChangeKinds {
    bool Entities = false;
    bool Relationships = false;
    bool SubCategories = false;
    bool Indexes = false;
    bool Attributes = false;
    bool Domains = false;
    bool Triggers = false;
    bool Sequences = false;
    bool Views = false;
    bool Procedures = false;
    bool Any() const
    {
        return Entities || Relationships || SubCategories || Indexes || Attributes || Domains || Triggers ||
               Sequences || Views || Procedures;
    }
};

// Converts the names of the chosen kinds to a case mode (ApplyCaseMode); a
// templated name has its template converted. One undo action "change case of
// names"; an entity whose attributes, indexes or triggers changed is recorded
// whole. Raises when no kind is chosen. Returns the number of objects whose
// name changed. A failure takes the changes made so far back and goes on.
int ChangeCaseOfNames(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const TCaseChangeKinds& kinds, int caseMode);
