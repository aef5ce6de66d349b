/*
 * Turns a connection's parameter list into what a connection frame needs: the controls to build,
 * the keys to show for a chosen option, and an exception when typed values will not do.
 * ParseConnectionGroup is the base: PlanConnectionControls uses it to fill a selector's drop-down
 * and stores the raw group text in the plan, and ConnectionGroupKeys parses such a text again for
 * one selected value. Both give their keys in upper case, so the two results can be matched.
 * Nothing is kept between calls except constant tables.
 */
#include "model/ConnectionParameterGroups.h"

#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "model/ConnectionParameters.h"

#include <QUrl>
#include <QUrlQuery>

// The parts are found by searching for brackets, so text before "((" is ignored and a value must
// not hold a ")" itself. "((Basic|TNS)(HOST;PORT|TNSNAME))" gives the values Basic and TNS and the
// key lists "HOST;PORT" and "TNSNAME". Both results stay empty when "((" or the first ")" is
// missing.
void ParseConnectionGroup(const QString& groupText, QStringList& values, QStringList& keyLists)
{
    values.clear();
    keyLists.clear();
    const qsizetype open = groupText.indexOf(QLatin1String("(("));
    if (open < 0)
        return;
    const qsizetype firstClose = groupText.indexOf(QLatin1Char(')'), open + 2);
    if (firstClose < 0)
        return;
    values = groupText.mid(open + 2, firstClose - open - 2).split(QLatin1Char('|'));
    const qsizetype listsOpen = groupText.indexOf(QLatin1String(")("), open);
    const qsizetype listsClose = groupText.indexOf(QLatin1String("))"), open);
    // "((a|b))" has no ")(", so the values are kept while keyLists stays empty;
    // PlanConnectionControls then reports 2 options but 0 parameter lists.
    if (listsOpen >= 0 && listsClose > listsOpen)
        keyLists = groupText.mid(listsOpen + 2, listsClose - listsOpen - 2).split(QLatin1Char('|'));
}

void ConnectionGroupKeys(const QString& groupText, const QString& selected, QStringList& shown,
                         QStringList& hidden)
{
    shown.clear();
    hidden.clear();
    QStringList values, keyLists;
    ParseConnectionGroup(groupText, values, keyLists);
    // Stopping at the shorter list keeps both indexes in range for an uneven group text; surplus
    // values or key lists are passed over.
    for (qsizetype i = 0; i < values.size() && i < keyLists.size(); ++i) {
        const bool isSelected = values[i].compare(selected, Qt::CaseInsensitive) == 0;
        for (const QString& piece : keyLists[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString key = piece.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
            if (key.isEmpty())
                continue;
            // A selected text that matches no value sends the keys of all options to hidden.
            QStringList& target = isSelected ? shown : hidden;
            if (!target.contains(key))
                target.append(key);
        }
    }
    // Options may share keys. With "((a|b)(HOST;PORT|HOST;TNSNAME))" and a selected, HOST lands in
    // both lists; taking it out here leaves only TNSNAME hidden.
    for (const QString& key : std::as_const(shown))
        hidden.removeAll(key);
}

void ValidateConnectionParameters(const QString& dbid, const TBRNSettingsList& parameters)
{
    if (dbid.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Database type is required."));
    // The order of the rows decides which message is raised when several values are blank. PORT is
    // among them, so the number check further down meets only a port with some text in it.
    static const struct {
        const char* Key;
        const char* Message;
    } required[] = {
        {"PROJECTID", "Project id is required."},
        {"GOOGLESERVICEACCOUNTEMAIL", "Google service acoount email is required."},
        {"SNOWFLAKEACCOUNTID", "Snowflake account id is required."},
        {"KEYFILEPATH", "Key file path is required."},
        {"DATABASENAME", "Database name is required."},
        {"TNSNAME", "TNS name is required."},
        {"SERVERNAME", "Server name is required."},
        {"DATABASEFILE", "Database file is required."},
        {"SQLCREATEFILE", "SQL create file is required."},
        {"SQLMODIFYFILE", "SQL modify file is required."},
        {"DATABASEDIRECTORY", "Database directory is required."},
        {"PORT", "Port is required."},
    };
    // The drop script is written only when a file is named for it: an empty
    // SQLDROPFILE is no fault.
    for (const auto& r : required) {
        const QString key = QLatin1String(r.Key);
        if (parameters.IndexOf(key) >= 0 && parameters.GetValue(key).trimmed().isEmpty())
            throw EBRNException(QLatin1String(r.Message));
    }
    if (parameters.IndexOf(QStringLiteral("PORT")) >= 0) {
        const QString port = parameters.GetValue(QStringLiteral("PORT")).trimmed();
        bool ok = false;
        const qlonglong value = port.toLongLong(&ok);
        // toLongLong clears ok and returns 0 for "80a", "1.5" or a number beyond 64 bits, so the
        // sign counts only while ok is set. "-1" gets the first message, "80a" the second, and "0"
        // passes.
        if (ok && value < 0)
            throw EBRNException(QStringLiteral("Port may not be less than zero."));
        if (!ok)
            throw EBRNException(QStringLiteral("Port must be a number."));
    }
}

QString DefaultExtensionOfFilter(const QString& filter)
{
    const qsizetype star = filter.indexOf(QLatin1Char('*'));
    if (star < 0)
        return QString();
    qsizetype end = filter.indexOf(QLatin1Char(')'), star);
    // Several patterns in one entry: the first one names the extension.
    const qsizetype semicolon = filter.indexOf(QLatin1Char(';'), star);
    // The nearer of the two marks ends the pattern; a semicolon behind the bracket belongs to a
    // later part of the filter and is ignored. "All files (*.*)" gives ".*".
    if (semicolon >= 0 && (end < 0 || semicolon < end))
        end = semicolon;
    if (end < 0)
        return QString();
    return filter.mid(star + 1, end - star - 1);
}

namespace {

// Expects the key in upper case, as the comparisons are exact. A key without a rule of its own
// becomes a plain edit, so a new parameter needs an entry here only if it wants another control.
TConnectionControlKind cpg_KindOf(const QString& key, bool databaseNamesSupported)
{
    static const char* const files[] = {"CLIENTKEY",     "CLIENTCERTIFICATE", "AUTHORITYCERTIFICATE",
                                         "KEYFILEPATH",   "SQLCREATEFILE",     "SQLDROPFILE",
                                         "SQLMODIFYFILE", "DATABASEFILE",      "CLIENTLIBRARY"};
    for (const char* f : files)
        if (key == QLatin1String(f))
            return TConnectionControlKind::File;
    if (key == QLatin1String("PASSWORD"))
        return TConnectionControlKind::Password;
    if (key == QLatin1String("CONNECTIONSTRING"))
        return TConnectionControlKind::Memo;
    if (key == QLatin1String("DATABASEDIRECTORY"))
        return TConnectionControlKind::Directory;
    if (key == QLatin1String("PORT"))
        return TConnectionControlKind::Integer;
    if (key == QLatin1String("DATABASENAME") && databaseNamesSupported)
        return TConnectionControlKind::ButtonEdit;
    return TConnectionControlKind::Edit;
}

// Keys that get a control only as the selector of a group: outside one they
// are carried by the list (or the security settings) but not typed.
bool cpg_WithoutControl(const QString& key)
{
    static const char* const keys[] = {"SECURITY", "FILTERBYOWNER", "AUTHENTICATIONMODE", "CONNECTIONTYPE",
                                        "CONNECTIONMETHOD"};
    for (const char* k : keys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

} // namespace

std::vector<TConnectionControlPlan> PlanConnectionControls(const TBRNSettingsList& parameterSet,
                                                           bool databaseNamesSupported, QStringList* problems)
{
    std::vector<TConnectionControlPlan> plan;
    // A linear search over the plan built so far; the first entry for a key wins and later ones
    // are dropped.
    auto has = [&plan](const QString& key) {
        for (const TConnectionControlPlan& p : plan)
            if (p.Key == key)
                return true;
        return false;
    };
    auto problem = [problems](const QString& text) {
        if (problems)
            problems->append(text);
    };
    const QStringList names = parameterSet.Names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].toUpper();
        if (name.startsWith(QLatin1String("GRP"))) {
            const QString groupText = parameterSet.GetValue(names[i]);
            if (i + 1 >= names.size()) {
                problem(QStringLiteral("Parameter group \"%1\" names no parameter that chooses between its options.")
                            .arg(names[i]));
                continue;
            }
            // Moving i on here uses up the selector together with its group, so the loop does not
            // meet it again as an ordinary parameter. From here on names[i] is the selector and
            // names[i - 1] the group.
            const QString selector = names[++i].toUpper();
            QStringList values, keyLists;
            ParseConnectionGroup(groupText, values, keyLists);
            // Splitting an empty text yields one empty string, not an empty list. Without this
            // step "(()(HOST))" would count as a group with one nameless option.
            if (values.size() == 1 && values.constFirst().isEmpty())
                values.clear();
            // These problems are only reported: the selector still gets its drop-down, possibly
            // with no choices. The group text is the last argument, so a "%1" inside it is not
            // replaced.
            if (values.isEmpty())
                problem(QStringLiteral("Parameter group \"%1\" offers no options: \"%2\".").arg(names[i - 1], groupText));
            else if (keyLists.size() != values.size())
                problem(QStringLiteral("Parameter group \"%1\" has %2 options but %3 parameter lists: \"%4\".")
                            .arg(names[i - 1])
                            .arg(values.size())
                            .arg(keyLists.size())
                            .arg(groupText));
            if (has(selector))
                continue;
            const QString caption = GetConnectionParameterCaption(selector);
            TConnectionControlPlan p;
            p.Key = selector;
            // A selector without a known caption falls back to its key, whereas an ordinary
            // parameter without one gets no control at all.
            p.Caption = (caption.isEmpty() ? selector : caption) + QLatin1Char(':');
            p.Kind = TConnectionControlKind::Choice;
            p.DefaultValue = parameterSet.GetValue(names[i]);
            p.Choices = values;
            p.GroupText = groupText;
            plan.push_back(p);
            continue;
        }
        const QString caption = GetConnectionParameterCaption(name);
        // This test is not made in the group branch above, which is how AUTHENTICATIONMODE can
        // still become a drop-down when a group precedes it.
        if (caption.isEmpty() || has(name) || cpg_WithoutControl(name))
            continue;
        TConnectionControlPlan p;
        p.Key = name;
        p.Caption = caption + QLatin1Char(':');
        p.Kind = cpg_KindOf(name, databaseNamesSupported);
        // The value is looked up under the spelling the list uses, not under the upper-case name.
        p.DefaultValue = parameterSet.GetValue(names[i]);
        plan.push_back(p);
    }
    return plan;
}

const QStringList& ConnectionSecurityKeys()
{
    static const QStringList keys{QStringLiteral("SECURITY"), QStringLiteral("CLIENTKEY"),
                                  QStringLiteral("CLIENTCERTIFICATE"), QStringLiteral("AUTHORITYCERTIFICATE"),
                                  QStringLiteral("CIPHER")};
    return keys;
}

QString ConnectionInfoPageURL(const QString& infoLinkText)
{
    // Lower-casing makes "Oracle" and "ORACLE" lead to the same address.
    const QString database = GetSettingFromText(infoLinkText, QStringLiteral("databasename")).trimmed().toLower();
    if (database.isEmpty())
        return QString();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("var1"), QStringLiteral("tarvik"));
    query.addQueryItem(QStringLiteral("var2"), QStringLiteral("info"));
    query.addQueryItem(QStringLiteral("var3"), QStringLiteral("how to connect"));
    query.addQueryItem(QStringLiteral("var4"), database);
    QUrl url(QString::fromLatin1(ConnectionInfoPagesAddress));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}
