/*
 * Rewrites a project file of an older format as a temporary file in the current layout, one
 * VERSION element at a time. Convert sets m_version from the project, makes the optional backup,
 * turns a format 20 file into a format 30 text first, and then hands each version element to
 * ConvertVersion. ConvertVersion loads the model into a data dictionary, whose load callback lets
 * ConvertObject correct the objects before the dictionary is written out again; diagrams,
 * settings, version information and labels are carried over as text. m_version steers the branches
 * of both methods, so it has to be set before either runs.
 */
#include "project/BRNFileConverter.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/TaggedText.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "project/BRNOldFormat.h"
#include "project/BRNProject.h"
#include "project/zVersions.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Old files write flags as "1" or as "yes" in any letter case; every other value, an empty one
// included, counts as no.
bool converter_IsYes(const QString& value)
{
    return value == QLatin1String("1") || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// The raw content of the first element of a tag (tag ignoring case); found
// tells whether there is one, after (when given) where the search ended.
QString converter_Content(const QString& tag, const QString& text, bool* found = nullptr, qsizetype from = 0,
                          qsizetype* after = nullptr)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype at = from;
    const bool ok = FindXMLTagRange(tag, at, text, text.size(), begin, end);
    if (found)
        *found = ok;
    // Left untouched when there is no such element, so the caller has to initialise the variable.
    if (after && ok)
        *after = at;
    return ok ? text.mid(begin, end - begin) : QString();
}

// Works on its own copy of the text, so the caller has to use the returned string.
QString converter_ReplaceCI(QString text, const QString& what, const QString& with)
{
    return text.replace(what, with, Qt::CaseInsensitive);
}

// Files before version 60 kept no notes and stored extended properties the
// current program does not use: the note takes the description and the
// extended properties go.
void converter_CopyNotes(TBRNNamedObject* object)
{
    // Null and objects that are not database objects give a null pointer here and are left as they
    // are.
    auto* db = dynamic_cast<TBRNDatabaseObject*>(object);
    if (!db)
        return;
    db->Note = db->GetDescription();
    db->ExtraProperties.Clear();
}

} // namespace

TBRNFileConverter::TBRNFileConverter(TBRNProject* project) : Project(project) {}

TBRNFileConverter::~TBRNFileConverter()
{
    // The intermediate file of a format 20 conversion outlives Convert, whether that succeeds or
    // throws, and is removed only here.
    if (!m_intermediate.isEmpty())
        QFile::remove(m_intermediate);
}

// The input is the project's own file; fileName is output only and is set as the last step, so
// after an exception it still holds the caller's value. On success the caller receives a temporary
// file that this class does not remove.
void TBRNFileConverter::Convert(QString& fileName)
{
    const QString source = Project->FileName();
    if (!QFileInfo::exists(source))
        throw EBRNException(QStringLiteral("File \"%1\" does not exist.").arg(source));
    // Text that is not a number gives 0, which takes the branches of the formats below 40.
    m_version = Project->FileFormatVersion.toInt();
    BackupFileName.clear();
    if (Project->ConversionBackup) {
        BackupFileName = MakeBackupName(source, Project->GetBackupSuffix());
        // QFile::copy does not overwrite, so an existing file of that name also stops the
        // conversion, before anything has been written.
        if (!QFile::copy(source, BackupFileName))
            throw EBRNException(QStringLiteral("Cannot copy \"%1\" to \"%2\".").arg(source, BackupFileName));
    }
    QString input = source;
    if (Project->FileFormatVersion == QLatin1String("20")) {
        QString dbid;
        // The handler fills in dbid. Without a handler, or when it leaves dbid empty, the
        // conversion ends with the same exception.
        if (OnSelectOldFormatTarget)
            OnSelectOldFormatTarget(Project, dbid);
        if (dbid.isEmpty())
            throw EBRNException(QStringLiteral("Conversion aborted by user."));
        TBRNOldFormat oldFormat(source);
        oldFormat.DBID = dbid;
        QString text;
        oldFormat.Convert(text);
        // The version-2 result is a version-3 text; kept only while converting.
        m_intermediate = CreatePrivateTempFile(QStringLiteral("tvkconvert"), QStringLiteral(".tcf"));
        WriteTextFile(text, m_intermediate);
        input = m_intermediate;
        // From here on the text counts as format 30, so the branches for formats below 40 and
        // below 60 both apply to it.
        m_version = 30;
    }
    const QString output = CreatePrivateTempFile(QStringLiteral("tvkconvert"), QStringLiteral(".tcf"));
    try {
        // Declared inside the try block so that the file is closed on both ways out: before the
        // handler removes it, and before its name is returned.
        QFile out(output);
        if (!out.open(QIODevice::WriteOnly))
            throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(output, out.errorString()));
        ForEachVersionElement(input, 0, [&](const QByteArray& content) {
            QString text;
            // Latin-1 maps each byte to exactly one character, so reading the content this way
            // neither rejects nor merges bytes.
            ConvertVersion(QString::fromLatin1(content), text);
            const QByteArray bytes = TaggedTextToBytes(text);
            // A short write, for example on a full disk, counts as a failure just like the -1 of a
            // write error.
            if (out.write(bytes) != bytes.size())
                throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(output, out.errorString()));
            return true;
        });
    } catch (...) {
        QFile::remove(output);
        throw;
    }
    fileName = output;
}

// Builds the new VERSION element in text. The steps depend on each other: the database ID read in
// step 1 goes into the version information of step 4, and the end of the diagrams found in step 2
// is where step 5 starts looking for labels.
void TBRNFileConverter::ConvertVersion(const QString& versionText, QString& text)
{
    // 1. The model, read with the current readers and corrected per object.
    QString dbid;
    QString dataDict;
    {
        TBRNDataDictionary dd;
        // Has to be set before the text is read, because the corrections are made while the
        // objects load and SaveToText below then writes the corrected state.
        dd.OnObjectLoaded = [this](TBRNDataDictionary*, TBRNNamedObject* object, const QString& element) {
            ConvertObject(object, element);
        };
        // Older texts may hold the model's lists without a DATADICT element
        // around them: then the whole text is the model.
        bool hasDataDict = false;
        // Only the flag matters here; the content itself is read by ReadVersionText.
        converter_Content(QStringLiteral("DATADICT"), versionText, &hasDataDict);
        ReadVersionText(hasDataDict ? versionText : WriteXMLBlock(QStringLiteral("DATADICT"), versionText), nullptr,
                        nullptr, nullptr, &dd);
        dbid = dd.GetDBID();
        dataDict = dd.SaveToText();
        dd.Clear();
    }

    // 2. Diagrams.
    bool diagramsFound = false;
    qsizetype afterDiagrams = 0;
    QString diagrams = converter_Content(QStringLiteral("DIAGRAMS"), versionText, &diagramsFound, 0, &afterDiagrams);
    // From format 40 on only the spelling of one tag changes. Older diagrams that already contain
    // ENTC controls are kept as they are; for the others the controls are gathered from the
    // version text.
    if (m_version >= 40) {
        diagrams = converter_ReplaceCI(diagrams, QStringLiteral("DisplayPreferences"), QStringLiteral("DISPLAYPREFERENCES"));
    } else if (!diagrams.contains(QLatin1String("<ENTC>"))) {
        // The controls go into a CONTROLS block behind the diagrams, where
        // the diagram reader looks for them.
        QString controls;
        // The order of the kinds is also the order in which their controls appear in the CONTROLS
        // block.
        static const int kinds[] = {1, 2, 3, 4, 6, 11, 12, 15};
        int p = 1;
        QString firstEntc;
        // The first ENTC element decides for all kinds whether controls carry their own ID.
        // Without any ENTC the answer is no, and the controls are looked for inside their objects.
        const bool controlsHaveIDs = FindXMLTagValue(QStringLiteral("ENTC"), p, versionText, firstEntc) &&
                                     firstEntc.contains(QLatin1String("<ID>"), Qt::CaseInsensitive);
        for (int kind : kinds) {
            const QString controlTag = ObjectKindControlTag(kind);
            if (controlsHaveIDs) {
                // Controls with an ID can be copied unchanged from anywhere in the version text.
                int pos = 1;
                QString element;
                while (FindXMLTagValue(controlTag, pos, versionText, element))
                    controls += WriteXMLBlock(controlTag, element);
                continue;
            }
            int pos = 1;
            QString object;
            while (FindXMLTagValue(ObjectKindTag(kind), pos, versionText, object)) {
                // A control without an ID is tied to its object only by being nested in it, so the
                // object's ID is put in front of its content. For an object with ID 7, a control
                // holding X becomes <ID>7</ID>X. Several controls of one object all get the same
                // ID.
                const QString id = GetIDFromText(object);
                int cpos = 1;
                QString control;
                while (FindXMLTagValue(controlTag, cpos, object, control))
                    controls += WriteXMLBlock(controlTag, QStringLiteral("<ID>") + id + QStringLiteral("</ID>") + control);
            }
        }
        diagrams += WriteXMLBlock(QStringLiteral("CONTROLS"), controls);
    }
    const QString diagramsBlock = WriteXMLBlock(QStringLiteral("DIAGRAMS"), diagrams);

    // 3. Project settings.
    QString settings = converter_Content(m_version >= 40 ? QStringLiteral("PROJECTSETTINGS")
                                                          : QStringLiteral("PROJECTPROPERTIES"),
                                         versionText);
    // Before format 60 the settings were one flat list. They are split into COMMONSETTINGS and
    // NAMETEMPLATES here; from 60 on the content passes through unchanged.
    if (m_version < 60) {
        QString common = converter_ReplaceCI(settings, QStringLiteral("DefTableOptions"), QStringLiteral("DEFTABLEOPTIONS"));
        common = converter_ReplaceCI(common, QStringLiteral("DefIndexOptions"), QStringLiteral("DEFINDEXOPTIONS"));
        static const char* const scripts[] = {"BeginDatabaseScript",     "EndDatabaseScript",
                                              "BeginDropDatabaseScript", "EndDropDatabaseScript",
                                              "BeginAlterDatabaseScript", "EndAlterDatabaseScript"};
        // The scripts are read from the whole version text, not from the settings element, and
        // appended to the common settings.
        for (const char* s : scripts)
            common += WriteXMLTag(QLatin1String(s), ReadXMLTag(QLatin1String(s), versionText));
        const QString ddSettings = converter_Content(QStringLiteral("DDSETTINGS"), versionText);
        static const char* const templates[] = {"PKCONNAMETEMPLATE",      "FKCONNAMETEMPLATE",
                                                "CCONNAMETEMPLATE",       "NOTNULLCONNAMETEMPLATE",
                                                "DEFAULTCONNAMETEMPLATE", "TUCONNAMETEMPLATE",
                                                "TCCONNAMETEMPLATE",      "RELNAMETEMPLATE",
                                                "INDEXNAMETEMPLATE",      "DEFAULTSCHEMANAME"};
        QString names;
        // The name templates are looked up only inside DDSETTINGS, so tags of the same name
        // elsewhere in the version are not picked up.
        for (const char* t : templates)
            names += WriteXMLTag(QLatin1String(t), ReadXMLTag(QLatin1String(t), ddSettings));
        settings = WriteXMLBlock(QStringLiteral("COMMONSETTINGS"), common) +
                   WriteXMLBlock(QStringLiteral("NAMETEMPLATES"), names);
    }
    const QString settingsBlock = WriteXMLBlock(QStringLiteral("PROJECTSETTINGS"), settings);

    // 4. Version information.
    QString info;
    if (m_version >= 40) {
        info = WriteXMLBlock(QStringLiteral("VERSIONINFO"),
                             converter_Content(QStringLiteral("VERSIONINFO"), versionText) +
                                 WriteXMLTag(QStringLiteral("VERSIONDBID"), dbid));
    } else {
        // The three reads below share pos, so keep them in this order.
        int pos = 1;
        const QString number = ReadXMLTag(QStringLiteral("VERSIONNUMBER"), pos, versionText);
        // Without a version number info stays empty and the version is written without version
        // information. A number of 3 gives the ID "3" and the label "Archived version 3".
        if (!number.isEmpty()) {
            TBRNVersionInfo version;
            version.VersionNumber = number;
            version.VersionID = number;
            version.VersionDate = ReadXMLTag(QStringLiteral("VERSIONDATE"), pos, versionText);
            version.Comments = ReadXMLTag(QStringLiteral("VERSIONCOMMENTS"), pos, versionText);
            version.VersionLabel = QStringLiteral("Archived version ") + number;
            version.VersionType = 0;
            version.DBID = dbid;
            info = version.GetVersionInfoText();
        }
    }

    // 5. Labels: the LABELS element behind the diagrams (objects carry
    // label lists of their own).
    const QString labels = converter_Content(QStringLiteral("LABELS"), versionText, nullptr,
                                             diagramsFound ? afterDiagrams : 0);
    text = QStringLiteral("\r\n<VERSION>") + info + settingsBlock + dataDict + diagramsBlock +
           QStringLiteral("\r\n<LABELS>") + labels + QStringLiteral("\r\n</LABELS>") + QStringLiteral("\r\n</VERSION>");
}

// Fills in what the old formats stored under tags of their own, read from the raw element text of
// the object just loaded. The two stages add up: an object of format 30 passes through both, one
// of format 50 only gets its note, and one of format 60 or later stays unchanged.
void TBRNFileConverter::ConvertObject(TBRNNamedObject* object, const QString& elementText)
{
    if (!object)
        return;
    if (m_version < 40) {
        if (auto* domain = dynamic_cast<TBRNDomain*>(object)) {
            domain->SetCheck(ReadXMLTag(QStringLiteral("CCON"), elementText));
            domain->SetDefault(ReadXMLTag(QStringLiteral("DEFVAL"), elementText));
        } else if (auto* rel = dynamic_cast<TBRNRelationship*>(object)) {
            // A name the user had chosen becomes the template itself; otherwise the name is
            // generated from a pattern. With USERDEFRELNAME 1 and NAME "places" the template is
            // "places", with 0 or no flag it is "%parent%_%child%". The foreign key and primary
            // key names below follow the same rule.
            rel->NameTemplate = converter_IsYes(ReadXMLTag(QStringLiteral("USERDEFRELNAME"), elementText, QStringLiteral("0")))
                                    ? ReadXMLTag(QStringLiteral("NAME"), elementText)
                                    : QStringLiteral("%parent%_%child%");
            if (rel->ForeignKeyConstraint)
                rel->ForeignKeyConstraint->NameTemplate =
                    converter_IsYes(ReadXMLTag(QStringLiteral("USERDEFFKCONNAME"), elementText, QStringLiteral("0")))
                        ? ReadXMLTag(QStringLiteral("FKCONNAME"), elementText)
                        : QStringLiteral("%relname%");
            // The pairs are numbered by position, so three pairs get the IDs "1", "2" and "3".
            for (int i = 0; i < rel->Pairs.Count(); ++i)
                rel->Pairs.GetObject(i)->ID = QString::number(i + 1);
        } else if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
            // Adds a constraint to the entity's table constraints and returns it, so that the
            // caller can set name and value afterwards.
            auto addTableConstraint = [&](int type, const QString& element) {
                auto* c = static_cast<TBRNConstraint*>(
                    entity->TableConstraints.AddNew(ClassOf<TBRNConstraint>(), true, entity));
                c->Level = clTable;
                c->ConstraintType = quint8(type);
                c->ReadProperties(element);
                // Set again so that level and type are the intended ones whatever ReadProperties
                // took from the element.
                c->Level = clTable;
                c->ConstraintType = quint8(type);
                return c;
            };
            int pos = 1;
            QString element;
            while (FindXMLTagValue(QStringLiteral("TABLECHECKCONSTRAINT"), pos, elementText, element)) {
                TBRNConstraint* c = addTableConstraint(ctCheck, element);
                c->NameTemplate = ReadXMLTag(QStringLiteral("NAME"), element);
                c->Value = ReadXMLTag(QStringLiteral("CHECKCONSTRAINT"), element);
            }
            // Each tag is searched from the start of the element again, since the loop before has
            // moved pos.
            pos = 1;
            while (FindXMLTagValue(QStringLiteral("TABLEUNIQUECONSTRAINT"), pos, elementText, element)) {
                TBRNConstraint* c = addTableConstraint(ctUnique, element);
                c->NameTemplate = ReadXMLTag(QStringLiteral("NAME"), element);
            }
            if (entity->PrimaryKey)
                entity->PrimaryKey->NameTemplate =
                    converter_IsYes(ReadXMLTag(QStringLiteral("USRDEFPKCONNAME"), elementText, QStringLiteral("0")))
                        ? ReadXMLTag(QStringLiteral("PKCONNAME"), elementText)
                        : QStringLiteral("PK_%table%");
            pos = 1;
            while (FindXMLTagValue(QStringLiteral("ATTR"), pos, elementText, element)) {
                const QString name = ReadXMLTag(QStringLiteral("NAME"), element);
                TBRNAttribute* attribute = nullptr;
                // The old element is matched to the loaded attribute by name, ignoring case; the
                // first match is taken.
                for (int i = 0; i < entity->AttributeCount(); ++i)
                    if (entity->GetAttribute(i)->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                        attribute = entity->GetAttribute(i);
                        break;
                    }
                // The unique flag of a column becomes a table constraint of its own that lists the
                // column in AttributeIDs. Only "1" counts here, not "yes".
                if (ReadXMLTag(QStringLiteral("UN"), element) == QLatin1String("1")) {
                    TBRNConstraint* c = addTableConstraint(ctUnique, QString());
                    c->NameTemplate = ReadXMLTag(QStringLiteral("USRDEFUCON"), element) == QLatin1String("1")
                                          ? ReadXMLTag(QStringLiteral("UCONNAME"), element)
                                          : QStringLiteral("TUC_%table%_%counter%");
                    if (attribute)
                        c->AttributeIDs.AddAttribute(attribute);
                }
                // The settings below belong to the attribute itself and need a loaded one.
                if (!attribute)
                    continue;
                attribute->SimulateAutoNumber = converter_IsYes(ReadXMLTag(QStringLiteral("SIMULATEAUTONUMBER"), element));
                if (converter_IsYes(ReadXMLTag(QStringLiteral("REQ"), element))) {
                    attribute->NotNullCon()->Value = QStringLiteral("1");
                    attribute->NotNullCon()->NameTemplate = QStringLiteral("NN_%table%_%column%");
                }
                const QString check = ReadXMLTag(QStringLiteral("CCON"), element);
                // Trimming serves only the test for a blank check; the value is stored with its
                // blanks. The default value below is treated the same way.
                if (!check.trimmed().isEmpty()) {
                    attribute->CheckCon()->Value = check;
                    attribute->CheckCon()->NameTemplate =
                        converter_IsYes(ReadXMLTag(QStringLiteral("USRDEFCCON"), element))
                            ? ReadXMLTag(QStringLiteral("CCONNAME"), element)
                            : QStringLiteral("CC_%table%_%column%");
                }
                const QString def = ReadXMLTag(QStringLiteral("DEFVAL"), element);
                if (!def.trimmed().isEmpty()) {
                    attribute->DefaultCon()->Value = def;
                    attribute->DefaultCon()->NameTemplate = QStringLiteral("DEF_%table%_%column%");
                }
                // Set for each matched attribute, so a PK value other than 1 or yes turns the mark
                // off.
                attribute->SetPrimaryKey(converter_IsYes(ReadXMLTag(QStringLiteral("PK"), element)));
            }
        }
    }
    // Has to follow the stage for formats below 40: the table constraints added there are then in
    // entity->TableConstraints and get their notes as well.
    if (m_version < 60) {
        converter_CopyNotes(object);
        if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
            for (TBRNNamedObject* o : entity->Attributes)
                converter_CopyNotes(o);
            for (TBRNNamedObject* o : entity->Triggers)
                converter_CopyNotes(o);
            for (TBRNNamedObject* o : entity->TableConstraints)
                converter_CopyNotes(o);
            for (TBRNNamedObject* o : entity->Indexes)
                converter_CopyNotes(o);
        }
    }
}
