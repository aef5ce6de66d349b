/*
 * Implements the common base of the model objects and the list that stores them, with access to
 * properties by name, a tagged text form, look-ups, sorting and deletion with dependants. An
 * object tells the list in its Owner when its ID or name changes, and the list raises
 * m_changeStamp when its items change and m_orderStamp when existing items change places. Loading
 * runs through AddNew to ReadProperties, and saving runs through WriteElement to WriteProperties.
 * Delete calls itself for connections, attached objects and orphans, and works from a temporary
 * index while DeleteAll runs and the stamp still matches.
 */
#include "model/zNamedObject.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "model/ModelPersistence.h"

#include <QSet>

#include <algorithm>

namespace {

// Upper-cases only the letters a-z.
QString namedobj_UpperAscii(const QString& text)
{
    // A text without a letter a-z is answered as it is, without a copy.
    const QChar* t = text.constData();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && !(t[i] >= QLatin1Char('a') && t[i] <= QLatin1Char('z')))
        ++i;
    if (i == n)
        return text;
    QString result = text;
    // The call to data() detaches the shared text, so the caller's string stays as it was. The
    // index still stands on the first small letter, so the part in front of it is not visited
    // again.
    QChar* r = result.data();
    for (; i < n; ++i) {
        if (r[i] >= QLatin1Char('a') && r[i] <= QLatin1Char('z'))
            r[i] = QChar(r[i].unicode() - 32);
    }
    return result;
}

// Subtracting 32 takes "a" (97) to "A" (65). Letters outside a-z, such as an "ä", stay as they are
// and so compare with case.
char16_t namedobj_FoldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Equal ignoring the case of a-z, compared in place.
bool namedobj_SameTextAscii(QStringView a, QStringView b)
{
    // Folding a-z does not change the length, so texts of different length can be told apart at
    // once.
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i] && namedobj_FoldAscii(x[i]) != namedobj_FoldAscii(y[i]))
            return false;
    }
    return true;
}

// An object whose ID changed tells the list that owns it (which may keep an
// index of its objects by ID).
void namedobj_TellOwnerOfID(TBRNNamedObject* object, const QString& oldID)
{
    if (!object->Owner)
        return;
    // The list may not hold the object yet: AddNew sets the ID and name of a new object before it
    // appends it, and the notices already arrive then.
    if (auto* list = dynamic_cast<TBRNNamedObjectsList*>(object->Owner))
        list->ObjectIDChanged(object, oldID);
}

// The same when its name or name template changed.
void namedobj_TellOwnerOfName(TBRNNamedObject* object)
{
    if (!object->Owner)
        return;
    if (auto* list = dynamic_cast<TBRNNamedObjectsList*>(object->Owner))
        list->ObjectNameChanged(object);
}

// Both sides are raised to capitals, which decides where signs between the cases go: "a_" comes
// after "AB", because "_" is 95 and "B" is 66.
int namedobj_CompareTextAscii(const QString& a, const QString& b)
{
    return QString::compare(namedobj_UpperAscii(a), namedobj_UpperAscii(b), Qt::CaseSensitive);
}

// The comparison of a string list that is not case-sensitive.
int namedobj_CompareListText(const QString& a, const QString& b)
{
    // The order of the locale decides first. The second comparison separates texts that the locale
    // holds equal, so 0 is left for texts that differ at most in case.
    const int r = QString::localeAwareCompare(a.toUpper(), b.toUpper());
    if (r != 0)
        return r;
    return QString::compare(a, b, Qt::CaseInsensitive);
}

QString namedobj_YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Lines of a text as a string list takes them: breaks at CR LF, CR or LF; a
// final line break gives no empty last line.
QStringList namedobj_TextToLines(const QString& text)
{
    QStringList lines;
    QString current;
    // Tells an unfinished last line from a text that ended with a break: "a\r\nb" gives two lines,
    // "a\n" gives one, and "\n\n" gives two empty ones.
    bool pending = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            pending = false;
            // The LF of a CR LF pair is passed over, or it would add an empty line of its own.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
            pending = true;
        }
    }
    if (pending)
        lines.append(current);
    return lines;
}

// A file name made from an ID or a name that stays inside its folder and is
// valid on every common file system.
QString namedobj_CleanFileName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        // One underscore replaces one character, so "a:b" and "a?b" both become "a_b".
        // SaveToFolder deals with such clashes by numbering.
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c == QLatin1Char(':') || c == QLatin1Char('*') || c == QLatin1Char('?') ||
            c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('|'))
            result.append(QLatin1Char('_'));
        else
            result.append(c);
    }
    // A blank name and the two folder names get an underscore in front: an empty name becomes "_"
    // and ".." becomes "_..".
    if (result.trimmed().isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        result = QLatin1Char('_') + result;
    return result;
}

QString namedobj_JoinFolder(const QString& folder, const QString& name)
{
    // An empty folder gives the bare name, which keeps the path relative. LoadFromFolder passes an
    // empty name to get the folder with its closing slash.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

// ---------------------------------------------------------------------------
// Classes

TBRNNamedObject* TBRNObjectClass::Create(TBRNPersistent* owner) const
{
    // A class without a Make function gives nullptr, which AddNew hands on to its caller.
    return Make ? Make(owner) : nullptr;
}

TBRNNamedObject* CreateObjectOfClass(TBRNNamedObjectClass cls, TBRNPersistent* owner)
{
    return cls ? cls->Create(owner) : nullptr;
}

// ---------------------------------------------------------------------------
// TBRNNamedObject

TBRNNamedObject::TBRNNamedObject(TBRNPersistent* owner)
    : Owner(owner)
{
    // A new object starts with an empty ID. AddNew or ReadProperties gives it a real one later.
    SetID(QString());
}

TBRNNamedObject::~TBRNNamedObject() = default;

void TBRNNamedObject::Assign(const TBRNPersistent* source)
{
    // A null source fails this cast as well and appears as "nil" in the message.
    const auto* other = dynamic_cast<const TBRNNamedObject*>(source);
    if (!other) {
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2.")
                                .arg(source ? source->ClassName() : QStringLiteral("nil"),
                                     ClassName()));
    }
    if (other == this)
        return;
    // Compared before the fields are overwritten, because the old values are gone by the time the
    // owner is told.
    const bool renamed = Name != other->Name || NameTemplate != other->NameTemplate;
    Name = other->Name;
    Kind = other->Kind;
    NameTemplate = other->NameTemplate;
    // The owner is told directly and not through SetName, so an assignment keeps the list up to
    // date without raising OnNameChange or OnChange.
    if (renamed)
        namedobj_TellOwnerOfName(this);
    Description = other->GetDescription();
    PosNR = other->GetPosNR();
    Deleting = other->Deleting;
    LoadedID = other->LoadedID;
    // The copy takes over the source's ID, so two objects of one list can share it until SetID
    // gives one of them another. Owner is not copied.
    if (ID != other->ID) {
        const QString oldID = ID;
        ID = other->ID;
        namedobj_TellOwnerOfID(this, oldID);
    }
    ToDo = other->ToDo;
    Marked = other->Marked;
    Selected = other->Selected;
    ExtraProperties.Assign(&other->ExtraProperties);
    UserDefinedProperties.Assign(&other->UserDefinedProperties);
    Labels = other->Labels;
    AOID = other->AOID;
    RequiresConnectionAsParent = other->RequiresConnectionAsParent;
    RequiresConnectionAsChild = other->RequiresConnectionAsChild;
}

QString TBRNNamedObject::GetTemplatedName() const
{
    return NameTemplate;
}

void TBRNNamedObject::SetName(const QString& name)
{
    if (name == Name)
        return;
    // The name is stored trimmed. The owner hears of it before the events are raised, so a handler
    // that searches the list already works with the new name.
    Name = name.trimmed();
    namedobj_TellOwnerOfName(this);
    DoNameChange();
    DoChange();
}

QString TBRNNamedObject::GetName() const
{
    // While the template is in use SetName still changes Name, but readers get the templated name.
    return UseNameTemplate ? GetTemplatedName() : Name;
}

void TBRNNamedObject::SetID(const QString& id)
{
    if (id == ID)
        return;
    // Kept for the owner, which may still have the object filed under the old ID.
    const QString oldID = ID;
    ID = id;
    namedobj_TellOwnerOfID(this, oldID);
}

void TBRNNamedObject::ReportMessage(int level, const QString& message,
                                    const TBRNModelMessageEvent& callback)
{
    // A callback takes messages of every level and nothing is thrown. Without one an error becomes
    // an exception and messages of other levels are dropped.
    if (callback) {
        callback(this, level, this, message);
        return;
    }
    if (level == mlError)
        throw EBRNException(message);
}

QString TBRNNamedObject::GetPropertyValue(const QString& propertyName) const
{
    // The prefixes are tested with case, and the whole name is the key: "ep_Size" is looked up as
    // it stands, while "EP_Size" goes on to the fixed names below and ends as an empty text.
    if (propertyName.startsWith(QLatin1String("ep_")))
        return ExtraProperties.GetValue(propertyName);
    if (propertyName.startsWith(QLatin1String("udp_")))
        return UserDefinedProperties.GetValue(propertyName);
    const QString name = namedobj_UpperAscii(propertyName);
    if (name == QLatin1String("OBJECTNAME"))
        return GetName();
    if (name == QLatin1String("DESCRIPTION"))
        return GetDescription();
    if (name == QLatin1String("NAMETEMPLATE"))
        return NameTemplate;
    if (name == QLatin1String("POSNR"))
        return QString::number(GetPosNR());
    if (name == QLatin1String("ID"))
        return ID;
    if (name == QLatin1String("TODO"))
        return ToDo;
    // Joined with bare commas, the form that SetPropertyValue splits again, so a comma inside a
    // label counts as a separator there.
    if (name == QLatin1String("LABELS"))
        return Labels.join(QLatin1Char(','));
    if (name == QLatin1String("MARKED"))
        return namedobj_YesNo(Marked);
    if (name == QLatin1String("SELECTED"))
        return namedobj_YesNo(Selected);
    // An unknown name is no error. A derived class such as TBRNLabel tests its own names before it
    // comes here.
    return QString();
}

void TBRNNamedObject::SetPropertyValue(const QString& propertyName, const QString& value)
{
    if (propertyName.startsWith(QLatin1String("ep_"))) {
        ExtraProperties.SetValue(propertyName, value);
        return;
    }
    if (propertyName.startsWith(QLatin1String("udp_"))) {
        UserDefinedProperties.SetValue(propertyName, value);
        return;
    }
    // The name, the name template and the ID go through their setters, which tell the owning list.
    // Fields such as the position or the to-do text are stored without any notice.
    const QString name = namedobj_UpperAscii(propertyName);
    if (name == QLatin1String("OBJECTNAME")) {
        SetName(value);
    } else if (name == QLatin1String("DESCRIPTION")) {
        SetDescription(value);
    } else if (name == QLatin1String("NAMETEMPLATE")) {
        SetNameTemplate(value);
    } else if (name == QLatin1String("POSNR")) {
        PosNR = ModelStrToInt(value);
    } else if (name == QLatin1String("ID")) {
        SetID(value);
    } else if (name == QLatin1String("TODO")) {
        ToDo = value;
    } else if (name == QLatin1String("LABELS")) {
        // The new value replaces all labels. "[A],[B]" gives A and B, but blanks and empty pieces
        // stay: "A, B" gives "A" and " B", and "A,,B" gives three labels.
        Labels.clear();
        if (!value.isEmpty()) {
            const QStringList pieces = value.split(QLatin1Char(','));
            for (QString piece : pieces) {
                piece.remove(QLatin1Char('['));
                piece.remove(QLatin1Char(']'));
                Labels.append(piece);
            }
        }
    } else if (name == QLatin1String("MARKED")) {
        // Anything but a yes in either case clears the flag, an empty value included.
        Marked = namedobj_SameTextAscii(value, QStringLiteral("Yes"));
    } else if (name == QLatin1String("SELECTED")) {
        Selected = namedobj_SameTextAscii(value, QStringLiteral("Yes"));
    }
}

int TBRNNamedObject::GetPropertyAccess(const QString& propertyName) const
{
    return namedobj_SameTextAscii(propertyName, QStringLiteral("ownername")) ? 1 : 0;
}

int TBRNNamedObject::GetPosNR() const
{
    return PosNR;
}

QString TBRNNamedObject::GetDescription() const
{
    return Description;
}

void TBRNNamedObject::SetDescription(const QString& text)
{
    Description = text;
}

// Climbs the chain of owners that are named objects. The chain ends with 0 at an owner that is
// missing or of another type.
int TBRNNamedObject::QueryOwner(int query)
{
    if (auto* owner = dynamic_cast<TBRNNamedObject*>(Owner))
        return owner->QueryOwner(query);
    return 0;
}

// Accepts every value. A class with rules of its own, such as the label with its unique name,
// throws from its own version.
void TBRNNamedObject::ValidatePropertyValue(const QString&, const QString&) {}

QString TBRNNamedObject::GetDisplayName() const
{
    return GetName();
}

void TBRNNamedObject::GetColumnTexts(QStringList&) const {}

bool TBRNNamedObject::Check(int, const TBRNModelMessageEvent&)
{
    return true;
}

void TBRNNamedObject::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TBRNNamedObject::DoNameChange()
{
    if (OnNameChange)
        OnNameChange(this);
}

// Raises OnChange after the whole text is read, in addition to the events that SetName raises when
// the name differs.
void TBRNNamedObject::LoadFromText(const QString& text)
{
    ReadProperties(text);
    DoChange();
}

bool TBRNNamedObject::CanDelete()
{
    return true;
}

// False tells the list that this object is no connection, and both texts are left untouched. A
// connection answers true and fills in the IDs of its two ends, which the deletion code compares
// with object IDs.
bool TBRNNamedObject::GetConnectionEnds(QString&, QString&) const
{
    return false;
}

QString TBRNNamedObject::WriteElement(const QString& tag) const
{
    // An empty tag stands for the tag of the object's kind, which is the one LoadFromText looks
    // for.
    const QString elementTag = tag.isEmpty() ? ObjectKindTag(Kind) : tag;
    return WriteElementValue(elementTag, WriteProperties());
}

void TBRNNamedObject::AppendElement(QString& out) const
{
    out += WriteElement(QString());
}

QString TBRNNamedObject::WriteProperties() const
{
    QString result;
    AppendNamedProperties(result);
    return result;
}

// The name and ID are written even when they are empty. The other fields are left out when they
// hold nothing, and reading a text without them gives the empty value back.
void TBRNNamedObject::AppendNamedProperties(QString& result) const
{
    AppendFieldValue(result, QLatin1String("NAME"), GetName());
    // Reading tests the same flag, so it has to be set before the text is read, or the template in
    // it is passed over.
    if (UseNameTemplate)
        AppendFieldValue(result, QLatin1String("NAMETEMPLATE"), NameTemplate);
    AppendFieldValue(result, QLatin1String("ID"), ID);
    if (!ToDo.isEmpty())
        AppendFieldValue(result, QLatin1String("TODO"), ToDo);
    if (!AOID.isEmpty())
        AppendFieldValue(result, QLatin1String("AOID"), AOID);
    // -1 means no position. ReadNamedFields puts in -1 for a missing field, so the value survives
    // saving and loading although it is not written.
    if (GetPosNR() != -1)
        AppendFieldValue(result, QLatin1String("POSNR"), QString::number(GetPosNR()));
    if (!Description.isEmpty())
        AppendFieldValue(result, QLatin1String("DESCRIPTION"), Description);
    // A list whose entries make up a blank text is left out just like an empty one.
    if (ExtraProperties.GetCount() > 0 && !ExtraProperties.GetAsText().trimmed().isEmpty())
        result += WriteSettingsList(QStringLiteral("EXTRAPROPS"), ExtraProperties);
    if (UserDefinedProperties.GetCount() > 0 && !UserDefinedProperties.GetAsText().trimmed().isEmpty())
        result += WriteSettingsList(QStringLiteral("USERDEFPROPS"), UserDefinedProperties);
    if (!Labels.isEmpty())
        result += WriteXMLLinesTag(QStringLiteral("OBJLABELS"), Labels);
}

bool TBRNNamedObject::ReadProperties(const QString& text)
{
    // The text is split into tags once and the fields are then picked from that. A derived class
    // can call this first and read its further fields from the same text, as TBRNLabel does.
    const XMLTagList tags(text);
    ReadNamedFields(tags, 0, text.size());
    return true;
}

// A field that is missing from the text still overwrites the object's value with its default, so
// reading a partial text resets the rest of these fields.
void TBRNNamedObject::ReadNamedFields(const XMLTagList& tags, qsizetype from, qsizetype limit)
{
    // All fields are found in one look-up, each as a read from the start of
    // the text finds it.
    static const XMLTagNames names({QStringLiteral("NAME"), QStringLiteral("NAMETEMPLATE"), QStringLiteral("ID"),
                                    QStringLiteral("TODO"), QStringLiteral("DESCRIPTION"), QStringLiteral("AOID"),
                                    QStringLiteral("POSNR"), QStringLiteral("EXTRAPROPS"),
                                    QStringLiteral("USERDEFPROPS"), QStringLiteral("OBJLABELS")},
                                   {QString(), QString(), QString(), QString(), QString(), QString(),
                                    QStringLiteral("-1")},
                                   // The position is read where it stands.
                                   0b1000000);
    // The index of a value is the place of its tag in the list above, so both have to change
    // together. The defaults count the same way: the seventh, "-1", belongs to POSNR, which is
    // values[6].
    QString values[10];
    tags.FirstValues(names, from, limit, values);
    SetName(XMLUnescape(values[0]));

    if (UseNameTemplate) {
        NameTemplate = XMLUnescape(values[1]);
        // The template is stored directly, without the trimming and events of SetNameTemplate. The
        // owner still has to hear of it, because GetName answers from the template and not from
        // the name read just before.
        namedobj_TellOwnerOfName(this);
    }

    const QString& id = values[2];
    // Keeps the ID as it stood in the text. When SetID later gives the object another one,
    // FindByOriginalID can still find it by this.
    LoadedID = id;
    SetID(id);

    ToDo = XMLUnescape(values[3]);
    Description = XMLUnescape(values[4]);
    AOID = NormalizeAOID(values[5]);
    PosNR = ModelStrToInt(XMLUnescape(values[6]));

    ExtraProperties.LoadFromXML(values[7]);
    UserDefinedProperties.LoadFromXML(values[8]);

    // Here a line holds one label, so a label with a comma in it stays whole, unlike in the Labels
    // property.
    Labels = namedobj_TextToLines(XMLUnescape(values[9]));
}

void TBRNNamedObject::SetNameTemplate(const QString& text)
{
    if (text == NameTemplate)
        return;
    // Follows the order of SetName, with the owner told first and the events raised after, since a
    // new template can change what GetName answers.
    NameTemplate = text.trimmed();
    namedobj_TellOwnerOfName(this);
    DoNameChange();
    DoChange();
}

TBRNPersistent* TBRNNamedObject::GetRootOwner() const
{
    TBRNPersistent* owner = Owner;
    // Climbs to the first owner that is no named object and gives that, or nullptr when the chain
    // just ends. If the chain leads back to this object the climb stops and the object itself is
    // the answer.
    while (auto* named = dynamic_cast<TBRNNamedObject*>(owner)) {
        if (named == this)
            break;
        owner = named->Owner;
    }
    return owner;
}

bool TBRNNamedObject::AddLabel(const QString& label)
{
    // Blank texts are refused, but the label is stored untrimmed, so " A" and "A" can stand side
    // by side.
    if (label.trimmed().isEmpty())
        return false;
    for (const QString& existing : std::as_const(Labels)) {
        // Qt folds the case of all letters here, while the name look-ups of the lists fold a-z
        // alone.
        if (QString::compare(existing, label, Qt::CaseInsensitive) == 0)
            return false;
    }
    Labels.append(label);
    return true;
}

bool TBRNNamedObject::RemoveLabel(const QString& label)
{
    for (int i = 0; i < Labels.size(); ++i) {
        // Stops at the first match. A label that SetPropertyValue or ReadProperties stored twice
        // therefore loses one entry per call.
        if (QString::compare(Labels[i], label, Qt::CaseInsensitive) == 0) {
            Labels.removeAt(i);
            return true;
        }
    }
    return false;
}

bool TBRNNamedObject::HasAnyLabel(const QString& labels) const
{
    if (Labels.isEmpty())
        return false;
    // One match is enough. The pieces are not trimmed, so "A, B" asks for "A" and for " B".
    const QStringList pieces = labels.split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        for (const QString& label : Labels) {
            if (QString::compare(piece, label, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

int CompareNamedObjectsByName(const TBRNNamedObject* a, const TBRNNamedObject* b)
{
    return namedobj_CompareTextAscii(a->GetName(), b->GetName());
}

bool ContainsAnyCharOf(const QString& text, const QString& chars)
{
    for (const QChar c : chars) {
        if (text.contains(c))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TBRNNamedObjectsList

TBRNNamedObjectsList::TBRNNamedObjectsList(bool ownsObjects)
    : m_ownsObjects(ownsObjects)
{
}

TBRNNamedObjectsList::~TBRNNamedObjectsList()
{
    // A list that does not own its objects leaves them alive. Inside this destructor the notices
    // of FreeAll run in this class's version, because the derived part of the list is already
    // gone.
    if (m_ownsObjects)
        FreeAll();
}

int TBRNNamedObjectsList::IndexOf(const TBRNNamedObject* object) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == object)
            return i;
    }
    return -1;
}

// The stamp rises before DoItemAdded is called, so code reached from there sees the object in the
// list and an index of DeleteAll as stale. An append moves no other object, which is why
// m_orderStamp stays.
void TBRNNamedObjectsList::AppendItem(TBRNNamedObject* object)
{
    m_items.append(object);
    ++m_changeStamp;
    DoItemAdded(object);
}

void TBRNNamedObjectsList::Add(TBRNNamedObject* object)
{
    AppendItem(object);
}

void TBRNNamedObjectsList::Insert(int index, TBRNNamedObject* object)
{
    m_items.insert(index, object);
    ++m_changeStamp;
    // The size already counts the new object: index 3 in a list that now holds 4 is an append and
    // moves nothing, while a smaller index shifts the objects behind it.
    if (index < m_items.size() - 1)
        ++m_orderStamp;
    DoItemAdded(object);
}

// Takes the object out without freeing it, so from here on the caller has to look after it. The
// remaining objects keep their order among themselves, and m_orderStamp is left alone.
bool TBRNNamedObjectsList::Extract(TBRNNamedObject* object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return false;
    m_items.removeAt(index);
    ++m_changeStamp;
    DoItemRemoved(object);
    return true;
}

void TBRNNamedObjectsList::Clear()
{
    if (m_ownsObjects) {
        FreeAll();
    } else {
        // The items are moved out first, so DoItemRemoved meets an empty list and changes it makes
        // to m_items do not reach this loop.
        const QList<TBRNNamedObject*> items = std::exchange(m_items, {});
        for (TBRNNamedObject* object : items)
            DoItemRemoved(object);
    }
    ++m_changeStamp;
}

void TBRNNamedObjectsList::DoRemoved(TBRNNamedObject* object)
{
    if (OnRemoved)
        OnRemoved(object);
}

void TBRNNamedObjectsList::LoadFromText(const QString& text)
{
    // A list without a kind has no tag to look for. Otherwise the loaded objects are added behind
    // those the list already holds.
    if (Kind == okNone)
        return;
    const QString tag = ObjectKindTag(Kind);
    int pos = 1;
    QString element;
    while (ReadNextElement(tag, pos, text, element)) {
        // Looked up inside the loop, so a missing class is an error only when the text really
        // holds such an element.
        TBRNNamedObjectClass cls = GetObjectKindClass(Kind);
        if (!cls) {
            throw EBRNException(QStringLiteral("No model class is registered for the element \"%1\".")
                                    .arg(tag));
        }
        // No ID or name is made up for the object, because ReadProperties sets both from the
        // element.
        TBRNNamedObject* object = AddNew(cls, false, this);
        if (object)
            object->ReadProperties(element);
    }
}

QString TBRNNamedObjectsList::SaveToText() const
{
    QString out;
    AppendListText(out);
    return out;
}

void TBRNNamedObjectsList::AppendListText(QString& out) const
{
    if (Kind == okNone)
        return;
    // WriteElementValue(list tag, elements), built in place.
    const QString tag = ObjectKindListTag(Kind);
    AppendOpeningTag(out, tag);
    // The elements follow the list order, and since loading appends them one by one, the order is
    // restored.
    for (const TBRNNamedObject* object : m_items)
        object->AppendElement(out);
    AppendClosingTag(out, tag);
}

QString TBRNNamedObjectsList::FolderFileBaseName(const TBRNNamedObject* object) const
{
    return object->ID;
}

void TBRNNamedObjectsList::DoObjectSavedToFolder(TBRNNamedObject*) {}

void TBRNNamedObjectsList::SaveToFolder(int kind, const QString& folder, QStringList* fileList)
{
    // File names taken in this run, compared ignoring case so that a folder
    // copied to a system that ignores case still holds every object.
    QSet<QString> taken;
    // The loop runs over a copy of the pointers, so objects added or moved by
    // DoObjectSavedToFolder do not disturb it.
    const QList<TBRNNamedObject*> objects = m_items;
    for (TBRNNamedObject* object : objects) {
        if (object->Kind != kind)
            continue;
        const QString base = namedobj_CleanFileName(FolderFileBaseName(object));
        QString fileName = base + QStringLiteral(".xml");
        // Numbering starts at 2: two objects with the base "a" give a.xml and a_2.xml. Files that
        // an earlier run left in the folder are not looked at.
        for (int n = 2; taken.contains(fileName.toLower()); ++n)
            fileName = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xml");
        taken.insert(fileName.toLower());
        WriteXMLFile(object->WriteElement(QString()), namedobj_JoinFolder(folder, fileName), true,
                     fileList);
        DoObjectSavedToFolder(object);
    }
}

namespace {
// Whether the first element of a text ("<?...?>" and "<!...>" passed over)
// has the tag of an object kind.
bool namedobj_StartsWithKindElement(const QString& text)
{
    qsizetype at = text.indexOf(QLatin1Char('<'));
    // Each round steps to the next "<". In a text that starts with an XML declaration followed by
    // <A>, the declaration is passed over and the search stops at <A>.
    while (at >= 0 && at + 1 < text.size() && (text.at(at + 1) == u'?' || text.at(at + 1) == u'!'))
        at = text.indexOf(QLatin1Char('<'), at + 1);
    if (at < 0)
        return false;
    const qsizetype end = text.indexOf(QLatin1Char('>'), at + 1);
    if (end < 0)
        return false;
    // Everything between the brackets is compared with the tags, attributes included.
    const QStringView name = QStringView(text).mid(at + 1, end - at - 1);
    for (int kind = 1; kind < ObjectKindCount; ++kind)
        if (name.compare(ObjectKindTag(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

void TBRNNamedObjectsList::LoadFromFolder(int kind, const QString& folder, QStringList* errorList,
                                          QStringList* loadedList)
{
    const QString tag = ObjectKindTag(kind);
    QStringList names;
    ListFilesOnly(namedobj_JoinFolder(folder, QString()), QStringLiteral("*.xml"), names);
    for (const QString& fileName : names) {
        // Declared outside the try block so that the handler can take a half-read object out of
        // the list again.
        TBRNNamedObject* object = nullptr;
        // Each file has its own try block, so a failure puts that file on the error list and the
        // loop goes on with the next one.
        try {
            const QString text = LoadTextFileExact(fileName);
            // A damaged object file goes to the error list, unread.
            CheckXMLIntact(text, fileName);
            int pos = 1;
            QString element;
            // For a kind without a tag the files are still read and checked for damage, but no
            // object is made from them.
            if (tag.isEmpty())
                continue;
            if (!ReadNextElement(tag, pos, text, element)) {
                // A file of another kind, or an empty element, is passed
                // over; a file whose element has no kind's name at all (its
                // tags changed) is reported with the files that failed.
                if (!namedobj_StartsWithKindElement(text))
                    throw EBRNException(QStringLiteral("The file \"%1\" holds no element <%2>.").arg(fileName, tag));
                continue;
            }
            TBRNNamedObjectClass cls = GetObjectKindClass(kind);
            if (!cls) {
                throw EBRNException(
                    QStringLiteral("No model class is registered for the element \"%1\".").arg(tag));
            }
            object = AddNew(cls, false, this);
            if (!object)
                continue;
            object->ReadProperties(text);
            if (OnProgress)
                OnProgress.Emit(this, 1);
            if (loadedList)
                loadedList->append(fileName);
        } catch (const std::exception&) {
            if (errorList)
                errorList->append(fileName);
            // The object is null when the failure came before AddNew returned. The list is asked
            // first because an event may already have taken the object out.
            if (object && Contains(object))
                Delete(object);
        }
    }
}

TBRNNamedObject* TBRNNamedObjectsList::AddNew(TBRNNamedObjectClass cls, bool assignIDAndName,
                                              TBRNPersistent* owner)
{
    // Without an owner from the caller the list becomes the owner and so receives the object's ID
    // and name notices.
    TBRNNamedObject* object = CreateObjectOfClass(cls, owner ? owner : this);
    if (!object)
        return nullptr;
    if (assignIDAndName) {
        // Done before the append, so the search for a free name does not meet the new object and
        // DoItemAdded sees it with its ID and name. With a display name of "Label" the first
        // object becomes Label1 and the next Label2.
        object->SetID(NewID());
        object->SetName(GetUniqueName(ObjectKindDisplayName(object->Kind), true, nullptr));
    }
    AppendItem(object);
    return object;
}

// What DeleteAll looks up instead of scanning the list: the connections by
// each of their ends and the objects by the ID of the object they are attached
// to, both in list order.
struct TBRNNamedObjectsList::TDeleteAllIndex {
    // The tables hold bare pointers, so a deleted object has to leave both of them before it is
    // freed. A connection stands under each of its end IDs, or once when both are the same.
    QHash<QString, QList<TBRNNamedObject*>> ConnectionsByEnd;
    QHash<QString, QList<TBRNNamedObject*>> ByAttachedTo;
    // Objects that must keep a connection: their orphan checks scan as before.
    bool AnyRequiresConnection = false;
    // The list's change stamp after the last deletion; any other change
    // makes the index stale.
    quint64 Stamp = 0;
};

// A stale index counts as none, and the deletion code falls back to scanning the list. It stays
// valid as long as the last change to the list was a removal that Delete recorded in it.
TBRNNamedObjectsList::TDeleteAllIndex* TBRNNamedObjectsList::ActiveDeleteAllIndex() const
{
    return m_deleteAll && m_deleteAll->Stamp == m_changeStamp ? m_deleteAll : nullptr;
}

void TBRNNamedObjectsList::DeleteAll()
{
    if (m_deleteAll) { // called again from an event of a deletion
        // The inner run works with the index of the outer one and leaves m_deleteAll for the outer
        // run to clear.
        while (Count() > 0)
            Delete(GetObject(Count() - 1));
        return;
    }
    TDeleteAllIndex index;
    QString parentID;
    QString childID;
    // Filled in list order, so that look-ups in the index meet the objects in the same order as a
    // scan of the list.
    for (TBRNNamedObject* o : m_items) {
        if (o->GetConnectionEnds(parentID, childID)) {
            index.ConnectionsByEnd[parentID].append(o);
            if (childID != parentID)
                index.ConnectionsByEnd[childID].append(o);
        }
        index.ByAttachedTo[o->AOID].append(o);
        if (o->RequiresConnectionAsParent || o->RequiresConnectionAsChild)
            index.AnyRequiresConnection = true;
    }
    index.Stamp = m_changeStamp;
    // The index lives on the stack. The pointer therefore has to be cleared on both ways out, the
    // normal one and the exception, or it would outlive what it points to.
    m_deleteAll = &index;
    try {
        // The count is asked for again in each round, since one deletion can take connections,
        // attached objects and orphans with it.
        while (Count() > 0)
            Delete(GetObject(Count() - 1));
    } catch (...) {
        m_deleteAll = nullptr;
        throw;
    }
    m_deleteAll = nullptr;
}

bool TBRNNamedObjectsList::ConnectionsOfDuringDeleteAll(const QString& id,
                                                        QList<TBRNNamedObject*>& connections) const
{
    // On false the caller has to scan the list itself and connections is untouched. On true it is
    // overwritten and may be empty, and objects already marked Deleting are not filtered out, as
    // FindConnectionOf does.
    const TDeleteAllIndex* index = ActiveDeleteAllIndex();
    if (!index)
        return false;
    connections = index->ConnectionsByEnd.value(id);
    return true;
}

TBRNNamedObject* TBRNNamedObjectsList::FindConnectionOf(const TBRNNamedObject* object) const
{
    // Both ways look for the first connection in list order that touches the object and is not
    // being deleted. Skipping those marked Deleting ends the recursion when a connection and its
    // end are deleted from within each other.
    if (const TDeleteAllIndex* index = ActiveDeleteAllIndex()) {
        const auto it = index->ConnectionsByEnd.constFind(object->ID);
        if (it != index->ConnectionsByEnd.constEnd())
            for (TBRNNamedObject* candidate : *it)
                if (candidate != object && !candidate->Deleting)
                    return candidate;
        return nullptr;
    }
    QString parentID;
    QString childID;
    for (TBRNNamedObject* candidate : m_items) {
        if (candidate == object || candidate->Deleting)
            continue;
        // The IDs are compared with case here, as they are when used as keys of the index.
        if (candidate->GetConnectionEnds(parentID, childID) &&
            (parentID == object->ID || childID == object->ID))
            return candidate;
    }
    return nullptr;
}

// The object leaves the list after its connections and before its attached objects and orphans. It
// is freed last, because the events in between still receive the pointer and the later steps still
// use its ID.
void TBRNNamedObjectsList::Delete(TBRNNamedObject* object)
{
    if (!object)
        return;
    // Set before anything else: the look-ups for connections and dependants skip marked objects,
    // so the nested calls do not come back to this one.
    object->Deleting = true;
    if (OnBeforeDelete)
        OnBeforeDelete(this, object);

    // Connections that touch the object go first, one at a time.
    while (TBRNNamedObject* connection = FindConnectionOf(object))
        Delete(connection);

    // Asked for after the events and the nested deletions, as any of them may have changed the
    // list and made the index stale.
    TDeleteAllIndex* index = ActiveDeleteAllIndex();
    bool wasInList = false;
    if (index) {
        // DeleteAll takes the last objects: look from the end.
        const qsizetype at = m_items.lastIndexOf(object);
        if (at >= 0) {
            m_items.removeAt(at);
            ++m_changeStamp;
            DoItemRemoved(object);
            wasInList = true;
            // Takes over the stamp that this removal raised. Without it the index would count as
            // stale from here on, and the remaining deletions would scan the list.
            index->Stamp = m_changeStamp;
            QString parentID;
            QString childID;
            if (object->GetConnectionEnds(parentID, childID)) {
                index->ConnectionsByEnd[parentID].removeOne(object);
                // When both ends are the same ID the connection was filed once, so this second
                // call finds nothing and changes nothing.
                index->ConnectionsByEnd[childID].removeOne(object);
            }
            index->ByAttachedTo[object->AOID].removeOne(object);
        }
    } else {
        wasInList = Extract(object);
    }
    if (OnAfterDelete)
        OnAfterDelete(this, object);
    DoRemoved(object);

    // Searches from the front on each call and gives one object at a time. A nested Delete can
    // remove several items, so a position in m_items could not be kept from one deletion to the
    // next.
    auto findDependant = [this](const std::function<bool(TBRNNamedObject*)>& test) -> TBRNNamedObject* {
        for (TBRNNamedObject* candidate : m_items) {
            if (!candidate->Deleting && test(candidate))
                return candidate;
        }
        return nullptr;
    };

    if (object->OwnsAttachedObjects) {
        // An object is attached to this one when its AOID equals this ID. The look-up below uses
        // this copy in each round, while nested deletions and their events run.
        const QString id = object->ID;
        auto attachedTo = [this, &id, &findDependant]() -> TBRNNamedObject* {
            // The index is asked for in each round, because an event of a nested deletion can make
            // it stale halfway through the loop.
            if (const TDeleteAllIndex* active = ActiveDeleteAllIndex()) {
                const auto it = active->ByAttachedTo.constFind(id);
                if (it != active->ByAttachedTo.constEnd())
                    for (TBRNNamedObject* candidate : *it)
                        if (!candidate->Deleting)
                            return candidate;
                return nullptr;
            }
            return findDependant([&id](TBRNNamedObject* o) { return o->AOID == id; });
        };
        while (TBRNNamedObject* attached = attachedTo())
            Delete(attached);
    }
    // Without objects that need a connection there are no orphans to look for.
    if (const TDeleteAllIndex* active = ActiveDeleteAllIndex(); active && !active->AnyRequiresConnection) {
        // This early way out has to free the object under the same condition as the end of the
        // method, or it would leak.
        if (m_ownsObjects && wasInList)
            delete object;
        return;
    }

    // The deleted object has already left m_items, so if it was a connection it no longer counts
    // for its two ends.
    auto isConnectionEnd = [this](const TBRNNamedObject* o, bool asParent) {
        QString parentID;
        QString childID;
        for (TBRNNamedObject* candidate : m_items) {
            if (candidate->GetConnectionEnds(parentID, childID) &&
                (asParent ? parentID : childID) == o->ID)
                return true;
        }
        return false;
    };
    // Each deletion can leave further orphans, so the search runs until none is found. Say
    // connection C leads from A to B and A needs a connection as parent: deleting B deletes C
    // first, and that nested call finds A without a connection and deletes it too.
    while (TBRNNamedObject* orphan = findDependant([&](TBRNNamedObject* o) {
               return o->RequiresConnectionAsParent && !isConnectionEnd(o, true);
           }))
        Delete(orphan);
    while (TBRNNamedObject* orphan = findDependant([&](TBRNNamedObject* o) {
               return o->RequiresConnectionAsChild && !isConnectionEnd(o, false);
           }))
        Delete(orphan);

    // Only what this list owns is freed; an object that was not in the list
    // belongs to someone else.
    if (m_ownsObjects && wasInList)
        delete object;
}

void TBRNNamedObjectsList::DeleteByID(const QString& id)
{
    if (TBRNNamedObject* object = FindByID(id))
        Delete(object);
}

void TBRNNamedObjectsList::FreeAll()
{
    while (!m_items.isEmpty()) {
        // Taken out before it is freed, so DoItemRemoved sees a list without it. Unlike DeleteAll
        // this raises none of the delete events and looks for no dependants.
        TBRNNamedObject* object = m_items.takeLast();
        ++m_changeStamp;
        DoItemRemoved(object);
        if (m_ownsObjects)
            delete object;
    }
}

bool TBRNNamedObjectsList::IsNameUnique(const QString& name, const TBRNNamedObject* except) const
{
    for (const TBRNNamedObject* object : m_items) {
        // The exception lets an object that is being edited keep its own name.
        if (object != except && namedobj_SameTextAscii(object->GetName(), name))
            return false;
    }
    return true;
}

TBRNNamedObject* TBRNNamedObjectsList::FindByID(const QString& id) const
{
    for (TBRNNamedObject* object : m_items) {
        if (namedobj_SameTextAscii(object->ID, id))
            return object;
    }
    return nullptr;
}

QString TBRNNamedObjectsList::SaveClassToText(TBRNNamedObjectClass cls, const QString& tag) const
{
    // The enclosing tag is written even when no object is of the class, so the result is then an
    // empty element.
    QString out = QLatin1String("\r\n<") + tag + QLatin1Char('>');
    for (const TBRNNamedObject* object : m_items) {
        if (object->IsClass(cls))
            out += object->WriteElement(QString());
    }
    AppendClosingTag(out, tag);
    return out;
}

void TBRNNamedObjectsList::ConvertNameCase(int mode)
{
    if (mode == 0)
        return;
    // SetName and SetNameTemplate tell the list and raise events, so the loop runs over a copy in
    // case the order of m_items changes meanwhile.
    const QList<TBRNNamedObject*> objects = m_items;
    for (TBRNNamedObject* object : objects) {
        object->SetName(ApplyCaseMode(mode, object->GetName()));
        object->SetNameTemplate(ApplyCaseMode(mode, object->NameTemplate));
    }
}

QString TBRNNamedObjectsList::NewID() const
{
    return GenerateObjectId();
}

bool TBRNNamedObjectsList::IsIDUnique(const QString& id, const TBRNNamedObject* except) const
{
    for (const TBRNNamedObject* object : m_items) {
        // Compared with case, while FindByID ignores the case of a-z: "ab1" and "AB1" are two IDs
        // here, but FindByID takes one for the other.
        if (object != except && object->ID == id)
            return false;
    }
    return true;
}

TBRNNamedObject* TBRNNamedObjectsList::FindByOriginalID(const QString& id) const
{
    TBRNNamedObject* object = FindByID(id);
    // The current holder of the ID counts only if it was also loaded with it. Say P was loaded as
    // 1 and now has 2, while Q was loaded as 3 and now has 1: the call for 1 passes over Q and
    // finds P by its LoadedID.
    if (object && object->ID == object->LoadedID)
        return object;
    for (TBRNNamedObject* candidate : m_items) {
        if (candidate->LoadedID == id)
            return candidate;
    }
    return nullptr;
}

void TBRNNamedObjectsList::ClearLoadedIDs()
{
    // From here on FindByOriginalID finds nothing for a non-empty ID, so references by loaded IDs
    // have to be resolved before.
    for (TBRNNamedObject* object : m_items)
        object->LoadedID.clear();
}

TBRNNamedObject* TBRNNamedObjectsList::FindByName(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : m_items[index];
}

int TBRNNamedObjectsList::IndexOfName(const QString& name) const
{
    // Of several objects with the same name the first in list order is found.
    for (int i = 0; i < m_items.size(); ++i) {
        if (namedobj_SameTextAscii(m_items[i]->GetName(), name))
            return i;
    }
    return -1;
}

QString TBRNNamedObjectsList::GetUniqueName(const QString& base, bool forceNumber,
                                            const TBRNNamedObject* except) const
{
    // The bare base counts as the first of its names, so an unforced base B
    // goes on with B2, B3 ... and never gives B1.
    int counter = 1;
    QString candidate = forceNumber ? base + QLatin1Char('1') : base;
    // With Label and Label2 taken, the base "Label" goes on to the search below and gives Label3.
    // With forceNumber the first candidate, Label1, is free and is returned at once.
    if (IsNameUnique(candidate, except))
        return candidate;
    // Taken: the names that begin with the base are gathered once, so that
    // each further number is looked up instead of compared with every object
    // (the lists' own uniqueness tests differ only for the empty name).
    QSet<QString> taken;
    const QString upperBase = namedobj_UpperAscii(base);
    for (const TBRNNamedObject* object : m_items) {
        if (object == except)
            continue;
        // Stored in capitals because the set compares exactly, while names count as equal whatever
        // the case of a-z.
        const QString name = namedobj_UpperAscii(object->GetName());
        if (name.startsWith(upperBase))
            taken.insert(name);
    }
    // The loop ends because the set is finite: with n names in it, a free number turns up after at
    // most n + 1 rounds.
    do {
        ++counter;
        candidate = base + QString::number(counter);
    } while (taken.contains(namedobj_UpperAscii(candidate)));
    return candidate;
}

QString TBRNNamedObjectsList::GetUniqueNameMaxLen(const QString& base, int maxLength,
                                                  bool forceNumber,
                                                  const TBRNNamedObject* except) const
{
    QString name = GetUniqueName(base, forceNumber, except);
    // A limit of 0 or less means no limit.
    if (maxLength <= 0)
        return name;
    int cut = 0;
    while (name.size() > maxLength) {
        // Once the whole base is cut away only the number is left; when even
        // that is too long no shorter unique name exists, and the unique name
        // is answered as it is.
        if (cut >= base.size())
            break;
        ++cut;
        // The search is repeated for each shorter base, since that base can clash with other
        // names. With a limit of 5 and a forced number, "Label" first gives Label1, which has 6
        // characters, and then Labe1, if that is free.
        name = GetUniqueName(base.left(base.size() - cut), forceNumber, except);
    }
    return name;
}

TBRNNamedObject* TBRNNamedObjectsList::FindFirstOfClass(TBRNNamedObjectClass cls) const
{
    return FindNextOfClass(0, cls);
}

TBRNNamedObject* TBRNNamedObjectsList::FindNextOfClass(int start, TBRNNamedObjectClass cls) const
{
    // The start itself is included, so a caller goes on from a hit by passing its index plus 1. A
    // negative start counts as 0, and one past the end gives nullptr.
    for (int i = std::max(0, start); i < m_items.size(); ++i) {
        if (m_items[i]->IsClass(cls))
            return m_items[i];
    }
    return nullptr;
}

TBRNNamedObject* TBRNNamedObjectsList::FindByClassAndName(TBRNNamedObjectClass cls,
                                                          const QString& name) const
{
    for (TBRNNamedObject* object : m_items) {
        if (object->IsClass(cls) && namedobj_SameTextAscii(object->GetName(), name))
            return object;
    }
    return nullptr;
}

int TBRNNamedObjectsList::CountOfClass(TBRNNamedObjectClass cls) const
{
    int count = 0;
    for (const TBRNNamedObject* object : m_items) {
        if (object->IsClass(cls))
            ++count;
    }
    return count;
}

void TBRNNamedObjectsList::AddObjectsOfClass(TBRNNamedObjectClass cls,
                                             QList<TBRNNamedObject*>& list) const
{
    // Matches are added in list order behind what the caller's list already holds.
    for (TBRNNamedObject* object : m_items) {
        if (object->IsClass(cls))
            list.append(object);
    }
}

void TBRNNamedObjectsList::GetNames(QStringList& strings) const
{
    for (const TBRNNamedObject* object : m_items)
        strings.append(object->GetName());
}

QString TBRNNamedObjectsList::GetNamesCommaText() const
{
    QStringList names;
    GetNames(names);
    // Names are joined as they are, without quotes, so a name with a comma in it looks like two.
    return names.join(QLatin1Char(','));
}

void TBRNNamedObjectsList::AddPropertyValues(QStringList& strings, const QString& propertyName) const
{
    // Adds one text for each object, an empty one where the property is unknown, so the new texts
    // line up with the list.
    for (const TBRNNamedObject* object : m_items)
        strings.append(object->GetPropertyValue(propertyName));
}

void TBRNNamedObjectsList::GetSortedByProperty(QList<TBRNNamedObject*>& target,
                                               const QString& propertyName, bool ascending) const
{
    target.clear();
    // A sorted list that accepts duplicates: a value equal to one present goes
    // in front of it.
    QList<QPair<QString, TBRNNamedObject*>> sorted;
    for (TBRNNamedObject* object : m_items) {
        const QString value = object->GetPropertyValue(propertyName);
        // Finds the first entry that is not smaller than the value. Two objects P and Q with equal
        // values thus come out as Q, P when ascending, and as P, Q when descending. Values are
        // compared as text, numbers too.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), value,
                                   [](const QPair<QString, TBRNNamedObject*>& entry, const QString& v) {
                                       return namedobj_CompareListText(entry.first, v) < 0;
                                   });
        sorted.insert(it, qMakePair(value, object));
    }
    if (ascending) {
        for (const auto& entry : std::as_const(sorted))
            target.append(entry.second);
    } else {
        for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
            target.append(it->second);
    }
}

void TBRNNamedObjectsList::SelectAll()
{
    // The flags here are set directly, so no OnChange is raised for the objects.
    for (TBRNNamedObject* object : m_items)
        object->Selected = true;
}

void TBRNNamedObjectsList::DeselectAll()
{
    for (TBRNNamedObject* object : m_items)
        object->Selected = false;
}

void TBRNNamedObjectsList::GetSelected(QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items) {
        if (object->Selected)
            list.append(object);
    }
}

int TBRNNamedObjectsList::SelectedCount() const
{
    int count = 0;
    for (const TBRNNamedObject* object : m_items) {
        if (object->Selected)
            ++count;
    }
    return count;
}

void TBRNNamedObjectsList::SetAllMarked(bool value)
{
    for (TBRNNamedObject* object : m_items)
        object->Marked = value;
}

void TBRNNamedObjectsList::SortByPosNR()
{
    for (int i = 0; i < m_items.size(); ++i) {
        int best = i;
        for (int j = i + 1; j < m_items.size(); ++j) {
            // Objects without a position have -1 and come to the front. Equal positions can change
            // order through the swaps: 2a, 2b, 1 becomes 1, 2b, 2a.
            if (m_items[j]->GetPosNR() < m_items[best]->GetPosNR())
                best = j;
        }
        // The stamps rise for real swaps alone, so sorting a list that is already in order leaves
        // them unchanged.
        if (best != i) {
            m_items.swapItemsAt(i, best);
            ++m_changeStamp;
            ++m_orderStamp;
        }
    }
}

void TBRNNamedObjectsList::SortByName()
{
    // Objects with equal names keep their order. Both stamps rise afterwards even if nothing
    // moved.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TBRNNamedObject* a, const TBRNNamedObject* b) {
                         return CompareNamedObjectsByName(a, b) < 0;
                     });
    ++m_changeStamp;
    ++m_orderStamp;
}

void TBRNNamedObjectsList::SelectionSortByName()
{
    for (int i = 0; i < m_items.size(); ++i) {
        int best = i;
        QString bestName = m_items[i]->GetName();
        for (int j = i + 1; j < m_items.size(); ++j) {
            const QString name = m_items[j]->GetName();
            // Accepting equality picks the last of several equal names, so two objects of the same
            // name change places, unlike in SortByName.
            if (namedobj_CompareTextAscii(name, bestName) <= 0) {
                best = j;
                bestName = name;
            }
        }
        if (best != i) {
            m_items.swapItemsAt(i, best);
            ++m_changeStamp;
            ++m_orderStamp;
        }
    }
}

void TBRNNamedObjectsList::SortByID()
{
    // The range sort reads its pivot before it tests anything, so an empty list must not get
    // there.
    if (m_items.size() > 1)
        SortByIDRange(0, static_cast<int>(m_items.size()) - 1);
}

void TBRNNamedObjectsList::SortByIDRange(int left, int right)
{
    // Hoare quicksort with the middle element as pivot, IDs compared by
    // character code.
    int i = left;
    do {
        i = left;
        int j = right;
        // A copy of the ID, because the swaps below can move the object it came from to another
        // place.
        const QString pivot = m_items[(left + right) / 2]->ID;
        do {
            while (QString::compare(m_items[i]->ID, pivot, Qt::CaseSensitive) < 0)
                ++i;
            while (QString::compare(m_items[j]->ID, pivot, Qt::CaseSensitive) > 0)
                --j;
            // Both scans stop at an ID equal to the pivot, so equal IDs are swapped as well and
            // their order is not kept.
            if (i <= j) {
                // Leaving out a swap of an item with itself keeps the stamps unchanged for
                // distinct IDs that are already in order.
                if (i != j) {
                    m_items.swapItemsAt(i, j);
                    ++m_changeStamp;
                    ++m_orderStamp;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            SortByIDRange(left, j);
        // The left part is sorted by the recursion and the right part by another round of this
        // loop. For c, a, b the pivot a gives a, c, b at first, and the round from index 1 then
        // swaps c and b.
        left = i;
    } while (i < right);
}
