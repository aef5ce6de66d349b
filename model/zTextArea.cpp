/*
 * Stores the text shown by two diagram objects and carries it through copying and tagged storage
 * text. The text area holds one free text, which can also be read and set as a named property. The
 * stamp keeps its facts apart from the list of captions to show; a caption is turned into its
 * value only when GetRowValue is asked, so choosing other rows loses no facts.
 */
#include "model/zTextArea.h"

#include "model/ModelPersistence.h"

TBRNTextArea::TBRNTextArea(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okTextArea;
}

void TBRNTextArea::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    // The text is copied only from another text area; other sources give just the base part.
    if (const auto* other = dynamic_cast<const TBRNTextArea*>(source))
        Text = other->Text;
}

QString TBRNTextArea::GetPropertyValue(const QString& propertyName) const
{
    if (DbObjSameTextAscii(propertyName, QStringLiteral("Text")))
        return Text;
    return TBRNDatabaseObject::GetPropertyValue(propertyName);
}

void TBRNTextArea::SetPropertyValue(const QString& propertyName, const QString& value)
{
    // The base class is called for "Text" too, before the field changes.
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    if (DbObjSameTextAscii(propertyName, QStringLiteral("Text")))
        Text = value;
}

QString TBRNTextArea::WriteProperties() const
{
    return TBRNDatabaseObject::WriteProperties() + WriteFieldValue(QStringLiteral("TEXT"), Text);
}

bool TBRNTextArea::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    int position = 1;
    ReadFieldValue(QStringLiteral("TEXT"), position, text, Text);
    return result;
}

// ---------------------------------------------------------------------------
// TBRNStamp

TBRNStamp::TBRNStamp(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okStamp;
}

// Leaves out "Created" and "Modified", which GetRowValue also understands. The captions must match
// its comparisons letter for letter, or the row shows no value.
QStringList TBRNStamp::DefaultRows()
{
    return {QStringLiteral("Project Name"), QStringLiteral("Author"), QStringLiteral("Copyright"),
            QStringLiteral("Target DBMS"), QStringLiteral("Diagram Name")};
}

// Captions are compared exactly, including case, so "author" gives an empty string. The diagram
// name comes from the caller because the stamp does not store one.
QString TBRNStamp::GetRowValue(const QString& caption, const QString& diagramName) const
{
    if (caption == QLatin1String("Project Name"))
        return ProjectName;
    if (caption == QLatin1String("Created"))
        return Created;
    if (caption == QLatin1String("Modified"))
        return Modified;
    if (caption == QLatin1String("Author"))
        return Author;
    if (caption == QLatin1String("Copyright"))
        return Copyright;
    if (caption == QLatin1String("Target DBMS"))
        return DBMSName;
    if (caption == QLatin1String("Diagram Name"))
        return diagramName;
    return QString();
}

void TBRNStamp::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBRNStamp*>(source)) {
        ProjectName = other->ProjectName;
        Created = other->Created;
        Modified = other->Modified;
        Author = other->Author;
        Copyright = other->Copyright;
        DBMSName = other->DBMSName;
        Properties = other->Properties;
    }
}

QString TBRNStamp::WriteProperties() const
{
    // The captions are packed into one field: "Author" and "Created" become "Author;Created". A
    // caption must not contain ";", since reading splits there.
    return TBRNDatabaseObject::WriteProperties()
           + WriteFieldValue(QStringLiteral("PROPERTIES"), Properties.join(QLatin1Char(';')))
           + WriteFieldValue(QStringLiteral("PROJECTNAME"), ProjectName)
           + WriteFieldValue(QStringLiteral("CREATED"), Created)
           + WriteFieldValue(QStringLiteral("MODIFIED"), Modified)
           + WriteFieldValue(QStringLiteral("AUTHOR"), Author)
           + WriteFieldValue(QStringLiteral("COPYRIGHT"), Copyright)
           + WriteFieldValue(QStringLiteral("DBMSNAME"), DBMSName);
}

bool TBRNStamp::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    int position = 1;
    QString rows;
    ReadFieldValue(QStringLiteral("PROPERTIES"), position, text, rows);
    // Clearing first keeps the rows of an earlier state from surviving when the text has none.
    Properties.clear();
    // Splitting an empty string would give a list with one empty caption, so no text has to mean
    // no rows.
    if (!rows.isEmpty())
        Properties = rows.split(QLatin1Char(';'));
    const struct {
        const char* tag;
        QString* field;
    } fields[] = {{"PROJECTNAME", &ProjectName}, {"CREATED", &Created},     {"MODIFIED", &Modified},
                  {"AUTHOR", &Author},           {"COPYRIGHT", &Copyright}, {"DBMSNAME", &DBMSName}};
    for (const auto& f : fields) {
        // Starting again at 1 makes each fact's lookup independent of the one before.
        position = 1;
        ReadFieldValue(QString::fromLatin1(f.tag), position, text, *f.field);
    }
    return result;
}
