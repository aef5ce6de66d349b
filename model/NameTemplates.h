// Name templates: a name made of placeholders between percent signs, such as
// "PK_%table%" or "%parent%_%child%", expanded for a model object every time
// its name is asked for. Placeholders are found ignoring letter case; those
// no kind knows stay in the text. A template is filled in one pass: a value
// is never read again, and "%%" stands for one "%".
#pragma once

#include <QString>

#include <utility>
#include <vector>

class TBRNNamedObject;
class TBRNRelationship;
class TBRNAttribute;
class TBRNSettingsList;

// The template with its placeholders replaced for the object, by the object's
// kind (table, domain, relationship, trigger, view, column, index, sequence,
// constraint); any other object gets the template back unchanged.
QString ExpandNameTemplate(const TBRNNamedObject* object, const QString& nameTemplate);

// The template that expands to exactly this name, whatever it holds (every
// "%" doubled): for a name taken as it is, from a database or from the
// object's current name.
QString EscapeNameTemplate(const QString& name);

// The relationship family: relationship name forms, parent and child table
// forms and abbreviations, first parent and child column, counter.
QString ExpandRelationshipPlaceholders(const TBRNRelationship* relationship, const QString& text);
// The column family: column name, table forms and abbreviation, counter.
QString ExpandColumnPlaceholders(const TBRNAttribute* attribute, const QString& text);

// A relationship's own name. A relationship-name placeholder in it refers to
// the name being made: it gives the relationship's stored name (quote
// characters removed), so the expansion always ends.
QString ExpandRelationshipOwnName(const TBRNRelationship* relationship, const QString& nameTemplate);

// Fills a project's settings group NAMETEMPLATES with the default templates,
// in key order (keys already there keep their values).
// The name templates a new project starts with, key and template, in the
// order a project stores them.
const std::vector<std::pair<const char*, const char*>>& DefaultNameTemplates();
void FillDefaultNameTemplates(TBRNSettingsList& templates);

// Gives a new object of the data dictionary the project's templates of its
// kind (the NAMETEMPLATES keys): a table's primary key PKCONNAMETEMPLATE; a
// column's check, not-null and default constraints CCONNAMETEMPLATE,
// NOTNULLCONNAMETEMPLATE and DEFAULTCONNAMETEMPLATE; an index
// INDEXNAMETEMPLATE; a relationship RELNAMETEMPLATE and its foreign-key
// constraint FKCONNAMETEMPLATE. Other objects are left alone. The project's
// object-added handler calls it.
void ApplyDefaultNameTemplates(TBRNNamedObject* object, const TBRNSettingsList& templates);

// Lets tables, columns, indexes and constraints expand their templates
// through ExpandNameTemplate. Done by RegisterDictionaryObjectClasses.
void RegisterNameTemplateExpander();
