/*
 * Keeps a table's index as an ordered list of columns, each tied to a table column by ID or
 * holding an expression. Names and columns are looked up through the owner chain, from index
 * column to index to table, so most results depend on the owners being in place. Reading rebuilds
 * the column list, accepts older layouts and fits the stored choices to the target's lists. Check
 * later removes columns the target or the table can't support and reports them through the
 * callback. Create text is left to the builder of the script layer.
 */
#include "model/zIndex.h"

#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"
#include "model/ModelSQLText.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zAttributeIDs.h"
#include "model/zEntity.h"

#include "foundation/TaggedText.h"

namespace {

// The choice, or the first of the list when it is not one of them (ignoring
// case); unchanged for an empty list.
QString index_RepairChoice(const QString& value, const QStringList& choices)
{
    // An empty value counts as unknown too: "" with the choices ASC, DESC becomes ASC. A match
    // keeps its own spelling, so "desc" stays "desc".
    if (choices.isEmpty() || choices.contains(value, Qt::CaseInsensitive))
        return value;
    return choices.first();
}

} // namespace

// ---------------------------------------------------------------------------
// TBRNIndexColumn

TBRNIndexColumn::TBRNIndexColumn(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okNone;
    // New columns all start with this same ID, so the code here finds a column by its position or
    // its AttributeID instead.
    ID = QStringLiteral("0");
}

void TBRNIndexColumn::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    const auto* other = dynamic_cast<const TBRNIndexColumn*>(source);
    // The base part has been copied by now, even from a source of another class; what follows
    // needs an index column.
    if (!other || other == this)
        return;
    AttributeID = other->AttributeID;
    Expression = other->Expression;
    SortOption = other->SortOption;
    ColumnKind = other->ColumnKind;
}

TBRNIndex* TBRNIndexColumn::GetIndex() const
{
    // Gives nullptr when the owner is missing or is not an index; GetEntity and GetAttribute pass
    // that on.
    return dynamic_cast<TBRNIndex*>(Owner);
}

TBRNEntity* TBRNIndexColumn::GetEntity() const
{
    const TBRNIndex* index = GetIndex();
    return index ? index->GetEntity() : nullptr;
}

TBRNAttribute* TBRNIndexColumn::GetAttribute() const
{
    if (ColumnKind == 1 || AttributeID.isEmpty())
        return nullptr;
    const TBRNEntity* entity = GetEntity();
    // The lookup runs on each call and no pointer is kept, so a renamed column shows its new name
    // at once and a deleted one gives nullptr.
    return entity ? entity->FindAttributeByID(AttributeID) : nullptr;
}

QString TBRNIndexColumn::GetName() const
{
    if (ColumnKind == 1)
        return Expression;
    const TBRNAttribute* attribute = GetAttribute();
    return attribute ? attribute->GetName() : QString();
}

QString TBRNIndexColumn::GetQuotedQualifiedName() const
{
    // An expression such as UPPER(NAME) goes out as it stands, because quoting it would turn it
    // into an identifier.
    if (ColumnKind == 1)
        return Expression;
    return TBRNDatabaseObject::GetQuotedQualifiedName();
}

QString TBRNIndexColumn::GetPropertyValue(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("INDEXCOLUMN"))
        return GetName();
    if (name == QLatin1String("INDEXCOLUMNSORTOPTION"))
        return SortOption;
    return TBRNDatabaseObject::GetPropertyValue(propertyName);
}

void TBRNIndexColumn::SetPropertyValue(const QString& propertyName, const QString& value)
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("INDEXCOLUMN")) {
        // The name of a table column belongs to that column, so for a column with an AttributeID
        // the new value is dropped without a message.
        if (AttributeID.isEmpty())
            Expression = value;
        return;
    }
    if (name == QLatin1String("INDEXCOLUMNSORTOPTION")) {
        SortOption = value;
        return;
    }
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
}

int TBRNIndexColumn::GetPropertyAccess(const QString& propertyName) const
{
    // Matches SetPropertyValue, which ignores INDEXCOLUMN as soon as an AttributeID is set.
    if (DbObjUpperAscii(propertyName) == QLatin1String("INDEXCOLUMN") && !AttributeID.isEmpty())
        return 1;
    return 0;
}

QString TBRNIndexColumn::WriteElement(const QString&) const
{
    // The tag passed in is ignored: index_LoadColumns looks for IDXCOL elements, so the name has
    // to stay fixed.
    return WriteElementValue(QStringLiteral("IDXCOL"), WriteProperties());
}

QString TBRNIndexColumn::WriteProperties() const
{
    QString result = TBRNDatabaseObject::WriteProperties();
    // Empty fields are left out and read back as empty. ColumnKind is not written, since
    // ReadProperties derives it from the AttributeID.
    if (!AttributeID.isEmpty())
        result += WriteFieldValue(QStringLiteral("IDXCOLATTRID"), AttributeID);
    if (!SortOption.isEmpty())
        result += WriteFieldValue(QStringLiteral("COLSORTOPT"), SortOption);
    if (!Expression.isEmpty())
        result += WriteFieldValue(QStringLiteral("IDXCOLEXP"), Expression);
    return result;
}

bool TBRNIndexColumn::ReadProperties(const QString& text)
{
    // The tags of the text are noted once for the fields of every class.
    const XMLTagList tags(text);
    ReadDatabaseFields(tags, 0, text.size());
    // The stored name is the column's name or expression, never a name of its own.
    Name.clear();
    static const XMLTagNames names(
        {QStringLiteral("IDXCOLATTRID"), QStringLiteral("COLSORTOPT"), QStringLiteral("IDXCOLEXP")});
    QString values[3];
    tags.FirstValues(names, 0, text.size(), values);
    const TBRNEntity* entity = GetEntity();
    // The conversion is given the table's ID, so the column must already have its index as owner,
    // and the table its ID, before this runs. Without a table an empty ID is passed.
    AttributeID = ConvertNumericID(values[0], QStringLiteral("ATTR"), entity ? entity->ID : QString());
    SortOption = XMLUnescape(values[1]);
    Expression = XMLUnescape(values[2]);
    // The AttributeID decides: with one, the column is kind 0 even if an expression was stored as
    // well; without one it is kind 1. An element holding just IDXCOLEXP with UPPER(NAME) thus
    // becomes an expression column named UPPER(NAME).
    ColumnKind = AttributeID.isEmpty() ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------------------
// TBRNIndex

TBRNIndex::TBRNIndex(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    // The name comes from NameTemplate, which is why ReadProperties moves an old stored name into
    // the template and then clears Name.
    UseNameTemplate = true;
    Kind = okIndex;
}

TBRNIndex::~TBRNIndex()
{
    // The index owns its columns, so pointers from GetColumn or AddColumn end with it.
    Columns.FreeAll();
}

TBRNEntity* TBRNIndex::GetEntity() const
{
    return dynamic_cast<TBRNEntity*>(Owner);
}

TBRNIndexColumn* TBRNIndex::GetColumn(int index) const
{
    // The cast is unchecked and relies on Columns holding nothing but TBRNIndexColumn objects, as
    // each Add in this code ensures.
    return static_cast<TBRNIndexColumn*>(Columns.GetObject(index));
}

void TBRNIndex::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    const auto* other = dynamic_cast<const TBRNIndex*>(source);
    // Stopping at self-assignment matters: FreeAll below would otherwise delete the very columns
    // about to be copied.
    if (!other || other == this)
        return;
    Columns.FreeAll();
    for (int i = 0; i < other->Columns.Count(); ++i) {
        // The copies get this index as owner, so their names are looked up in this index's table.
        // The AttributeIDs are taken over unchanged and find a column just when that table has one
        // with the same ID.
        auto* column = new TBRNIndexColumn(this);
        column->Assign(other->Columns.GetObject(i));
        Columns.Add(column);
    }
    KeyKind = other->KeyKind;
    IndexType = other->IndexType;
    SortOption = other->SortOption;
    CaseOption = other->CaseOption;
    Compression = other->Compression;
    Clustering = other->Clustering;
    IndexOptions = other->IndexOptions;
}

QString TBRNIndex::GetTemplatedName() const
{
    return ExpandObjectNameTemplate(this, NameTemplate);
}

QString TBRNIndex::GetDisplayName() const
{
    const TBRNEntity* entity = GetEntity();
    // Without a table the result starts with the point, as in ".IX_1".
    return (entity ? entity->GetName() : QString()) + QLatin1Char('.') + GetName();
}

TBRNIndexColumn* TBRNIndex::AddColumn(const TBRNAttribute* attribute, const QString& expression)
{
    auto* column = new TBRNIndexColumn(this);
    // A given attribute wins and the expression is then ignored. The column goes to the end of the
    // list, with no test for one already there, and stays owned by the index.
    if (attribute) {
        column->AttributeID = attribute->ID;
        column->ColumnKind = 0;
    } else {
        column->Expression = expression;
        column->ColumnKind = 1;
    }
    Columns.Add(column);
    return column;
}

void TBRNIndex::DeleteColumn(TBRNIndexColumn* column)
{
    // Deletes the column just when it was taken out of this index's list, so a column of another
    // index is left alone.
    if (Columns.Extract(column))
        delete column;
}

void TBRNIndex::RemoveAttribute(const TBRNNamedObject* attribute)
{
    if (!attribute)
        return;
    for (int i = Columns.Count() - 1; i >= 0; --i) {
        // The search runs from the end and stops after one hit: with the IDs A, B, A, removing A
        // leaves A, B.
        if (GetColumn(i)->AttributeID == attribute->ID) {
            DeleteColumn(GetColumn(i));
            return;
        }
    }
}

int TBRNIndex::IndexOfAttribute(const QString& id) const
{
    // Gives the first match, or -1. An empty ID matches the first expression column, because those
    // have an empty AttributeID.
    for (int i = 0; i < Columns.Count(); ++i)
        if (GetColumn(i)->AttributeID == id)
            return i;
    return -1;
}

void TBRNIndex::GetAttributes(QList<TBRNAttribute*>& list) const
{
    // Appends to the list without clearing it and skips expressions and missing columns, so
    // positions in the list may differ from those in the index. GetAttributeIDs, in contrast,
    // clears its list and keeps one entry per column, "" for an expression.
    for (int i = 0; i < Columns.Count(); ++i)
        if (TBRNAttribute* attribute = GetColumn(i)->GetAttribute())
            list.append(attribute);
}

void TBRNIndex::GetAttributeIDs(QStringList& ids) const
{
    ids.clear();
    for (int i = 0; i < Columns.Count(); ++i)
        ids.append(GetColumn(i)->AttributeID);
}

bool TBRNIndex::HasExpressionColumn() const
{
    for (int i = 0; i < Columns.Count(); ++i)
        if (GetColumn(i)->ColumnKind == 1)
            return true;
    return false;
}

bool TBRNIndex::MatchesPrimaryKey() const
{
    const TBRNEntity* entity = GetEntity();
    if (!entity)
        return false;
    TBRNAttributeIDs ids;
    QStringList plain;
    GetAttributeIDs(plain);
    // SameAs compares two TBRNAttributeIDs, while GetAttributeIDs fills a plain list, so the IDs
    // are copied in through the QStringList base.
    static_cast<QStringList&>(ids) = plain;
    return entity->PrimaryKey->GetAttributeIDs().SameAs(ids);
}

QString TBRNIndex::GetColumnList(const QString& prefix, const QString& suffix) const
{
    QStringList parts;
    for (int i = 0; i < Columns.Count(); ++i) {
        const TBRNIndexColumn* column = GetColumn(i);
        // Delimiters already around the name are taken off first so that it is not wrapped twice.
        // With "[" and "]", a column ID sorted DESC followed by an unsorted NAME gives "[ID] DESC,
        // [NAME]".
        QString part = QuoteIdentifier(UndelimitedName(column->GetName()), prefix, suffix);
        if (!column->SortOption.isEmpty())
            part += QLatin1Char(' ') + column->SortOption;
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QString TBRNIndex::GetCreateSQL() const
{
    // Filling marks the index generated for a moment; the builder sets the mark back.
    IBRNModelSQLText* builder = GetModelSQLText();
    // Without a builder, as when the model is used alone, the text is empty.
    return builder ? builder->IndexCreateSQL(const_cast<TBRNIndex*>(this)) : QString();
}

QString TBRNIndex::GetPropertyValue(const QString& propertyName) const
{
    // The base class answers first and the names below replace its result, so a property unknown
    // here keeps the base value.
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("INDEXNAME"))
        result = GetName();
    else if (name == QLatin1String("NAMETEMPLATE"))
        result = NameTemplate;
    else if (name == QLatin1String("INDEXTYPE"))
        result = IndexType;
    else if (name == QLatin1String("INDEXSORTOPTION"))
        result = SortOption;
    else if (name == QLatin1String("CASEPROP"))
        result = CaseOption;
    else if (name == QLatin1String("COMPRESSION"))
        result = Compression;
    else if (name == QLatin1String("CLUSTERING"))
        result = Clustering;
    else if (name == QLatin1String("INDEXOPTIONS"))
        result = IndexOptions;
    else if (name == QLatin1String("INDEXCOLUMNS"))
        result = GetColumnList(QString(), QString());
    return result;
}

void TBRNIndex::SetPropertyValue(const QString& propertyName, const QString& value)
{
    const QString name = DbObjUpperAscii(propertyName);
    // INDEXNAME and INDEXCOLUMNS have no branch here, because the getter works them out from the
    // template and the columns; they fall through to the base class.
    if (name == QLatin1String("NAMETEMPLATE"))
        SetNameTemplate(value);
    else if (name == QLatin1String("INDEXTYPE"))
        IndexType = value;
    else if (name == QLatin1String("INDEXSORTOPTION"))
        SortOption = value;
    else if (name == QLatin1String("CASEPROP"))
        CaseOption = value;
    else if (name == QLatin1String("COMPRESSION"))
        Compression = value;
    else if (name == QLatin1String("CLUSTERING"))
        Clustering = value;
    else if (name == QLatin1String("INDEXOPTIONS"))
        IndexOptions = value;
    else
        TBRNDatabaseObject::SetPropertyValue(propertyName, value);
}

int TBRNIndex::GetPropertyAccess(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    // Both values are derived, so they are marked 1 before the target's settings are looked at.
    if (name == QLatin1String("INDEXNAME") || name == QLatin1String("INDEXCOLUMNS"))
        return 1;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    if (s) {
        // A choice for which the target lists no codes gives 2. Without settings these tests are
        // skipped and the base class decides.
        if (name == QLatin1String("CASEPROP") && s->idxcasecodes.isEmpty())
            return 2;
        if (name == QLatin1String("COMPRESSION") && s->idxcompressioncodes.isEmpty())
            return 2;
        if (name == QLatin1String("CLUSTERING") && s->idxclustering.isEmpty())
            return 2;
    }
    return TBRNDatabaseObject::GetPropertyAccess(propertyName);
}

void TBRNIndex::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    if (DbObjUpperAscii(propertyName) != QLatin1String("OBJECTNAME"))
        return;
    const TBRNEntity* entity = GetEntity();
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // The table's index list is passed along here, whereas Check passes none. Without settings the
    // length limit is -1.
    ValidateName(value, QStringLiteral("Index name"), false, false, {}, s ? s->maxindexnamelength : -1,
                 entity ? &entity->Indexes : nullptr);
}

// Repairs as it goes: unsupported or unknown columns are deleted and bad choices replaced. The
// result is true even after errors, so a caller learns of them through the callback.
bool TBRNIndex::Check(int, const TBRNModelMessageEvent& callback)
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    ValidateName(GetName(), QStringLiteral("Index name"), true, false, callback, s ? s->maxindexnamelength : -1,
                 nullptr);
    if (s && !s->enableindexexpressions) {
        // Runs backwards because a deletion moves the later columns down by one; the positions
        // still to be visited stay valid.
        for (int i = Columns.Count() - 1; i >= 0; --i) {
            TBRNIndexColumn* column = GetColumn(i);
            if (column->Expression.isEmpty())
                continue;
            // Reported before the deletion, since the message quotes the column's expression.
            ReportMessage(mlError,
                          QStringLiteral("Index expressions (\"%1\") not supported. Index expression column will be "
                                         "deleted.")
                              .arg(column->Expression),
                          callback);
            DeleteColumn(column);
        }
    }
    if (Columns.Count() == 0)
        ReportMessage(mlError, QStringLiteral("Index has no columns defined."), callback);
    if (const TBRNEntity* entity = GetEntity()) {
        for (int i = Columns.Count() - 1; i >= 0; --i) {
            TBRNIndexColumn* column = GetColumn(i);
            // Expression columns have no AttributeID and are passed over; the others must still
            // name a column of the table.
            if (column->AttributeID.isEmpty() || entity->FindAttributeByID(column->AttributeID))
                continue;
            ReportMessage(mlError,
                          QStringLiteral("Unknown attribute with id \"%1\" used in index. Attribute removed from "
                                         "index.")
                              .arg(column->AttributeID),
                          callback);
            DeleteColumn(column);
        }
    }
    if (!s)
        return true;
    // An empty option stays empty here, unlike on reading. An unknown one is replaced by the first
    // code without a message, or cleared when the target has none.
    if (!SortOption.isEmpty() && !s->idxordercodes.contains(SortOption, Qt::CaseInsensitive))
        SortOption = s->idxordercodes.isEmpty() ? QString() : s->idxordercodes.first();
    if (!IndexType.isEmpty() && !s->idxtypecodes.contains(IndexType, Qt::CaseInsensitive)) {
        ReportMessage(mlError, QStringLiteral("Unknown index type in index."), callback);
        IndexType = s->idxtypecodes.isEmpty() ? QString() : s->idxtypecodes.first();
    }
    return true;
}

QString TBRNIndex::WriteProperties() const
{
    QString result = TBRNDatabaseObject::WriteProperties();
    // Choices without a value leave no element behind; RELID and AUTOIDXTYPE below are written in
    // any case.
    auto optional = [&result](const char* tag, const QString& value) {
        if (!value.isEmpty())
            result += WriteFieldValue(QString::fromLatin1(tag), value);
    };
    optional("INDEXTYPE", IndexType);
    optional("INDEXSORTOPTION", SortOption);
    optional("CASE", CaseOption);
    optional("COMPRESSION", Compression);
    optional("CLUSTERING", Clustering);
    optional("IDXOPT", IndexOptions);
    result += WriteFieldValue(QStringLiteral("RELID"), RelationshipID);
    result += WriteFieldValue(QStringLiteral("AUTOIDXTYPE"), QString::number(AutoIndexType));
    QString columns;
    for (int i = 0; i < Columns.Count(); ++i)
        columns += GetColumn(i)->WriteElement();
    // The columns get a block of their own so that ReadProperties can cut it out before it looks
    // for the index's NAME and ID.
    result += WriteXMLBlock(QStringLiteral("IDXCOLS"), columns);
    return result;
}

bool TBRNIndex::ReadProperties(const QString& text)
{
    // The columns' own NAME and ID elements must not be taken for the index's.
    const QString ownText = RemoveXMLTag(QStringLiteral("IDXCOLS"), text);
    // The tags of the own text are noted once for the fields of every class.
    const XMLTagList tags(ownText);
    ReadDatabaseFields(tags, 0, ownText.size());
    const TBRNEntity* entity = GetEntity();
    const QString entityID = entity ? entity->ID : QString();
    // The ID read with the base fields is converted using the table's ID, so the table must have
    // its ID before its indexes are read.
    SetID(ConvertNumericID(ID, QStringLiteral("IDX"), entityID));

    // The order of the names fixes the places in the values array below: INDEXTYPE is values[0],
    // ATTRIBUTEIDS values[9]. The second list holds the defaults in the same order, so a missing
    // RELID or AUTOIDXTYPE reads as "0". In the mask, bit 7 stands for AUTOIDXTYPE, the eighth
    // name. A new name needs all of these kept in step.
    static const XMLTagNames names({QStringLiteral("INDEXTYPE"), QStringLiteral("INDEXSORTOPTION"),
                                    QStringLiteral("CASE"), QStringLiteral("COMPRESSION"), QStringLiteral("CLUSTERING"),
                                    QStringLiteral("IDXOPT"), QStringLiteral("RELID"), QStringLiteral("AUTOIDXTYPE"),
                                    QStringLiteral("NAME"), QStringLiteral("ATTRIBUTEIDS")},
                                   {QString(), QString(), QString(), QString(), QString(), QString(),
                                    QStringLiteral("0"), QStringLiteral("0")},
                                   // The number is read where it stands.
                                   0b10000000);
    QString values[10];
    tags.FirstValues(names, 0, ownText.size(), values);
    IndexType = XMLUnescape(values[0]);
    SortOption = XMLUnescape(values[1]);
    CaseOption = XMLUnescape(values[2]);
    Compression = XMLUnescape(values[3]);
    Clustering = XMLUnescape(values[4]);
    IndexOptions = XMLUnescape(values[5]);
    RelationshipID = XMLUnescape(values[6]);
    AutoIndexType = static_cast<quint8>(ModelStrToInt(values[7]));

    // Older files stored the name itself; it becomes the template.
    if (NameTemplate.isEmpty())
        SetNameTemplate(XMLUnescape(values[8]));
    Name.clear();

    // Reading replaces the columns. This must come before both loading steps, the old ID list and
    // the IDXCOLS block, as each of them appends.
    Columns.FreeAll();
    // Older files listed the columns as attribute IDs.
    const QString& oldIDs = values[9];
    if (!oldIDs.isEmpty()) {
        TBRNAttributeIDs ids;
        ids.LoadFromText(oldIDs);
        for (const QString& id : ids) {
            auto* column = new TBRNIndexColumn(this);
            // ColumnKind keeps its default of 0, which is right for these columns, as the old list
            // holds attribute IDs.
            column->AttributeID = ConvertNumericID(id, QStringLiteral("ATTR"), entityID);
            Columns.Add(column);
        }
    }

    // Without settings the choices stay as stored. With them, an empty choice also becomes the
    // first code of a list that has any.
    if (const TBRNDatabaseSettings* s = GetDatabaseSettings()) {
        SortOption = index_RepairChoice(SortOption, s->idxordercodes);
        IndexType = index_RepairChoice(IndexType, s->idxtypecodes);
        CaseOption = index_RepairChoice(CaseOption, s->idxcasecodes);
        Compression = index_RepairChoice(Compression, s->idxcompressioncodes);
        Clustering = index_RepairChoice(Clustering, s->idxclustering);
    }

    int pos = 1;
    QString columnsText;
    // Reads from the full text, because the block was cut out of ownText above.
    ReadRawFieldValue(QStringLiteral("IDXCOLS"), pos, text, columnsText);
    index_LoadColumns(columnsText);

    // Where the target sorts by column, the index's own option moves down to the columns without
    // one and is then cleared. With DESC on the index and the column options "" and ASC, the
    // columns end as DESC and ASC. This has to follow the repair above, so that the option handed
    // down is a repaired one, and the loading, so that the columns exist.
    if (const TBRNDatabaseSettings* s = GetDatabaseSettings();
        s && !s->idxcolumnordercodes.isEmpty() && !SortOption.isEmpty()) {
        for (int i = 0; i < Columns.Count(); ++i)
            if (GetColumn(i)->SortOption.isEmpty())
                GetColumn(i)->SortOption = SortOption;
        SortOption.clear();
    }
    return true;
}

void TBRNIndex::index_LoadColumns(const QString& text)
{
    int pos = 1;
    QString element;
    // Each call moves pos past the element it found, so the columns are added in the order of the
    // text, which is the index order.
    while (ReadNextElement(QStringLiteral("IDXCOL"), pos, text, element)) {
        // Created with the index as owner before reading, because ReadProperties reaches the
        // table's ID through it.
        auto* column = new TBRNIndexColumn(this);
        try {
            column->ReadProperties(element);
            Columns.Add(column);
        } catch (const std::exception&) {
            // A column that cannot be read is left out; the index still loads.
            delete column;
        }
    }
}
