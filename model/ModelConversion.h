// Operations that transform a whole data dictionary: conversion from one
// target to another, adaptation to the target, preparation of a copy for
// script generation or comparison by the generation options, the states of
// generation and comparison, and schema renames.
//
// Generation and comparison work on copies (CopyFrom); Prepare deletes and
// rewrites freely and must never be given the project's own model.
#pragma once

#include <QString>

#include <functional>

class TBRNDataDictionary;
class TBRNDatabaseSettings;
class TBRNDataType;
class TBRNNamedObject;
class TBRNSettingsList;

// Converts the model, whose target is already the new one (SetDBID), from
// the target sourceID: data types and defaults, then, between targets of
// different drivers, schemas, collations, character sets, table and index
// options and index expression columns.
void ConvertFromDBMS(TBRNDataDictionary& dd, const QString& sourceID);
// Data types and defaults of domains and columns from sourceID to the
// current target; an empty sourceID (or the current one) only matches every
// data type against the current target's types.
void ConvertDataTypes(TBRNDataDictionary& dd, const QString& sourceID);
// Domains applied, data types matched, packages synchronized, duplicate IDs
// removed, repeated names reported, objects the target cannot hold removed,
// every entity, relationship, domain, sequence, procedure and view checked.
// Messages go to the data dictionary's OnMessage.
void AdaptToTargetDBMS(TBRNDataDictionary& dd);
// Sets "CHANGETEXTFORMAT" and the "DONOTUSE..." options of every feature the
// target lacks to "1"; other options stay as they are.
void SetUnsupportedFeatureOptions(TBRNSettingsList& options, const TBRNDatabaseSettings& settings);
// Reduces the model to what the options and the target ask for. Raises for
// a missing options list.
void Prepare(TBRNDataDictionary& dd, const TBRNSettingsList* options);
void FixMaxLength(const TBRNDataDictionary& dd, TBRNDataType* dataType);
void ClearComments(TBRNDataDictionary& dd);
void ResetGenerationFlags(TBRNDataDictionary& dd);
void ResetDiffFlags(TBRNDataDictionary& dd);
// Marks what differs between the model and other: changed objects on both
// sides, objects only in other and objects only here.
void MarkChangesAgainst(TBRNDataDictionary& dd, TBRNDataDictionary& other);
void ClearSchemaNames(TBRNDataDictionary& dd);
void RenameSchema(TBRNDataDictionary& dd, const QString& oldName, const QString& newName);
// Rewrites schema-qualified references in the code of views, procedures and
// triggers (after a line break, a blank or "(", plain, in "[...]" or after a
// double quote).
void ReplaceSchemaInCode(TBRNDataDictionary& dd, const QString& oldName, const QString& newName);

// Removes the comments of SQL code outside quoted text: (text, opening quote,
// closing quote, escape character). The SQL layer registers its routine at
// start-up; until then Prepare leaves code comments in place.
using TBRNCodeCommentStripper =
    std::function<QString(const QString& text, const QString& openingQuote, const QString& closingQuote,
                          const QString& escapeChar)>;
void SetCodeCommentStripper(TBRNCodeCommentStripper stripper);

// The text by which MarkChangesAgainst compares tables, domains and
// sequences (their create statements). The SQL layer registers it; until
// then the object's stored element without its ID and position stands in.
using TBRNCreateTextProvider = std::function<QString(const TBRNNamedObject* object)>;
void SetCreateTextProvider(TBRNCreateTextProvider provider);
