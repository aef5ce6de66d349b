// What follows the reading of a database or a script into a data dictionary:
// primary keys in column order, indexes that only back keys removed on
// request, code trimmed with the object's own name replaced by its
// placeholder, and lengths, precisions and defaults brought into the target's
// form. ReverseEngineer runs them in this order: RefreshImportedEntities,
// RemoveImportedKeyIndexes, PostProcessImportedCode.
#pragma once

#include <QStringList>

#include <QString>

class TBRNDataDictionary;
class TBRNSettingsList;

// Puts every primary key in the order of its table's columns (the model
// keeps no other); the foreign keys that refer to a key written in another
// order take the key's new order, with the index that serves each of them.
// notes gets one text per key so changed.
void RefreshImportedEntities(TBRNDataDictionary* dictionary, QStringList* notes = nullptr);
// "RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK" set to "0":
// the indexes whose columns are exactly those of the primary key, of a
// foreign key or of a unique constraint of the table are removed.
void RemoveImportedKeyIndexes(TBRNDataDictionary* dictionary, const TBRNSettingsList& options);
// Trims the code of views, procedures and triggers, removes the statement end
// from it and (unless "DoNotReplaceNamesByParams" is "1") puts the object's
// placeholder in place of its own name; then normalises lengths, precisions
// and defaults of the columns to the target's data types.
void PostProcessImportedCode(TBRNDataDictionary* dictionary, const TBRNSettingsList& options);
// Resolves the conditional blocks of the code and option texts of the
// dictionary's objects against the ";"-separated define list; nothing for a
// blank list.
void ApplyConditionalBlocksToModel(TBRNDataDictionary* dictionary, const QString& defines);

// The code with the first "CREATE ... <name>" of the object replaced by the
// placeholder when that name is the object's own (kind: okTrigger, okView or
// okProcedure); otherwise the code unchanged.
QString ReplaceOwnNameInCode(const QString& code, const QString& objectName, int kind);
