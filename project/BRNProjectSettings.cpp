/*
 * Holds the project's settings as tagged groups of key and value and turns them into the
 * PROJECTSETTINGS text and back, without passwords. Saving first copies the separately held rules,
 * directives and filters into MiscSettings, then writes the groups in table order; loading merges
 * the blocks it finds into the groups and refreshes those three fields from MiscSettings. The tag
 * table and the group table share one index, which ties a block to its list. The free functions
 * strip passwords from a single value or from a whole settings element, and convert string lists
 * to and from comma text.
 */
#include "project/BRNProjectSettings.h"

#include "foundation/ConnectionText.h"
#include "foundation/TaggedText.h"
#include "model/NameTemplates.h"

#include <QRegularExpression>

// The position of a tag is the index that GroupAt takes, so a new group goes at the same place in
// both tables and raises GroupCount. The order here is also the order of the blocks in the saved
// text.
const std::array<const char*, TBRNProjectSettings::GroupCount>& TBRNProjectSettings::GroupTags()
{
    static const std::array<const char*, GroupCount> tags{
        "COMMONSETTINGS",   "NAMETEMPLATES",    "REPOSITORYSETTINGS", "STOREDFILTERS",    "ImpDB_DBParams",
        "ImpDB_Options",    "GenDB_DBParams",   "GenDB_Options",      "AltDB_DBParams",   "AltDB_Options",
        "UpdModel_DBParams", "UpdModel_Options", "AltModel_Options",  "UpdDB_DBParams",   "UpdDB_Options",
        "CompVer_DBParams", "CompVer_Options",  "Merge_Settings",     "Rep_Settings",     "MiscSettings"};
    return tags;
}

TBRNProjectSettings::TBRNProjectSettings()
{
    // These options start as "1" so that a text without the two groups still leaves them on:
    // LoadFromText doesn't touch a group that has no block.
    for (TBRNSettingsList* group : {&UpdModel_Options, &UpdDB_Options})
        for (const char* key : {"DONOTUSESEQUENCESEED", "DONOTUSEINDEXESONPK", "DONOTUSEINDEXESONFK",
                                "DONOTUSEINDEXESONAK"})
            group->SetValue(QLatin1String(key), QStringLiteral("1"));
    // Only the common settings report changes; a value set in another group doesn't raise
    // OnChange. The handler is looked up at the time of the change, so it may be assigned after
    // construction.
    CommonSettings.SetOnChange([this](TBRNSettingsList*) {
        if (OnChange)
            OnChange(this);
    });
}

TBRNSettingsList* TBRNProjectSettings::GroupAt(int index)
{
    TBRNSettingsList* groups[GroupCount] = {
        &CommonSettings,   &NameTemplates,    &RepositorySettings, &StoredFilters,    &ImpDB_DBParams,
        &ImpDB_Options,    &GenDB_DBParams,   &GenDB_Options,      &AltDB_DBParams,   &AltDB_Options,
        &UpdModel_DBParams, &UpdModel_Options, &AltModel_Options,  &UpdDB_DBParams,   &UpdDB_Options,
        &CompVer_DBParams, &CompVer_Options,  &Merge_Settings,     &Rep_Settings,     &MiscSettings};
    return index >= 0 && index < GroupCount ? groups[index] : nullptr;
}

// Ignores case, so "impdb_options" finds ImpDB_Options; an unknown tag gives nullptr, which the
// caller must test.
TBRNSettingsList* TBRNProjectSettings::Group(const QString& tag)
{
    for (int i = 0; i < GroupCount; ++i)
        if (tag.compare(QLatin1String(GroupTags()[size_t(i)]), Qt::CaseInsensitive) == 0)
            return GroupAt(i);
    return nullptr;
}

// Sets each listed key whatever it held before, so it belongs before a load, not after one.
void TBRNProjectSettings::SetProjectDefaults()
{
    static const char* const common[][2] = {
        {"PROJECTFILENAME", ""},        {"PROJECTNAME", ""},          {"PROJECTDESCRIPTION", ""},
        {"AUTHOR", ""},                 {"COPYRIGHT", ""},            {"LASTGENERATEDFILES", ""},
        {"PRINTORIENTATION", "PORTRAIT"}, {"PRINTPAGETYPE", "A4"},    {"DEFTABLEOPTIONS", ""},
        {"DEFINDEXOPTIONS", ""},        {"AUTOCREATEINDEXESONKEYS", "0"}, {"BEGINDATABASESCRIPT", ""},
        {"ENDDATABASESCRIPT", ""},      {"BEGINALTERDATABASESCRIPT", ""}, {"ENDALTERDATABASESCRIPT", ""},
        {"BEGINDROPDATABASESCRIPT", ""}, {"ENDDROPDATABASESCRIPT", ""}};
    for (const auto& e : common)
        CommonSettings.SetValue(QLatin1String(e[0]), QLatin1String(e[1]));
    // The model's templates; the default schema name is kept among them,
    // after the index template, where projects have always stored it.
    for (const auto& [key, value] : DefaultNameTemplates()) {
        NameTemplates.SetValue(QLatin1String(key), QLatin1String(value));
        if (qstrcmp(key, "INDEXNAMETEMPLATE") == 0)
            NameTemplates.SetValue(QStringLiteral("DEFAULTSCHEMANAME"), QString());
    }
}

void TBRNProjectSettings::Assign(const TBRNProjectSettings& source)
{
    // GroupAt has no const form; the cast only serves to reach the source's groups, which are read
    // and not changed.
    auto& src = const_cast<TBRNProjectSettings&>(source);
    for (int i = 0; i < GroupCount; ++i)
        GroupAt(i)->Assign(src.GroupAt(i));
    // Copied on their own because MiscSettings holds them only as of the source's last save or
    // load.
    Filters = source.Filters;
    RulesForHidingAttributes = source.RulesForHidingAttributes;
    GenerationDirectives = source.GenerationDirectives;
}

// What is left after a PASSWORD element is taken out goes through again, so a value that holds
// both such an element and a connection text loses both passwords.
QString RemovePasswordItems(const QString& value)
{
    if (value.contains(QLatin1String("<PASSWORD>"), Qt::CaseInsensitive))
        return RemovePasswordItems(RemoveXMLTag(QStringLiteral("PASSWORD"), value));
    // A connection text is one line; texts of several lines are scripts and
    // code that are kept as the user wrote them.
    if ((!value.contains(u'=') && !value.contains(QLatin1String("://"))) || value.contains(u'\n') || value.contains(u'\r'))
        return value;
    return RemovePasswordsFromConnectionText(value, TPasswordRemoval::WholeItem);
}

// Works on the text in place of a parse, so that everything but the passwords keeps its exact
// characters.
QString RemovePasswordsFromSettingsElement(const QString& text)
{
    // A quick way out for the common case. A key name or value with none of these three pieces
    // never reaches the tests below.
    if (!text.contains(QLatin1String("pass"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("pwd"), Qt::CaseInsensitive) && !text.contains(QLatin1String("://")))
        return text;
    QString result;
    result.reserve(text.size());
    // Everything before this position has been copied to the result or dropped; each later copy
    // starts here.
    qsizetype done = 0;
    qsizetype at = text.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        const qsizetype nameEnd = text.indexOf(QLatin1Char('>'), at + 1);
        if (nameEnd < 0)
            break;
        const QStringView name = QStringView(text).mid(at + 1, nameEnd - at - 1);
        const qsizetype next = text.indexOf(QLatin1Char('<'), nameEnd + 1);
        const QString close = QLatin1String("</") + name + QLatin1Char('>');
        // A leaf is an opening tag whose next "<" starts its own closing tag. A block such as
        // COMMONSETTINGS is followed by a child's tag instead, so the scan steps inside it.
        const bool leaf = !name.isEmpty() && name.at(0) != u'/' && next >= 0 &&
                          QStringView(text).mid(next, close.size()).compare(close, Qt::CaseInsensitive) == 0;
        if (!leaf) {
            at = next;
            continue;
        }
        // A setting: its element goes when its name is a password's, its
        // value loses the passwords it holds.
        const qsizetype end = next + close.size();
        const QString value = XMLUnescape(text.mid(nameEnd + 1, next - nameEnd - 1));
        if (IsPasswordKeyName(DecodeXMLCharRefs(name.toString()))) {
            qsizetype from = at;
            // The line break before the element goes with it, so no blank line stays. In
            // "<A>1</A>\r\n<B>2</B>" with B a password's name, the element starts at 10, from
            // becomes 8 and the result is "<A>1</A>". The last test keeps from behind what is
            // already done.
            if (from >= 2 && text.mid(from - 2, 2) == QLatin1String("\r\n") && from - 2 >= done)
                from -= 2;
            result += QStringView(text).mid(done, from - done);
            done = end;
        } else {
            const QString cleaned = RemovePasswordItems(value);
            // Only a changed value is escaped anew; an untouched one is copied later as it stood.
            // The closing tag follows with the next copy, since done stops at its start.
            if (cleaned != value) {
                result += QStringView(text).mid(done, nameEnd + 1 - done);
                result += XMLEscape(cleaned);
                done = next;
            }
        }
        at = text.indexOf(QLatin1Char('<'), end);
    }
    result += QStringView(text).mid(done);
    RemoveXMLTagFrom(QStringLiteral("PASSWORD"), result);
    return result;
}

// Entries with a space, comma or quote are put in quotes, with inner quotes doubled. An empty
// entry becomes "" so that a list holding just one empty entry differs from an empty list. The
// entries a b, x and an empty one give "a b",x,"".
QString ToCommaText(const QStringList& list)
{
    QStringList parts;
    for (const QString& entry : list) {
        if (entry.contains(QLatin1Char(' ')) || entry.contains(QLatin1Char(',')) || entry.contains(QLatin1Char('"')) ||
            entry.isEmpty())
            parts << QLatin1Char('"') + QString(entry).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                         QLatin1Char('"');
        else
            parts << entry;
    }
    return parts.join(QLatin1Char(','));
}

// Reads back what ToCommaText writes; an empty text gives an empty list. Spaces outside quotes
// belong to the entry and don't separate.
QStringList FromCommaText(const QString& text)
{
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QString entry;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote stands for one quote in the entry; a single one ends the
                    // quoted part.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
            // Anything between the closing quote and the next comma is dropped.
            while (i < n && text.at(i) != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && text.at(i) != QLatin1Char(','))
                entry += text.at(i++);
        }
        result << entry;
        if (i < n)
            ++i; // the comma
        // A comma at the very end has an empty entry behind it that the loop would not reach: "a,"
        // gives a and an empty entry.
        if (i == n && text.endsWith(QLatin1Char(',')))
            result << QString();
    }
    return result;
}

// Not const, because the three fields are stored in MiscSettings before the groups are written.
// Passwords are left out of the text only; the groups in memory keep theirs.
QString TBRNProjectSettings::SaveToText()
{
    MiscSettings.SetValue(QStringLiteral("RULESFORHIDINGATTRIBUTES"), ToCommaText(RulesForHidingAttributes));
    MiscSettings.SetValue(QStringLiteral("CONGENDIRECTIVES"), ToCommaText(GenerationDirectives));
    MiscSettings.SetValue(QStringLiteral("FILTERS"), Filters);
    QString text;
    for (int i = 0; i < GroupCount; ++i) {
        const TBRNSettingsList* group = GroupAt(i);
        QString elements;
        for (int k = 0; k < group->GetCount(); ++k) {
            const QString name = group->Names().at(k);
            if (IsPasswordKeyName(name))
                continue;
            elements += WriteXMLTag(name, RemovePasswordItems(group->Values().at(k)));
        }
        text += WriteXMLBlock(QLatin1String(GroupTags()[size_t(i)]), elements);
    }
    // Also a PASSWORD element held inside a setting's value.
    RemoveXMLTagFrom(QStringLiteral("PASSWORD"), text);
    return WriteXMLBlock(QStringLiteral("PROJECTSETTINGS"), text);
}

void TBRNProjectSettings::LoadFromText(const QString& text)
{
    TBRNSettingsList temporary;
    for (int i = 0; i < GroupCount; ++i) {
        // Each search starts from the beginning again, so the blocks may stand in any order.
        int position = 1;
        const QString tag = QLatin1String(GroupTags()[size_t(i)]);
        // A group without a block keeps its present values, which is how defaults survive a text
        // that lacks it.
        if (!text.contains(QLatin1Char('<') + tag + QLatin1Char('>'), Qt::CaseInsensitive))
            continue;
        const QString block = GetXMLTagValue(tag, position, text, QString());
        // Emptied for each group, or the keys of one block would carry over into the next group.
        temporary.Clear();
        temporary.LoadFromXML(block);
        GroupAt(i)->AddSettings(temporary);
    }
    // Done even when the text has no MiscSettings block, so changes to these fields that were not
    // yet saved give way to what MiscSettings holds.
    RulesForHidingAttributes = FromCommaText(MiscSettings.GetValue(QStringLiteral("RULESFORHIDINGATTRIBUTES")));
    GenerationDirectives = FromCommaText(MiscSettings.GetValue(QStringLiteral("CONGENDIRECTIVES")));
    Filters = MiscSettings.GetValue(QStringLiteral("FILTERS"));
}
