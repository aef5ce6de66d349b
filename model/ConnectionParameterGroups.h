// The rules of the connection parameter frame that need no widget: the
// choice groups of a parameter set (a selector whose value decides which
// parameters show), the checks of the typed parameters and the default
// extension of a file filter.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TBRNSettingsList;

// A group text "((v1|v2)(keys1|keys2))": the selector's values and, at the
// same positions, the ";"-separated key lists.
void ParseConnectionGroup(const QString& groupText, QStringList& values, QStringList& keyLists);
// The keys the group shows and hides while the selector holds `selected`
// (compared without regard to case); keys upper-cased, "=..." cut off. A key
// shown for the selected value is not among the hidden ones.
void ConnectionGroupKeys(const QString& groupText, const QString& selected, QStringList& shown,
                         QStringList& hidden);
// Raises EBRNException with the first failure: "Database type is required."
// without a target, then a blank required parameter ("Database name is
// required." ...), then a port below zero or not a whole number. Only the
// keys the list holds are checked.
void ValidateConnectionParameters(const QString& dbid, const TBRNSettingsList& parameters);
// The text between the first "*" and the next ")" or ";" of a filter ("SQL
// scripts (*.sql)|*.sql" gives ".sql", "Databases (*.db;*.sqlite)|..." gives
// ".db"); "" when there is none.
QString DefaultExtensionOfFilter(const QString& filter);

// The control a connection parameter gets in the connection frame.
enum class TConnectionControlKind {
    Edit,       // plain text
    Password,   // text shown as "*"
    Memo,       // several lines, 60 pixels high
    File,       // file picker
    Directory,  // folder picker
    Integer,    // whole number
    Choice,     // drop-down list of a group's values (the group's selector)
    ButtonEdit  // text with a button that lists the server's databases
};

// One parameter control as the frame builds it, in the order of the list.
struct TConnectionControlPlan {
    QString Key;                  // upper case
    QString Caption;              // the parameter's caption followed by ":"
    TConnectionControlKind Kind = TConnectionControlKind::Edit;
    QString DefaultValue;         // the parameter list's value
    QStringList Choices;          // a selector's values
    QString GroupText;            // a selector's group text
};

// The controls of a parameter list: an entry named "GRP..." (any case) makes
// a drop-down for the entry after it (its selector) with the group's values;
// every other entry with a known caption gets the control of its key, the
// database name a button edit when the target lists its databases; keys
// without a caption, repeated keys, "SECURITY" (kept by the security
// dialog) and the selector keys outside a group get none. What cannot be used (a group
// without selector, a group text without values, fewer key lists than
// values) is described in problems, one line each.
std::vector<TConnectionControlPlan> PlanConnectionControls(const TBRNSettingsList& parameterSet,
                                                           bool databaseNamesSupported,
                                                           QStringList* problems = nullptr);

// The security settings a connection keeps beside its parameters:
// "SECURITY", "CLIENTKEY", "CLIENTCERTIFICATE", "AUTHORITYCERTIFICATE", "CIPHER".
const QStringList& ConnectionSecurityKeys();

// The address of the information page on connecting to a target: the
// settings text "reInfoLink" ("caption=...;databasename=...") gives the
// database name; "" when the text names none.
QString ConnectionInfoPageURL(const QString& infoLinkText);
// Where the information pages on connecting are kept on the maker's site.
inline constexpr const char* ConnectionInfoPagesAddress = "https://www.brennholt.example/info/";
