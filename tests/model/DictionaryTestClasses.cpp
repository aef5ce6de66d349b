/*
 * Supplies the dictionary tests with a small working model: tables holding columns and triggers,
 * relationships that count what is asked of them, and the fixture that installs these classes.
 * SetUp registers the classes by kind, writes target definitions into a temporary folder and only
 * then makes it the application folder; TearDown reverses the folder and the registrations.
 * Children are created with their table as owner, whether a test adds them or ReadProperties finds
 * them in text. Relationships store only IDs and look their tables up in the owning dictionary on
 * each request.
 */
#include "DictionaryTestClasses.h"

#include "foundation/FileUtils.h"
#include "foundation/TaggedText.h"
#include "model/ModelPersistence.h"

#include <QDir>
#include <QFile>

void TDDTestColumn::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    // A source of another class contributes just the inherited part. The Sequence pointer is not
    // copied.
    if (const auto* other = dynamic_cast<const TDDTestColumn*>(source)) {
        DomainID = other->DomainID;
        TriggerID = other->TriggerID;
    }
}

TDDTestColumn* TDDTestEntity::AddColumn(const QString& name, const QString& id)
{
    auto* column = static_cast<TDDTestColumn*>(Attributes.AddNew(ClassOf<TDDTestColumn>(), false, this));
    // Name and ID are assigned as fields, past the setters, so a test can choose the ID that other
    // objects will refer to.
    column->Name = name;
    column->ID = id;
    return column;
}

TBRNTrigger* TDDTestEntity::AddTrigger(const QString& name, const QString& id)
{
    auto* trigger = static_cast<TBRNTrigger*>(Triggers.AddNew(ClassOf<TBRNTrigger>(), false, this));
    trigger->Name = name;
    trigger->ID = id;
    return trigger;
}

// Appends to the list and leaves what it already holds; a kind other than attribute or trigger
// adds nothing.
void TDDTestEntity::GetChildObjects(int kind, QList<TBRNNamedObject*>& list) const
{
    if (kind == okAttribute)
        list.append(Attributes.Items());
    else if (kind == okTrigger)
        list.append(Triggers.Items());
}

void TDDTestEntity::Assign(const TBRNPersistent* source)
{
    TBRNObjectWithConnections::Assign(source);
    if (const auto* other = dynamic_cast<const TDDTestEntity*>(source)) {
        // The copies are appended and owned by this table, not by the source. Triggers are not
        // carried over.
        for (TBRNNamedObject* column : other->Attributes) {
            TBRNNamedObject* copy = Attributes.AddNew(ClassOf<TDDTestColumn>(), false, this);
            copy->Assign(column);
        }
    }
}

QString TDDTestEntity::WriteProperties() const
{
    QString columns;
    for (TBRNNamedObject* column : Attributes)
        columns += column->WriteElement();
    return TBRNObjectWithConnections::WriteProperties() + WriteElementValue(QStringLiteral("ATTRIBUTES"), columns);
}

bool TDDTestEntity::ReadProperties(const QString& text)
{
    // The inherited tags are read from the part before the children.
    const int children = text.indexOf(QStringLiteral("<ATTRIBUTES>"));
    // Without the tag indexOf gives -1 and the whole text is passed on. Cutting it off otherwise
    // keeps the columns' own tags, such as a column's name, from being taken for the table's.
    const bool result = TBRNObjectWithConnections::ReadProperties(children < 0 ? text : text.left(children));
    // Positions in these readers count from 1, not from 0.
    int position = 1;
    QString block;
    ReadRawFieldValue(QStringLiteral("ATTRIBUTES"), position, text, block);
    int p = 1;
    QString element;
    // Each call moves p past the element it returned, so the loop ends once the block holds no
    // further ATTR. A text without a block leaves nothing to read.
    while (ReadNextElement(QStringLiteral("ATTR"), p, block, element)) {
        TBRNNamedObject* column = Attributes.AddNew(ClassOf<TDDTestColumn>(), false, this);
        column->ReadProperties(element);
    }
    return result;
}

bool TDDTestRelationship::GetConnectionEnds(QString& parentID, QString& childID) const
{
    parentID = ParentObjectID;
    childID = ChildObjectID;
    return true;
}

void TDDTestRelationship::SetConnectionEnds(const QString& parentID, const QString& childID)
{
    ParentObjectID = parentID;
    ChildObjectID = childID;
}

// An ID can belong to an object of any kind, so only a table is let through. The result is null
// when the owner is no dictionary, the ID is unknown or the object is something else.
static TBRNNamedObject* dd_test_EntityByID(const TBRNPersistent* owner, const QString& id)
{
    const auto* dd = dynamic_cast<const TBRNDataDictionary*>(owner);
    TBRNNamedObject* object = dd ? dd->FindByID(id) : nullptr;
    return object && object->Kind == okEntity ? object : nullptr;
}

TBRNNamedObject* TDDTestRelationship::GetParentEntity() const
{
    return dd_test_EntityByID(Owner, ParentObjectID);
}

TBRNNamedObject* TDDTestRelationship::GetChildEntity() const
{
    return dd_test_EntityByID(Owner, ChildObjectID);
}

// Plays a relationship that needs a set number of rounds to settle. With PendingChanges at 2, the
// first two calls fire the event, append the child and answer true; the third answers false, and
// Synchronizations stands at 3. ChildObjectID has to name a table in the dictionary whenever
// changes are pending.
bool TDDTestRelationship::SynchronizePairs(QList<TBRNNamedObject*>& changedEntities)
{
    ++Synchronizations;
    if (PendingChanges <= 0)
        return false;
    --PendingChanges;
    if (BeforeObjectChange)
        BeforeObjectChange(GetChildEntity());
    changedEntities.append(GetChildEntity());
    return true;
}

// Counts every call, but fires the event only if a handler is set and the child table can still be
// found.
void TDDTestRelationship::RemoveAllPairs()
{
    ++PairsRemoved;
    if (BeforeAttributeDelete && GetChildEntity())
        BeforeAttributeDelete(GetChildEntity());
}

void TDDTestRelationship::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    // Only the two ends are copied; counters, pending changes and event handlers stay those of
    // this object.
    if (const auto* other = dynamic_cast<const TDDTestRelationship*>(source)) {
        ParentObjectID = other->ParentObjectID;
        ChildObjectID = other->ChildObjectID;
    }
}

QString TDDTestRelationship::WriteProperties() const
{
    return TBRNDatabaseObject::WriteProperties() + WriteFieldValue(QStringLiteral("PARENTID"), ParentObjectID)
           + WriteFieldValue(QStringLiteral("CHILDID"), ChildObjectID);
}

bool TDDTestRelationship::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    int p = 1;
    ReadRawFieldValue(QStringLiteral("PARENTID"), p, text, ParentObjectID);
    // Starting again at the front lets the two tags stand in either order.
    p = 1;
    ReadRawFieldValue(QStringLiteral("CHILDID"), p, text, ChildObjectID);
    return result;
}

QString TDDTestUDP::GetPropertyValue(const QString& propertyName) const
{
    if (propertyName == QLatin1String("DefaultValue"))
        return DefaultValue;
    if (propertyName == QLatin1String("ObjectTypes"))
        return ObjectTypes;
    return TBRNDatabaseObject::GetPropertyValue(propertyName);
}

void DictionaryTest::SetUp()
{
    for (int kind = 0; kind < ObjectKindCount; ++kind)
        m_saved[size_t(kind)] = GetObjectKindClass(kind);
    RegisterObjectKindClass(okEntity, ClassOf<TDDTestEntity>());
    RegisterObjectKindClass(okRelationship, ClassOf<TDDTestRelationship>());
    RegisterObjectKindClass(okDomain, ClassOf<TDDTestDomain>());
    RegisterObjectKindClass(okView, ClassOf<TDDTestView>());
    RegisterObjectKindClass(okUserDefinedProperty, ClassOf<TDDTestUDP>());
    RegisterObjectKindClass(okTrigger, ClassOf<TBRNTrigger>());
    RegisterObjectKindClass(okGroupbox, ClassOf<TDDTestGroupbox>());
    // These kinds get no class at all, so one left registered by earlier tests cannot take part.
    for (int kind : {okSubCategory, okTextArea, okSequence, okProcedure, okSubCategoryConnection,
                     okStamp})
        RegisterObjectKindClass(kind, nullptr);

    const QString source = testsupport::sourceDir() + "/definitions/";
    const QString defs = m_app.path() + "/definitions/";
    QDir().mkpath(defs);
    const QByteArray def = testsupport::readBytes(source + "dbindependent.def");
    // The plain copy serves as "oracle12"; the other targets differ from it only in the
    // replacements below, which change nothing if the searched text is absent.
    testsupport::writeBytes(defs + "oracle12.def", def);
    QByteArray testdb = def;
    testdb.replace("DELIMITERDDLBEGIN=\"", "DELIMITERDDLBEGIN=[");
    testdb.replace("DELIMITERDDLEND=\"", "DELIMITERDDLEND=]");
    testsupport::writeBytes(defs + "testdb.def", testdb);
    QByteArray noschema = def;
    noschema.replace("enableschemas=1", "enableschemas=0");
    testsupport::writeBytes(defs + "noschema.def", noschema);
    QFile::copy(source + "dbindependent_reservedwords.txt", defs + "dbindependent_reservedwords.txt");
    // The first line names the fields, separated by semicolons. VARCHAR is the one type marked as
    // default, with length 50 and maximum 255; INTEGER is the one that allows auto numbering.
    // Synonyms are separated by commas within their field.
    testsupport::writeBytes(
        defs + "testdb.typ",
        "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data Type;"
        "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID;ViewInDomainOnly;CreateAsType\r\n"
        "INTEGER;INTEGER;[ %UNSIGNED][ %ZEROFILL];[ IDENTITY(%S,%I)];Exact Numeric;0;0;0;1;0;INTEGER;0;INT;103;0;0\r\n"
        "DECIMAL;DECIMAL(%L,%P);;;Exact Numeric;10;2;0;0;0;DECIMAL;0;;105;0;0\r\n"
        "CHAR;CHAR[(%L)];;;String;1;0;0;0;0;CHAR;0;;301;0;0\r\n"
        "VARCHAR;VARCHAR(%L);;;String;50;0;1;0;0;VARCHAR;255;CHARACTER VARYING,VARCHAR2;302;0;0\r\n"
        "ENUM;ENUM(%ITEMS);;;Set;0;0;0;0;0;ENUM;0;;701;0;0\r\n");
    // Comes last, so the definitions are complete when the folder takes effect.
    SetAppFolder(m_app.path());
}

void DictionaryTest::TearDown()
{
    // Runs before the fixture's members, m_app among them, are destroyed, so the application
    // folder no longer points there by then.
    SetAppFolder(QString());
    for (int kind = 0; kind < ObjectKindCount; ++kind)
        RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
}
