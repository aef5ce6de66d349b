// What the project options dialog edits, read from and stored into a
// project, and the model changes it makes: applying changed default name
// templates to the objects that used the previous ones, and giving every
// table or index the default options.
#pragma once

#include <QString>
#include <QStringList>

class TBRNDataDictionary;
class TBRNProject;
class TBRNUndoList;

struct TProjectOptionsValues {
    QString Author;
    QString CopyRight;
    QString Description;
    // Keys of NAMETEMPLATES in ProjectOptionTemplateKeys order.
    QStringList Templates;
    QString DefaultSchemaName;
    QString DefaultTableOptions;
    QString DefaultIndexOptions;
};

// The nine template keys the dialog edits (the eight of the constraints and
// relationships in the order their changes are applied, then the index one).
const QStringList& ProjectOptionTemplateKeys();

TProjectOptionsValues LoadProjectOptions(TBRNProject& project);
void StoreProjectOptions(TBRNProject& project, const TProjectOptionsValues& values);

// For every template (index template excepted) whose value differs from
// `previous`, the objects that carried the previous template take the new one
// (one undo action each). True when the relationship template changed.
bool ApplyChangedNameTemplates(TBRNProject& project, TBRNUndoList* undo, const TProjectOptionsValues& previous);

// The apply buttons: every table gets the table options, every index the
// index options, in one undo action each ("apply table options", "apply
// index options"). Return the number of tables changed.
int ApplyTableOptionsToAll(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& options);
int ApplyIndexOptionsToAll(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& options);
