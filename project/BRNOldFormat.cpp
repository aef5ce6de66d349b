/*
 * Turns a line-oriented project text into one tagged VERSION element. The constructor splits the
 * file into Lines; Convert loads the chosen target's data types, takes the header from fixed
 * positions, then walks on from index 16, handing each section marker to a reader that takes its
 * fields by offset and returns the index to go on from. The readers collect rows numbered by one
 * shared ID counter, and Convert assembles them by kind. Owners, ends and domains become IDs while
 * reading, so they must come before the sections that name them. Rows and counters are not reset:
 * an object serves one conversion.
 */
#include "project/BRNOldFormat.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "foundation/TaggedText.h"
#include "model/DefinitionFiles.h"

namespace {

QString oldformat_Tag(const char* tag, const QString& value) { return WriteXMLTag(QLatin1String(tag), value); }

QString oldformat_Tag(const char* tag, int value) { return WriteXMLTag(QLatin1String(tag), QString::number(value)); }

QString oldformat_Block(const char* tag, const QString& text) { return WriteXMLBlock(QLatin1String(tag), text); }

// Anything but a YES in upper or lower case counts as no, an empty line included.
bool oldformat_IsYes(const QString& text) { return text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0; }

// The upper bound is the third character: "1:N" and "0:N" are many, "1:1" and "0:1" are not. The
// length test keeps at(2) inside the text, so an empty or cut text counts as not many.
bool oldformat_IsMany(const QString& cardinality) { return cardinality.size() >= 3 && cardinality.at(2) == QLatin1Char('N'); }

// CARDINALITY of a cardinality text; -1 for a text without one.
int oldformat_Cardinality(const QString& cardinality)
{
    if (cardinality == QLatin1String("1:1"))
        return 3;
    if (cardinality == QLatin1String("0:1"))
        return 2;
    if (cardinality == QLatin1String("1:N"))
        return 1;
    if (cardinality == QLatin1String("0:N"))
        return 0;
    // The match is exact and so stricter than oldformat_IsMany: "2:N" is many there but gives -1
    // here, and readRelation then writes no CARDINALITY tag.
    return -1;
}

const QString oldformat_Empty;

} // namespace

TBRNOldFormat::TBRNOldFormat(const QString& fileName) : m_fileName(fileName)
{
    QString text = LoadTextFile(fileName);
    // One closing line break is dropped, or the split would add an empty last line: "a\r\nb\r\n"
    // has to give two lines, not three. The bounds check in line() relies on this count.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // Only the pair of carriage return and line feed separates lines; a lone line feed stays
    // inside its line.
    Lines = text.split(QStringLiteral("\r\n"));
}

// The readers fetch the lines a section must have through this check, so a file that is cut off
// ends in a message and not in an access past the list. The index counts from 0 and the message
// from 1. The reference returned points into Lines and holds only while Lines is unchanged.
const QString& TBRNOldFormat::line(int index) const
{
    if (index < 0 || index >= Lines.size())
        throw EBRNException(QStringLiteral("File conversion error. The file \"%1\" ends before line %2, which a "
                                           "section needs.")
                                .arg(m_fileName)
                                .arg(index + 1));
    return Lines.at(index);
}

// Searches the entities read so far, ignoring case; the first match wins. A -1 stored as an owner
// matches no entity when Convert collects the children, as IDs start at 1.
int TBRNOldFormat::entityID(const QString& name) const
{
    for (const TObjectRow& o : m_objects)
        if (o.Kind == QLatin1String("ENTITY") && o.Name.compare(name, Qt::CaseInsensitive) == 0)
            return o.ID;
    return -1;
}

// Unlike entityID this looks at objects of every kind, in reading order. readAttribute uses it to
// turn a domain name into DOMAINID.
int TBRNOldFormat::objectID(const QString& name) const
{
    for (const TObjectRow& o : m_objects)
        if (o.Name.compare(name, Qt::CaseInsensitive) == 0)
            return o.ID;
    return -1;
}

// The owner is part of the key because two entities may each have an attribute called "ID". A name
// that is not found gives -1, which goes into the output as it is.
int TBRNOldFormat::attributeID(const QString& name, int owner) const
{
    for (const TChildRow& a : m_attributes)
        if (a.OwnerID == owner && a.Name.compare(name, Qt::CaseInsensitive) == 0)
            return a.ID;
    return -1;
}

// Finds a relationship by its two ends for foreign keys that do not name one. Only relationships
// read before the call are found, and of several between the same ends the first is taken; no
// match gives an empty name.
QString TBRNOldFormat::relationshipBetween(const QString& parent, const QString& child) const
{
    const int p = entityID(parent);
    const int c = entityID(child);
    for (const TObjectRow& o : m_objects)
        if (o.Kind == QLatin1String("RELATIONSHIP") && o.ParentID == p && o.ChildID == c)
            return o.Name;
    return QString();
}

QString TBRNOldFormat::matchDataType(const QString& name, QString& note)
{
    note.clear();
    const int index = DataTypes.IndexOfListName(name);
    if (index >= 0) {
        TDefRec def;
        DataTypes.GetDefinitionAt(index, def);
        return def.ListName;
    }
    TDefRec def;
    DataTypes.FindConversionTarget(-1, name, def, note);
    return def.ListName;
}

// DBID must be set before the call. The result is assigned in the last statement, so an exception
// on the way leaves the caller's text as it was.
void TBRNOldFormat::Convert(QString& text)
{
    // The id names a file: only a known target is taken.
    if (!IsValidTargetId(DBID) || FindTargetFile(DBID, QStringLiteral(".def")).isEmpty())
        throw EBRNException(QStringLiteral("File conversion error. \"%1\" is not a known target DBMS.").arg(DBID));
    const QString typeFile = FindTargetFile(DBID, QStringLiteral(".typ"));
    if (typeFile.isEmpty())
        throw EBRNException(QStringLiteral("File conversion error. Unable to find data type file \"%1\".")
                                .arg(GetDefinitionsFolder() + DBID + QStringLiteral(".typ")));
    // The types have to be loaded before the walk below, because readDomain and readAttribute
    // match their type names against them.
    DataTypes.LoadFromFile(typeFile);
    // A local object whose destructor hides the progress display on every way out, including the
    // exceptions that the readers throw.
    struct THide {
        ~THide() { UserServices().HideProgress(); }
    } hide;
    UserServices().ShowProgress(QStringLiteral("Converting Tarvik project file to the new file format. Please wait."),
                                0);

    QString header;
    // These sizes stand only for a file of fewer than four lines. Once the header is read, a
    // missing or unreadable number gives 2000 for the width and 1000 for the height.
    int width = 3000;
    int height = 5000;
    if (Lines.size() >= 4) {
        // Header lines may be missing without an error, unlike section lines: an index past the
        // end reads as empty. A file of four lines thus still gets a header, with a name and five
        // empty values less the one that is there.
        auto at = [&](int i) { return i < Lines.size() ? Lines.at(i) : QString(); };
        header = oldformat_Tag("PROJECTNAME", at(3)) + oldformat_Tag("PROJECTDESCRIPTION", at(4)) +
                 oldformat_Tag("PROJECTAUTHOR", at(5)) + oldformat_Tag("PROJECTCOPYRIGHT", at(6)) +
                 oldformat_Tag("MODIFIED", at(8));
        bool ok = false;
        width = at(10).trimmed().toInt(&ok);
        if (!ok)
            width = 2000;
        height = at(11).trimmed().toInt(&ok);
        if (!ok)
            height = 1000;
    }

    // Each reader returns an index beyond its own marker, so the walk moves forward; a line that
    // is no known marker is passed over singly. The walk ends at the first end-of-version marker,
    // and what follows it is not read.
    for (int n = 16; n < Lines.size();) {
        const QString& marker = Lines.at(n);
        if (marker == QLatin1String("***ENDOFVERSION***"))
            break;
        if (marker == QLatin1String("***DOMAIN***"))
            n = readDomain(n);
        else if (marker == QLatin1String("***DOMAINITEM***"))
            n = readDomainItem(n);
        else if (marker == QLatin1String("***TEXTAREA***"))
            n = readTextArea(n);
        else if (marker == QLatin1String("***INDEX***"))
            n = readIndex(n);
        else if (marker == QLatin1String("***ENTITY***"))
            n = readEntity(n);
        else if (marker == QLatin1String("***ATTRIBUTE***"))
            n = readAttribute(n);
        else if (marker == QLatin1String("***RELATION***"))
            n = readRelation(n);
        else
            ++n;
    }

    QString body = QStringLiteral("<DBID>") + XMLEscape(DBID) +
                   QStringLiteral("</DBID><VERSIONNUMBER></VERSIONNUMBER><VERSIONDATE></VERSIONDATE>"
                                  "<VERSIONCOMMENTS></VERSIONCOMMENTS><FILEFORMATVERSION>3.0</FILEFORMATVERSION>");
    body += header;
    body += oldformat_Tag("DBID", DBID);
    // The old format has no diagrams of its own here, so one is made. Its ID 0 is the DIAGRAMID
    // that the readers write into their controls; the two must stay equal.
    body += oldformat_Block("DIAGRAMS", oldformat_Block("DIAGRAM", oldformat_Tag("ID", 0) +
                                                                      oldformat_Tag("NAME", QStringLiteral("Main Diagram")) +
                                                                      oldformat_Tag("ISMAINDIAGRAM", 1) +
                                                                      oldformat_Tag("W", width) + oldformat_Tag("H", height)));
    QString domains;
    QString entities;
    QString relationships;
    QString textAreas;
    // Rows lie in reading order, while the output wants them grouped, so each kind is gathered in
    // its own text and the four groups are joined after the loop.
    for (const TObjectRow& o : m_objects) {
        if (o.Kind == QLatin1String("DOMAIN")) {
            QString element = o.Element;
            QStringList values;
            // The values of a domain become a check list. Quotes inside a value are doubled, so
            // the items A and O'Neil give VALUE IN ('A','O''Neil').
            for (const auto& [domain, value] : m_domainItems)
                if (domain == o.Name)
                    values << QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                  QLatin1Char('\'');
            if (!values.isEmpty()) {
                // readDomain has already written a CCON tag. It is taken out first, so that the
                // element holds one such tag and the list of values replaces the check text.
                element = RemoveXMLTag(QStringLiteral("CCON"), element);
                element += oldformat_Tag("CCON", QStringLiteral("VALUE IN (") + values.join(QLatin1Char(',')) +
                                                     QLatin1Char(')'));
            }
            domains += oldformat_Block("DOMAIN", element);
        } else if (o.Kind == QLatin1String("ENTITY")) {
            QString attributes;
            // These elements already carry their ATTR and INDEX blocks from the readers; only the
            // enclosing groups are added here.
            for (const TChildRow& a : m_attributes)
                if (a.OwnerID == o.ID)
                    attributes += a.Element;
            QString indexes;
            for (const TChildRow& i : m_indexes)
                if (i.OwnerID == o.ID)
                    indexes += i.Element;
            entities += oldformat_Block("ENT", o.Element + oldformat_Block("ATTRIBUTES", attributes) +
                                                   oldformat_Block("INDEXES", indexes) +
                                                   oldformat_Block("ENTITYCONTROLS", o.Control));
        } else if (o.Kind == QLatin1String("RELATIONSHIP")) {
            QString pairs;
            QString parentName;
            QString childName;
            for (const TObjectRow& e : m_objects) {
                if (e.Kind != QLatin1String("ENTITY"))
                    continue;
                if (e.ID == o.ParentID)
                    parentName = e.Name;
                if (e.ID == o.ChildID)
                    childName = e.Name;
            }
            // Key pairs are resolved only now, when the attributes of both ends have been read.
            // The key is looked up in the parent and the foreign key in the child. Relationship
            // names are compared exactly here, case included.
            for (const TKeyLink& link : m_keyLinks) {
                if (link.Relationship != o.Name)
                    continue;
                pairs += QStringLiteral("<PAIR><KEYID>") + QString::number(attributeID(link.KeyName, o.ParentID)) +
                         QStringLiteral("</KEYID><FOREIGNKEYID>") +
                         QString::number(attributeID(link.AttributeName, o.ChildID)) +
                         QStringLiteral("</FOREIGNKEYID></PAIR>");
            }
            Q_UNUSED(parentName);
            Q_UNUSED(childName);
            // Control goes in without a further block, since readRelation has wrapped it already;
            // the controls of entities and text areas get their block here.
            relationships += oldformat_Block("REL", o.Element + oldformat_Block("PAIRS", pairs) + o.Control);
        } else if (o.Kind == QLatin1String("TEXTAREA")) {
            textAreas += oldformat_Block("TEXTAR", o.Element + oldformat_Block("TEXTAREACONTROLS", o.Control));
        }
    }
    body += QStringLiteral("<DOMAINS>") + domains + QStringLiteral("</DOMAINS>");
    body += QStringLiteral("<ENTITIES>") + entities + QStringLiteral("</ENTITIES>");
    body += QStringLiteral("<RELATIONSHIPS>") + relationships + QStringLiteral("</RELATIONSHIPS>");
    body += QStringLiteral("<TEXTAREAS>") + textAreas + QStringLiteral("</TEXTAREAS>");
    text = oldformat_Block("VERSION", body);
}

// Takes a section of ten lines. The domain carries the matched type, and the note of an inexact
// match, so that attributes using the domain need neither.
int TBRNOldFormat::readDomain(int n)
{
    TObjectRow row;
    row.ID = newID();
    row.Name = line(n + 1);
    row.Kind = QStringLiteral("DOMAIN");
    QString note;
    const QString listName = matchDataType(line(n + 3), note);
    QString items = line(n + 6);
    // List items are separated by a bar in the old text and by a comma in the new one: "S|M|L"
    // becomes "S,M,L".
    items.replace(QLatin1Char('|'), QLatin1Char(','));
    row.Element = oldformat_Tag("ID", row.ID) + oldformat_Tag("NAME", row.Name) + oldformat_Tag("TODO", note) +
                  oldformat_Block("DT", oldformat_Tag("DTLISTNAME", listName) + oldformat_Tag("LE", line(n + 4)) +
                                            oldformat_Tag("PR", line(n + 5)) + oldformat_Tag("ITMS", items)) +
                  oldformat_Tag("DESC", line(n + 7)) + oldformat_Tag("DEFVAL", line(n + 8)) +
                  oldformat_Tag("CCON", line(n + 9));
    m_objects.push_back(row);
    return n + 10;
}

// Keeps the domain's name with the value, not its ID; Convert joins the two later, so items may
// stand before or after their domain.
int TBRNOldFormat::readDomainItem(int n)
{
    m_domainItems.emplace_back(line(n + 1), line(n + 2));
    // Read only for its bounds check: a section shorter than six lines is reported as cut off.
    line(n + 5);
    return n + 6;
}

// Ten fixed lines are followed by free text of any length up to the end marker. The lines are
// joined with the same break that separated them in the file.
int TBRNOldFormat::readTextArea(int n)
{
    TObjectRow row;
    row.ID = newID();
    row.Name = line(n + 1);
    row.Kind = QStringLiteral("TEXTAREA");
    QStringList textLines;
    int k = n + 10;
    // line(k) throws at the end of the file, so a missing end marker cannot make this loop run on.
    // It also checks the index that the next statement uses directly.
    while (line(k) != QLatin1String("***ENDOFTEXTAREA***"))
        textLines << Lines.at(k++);
    row.Element = oldformat_Tag("ID", row.ID) + oldformat_Tag("NAME", row.Name) +
                  oldformat_Tag("TEXT", textLines.join(QStringLiteral("\r\n")));
    // The values do not follow the order of the lines: with 255 at offset 6 and 1 at offset 8, PEN
    // becomes "0,255,4,1", while offset 7 goes to BRUSH.
    row.Control = oldformat_Block(
        "TEXTC", oldformat_Tag("DIAGRAMID", 0) + oldformat_Tag("ID", row.ID) + oldformat_Tag("L", line(n + 2)) +
                     oldformat_Tag("T", line(n + 3)) + oldformat_Tag("W", line(n + 4)) + oldformat_Tag("H", line(n + 5)) +
                     oldformat_Tag("BRUSH", QStringLiteral("0,") + line(n + 7)) +
                     oldformat_Tag("PEN", QStringLiteral("0,") + line(n + 6) + QStringLiteral(",4,") + line(n + 8)) +
                     oldformat_Tag("WORDWRAP", 1) + oldformat_Tag("FONT", line(n + 9)));
    m_objects.push_back(row);
    return k + 1;
}

// The entity and its attributes must have been read, since both the owner and the columns are
// turned into IDs at once.
int TBRNOldFormat::readIndex(int n)
{
    TChildRow row;
    row.ID = newID();
    row.OwnerID = entityID(line(n + 1));
    row.Name = line(n + 2);
    QString element = oldformat_Tag("ID", row.ID) + oldformat_Tag("NAME", row.Name);
    // A known option 0 writes an empty tag, whereas an unknown value writes none at all. The index
    // type below is treated in the same way.
    const QString sort = line(n + 3);
    if (sort == QLatin1String("0"))
        element += oldformat_Tag("INDEXSORTOPTION", QString());
    else if (sort == QLatin1String("1"))
        element += oldformat_Tag("INDEXSORTOPTION", QStringLiteral("ASC"));
    else if (sort == QLatin1String("2"))
        element += oldformat_Tag("INDEXSORTOPTION", QStringLiteral("DESC"));
    const QString type = line(n + 4);
    if (type == QLatin1String("0"))
        element += oldformat_Tag("INDEXTYPE", QString());
    else if (type == QLatin1String("1"))
        element += oldformat_Tag("INDEXTYPE", QStringLiteral("UNIQUE"));
    element += oldformat_Tag("DESC", line(n + 5));
    bool ok = false;
    const int k = line(n + 6).trimmed().toInt(&ok);
    // The count decides where the next section starts, so it is checked before use. With -7 the
    // return value would equal n, and the walk in Convert would read this index for ever.
    if (!ok || k < 0)
        throw EBRNException(QStringLiteral("File conversion error. \"%1\" in line %2 is not a number of columns.")
                                .arg(line(n + 6))
                                .arg(n + 7));
    QString ids;
    // With a count of 2 the names stand at n + 7 and n + 8, and n + 9 is returned. A count larger
    // than the file ends in the exception of line().
    for (int i = 0; i < k; ++i)
        ids += oldformat_Tag("ATTRIBUTEID", attributeID(line(n + 7 + i), row.OwnerID));
    element += QStringLiteral("<ATTRIBUTEIDS>") + ids + QStringLiteral("</ATTRIBUTEIDS>");
    row.Element = oldformat_Block("INDEX", element);
    m_indexes.push_back(row);
    return n + 7 + k;
}

// Takes nine lines. Position and size are passed on as text for the entity's control on the main
// diagram and are not checked as numbers.
int TBRNOldFormat::readEntity(int n)
{
    TObjectRow row;
    row.ID = newID();
    row.Name = line(n + 1);
    row.Kind = QStringLiteral("ENTITY");
    row.Element = oldformat_Tag("ID", row.ID) + oldformat_Tag("NAME", row.Name) + oldformat_Tag("ABBR", line(n + 2)) +
                  oldformat_Tag("DESC", line(n + 3)) + oldformat_Tag("TODO", QString());
    row.Control = oldformat_Block("ENTC", oldformat_Tag("DIAGRAMID", 0) + oldformat_Tag("ID", row.ID) +
                                              oldformat_Tag("L", line(n + 5)) + oldformat_Tag("T", line(n + 6)) +
                                              oldformat_Tag("W", line(n + 7)) + oldformat_Tag("H", line(n + 8)));
    m_objects.push_back(row);
    return n + 9;
}

// Handles two layouts: a foreign key has four extra lines before the block that both share. d
// marks the start of that block, n + 4 without and n + 8 with the extra lines, and the later
// fields are counted from it.
int TBRNOldFormat::readAttribute(int n)
{
    TChildRow row;
    row.ID = newID();
    const QString entityName = line(n + 1);
    row.OwnerID = entityID(entityName);
    row.Name = line(n + 2);
    const bool foreignKey = line(n + 3) == QLatin1String("__FK__");
    int d = n + 4;
    bool inPrimaryKey = false;
    bool primaryKeyFromLink = false;
    if (foreignKey) {
        const QString parent = line(n + 4);
        const QString key = line(n + 5);
        QString relationship = line(n + 6);
        // Where the relationship's place holds the entity's own name, the relationship is found
        // through its two ends, and the attribute belongs to the primary key whatever the flag at
        // d + 7 says.
        if (relationship == entityName) {
            relationship = relationshipBetween(parent, entityName);
            primaryKeyFromLink = true;
            inPrimaryKey = true;
        }
        // Stored by name, because the parent's key attribute may not have been read yet; Convert
        // makes the pair.
        m_keyLinks.push_back({relationship, key, row.Name});
        d = n + 8;
    }
    const QString domain = line(d);
    const QString typeName = line(d + 2);
    QString note;
    QString listName;
    // An attribute with a domain takes its type from there: it gets no DTLISTNAME and no note of
    // its own.
    if (domain.isEmpty()) {
        if (typeName.trimmed().isEmpty())
            throw EBRNException(QStringLiteral(
                "File conversion error. The file was written directly by an old import tool and holds no data type "
                "information. Open it with the version-2 program and save it there first."));
        listName = matchDataType(typeName, note);
        const int index = DataTypes.IndexOfListName(listName);
        if (foreignKey && index >= 0) {
            TDefRec def;
            DataTypes.GetDefinitionAt(index, def);
            // A foreign key must not number itself. If the matched type is an automatic number and
            // names a counterpart for foreign keys that the target knows, the counterpart is used;
            // otherwise the matched type stays.
            const int fkIndex = def.IsAutoNumber && !def.FKPhysName.isEmpty()
                                    ? DataTypes.IndexOfNameOrSynonym(def.FKPhysName)
                                    : -1;
            if (fkIndex >= 0 && fkIndex != index) {
                TDefRec fk;
                DataTypes.GetDefinitionAt(fkIndex, fk);
                listName = fk.ListName;
            }
        }
    }
    if (!primaryKeyFromLink)
        inPrimaryKey = oldformat_IsYes(line(d + 7));
    bool isUnsigned = false;
    int k = d + 12;
    // Optional tails follow the fixed lines: first linked attributes of three lines each, which
    // are passed over, then variable values of two lines each. k ends behind both and is the index
    // to go on from.
    while (k < Lines.size() && Lines.at(k) == QLatin1String("***LINKEDATTRIBUTE***"))
        k += 3;
    while (k < Lines.size() && Lines.at(k) == QLatin1String("***VARIABLEVALUE***")) {
        if (line(k + 1) == QLatin1String("unsigned=1"))
            isUnsigned = true;
        k += 2;
    }
    QString items = line(d + 5);
    items.replace(QLatin1Char('|'), QLatin1Char(','));
    QString dt;
    if (domain.isEmpty())
        dt += oldformat_Tag("DTLISTNAME", listName);
    dt += oldformat_Tag("LE", line(d + 3)) + oldformat_Tag("PR", line(d + 4)) +
          oldformat_Tag("UNS", isUnsigned ? QStringLiteral("1") : QString());
    // Only the attribute that owns the number is marked; a foreign key of type AUTONUMBER merely
    // refers to it.
    if (typeName == QLatin1String("AUTONUMBER") && !foreignKey)
        dt += oldformat_Tag("AN", 1);
    dt += oldformat_Tag("ITMS", items);
    const QString element =
        oldformat_Tag("ID", row.ID) + oldformat_Tag("NAME", row.Name) + oldformat_Tag("DESC", line(d + 9)) +
        oldformat_Tag("DOMAINID", domain.isEmpty() ? -1 : objectID(domain)) +
        oldformat_Tag("REQ", oldformat_IsYes(line(d + 8)) ? 1 : 0) + oldformat_Tag("PK", inPrimaryKey ? 1 : 0) +
        oldformat_Tag("UN", oldformat_IsYes(line(d + 6)) ? 1 : 0) + oldformat_Tag("DEFVAL", line(d + 10)) +
        oldformat_Tag("CCON", line(d + 11)) + oldformat_Tag("TODO", domain.isEmpty() ? note : QString()) +
        oldformat_Block("DT", dt);
    row.Element = oldformat_Block("ATTR", element);
    m_attributes.push_back(row);
    return k;
}

// Distinguishes three cases by the two cardinalities. Many on both sides gives an entity in the
// middle with two relationships, many on one side settles the parent, and many on neither side is
// put to the user.
int TBRNOldFormat::readRelation(int n)
{
    const QString name = line(n + 1);
    const QString description = line(n + 3);
    QString card1 = line(n + 4);
    QString card2 = line(n + 5);
    QString first = line(n + 6);
    QString second = line(n + 7);
    const QString phrase = line(n + 8);
    QString ident1 = line(n + 9);
    QString ident2 = line(n + 10);
    auto control = [](int id) {
        return oldformat_Block("RELATIONSHIPCONNECTORS",
                               oldformat_Block("RELC", oldformat_Tag("DIAGRAMID", 0) + oldformat_Tag("ID", id)));
    };
    if (oldformat_IsMany(card1) && oldformat_IsMany(card2)) {
        // A section with many on both sides has thirteen lines, the others have eleven. The last
        // one is touched here so that a cut section fails before any row is added.
        line(n + 12);
        TObjectRow center;
        center.ID = newID();
        center.Name = name;
        center.Kind = QStringLiteral("ENTITY");
        center.Element = oldformat_Tag("ID", center.ID) + oldformat_Tag("NAME", name) +
                         oldformat_Tag("DESC", description) + oldformat_Tag("TODO", QStringLiteral("Center"));
        center.Control = oldformat_Block("ENTC", oldformat_Tag("DIAGRAMID", 0) + oldformat_Tag("ID", center.ID) +
                                                     oldformat_Tag("L", 0) + oldformat_Tag("T", 0) +
                                                     oldformat_Tag("W", 100) + oldformat_Tag("H", 100));
        m_objects.push_back(center);
        const std::pair<QString, QString> ends[] = {{first, card1}, {second, card2}};
        // Each old end becomes the parent of one new relationship and the entity in the middle is
        // the child of both, so its ID must exist before this loop.
        for (const auto& [entity, card] : ends) {
            TObjectRow rel;
            rel.ID = newID();
            // The counter runs on through the whole file, so the first such section gives
            // RELATIONSHIP1 and RELATIONSHIP2 and the next one goes on with 3.
            rel.Name = QStringLiteral("RELATIONSHIP") + QString::number(++RelationshipCounter);
            rel.Kind = QStringLiteral("RELATIONSHIP");
            rel.ParentID = entityID(entity);
            rel.ChildID = center.ID;
            rel.Element = oldformat_Tag("ID", rel.ID) + oldformat_Tag("NAME", rel.Name) +
                          oldformat_Tag("PARENTOBJECTID", rel.ParentID) + oldformat_Tag("CHILDOBJECTID", rel.ChildID) +
                          oldformat_Tag("ALLOWNULLS", 0);
            if (card == QLatin1String("1:N"))
                rel.Element += oldformat_Tag("CARDINALITY", 1);
            else if (card == QLatin1String("0:N"))
                rel.Element += oldformat_Tag("CARDINALITY", 0);
            rel.Element += oldformat_Tag("RELTYPE", 0);
            rel.Control = control(rel.ID);
            m_objects.push_back(rel);
        }
        return n + 13;
    }
    QString todo;
    if (!oldformat_IsMany(card1) && !oldformat_IsMany(card2)) {
        const QString question =
            QStringLiteral("Conversion question: Found a 1:1 or 0:1 relationship named \"%1\" between entity \"%2\" "
                           "and \"%3\". It is not clear which entity is the parent and which entity is the child in "
                           "this relationship. Is entity \"%2\" the parent?")
                .arg(name, first, second);
        // On a no, ends, cardinalities and identifying flags change places together. The code
        // below can then take the first end as the parent in either case.
        if (!AskYesNo(question)) {
            std::swap(first, second);
            std::swap(card1, card2);
            std::swap(ident1, ident2);
        }
        todo = QStringLiteral("1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity "
                              "was the child. User selected one entity to become the parent.");
    }
    // The parent is the end whose own cardinality is many. "1:1" with "0:N" makes the second end
    // the parent; "1:N" with "1:1", or no many at all, makes it the first.
    const bool firstIsParent = oldformat_IsMany(card1) || !oldformat_IsMany(card2);
    const QString parent = firstIsParent ? first : second;
    const QString child = firstIsParent ? second : first;
    const QString parentCard = firstIsParent ? card1 : card2;
    const QString childCard = firstIsParent ? card2 : card1;
    const QString parentIdent = firstIsParent ? ident1 : ident2;
    TObjectRow rel;
    rel.ID = newID();
    rel.Name = name;
    rel.Kind = QStringLiteral("RELATIONSHIP");
    rel.ParentID = entityID(parent);
    rel.ChildID = entityID(child);
    // The parent is optional only if the child's cardinality is exactly "0:1"; any other text
    // makes it mandatory.
    rel.Element = oldformat_Tag("ID", rel.ID) + oldformat_Tag("NAME", name) + oldformat_Tag("USERDEFRELNAME", 1) +
                  oldformat_Tag("USERDEFFKCONNAME", 0) + oldformat_Tag("DESC", description) +
                  oldformat_Tag("TODO", todo) + oldformat_Tag("PARENTOBJECTID", rel.ParentID) +
                  oldformat_Tag("CHILDOBJECTID", rel.ChildID) +
                  oldformat_Tag("MANDATORYPARENT", childCard == QLatin1String("0:1") ? 0 : 1);
    // The cardinality is that of the parent's end: a parent with "0:N" gives 0 and one with "1:N"
    // gives 1.
    const int cardinality = oldformat_Cardinality(parentCard);
    if (cardinality >= 0)
        rel.Element += oldformat_Tag("CARDINALITY", cardinality);
    rel.Element += oldformat_Tag("RELTYPE", parentIdent == QLatin1String("1") ? 0 : 1) +
                   oldformat_Tag("PARENTPHRASE", phrase);
    rel.Control = control(rel.ID);
    m_objects.push_back(rel);
    return n + 11;
}
