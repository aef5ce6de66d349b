/*
 * Reads the definition file of a target DBMS into a settings object, writes it back, and supplies
 * the quoting and word rules that depend on it. One table, DefinitionKeys, ties each file key to
 * its type, default and member; loading, saving, clearing and the structure check all walk it. ID
 * has to be set before LoadDefinition, which fills the members and then derives parameter, choice
 * and word lists from them. Damage in a file does not stop loading; CheckUndamaged raises it
 * later. Parsed files are cached and shared by all settings objects.
 */
#include "model/BRNDatabaseSettings.h"
#include "model/DefaultValueForms.h"
#include "model/NameChecks.h"

#include <QSet>

#include "foundation/FileUtils.h"
#include "foundation/IniFile.h"
#include "foundation/StringUtils.h"
#include "model/DefinitionFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <optional>
#include <vector>

namespace {

// Loading and saving both use this text, with the target's id in place of %1.
const char* const dbset_NotFound =
    "Database definition file \"%1.def\" not found. Project is based on a non existing target DBMS. "
    "Did you remove a definition (*.def) file?";

// The object kinds that take a name prefix, in kind order.
struct dbset_PrefixWord {
    // The kind is also the bit number in a set of prefix kinds: kind 7 is the bit 1u << 7, or 128.
    int Kind;
    const char* Word;
};
// PrefixKindsToText writes the words in this order, so moving a row changes the text of saved
// definitions.
const dbset_PrefixWord dbset_PrefixWords[] = {
    {1, "Entity"}, {7, "Trigger"}, {8, "Sequence"}, {9, "Index"}, {15, "View"}};

// Key lists, parameter texts and prefix words are all cut here, so they share one rule for ";".
// Pieces can be empty; callers for whom an empty piece has no meaning skip it themselves.
QStringList dbset_CutList(const QString& text)
{
    QStringList list;
    SplitText(text, list, QStringLiteral(";"));
    return list;
}

// A value takes up a single line of the definition file, so a line break inside it is written as
// the six characters #13#10. "a#13#10b" becomes a, CR LF, b.
QString dbset_DecodeLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("#13#10"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    return result;
}

// Reverses dbset_DecodeLineBreaks for saving. The pair CR LF becomes the marker; a line feed on
// its own is left as it is.
QString dbset_EncodeLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("#13#10"));
    return result;
}

// A word-list file: a name with a folder part as it stands, a bare name in
// the definitions folder (found without regard to case).
QStringList dbset_LoadWordFile(const QString& name)
{
    // A definition may name no word file; the result is then an empty list, just as for a file
    // without a stamp below.
    if (name.trimmed().isEmpty())
        return QStringList();
    QString path;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        // Qt takes forward slashes on every platform, so a definition may write its folder part
        // either way, and both spellings lead to the same cache entry.
        path = name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    } else {
        path = FindDefinitionFile(name);
    }
    // The cache is static because several settings objects may name the same file. An entry is
    // used only while the file's stamp is the one it was stored with, so an edited file is read
    // again.
    static TDefinitionFileCache<QStringList> cache;
    const QByteArray stamp = DefinitionFileStamp(path);
    // Without a stamp there is nothing to compare a cached copy with, so the list stays empty and
    // nothing is stored.
    if (stamp.isEmpty())
        return QStringList();
    QStringList lines;
    if (cache.Find(path, stamp, lines))
        return lines;
    lines = TextToLines(LoadTextFile(path));
    cache.Store(path, stamp, lines);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------
// The keys of the definition file

const std::vector<TDefinitionKey>& TBRNDatabaseSettings::DefinitionKeys()
{
    // A row holds section, key, value type, default as file text, the member and, for
    // dkChoiceText, the list cut from it. The row order matters: the structure check takes it for
    // the order of a whole file, and loading pairs rows with cached values by index. Type and
    // member must agree, since std::get throws on a mismatch: dkSwitch needs a bool; dkInteger,
    // dkByte and dkCaseMode an int; dkList a QStringList; dkPrefixKinds and dkRefIntRules an
    // unsigned; the text types a QString.
    static const std::vector<TDefinitionKey> keys = {
    {"general", "dbmsname", dkText, "default target", &TBRNDatabaseSettings::dbmsname, nullptr},
    {"general", "targettype", dkText, "SQL", &TBRNDatabaseSettings::targettype, nullptr},
    {"general", "drivername", dkText, "", &TBRNDatabaseSettings::drivername, nullptr},
    {"general", "sqldialect", dkText, "", &TBRNDatabaseSettings::sqldialect, nullptr},
    {"general", "familyname", dkText, "", &TBRNDatabaseSettings::familyname, nullptr},
    {"general", "reservedwordsfile", dkText, "reservedwords.txt", &TBRNDatabaseSettings::reservedwordsfile, nullptr},
    {"general", "keywordsfile", dkText, "keywords.txt", &TBRNDatabaseSettings::keywordsfile, nullptr},
    {"general", "comparisonrulesfile", dkText, "comparisonrules.txt", &TBRNDatabaseSettings::comparisonrulesfile, nullptr},
    {"general", "invalidobjectnamechars", dkText, "", &TBRNDatabaseSettings::invalidobjectnamechars, nullptr},
    {"general", "basicplanenames", dkSwitch, "0", &TBRNDatabaseSettings::basicplanenames, nullptr},
    {"general", "precisionincludescale", dkSwitch, "0", &TBRNDatabaseSettings::precisionincludescale, nullptr},
    {"general", "dbdateformat", dkText, "", &TBRNDatabaseSettings::dbdateformat, nullptr},
    {"general", "dbtimeformat", dkText, "", &TBRNDatabaseSettings::dbtimeformat, nullptr},
    {"general", "extrapropertiesfilename", dkText, "", &TBRNDatabaseSettings::extrapropertiesfilename, nullptr},
    {"scriptelements", "BLOCKCOMMENTBEGIN", dkText, "//", &TBRNDatabaseSettings::BLOCKCOMMENTBEGIN, nullptr},
    {"scriptelements", "BLOCKCOMMENTEND", dkText, "//", &TBRNDatabaseSettings::BLOCKCOMMENTEND, nullptr},
    {"scriptelements", "AddTerminatorAfterBlockComment", dkSwitch, "0", &TBRNDatabaseSettings::AddTerminatorAfterBlockComment, nullptr},
    {"scriptelements", "BACKSLASHESCAPES", dkSwitch, "0", &TBRNDatabaseSettings::BACKSLASHESCAPES, nullptr},
    {"scriptelements", "LINECOMMENT", dkText, "//", &TBRNDatabaseSettings::LINECOMMENT, nullptr},
    {"scriptelements", "QUOTE", dkText, "\"", &TBRNDatabaseSettings::QUOTE, nullptr},
    {"scriptelements", "DELIMITERDDLBEGIN", dkText, "", &TBRNDatabaseSettings::DELIMITERDDLBEGIN, nullptr},
    {"scriptelements", "DELIMITERDDLEND", dkText, "", &TBRNDatabaseSettings::DELIMITERDDLEND, nullptr},
    {"scriptelements", "DELIMITERDMLBEGIN", dkText, "", &TBRNDatabaseSettings::DELIMITERDMLBEGIN, nullptr},
    {"scriptelements", "DELIMITERDMLEND", dkText, "", &TBRNDatabaseSettings::DELIMITERDMLEND, nullptr},
    {"scriptelements", "TERMINATOR", dkText, ";", &TBRNDatabaseSettings::TERMINATOR, nullptr},
    {"scriptelements", "BLOCKTERMINATOR", dkText, ";", &TBRNDatabaseSettings::BLOCKTERMINATOR, nullptr},
    {"scriptelements", "commit", dkText, "", &TBRNDatabaseSettings::commit, nullptr},
    {"scriptelements", "internaltextformat", dkCaseMode, "Mixed case", &TBRNDatabaseSettings::internaltextformat, nullptr},
    {"prefixes", "applyprefixto", dkPrefixKinds, "Entity", &TBRNDatabaseSettings::applyprefixto, nullptr},
    {"connection", "connectionmethods", dkText, "", &TBRNDatabaseSettings::connectionmethods, nullptr},
    {"databasegeneration", "restructureoptions", dkText, "", &TBRNDatabaseSettings::restructureoptions, nullptr},
    {"reverseengineering", "getdatabasenamessupported", dkSwitch, "0", &TBRNDatabaseSettings::getdatabasenamessupported, nullptr},
    {"reverseengineering", "sslsupport", dkSwitch, "0", &TBRNDatabaseSettings::sslsupport, nullptr},
    {"reverseengineering", "renativeimporteravailable", dkSwitch, "0", &TBRNDatabaseSettings::renativeimporteravailable, nullptr},
    {"reverseengineering", "redbparams", dkParameterText, "", &TBRNDatabaseSettings::redbparams, nullptr},
    {"reverseengineering", "refilefilter", dkText, "", &TBRNDatabaseSettings::refilefilter, nullptr},
    {"reverseengineering", "reInfoText", dkText, "", &TBRNDatabaseSettings::reInfoText, nullptr},
    {"reverseengineering", "reInfoLink", dkText, "", &TBRNDatabaseSettings::reInfoLink, nullptr},
    {"reverseengineering", "rePermissionsInfo", dkText, "", &TBRNDatabaseSettings::rePermissionsInfo, nullptr},
    {"reverseengineering", "defaultschema", dkText, "", &TBRNDatabaseSettings::defaultschema, nullptr},
    {"forwardengineering", "fedbparams", dkParameterText, "", &TBRNDatabaseSettings::fedbparams, nullptr},
    {"forwardengineering", "fefilefilter", dkText, "", &TBRNDatabaseSettings::fefilefilter, nullptr},
    {"forwardengineering", "feinfotext", dkText, "", &TBRNDatabaseSettings::feinfotext, nullptr},
    {"modifydatabase", "moddbparams", dkParameterText, "", &TBRNDatabaseSettings::moddbparams, nullptr},
    {"modifydatabase", "modfilefilter", dkText, "", &TBRNDatabaseSettings::modfilefilter, nullptr},
    {"modifydatabase", "modinfotext", dkText, "", &TBRNDatabaseSettings::modinfotext, nullptr},
    {"keybehaviour", "pkautoindexed", dkSwitch, "0", &TBRNDatabaseSettings::pkautoindexed, nullptr},
    {"keybehaviour", "fkautoindexed", dkSwitch, "0", &TBRNDatabaseSettings::fkautoindexed, nullptr},
    {"keybehaviour", "pkalwaysnotnull", dkSwitch, "0", &TBRNDatabaseSettings::pkalwaysnotnull, nullptr},
    {"keybehaviour", "uniquealwaysnotnull", dkSwitch, "1", &TBRNDatabaseSettings::uniquealwaysnotnull, nullptr},
    {"keybehaviour", "pkimplicitunique", dkSwitch, "1", &TBRNDatabaseSettings::pkimplicitunique, nullptr},
    {"keybehaviour", "autonumberalwaysindexed", dkSwitch, "0", &TBRNDatabaseSettings::autonumberalwaysindexed, nullptr},
    {"keybehaviour", "autonumberalwayspk", dkSwitch, "0", &TBRNDatabaseSettings::autonumberalwayspk, nullptr},
    {"keybehaviour", "autonumberalwaysnotnull", dkSwitch, "0", &TBRNDatabaseSettings::autonumberalwaysnotnull, nullptr},
    {"keybehaviour", "pkontop", dkSwitch, "0", &TBRNDatabaseSettings::pkontop, nullptr},
    {"keybehaviour", "fkonlytopk", dkSwitch, "0", &TBRNDatabaseSettings::fkonlytopk, nullptr},
    {"namelengths", "maxtablenamelength", dkInteger, "30", &TBRNDatabaseSettings::maxtablenamelength, nullptr},
    {"namelengths", "maxcolumnnamelength", dkInteger, "30", &TBRNDatabaseSettings::maxcolumnnamelength, nullptr},
    {"namelengths", "maxindexnamelength", dkInteger, "30", &TBRNDatabaseSettings::maxindexnamelength, nullptr},
    {"namelengths", "maxdomainnamelength", dkInteger, "30", &TBRNDatabaseSettings::maxdomainnamelength, nullptr},
    {"namelengths", "maxtriggernamelength", dkInteger, "30", &TBRNDatabaseSettings::maxtriggernamelength, nullptr},
    {"namelengths", "maxsequencenamelength", dkInteger, "30", &TBRNDatabaseSettings::maxsequencenamelength, nullptr},
    {"namelengths", "maxprocedurenamelength", dkInteger, "30", &TBRNDatabaseSettings::maxprocedurenamelength, nullptr},
    {"namelengths", "maxviewnamelength", dkInteger, "30", &TBRNDatabaseSettings::maxviewnamelength, nullptr},
    {"namelengths", "maxconstraintnamelength", dkInteger, "30", &TBRNDatabaseSettings::maxconstraintnamelength, nullptr},
    {"supported", "enableindexes", dkSwitch, "1", &TBRNDatabaseSettings::enableindexes, nullptr},
    {"supported", "enablerefint", dkSwitch, "1", &TBRNDatabaseSettings::enablerefint, nullptr},
    {"supported", "enabledomains", dkSwitch, "1", &TBRNDatabaseSettings::enabledomains, nullptr},
    {"supported", "enabletriggers", dkSwitch, "0", &TBRNDatabaseSettings::enabletriggers, nullptr},
    {"supported", "enablesequences", dkSwitch, "0", &TBRNDatabaseSettings::enablesequences, nullptr},
    {"supported", "enableviews", dkSwitch, "0", &TBRNDatabaseSettings::enableviews, nullptr},
    {"supported", "enableprocedures", dkSwitch, "0", &TBRNDatabaseSettings::enableprocedures, nullptr},
    {"supported", "enablerules", dkSwitch, "0", &TBRNDatabaseSettings::enablerules, nullptr},
    {"supported", "enabletableoptions", dkSwitch, "1", &TBRNDatabaseSettings::enabletableoptions, nullptr},
    {"supported", "enableattributeoptions", dkSwitch, "0", &TBRNDatabaseSettings::enableattributeoptions, nullptr},
    {"supported", "enableindexoptions", dkSwitch, "0", &TBRNDatabaseSettings::enableindexoptions, nullptr},
    {"supported", "enableindexexpressions", dkSwitch, "0", &TBRNDatabaseSettings::enableindexexpressions, nullptr},
    {"supported", "enablerelationships", dkSwitch, "1", &TBRNDatabaseSettings::enablerelationships, nullptr},
    {"supported", "enablepkconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enablepkconstraintnames, nullptr},
    {"supported", "enablepkconstraintoptions", dkSwitch, "1", &TBRNDatabaseSettings::enablepkconstraintoptions, nullptr},
    {"supported", "enablefkconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enablefkconstraintnames, nullptr},
    {"supported", "enablefkconstraintoptions", dkSwitch, "0", &TBRNDatabaseSettings::enablefkconstraintoptions, nullptr},
    {"supported", "enableuniqueconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enableuniqueconstraintnames, nullptr},
    {"supported", "enableuniqueconstraintoptions", dkSwitch, "0", &TBRNDatabaseSettings::enableuniqueconstraintoptions, nullptr},
    {"supported", "enablechecktableconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enablechecktableconstraintnames, nullptr},
    {"supported", "enablechecktableconstraintoptions", dkSwitch, "0", &TBRNDatabaseSettings::enablechecktableconstraintoptions, nullptr},
    {"supported", "enablecheckcolumnconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enablecheckcolumnconstraintnames, nullptr},
    {"supported", "enablecheckcolumnconstraintoptions", dkSwitch, "0", &TBRNDatabaseSettings::enablecheckcolumnconstraintoptions, nullptr},
    {"supported", "enablenotnullconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enablenotnullconstraintnames, nullptr},
    {"supported", "enablenotnullconstraintoptions", dkSwitch, "0", &TBRNDatabaseSettings::enablenotnullconstraintoptions, nullptr},
    {"supported", "enabledefaultconstraintnames", dkSwitch, "1", &TBRNDatabaseSettings::enabledefaultconstraintnames, nullptr},
    {"supported", "enabledefaultconstraintoptions", dkSwitch, "0", &TBRNDatabaseSettings::enabledefaultconstraintoptions, nullptr},
    {"supported", "enabletableconstraints", dkSwitch, "1", &TBRNDatabaseSettings::enabletableconstraints, nullptr},
    {"supported", "enableschemas", dkSwitch, "0", &TBRNDatabaseSettings::enableschemas, nullptr},
    {"supported", "enablecolumncollate", dkSwitch, "0", &TBRNDatabaseSettings::enablecolumncollate, nullptr},
    {"supported", "enablebeginendtablescripts", dkSwitch, "1", &TBRNDatabaseSettings::enablebeginendtablescripts, nullptr},
    {"supported", "enablebeginendscripts", dkSwitch, "1", &TBRNDatabaseSettings::enablebeginendscripts, nullptr},
    {"supported", "enableupdatedatabase", dkSwitch, "0", &TBRNDatabaseSettings::enableupdatedatabase, nullptr},
    {"supported", "enableupdatemodel", dkSwitch, "0", &TBRNDatabaseSettings::enableupdatemodel, nullptr},
    {"supported", "enabletablecomments", dkSwitch, "0", &TBRNDatabaseSettings::enabletablecomments, nullptr},
    {"supported", "enablecolumncomments", dkSwitch, "0", &TBRNDatabaseSettings::enablecolumncomments, nullptr},
    {"supported", "enablesequencecomments", dkSwitch, "0", &TBRNDatabaseSettings::enablesequencecomments, nullptr},
    {"supported", "enableprocedurecomments", dkSwitch, "0", &TBRNDatabaseSettings::enableprocedurecomments, nullptr},
    {"supported", "enablerulecomments", dkSwitch, "0", &TBRNDatabaseSettings::enablerulecomments, nullptr},
    {"supported", "enableviewcomments", dkSwitch, "0", &TBRNDatabaseSettings::enableviewcomments, nullptr},
    {"supported", "pkclustering", dkChoiceText, "", &TBRNDatabaseSettings::pkclusteringText, &TBRNDatabaseSettings::pkclustering},
    {"indexes", "idxordercodes", dkChoiceText, ";ASC;DESC", &TBRNDatabaseSettings::idxordercodesText, &TBRNDatabaseSettings::idxordercodes},
    {"indexes", "idxcolumnordercodes", dkChoiceText, "", &TBRNDatabaseSettings::idxcolumnordercodesText, &TBRNDatabaseSettings::idxcolumnordercodes},
    {"indexes", "idxtypecodes", dkChoiceText, ";UNIQUE", &TBRNDatabaseSettings::idxtypecodesText, &TBRNDatabaseSettings::idxtypecodes},
    {"indexes", "idxcasecodes", dkChoiceText, "", &TBRNDatabaseSettings::idxcasecodesText, &TBRNDatabaseSettings::idxcasecodes},
    {"indexes", "idxcompressioncodes", dkChoiceText, "", &TBRNDatabaseSettings::idxcompressioncodesText, &TBRNDatabaseSettings::idxcompressioncodes},
    {"indexes", "idxclustering", dkChoiceText, "", &TBRNDatabaseSettings::idxclusteringText, &TBRNDatabaseSettings::idxclustering},
    {"schemas", "schemalabel", dkTextBlankDefault, "Schema", &TBRNDatabaseSettings::schemalabel, nullptr},
    {"schemas", "schemaslabel", dkTextBlankDefault, "Schemas", &TBRNDatabaseSettings::schemaslabel, nullptr},
    {"sequences", "seqlabel", dkText, "Sequence", &TBRNDatabaseSettings::seqlabel, nullptr},
    {"sequences", "seqslabel", dkText, "Sequences", &TBRNDatabaseSettings::seqslabel, nullptr},
    {"sequences", "EnableSeqIncrement", dkSwitch, "1", &TBRNDatabaseSettings::EnableSeqIncrement, nullptr},
    {"sequences", "EnableSeqMin", dkSwitch, "1", &TBRNDatabaseSettings::EnableSeqMin, nullptr},
    {"sequences", "EnableSeqMax", dkSwitch, "1", &TBRNDatabaseSettings::EnableSeqMax, nullptr},
    {"sequences", "EnableSeqCache", dkSwitch, "1", &TBRNDatabaseSettings::EnableSeqCache, nullptr},
    {"sequences", "EnableSeqIntegerType", dkSwitch, "1", &TBRNDatabaseSettings::EnableSeqIntegerType, nullptr},
    {"sequences", "seqcyclecodes", dkList, "", &TBRNDatabaseSettings::seqcyclecodes, nullptr},
    {"sequences", "seqordercodes", dkList, "", &TBRNDatabaseSettings::seqordercodes, nullptr},
    {"sequences", "seqcachecodes", dkList, "", &TBRNDatabaseSettings::seqcachecodes, nullptr},
    {"sequences", "seqintegertypes", dkList, "", &TBRNDatabaseSettings::seqintegertypes, nullptr},
    {"rules", "ruletypes", dkList, "", &TBRNDatabaseSettings::ruletypes, nullptr},
    {"triggers", "autonumbertriggertemplate", dkLineBreakText, "", &TBRNDatabaseSettings::autonumbertriggertemplate, nullptr},
    {"autonumber", "autoinclabel", dkText, "Identity", &TBRNDatabaseSettings::autoinclabel, nullptr},
    {"autonumber", "simulateautonumber", dkByte, "0", &TBRNDatabaseSettings::simulateautonumber, nullptr},
    {"autonumber", "autonumberdefaulttemplate", dkLineBreakText, "", &TBRNDatabaseSettings::autonumberdefaulttemplate, nullptr},
    {"refint", "refintondelete", dkRefIntRules, "RCND", &TBRNDatabaseSettings::refintondelete, nullptr},
    {"refint", "refintonupdate", dkRefIntRules, "", &TBRNDatabaseSettings::refintonupdate, nullptr},
    {"sqlcommands", "SQLCreateTable", dkText, "", &TBRNDatabaseSettings::SQLCreateTable, nullptr},
    {"sqlcommands", "SQLCreateColumn", dkText, "", &TBRNDatabaseSettings::SQLCreateColumn, nullptr},
    {"sqlcommands", "SQLCreateIndex", dkText, "", &TBRNDatabaseSettings::SQLCreateIndex, nullptr},
    {"sqlcommands", "SQLCreateUniqueConstraint", dkText, "", &TBRNDatabaseSettings::SQLCreateUniqueConstraint, nullptr},
    {"sqlcommands", "SQLCreatePKConstraint", dkText, "", &TBRNDatabaseSettings::SQLCreatePKConstraint, nullptr},
    {"sqlcommands", "SQLCreateFKConstraint", dkText, "", &TBRNDatabaseSettings::SQLCreateFKConstraint, nullptr},
    {"sqlcommands", "SQLCreateDefaultConstraint", dkText, "", &TBRNDatabaseSettings::SQLCreateDefaultConstraint, nullptr},
    {"sqlcommands", "SQLCreateNotNullConstraint", dkText, "", &TBRNDatabaseSettings::SQLCreateNotNullConstraint, nullptr},
    {"sqlcommands", "SQLCreateCheckConstraint", dkText, "", &TBRNDatabaseSettings::SQLCreateCheckConstraint, nullptr},
    {"sqlcommands", "SQLIndexColumn", dkText, "", &TBRNDatabaseSettings::SQLIndexColumn, nullptr},
    {"sqlcommands", "SQLCreateDomain", dkText, "", &TBRNDatabaseSettings::SQLCreateDomain, nullptr},
    {"sqlcommands", "SQLCreateType", dkText, "", &TBRNDatabaseSettings::SQLCreateType, nullptr},
    {"sqlcommands", "SQLCreateTrigger", dkText, "", &TBRNDatabaseSettings::SQLCreateTrigger, nullptr},
    {"sqlcommands", "SQLCreateSequence", dkText, "", &TBRNDatabaseSettings::SQLCreateSequence, nullptr},
    {"sqlcommands", "SQLCreateProcedure", dkText, "", &TBRNDatabaseSettings::SQLCreateProcedure, nullptr},
    {"sqlcommands", "SQLCreateView", dkText, "", &TBRNDatabaseSettings::SQLCreateView, nullptr},
    {"sqlcommands", "SQLCreateRule", dkText, "", &TBRNDatabaseSettings::SQLCreateRule, nullptr},
    {"sqlcommands", "SQLCreateTempTable", dkText, "", &TBRNDatabaseSettings::SQLCreateTempTable, nullptr},
    {"sqlcommands", "SQLBeforeInsertData", dkText, "", &TBRNDatabaseSettings::SQLBeforeInsertData, nullptr},
    {"sqlcommands", "SQLAfterInsertData", dkText, "", &TBRNDatabaseSettings::SQLAfterInsertData, nullptr},
    {"sqlcommands", "SQLCopyData", dkText, "", &TBRNDatabaseSettings::SQLCopyData, nullptr},
    {"sqlcommands", "SQLCreateTempTableColumn", dkText, "", &TBRNDatabaseSettings::SQLCreateTempTableColumn, nullptr},
    {"sqlcommands", "SQLDropTable", dkText, "", &TBRNDatabaseSettings::SQLDropTable, nullptr},
    {"sqlcommands", "SQLDropColumn", dkText, "", &TBRNDatabaseSettings::SQLDropColumn, nullptr},
    {"sqlcommands", "SQLDropConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropConstraint, nullptr},
    {"sqlcommands", "SQLDropPKConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropPKConstraint, nullptr},
    {"sqlcommands", "SQLDropFKConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropFKConstraint, nullptr},
    {"sqlcommands", "SQLDropUniqueConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropUniqueConstraint, nullptr},
    {"sqlcommands", "SQLDropCheckConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropCheckConstraint, nullptr},
    {"sqlcommands", "SQLDropNotNullConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropNotNullConstraint, nullptr},
    {"sqlcommands", "SQLDropDefaultConstraint", dkText, "", &TBRNDatabaseSettings::SQLDropDefaultConstraint, nullptr},
    {"sqlcommands", "SQLDropIndex", dkText, "", &TBRNDatabaseSettings::SQLDropIndex, nullptr},
    {"sqlcommands", "SQLDropDomain", dkText, "", &TBRNDatabaseSettings::SQLDropDomain, nullptr},
    {"sqlcommands", "SQLDropType", dkText, "", &TBRNDatabaseSettings::SQLDropType, nullptr},
    {"sqlcommands", "SQLDropTrigger", dkText, "", &TBRNDatabaseSettings::SQLDropTrigger, nullptr},
    {"sqlcommands", "SQLDropSequence", dkText, "", &TBRNDatabaseSettings::SQLDropSequence, nullptr},
    {"sqlcommands", "SQLDropProcedure", dkText, "", &TBRNDatabaseSettings::SQLDropProcedure, nullptr},
    {"sqlcommands", "SQLDropRule", dkText, "", &TBRNDatabaseSettings::SQLDropRule, nullptr},
    {"sqlcommands", "SQLDropView", dkText, "", &TBRNDatabaseSettings::SQLDropView, nullptr},
    {"sqlcommands", "SQLDropTableComment", dkText, "", &TBRNDatabaseSettings::SQLDropTableComment, nullptr},
    {"sqlcommands", "SQLDropColumnComment", dkText, "", &TBRNDatabaseSettings::SQLDropColumnComment, nullptr},
    {"sqlcommands", "SQLAddColumn", dkText, "", &TBRNDatabaseSettings::SQLAddColumn, nullptr},
    {"sqlcommands", "SQLAddCheckConstraint", dkText, "", &TBRNDatabaseSettings::SQLAddCheckConstraint, nullptr},
    {"sqlcommands", "SQLAddUniqueConstraint", dkText, "", &TBRNDatabaseSettings::SQLAddUniqueConstraint, nullptr},
    {"sqlcommands", "SQLAddPKConstraint", dkText, "", &TBRNDatabaseSettings::SQLAddPKConstraint, nullptr},
    {"sqlcommands", "SQLAddFKConstraint", dkText, "", &TBRNDatabaseSettings::SQLAddFKConstraint, nullptr},
    {"sqlcommands", "SQLAddDefaultConstraint", dkText, "", &TBRNDatabaseSettings::SQLAddDefaultConstraint, nullptr},
    {"sqlcommands", "SQLAddNotNullConstraint", dkText, "", &TBRNDatabaseSettings::SQLAddNotNullConstraint, nullptr},
    {"sqlcommands", "SQLAddColumnComment", dkText, "", &TBRNDatabaseSettings::SQLAddColumnComment, nullptr},
    {"sqlcommands", "SQLAddTableComment", dkText, "", &TBRNDatabaseSettings::SQLAddTableComment, nullptr},
    {"sqlcommands", "SQLAddViewComment", dkText, "", &TBRNDatabaseSettings::SQLAddViewComment, nullptr},
    {"sqlcommands", "SQLAddProcedureComment", dkText, "", &TBRNDatabaseSettings::SQLAddProcedureComment, nullptr},
    {"sqlcommands", "SQLAddSequenceComment", dkText, "", &TBRNDatabaseSettings::SQLAddSequenceComment, nullptr},
    {"sqlcommands", "SQLAddRuleComment", dkText, "", &TBRNDatabaseSettings::SQLAddRuleComment, nullptr},
    {"sqlcommands", "SQLModifyColumnDataType", dkText, "", &TBRNDatabaseSettings::SQLModifyColumnDataType, nullptr},
    {"sqlcommands", "SQLModifyPosition", dkText, "", &TBRNDatabaseSettings::SQLModifyPosition, nullptr},
    {"sqlcommands", "SQLModifyColumn", dkText, "", &TBRNDatabaseSettings::SQLModifyColumn, nullptr},
    {"sqlcommands", "SQLModifyColumnSetDefault", dkText, "", &TBRNDatabaseSettings::SQLModifyColumnSetDefault, nullptr},
    {"sqlcommands", "SQLModifyColumnDropDefault", dkText, "", &TBRNDatabaseSettings::SQLModifyColumnDropDefault, nullptr},
    {"sqlcommands", "SQLModifyColumnSetNotNull", dkText, "", &TBRNDatabaseSettings::SQLModifyColumnSetNotNull, nullptr},
    {"sqlcommands", "SQLModifyColumnDropNotNull", dkText, "", &TBRNDatabaseSettings::SQLModifyColumnDropNotNull, nullptr},
    {"sqlcommands", "SQLModifyDomainDataType", dkText, "", &TBRNDatabaseSettings::SQLModifyDomainDataType, nullptr},
    {"sqlcommands", "SQLModifyDomainSetDefault", dkText, "", &TBRNDatabaseSettings::SQLModifyDomainSetDefault, nullptr},
    {"sqlcommands", "SQLModifyDomainDropDefault", dkText, "", &TBRNDatabaseSettings::SQLModifyDomainDropDefault, nullptr},
    {"sqlcommands", "SQLModifyDomainDropCheck", dkText, "", &TBRNDatabaseSettings::SQLModifyDomainDropCheck, nullptr},
    {"sqlcommands", "SQLModifyDomainAddCheck", dkText, "", &TBRNDatabaseSettings::SQLModifyDomainAddCheck, nullptr},
    {"sqlcommands", "SQLRenameTable", dkText, "", &TBRNDatabaseSettings::SQLRenameTable, nullptr},
    {"sqlcommands", "SQLRenameColumn", dkText, "", &TBRNDatabaseSettings::SQLRenameColumn, nullptr},
    {"sqlcommands", "SQLRenameDomain", dkText, "", &TBRNDatabaseSettings::SQLRenameDomain, nullptr},
    {"sqlcommands", "SQLModifyColumnComment", dkText, "", &TBRNDatabaseSettings::SQLModifyColumnComment, nullptr},
    {"sqlcommands", "SQLModifyTableComment", dkText, "", &TBRNDatabaseSettings::SQLModifyTableComment, nullptr},
    {"sqlcommands", "SQLModifyViewComment", dkText, "", &TBRNDatabaseSettings::SQLModifyViewComment, nullptr},
    {"sqlcommands", "SQLModifyProcedureComment", dkText, "", &TBRNDatabaseSettings::SQLModifyProcedureComment, nullptr},
    {"sqlcommands", "SQLModifySequenceComment", dkText, "", &TBRNDatabaseSettings::SQLModifySequenceComment, nullptr},
    {"sqlcommands", "SQLModifyRuleComment", dkText, "", &TBRNDatabaseSettings::SQLModifyRuleComment, nullptr},
    {"sqlcommands", "SQLEnableTrigger", dkText, "", &TBRNDatabaseSettings::SQLEnableTrigger, nullptr},
    {"sqlcommands", "SQLDisableTrigger", dkText, "", &TBRNDatabaseSettings::SQLDisableTrigger, nullptr},
    {"sqlcommands", "SQLAddSchema", dkText, "", &TBRNDatabaseSettings::SQLAddSchema, nullptr},
    {"sqlcommands", "SQLEnableFKConstraint", dkText, "", &TBRNDatabaseSettings::SQLEnableFKConstraint, nullptr},
    {"sqlcommands", "SQLDisableFKConstraint", dkText, "", &TBRNDatabaseSettings::SQLDisableFKConstraint, nullptr},
    {"sqlcommands", "SQLEnableFKConstraints", dkText, "", &TBRNDatabaseSettings::SQLEnableFKConstraints, nullptr},
    {"sqlcommands", "SQLDisableFKConstraints", dkText, "", &TBRNDatabaseSettings::SQLDisableFKConstraints, nullptr},
    {"sqlcommands", "SQLEnablePKConstraint", dkText, "", &TBRNDatabaseSettings::SQLEnablePKConstraint, nullptr},
    {"sqlcommands", "SQLDisablePKConstraint", dkText, "", &TBRNDatabaseSettings::SQLDisablePKConstraint, nullptr},
    {"sqlcommands", "SQLEnablePKConstraints", dkText, "", &TBRNDatabaseSettings::SQLEnablePKConstraints, nullptr},
    {"sqlcommands", "SQLDisablePKConstraints", dkText, "", &TBRNDatabaseSettings::SQLDisablePKConstraints, nullptr},
    {"sqlcommands", "SQLEnableUniqueConstraint", dkText, "", &TBRNDatabaseSettings::SQLEnableUniqueConstraint, nullptr},
    {"sqlcommands", "SQLDisableUniqueConstraint", dkText, "", &TBRNDatabaseSettings::SQLDisableUniqueConstraint, nullptr},
    {"sqlcommands", "SQLEnableUniqueConstraints", dkText, "", &TBRNDatabaseSettings::SQLEnableUniqueConstraints, nullptr},
    {"sqlcommands", "SQLDisableUniqueConstraints", dkText, "", &TBRNDatabaseSettings::SQLDisableUniqueConstraints, nullptr},
    {"sqlcommands", "SQLEnableCheckConstraint", dkText, "", &TBRNDatabaseSettings::SQLEnableCheckConstraint, nullptr},
    {"sqlcommands", "SQLDisableCheckConstraint", dkText, "", &TBRNDatabaseSettings::SQLDisableCheckConstraint, nullptr},
    {"sqlcommands", "SQLEnableCheckConstraints", dkText, "", &TBRNDatabaseSettings::SQLEnableCheckConstraints, nullptr},
    {"sqlcommands", "SQLDisableCheckConstraints", dkText, "", &TBRNDatabaseSettings::SQLDisableCheckConstraints, nullptr},
    {"sqlcommands", "SQLStartTransAction", dkText, "", &TBRNDatabaseSettings::SQLStartTransAction, nullptr},
    {"sqlcommands", "SQLEndTransAction", dkText, "", &TBRNDatabaseSettings::SQLEndTransAction, nullptr},
    };
    return keys;
}

// Searches the table from the top, ignoring case in both names. The result points into the static
// table and so stays valid; it is null for a pair the table does not hold.
const TDefinitionKey* TBRNDatabaseSettings::FindDefinitionKey(const QString& section, const QString& key)
{
    for (const TDefinitionKey& k : DefinitionKeys())
        if (section.compare(QLatin1String(k.Section), Qt::CaseInsensitive) == 0
            && key.compare(QLatin1String(k.Key), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Loading and saving

void TBRNDatabaseSettings::ClearLists()
{
    // Empties whatever loading would otherwise add to, so that loading the same object twice does
    // not double its entries. Texts, numbers and switches are left alone, because loading assigns
    // every one of them.
    REDBParams.Clear();
    FEDBParams.Clear();
    MODDBParams.Clear();
    for (const TDefinitionKey& k : DefinitionKeys()) {
        if (k.ListMember)
            (this->*k.ListMember).clear();
        // A row can own a list in two ways: ListMember is derived from a choice text, while a
        // dkList row has the list itself as its Member. get_if gives null for members of other
        // types, which are passed over.
        if (auto list = std::get_if<QStringList TBRNDatabaseSettings::*>(&k.Member))
            (this->**list).clear();
    }
    ReservedWords.clear();
    DefaultValueKeywords.clear();
    Keywords.clear();
}

namespace {

// Where a definition file holds what no definition file holds: a section or
// a key of no definition (line and what was expected there), or, in a file
// written whole (its [general] section complete as written by the program),
// an end inside a section or before the last one: what a file cut short at a
// line end leaves. A file of only the keys that differ (a few keys of
// [general]) is not asked for more. "" for a sound file.
QString dbset_StructureDamage(const TIniFile& ini, const std::vector<TDefinitionKey>& keys)
{
    // The sections in their order in a whole file, each with its keys in order.
    struct TSectionKeys {
        // Name keeps the table's spelling for the messages; the keys are case-folded so that they
        // can be compared with the folded names from the file.
        QString Name;
        QStringList Keys;
    };
    std::vector<TSectionKeys> sections;
    QHash<QString, int> sectionIndex;
    for (const TDefinitionKey& k : keys) {
        // A section gets its index where it first appears in the table, so [general] is 0 and
        // [sqlcommands] is the last one. The checks below rely on both ends of this order.
        const QString name = QString::fromLatin1(k.Section).toCaseFolded();
        auto it = sectionIndex.constFind(name);
        if (it == sectionIndex.cend()) {
            it = sectionIndex.insert(name, int(sections.size()));
            sections.push_back({QString::fromLatin1(k.Section), {}});
        }
        sections[size_t(*it)].Keys.append(QString::fromLatin1(k.Key).toCaseFolded());
    }
    // Both vectors run parallel to sections: the known keys met in each section, and the line of
    // its first header, where 0 means that the section was not met.
    std::vector<QSet<QString>> present(sections.size());
    std::vector<int> headerLine(sections.size(), 0);
    int lastSection = -1;   // the section of the file's last header
    int lastKeyLine = 0;
    QString damage;
    // The entries are visited in file order, and an empty key stands for a section header. The
    // first damage is kept; for the remaining entries the callback returns at once.
    ini.ForEachEntry([&](int line, QStringView section, QStringView key) {
        if (!damage.isEmpty())
            return;
        const auto it = sectionIndex.constFind(section.toString().toCaseFolded());
        if (key.isEmpty()) {
            if (it == sectionIndex.cend()) {
                damage = QStringLiteral("line %1: \"[%2]\" is not a section of a definition").arg(line).arg(section);
                return;
            }
            // When a section occurs twice, its last header decides where the file ends, while
            // headerLine keeps the first.
            lastSection = *it;
            if (headerLine[size_t(*it)] == 0)
                headerLine[size_t(*it)] = line;
            return;
        }
        if (it == sectionIndex.cend())
            return;   // reported at its header
        const TSectionKeys& known = sections[size_t(*it)];
        const QString name = key.toString().toCaseFolded();
        if (!known.Keys.contains(name)) {
            damage = QStringLiteral("line %1: \"%2\" is not a key of section [%3]").arg(line).arg(key).arg(known.Name);
            return;
        }
        present[size_t(*it)].insert(name);
        lastKeyLine = line;
    });
    // An unknown section or key counts as damage in every file, however few keys it holds. What
    // follows only looks for a missing end.
    if (!damage.isEmpty() || sections.empty())
        return damage;
    // Only a file written whole is asked to hold the rest.
    if (present[0].size() + 3 < sections[0].Keys.size() || lastSection < 0)
        return QString();
    // From here on the file counts as whole: of the 14 keys of [general], 11 are enough, while
    // with 10 or fewer the function has returned above. The end is the line of the last key or of
    // the last header, whichever is further down.
    const int end = std::max(lastKeyLine, headerLine[size_t(lastSection)]);
    const TSectionKeys& last = sections[size_t(lastSection)];
    const QSet<QString>& held = present[size_t(lastSection)];
    // The keys after the last one the final section holds.
    int after = -1;
    // This leaves the table position of the last key held, or -1 when there is none. Gaps before
    // it are accepted and only a missing tail is damage: if a section has the keys a, b, c, d and
    // the file holds a and c, after is 2 and d is reported as expected next.
    for (int i = 0; i < last.Keys.size(); ++i)
        if (held.contains(last.Keys[i]))
            after = i;
    // An empty final section is reported here only if it is the last one of the table and its
    // header is the last non-blank line. If sections should still follow, the loop below reports
    // the first one missing instead.
    if (held.isEmpty() && end == ini.LastNonBlankLine() && lastSection + 1 == int(sections.size()) && !last.Keys.isEmpty())
        return QStringLiteral("the file ends at line %1 right after the header of section [%2]; expected its key \"%3\"")
            .arg(end)
            .arg(last.Name, last.Keys[0]);
    if (!held.isEmpty() && after + 1 < last.Keys.size())
        return QStringLiteral("the file ends at line %1 inside section [%2]; expected the key \"%3\" next")
            .arg(end)
            .arg(last.Name, last.Keys[after + 1]);
    // Only sections that belong after the final one are asked for. One that is missing earlier in
    // the order passes, because a file that was cut short loses its end and not its middle.
    for (size_t i = size_t(lastSection) + 1; i < sections.size(); ++i)
        if (headerLine[i] == 0)
            return QStringLiteral("the file ends at line %1 after section [%2]; expected section [%3] next")
                .arg(end)
                .arg(last.Name, sections[i].Name);
    return QString();
}

} // namespace

void TBRNDatabaseSettings::LoadDefinition()
{
    // The lists are emptied before the file is even looked for. If the load then raises, they are
    // empty, while texts, numbers and switches still have their earlier values.
    ClearLists();
    Damage.clear();
    const QString path = FindTargetFile(ID, QStringLiteral(".def"));
    // The value of every key as the file holds it (none: the key is absent),
    // in key order. A definition read before and not changed since is not
    // parsed again.
    struct KeyValues {
        // Values[i] belongs to row i of DefinitionKeys. An absent key and an empty value are
        // different things: the first takes the row's default, while the second stays empty for a
        // plain text.
        std::vector<std::optional<QString>> Values;
        QString Damage;
    };
    static TDefinitionFileCache<KeyValues> cache;
    const QByteArray stamp = DefinitionFileStamp(path);
    KeyValues read;
    std::vector<std::optional<QString>>& values = read.Values;
    // A hit fills both the values and the damage text, so a damaged file is reported as damaged
    // again without being parsed. A miss produces both below and stores them together.
    if (!cache.Find(path, stamp, read)) {
        TIniFile ini;
        // The exception leaves before anything is stored, so a failed read is not remembered and
        // the next load tries the file again.
        if (path.isEmpty() || !ini.LoadFromFile(path))
            throw EDatabaseDefinitionError(QString::fromLatin1(dbset_NotFound).arg(ID));
        read.Damage = ini.Damage();
        // What the INI reader itself found takes precedence; the structure is examined only when
        // the reader reports nothing. The path is then put in front of either text, so the message
        // names the file.
        if (read.Damage.isEmpty())
            read.Damage = dbset_StructureDamage(ini, DefinitionKeys());
        if (!read.Damage.isEmpty())
            read.Damage = QStringLiteral("in \"%1\", %2").arg(QDir::toNativeSeparators(path), read.Damage);
        values.reserve(DefinitionKeys().size());
        for (const TDefinitionKey& k : DefinitionKeys()) {
            const QString section = QLatin1String(k.Section);
            const QString key = QLatin1String(k.Key);
            // The presence of the key is asked separately, because ReadString with an empty
            // default gives the same result for an absent key and for an empty value.
            if (ini.ValueExists(section, key))
                values.emplace_back(ini.ReadString(section, key, QString()));
            else
                values.emplace_back();
        }
        cache.Store(path, stamp, read);
    }
    Damage = read.Damage;
    // As TIniFile reads a string, an integer and a switch.
    struct {
        // Points at the value of the key in hand and is moved on by the loop below before each
        // read. The section and key arguments are not used; they keep the calls in the switch in
        // the shape of the INI reader's own.
        const std::optional<QString>* Value = nullptr;
        QString ReadString(const QString&, const QString&, const QString& def) const { return *Value ? **Value : def; }
        int ReadInteger(const QString&, const QString&, int def) const
        {
            int v = 0;
            // Text that is not a number is treated like an absent key: maxtablenamelength=abc
            // loads as its default, 30.
            return *Value && TIniFile::ParseInteger(**Value, &v) ? v : def;
        }
        // A switch is read as a number, where 0 is off and any other number is on. A word such as
        // "yes" is no number and gives the default.
        bool ReadBool(const QString& s, const QString& k, bool def) const { return ReadInteger(s, k, def ? 1 : 0) != 0; }
    } ini;

    // The set belongs to this load alone. It holds key names without their section, which is
    // enough because no key name occurs twice in the table.
    MissingKeys.clear();
    size_t index = 0;
    for (const TDefinitionKey& k : DefinitionKeys()) {
        const QString section;
        const QString key = QLatin1String(k.Key);
        const QString def = QString::fromLatin1(k.Default);
        // index advances in step with the table. The values were gathered in the same order,
        // whether just now or by the load that filled the cache.
        ini.Value = &values[index++];
        if (!ini.Value->has_value())
            MissingKeys.insert(key.toCaseFolded());
        switch (k.Type) {
        case dkText:
        case dkParameterText:
            this->*std::get<QString TBRNDatabaseSettings::*>(k.Member) = ini.ReadString(section, key, def);
            break;
        // Unlike dkText, a key that is present but blank gets the default as well, so
        // "schemalabel=" still loads as "Schema" and the label is not left blank.
        case dkTextBlankDefault: {
            const QString value = ini.ReadString(section, key, def);
            this->*std::get<QString TBRNDatabaseSettings::*>(k.Member) = value.trimmed().isEmpty() ? def : value;
            break;
        }
        case dkLineBreakText:
            this->*std::get<QString TBRNDatabaseSettings::*>(k.Member) =
                dbset_DecodeLineBreaks(ini.ReadString(section, key, def));
            break;
        // Only the text is taken here. The list that belongs to it is cut after the loop.
        case dkChoiceText:
            this->*std::get<QString TBRNDatabaseSettings::*>(k.Member) = ini.ReadString(section, key, def);
            break;
        case dkSwitch:
            this->*std::get<bool TBRNDatabaseSettings::*>(k.Member) = ini.ReadBool(section, key, def == QLatin1String("1"));
            break;
        case dkInteger:
            this->*std::get<int TBRNDatabaseSettings::*>(k.Member) = ini.ReadInteger(section, key, def.toInt());
            break;
        case dkByte:
            // The cast keeps the value within 0 to 255 by wrapping round: 256 loads as 0, 257 as 1
            // and -1 as 255.
            this->*std::get<int TBRNDatabaseSettings::*>(k.Member) = int(quint8(ini.ReadInteger(section, key, def.toInt())));
            break;
        case dkList:
            this->*std::get<QStringList TBRNDatabaseSettings::*>(k.Member) = dbset_CutList(ini.ReadString(section, key, def));
            break;
        case dkCaseMode:
            this->*std::get<int TBRNDatabaseSettings::*>(k.Member) = CaseModeFromText(ini.ReadString(section, key, def));
            break;
        case dkPrefixKinds:
            this->*std::get<unsigned TBRNDatabaseSettings::*>(k.Member) = PrefixKindsFromText(ini.ReadString(section, key, def));
            break;
        case dkRefIntRules:
            this->*std::get<unsigned TBRNDatabaseSettings::*>(k.Member) = RefIntRulesFromText(ini.ReadString(section, key, def));
            break;
        }
    }

    // Stands after the loop because it needs the target type and MissingKeys of this load. For an
    // SQL target the flag starts as true and falls with the first [sqlcommands] key found in the
    // file, even one with an empty value. For other targets it is false from the start.
    NoStatements = GetTargetType() == ttSQL;
    for (const TDefinitionKey& k : DefinitionKeys())
        if (NoStatements && qstrcmp(k.Section, "sqlcommands") == 0
            && !MissingKeys.contains(QString::fromLatin1(k.Key).toCaseFolded()))
            NoStatements = false;

    // The import parameters may contain choice groups with a ";" inside, which a plain cut would
    // tear apart, so they are expanded into lines first. redbparams itself keeps the text as read,
    // because saving writes that text.
    QStringList lines;
    ExpandParameterGroups(redbparams, lines);
    REDBParams.LoadFromStrings(lines);
    // Empty pieces (a trailing ";") name no parameter.
    for (const QString& piece : dbset_CutList(fedbparams))
        if (!piece.isEmpty())
            FEDBParams.LoadFromStrings(QStringList(piece));
    // The pieces are loaded one at a time into the same list, which therefore has to start empty;
    // ClearLists has seen to that.
    for (const QString& piece : dbset_CutList(moddbparams))
        if (!piece.isEmpty())
            MODDBParams.LoadFromStrings(QStringList(piece));

    // Done once all texts are in place. The text remains the master: KeyValueText writes the text
    // and not the list, so a change made only to the list does not reach the file.
    for (const TDefinitionKey& k : DefinitionKeys())
        if (k.ListMember)
            this->*k.ListMember = dbset_CutList(this->*std::get<QString TBRNDatabaseSettings::*>(k.Member));

    // The word files come last because the definition itself supplies their names.
    LoadReservedWords();
    LoadKeywords();
}

// Turns what LoadDefinition has only noted into an exception, for callers about to make a script.
// The two messages cover different files. A file of a few [general] keys passes the structure
// check without having any statements, and for an SQL target NoStatements catches it. A damage
// text is raised whatever the target type is.
void TBRNDatabaseSettings::CheckUndamaged() const
{
    if (Damage.isEmpty() && NoStatements)
        throw EDatabaseDefinitionError(
            QStringLiteral("The definition \"%1\" holds none of the statements of section [sqlcommands] (is the file "
                           "cut short?). No script is made from it until the file is mended.")
                .arg(ID));
    if (Damage.isEmpty())
        return;
    throw EDatabaseDefinitionError(QStringLiteral("The definition \"%1\" is damaged: %2 (is the file cut short?). "
                                                  "No script is made from it until the file is mended.")
                                       .arg(ID, Damage));
}

// Writes every key of the table, including those that equal their default. Damage, MissingKeys and
// NoStatements are not updated and go on describing the file as it was last loaded.
void TBRNDatabaseSettings::SaveDefinition()
{
    QString path = FindTargetFile(ID, QStringLiteral(".def"));
    if (path.isEmpty()) {
        // No file exists for this id yet, so a new one is named after it in the definitions
        // folder. The id becomes part of a path here, which is why it has to pass the check first.
        if (!IsValidTargetId(ID))
            throw EDatabaseDefinitionError(QString::fromLatin1(dbset_NotFound).arg(ID));
        path = GetDefinitionsFolder() + ID + QStringLiteral(".def");
    }
    // Lines that are no keys of ours (comments, other keys) stay in the file;
    // a file that exists but cannot be read is not replaced by a new one.
    TIniFile ini;
    QString error;
    if (QFileInfo::exists(path) && !ini.LoadFromFile(path, &error))
        throw EDatabaseDefinitionError(error);

    for (const TDefinitionKey& k : DefinitionKeys())
        ini.WriteString(QLatin1String(k.Section), QLatin1String(k.Key), KeyValueText(k));
    if (!ini.SaveToFile(path, &error))
        throw EDatabaseDefinitionError(error);
}

// The counterpart of the switch in LoadDefinition: each case gives the file text of a member in
// the form that loading expects. A new value type needs a case in both places.
QString TBRNDatabaseSettings::KeyValueText(const TDefinitionKey& k) const
{
    switch (k.Type) {
    case dkText:
    case dkTextBlankDefault:
    case dkChoiceText:
        return this->*std::get<QString TBRNDatabaseSettings::*>(k.Member);
    // Three rows share this type, so the member pointer tells them apart. Changes to the lists
    // FEDBParams and MODDBParams are therefore saved, whereas for the import set it is the text
    // redbparams that counts, not REDBParams.
    case dkParameterText:
        // The import set is written as it was read, so that its choice groups
        // survive; the other two as their settings text.
        if (std::get<QString TBRNDatabaseSettings::*>(k.Member) == &TBRNDatabaseSettings::fedbparams)
            return FEDBParams.GetAsText();
        if (std::get<QString TBRNDatabaseSettings::*>(k.Member) == &TBRNDatabaseSettings::moddbparams)
            return MODDBParams.GetAsText();
        return this->*std::get<QString TBRNDatabaseSettings::*>(k.Member);
    case dkLineBreakText:
        return dbset_EncodeLineBreaks(this->*std::get<QString TBRNDatabaseSettings::*>(k.Member));
    case dkSwitch:
        return BoolTo01(this->*std::get<bool TBRNDatabaseSettings::*>(k.Member));
    case dkInteger:
    case dkByte:
        return QString::number(this->*std::get<int TBRNDatabaseSettings::*>(k.Member));
    case dkList:
        return (this->*std::get<QStringList TBRNDatabaseSettings::*>(k.Member)).join(QLatin1Char(';'));
    case dkCaseMode: {
        const int mode = this->*std::get<int TBRNDatabaseSettings::*>(k.Member);
        const QStringList captions = CaseModeTexts();
        // A mode outside the known range is written as the first caption, so the index never runs
        // past the list.
        return mode >= 0 && mode < captions.size() ? captions.at(mode) : captions.at(0);
    }
    case dkPrefixKinds:
        return PrefixKindsToText(this->*std::get<unsigned TBRNDatabaseSettings::*>(k.Member));
    case dkRefIntRules:
        return RefIntRulesToText(this->*std::get<unsigned TBRNDatabaseSettings::*>(k.Member));
    }
    // No value type used in the table gets this far, as each has its own return above.
    return QString();
}

// A line that begins with "DEFAULT:" serves both lists. "DEFAULT:SYSDATE" goes into ReservedWords
// as it stands, and its rest after eight characters, "SYSDATE", into DefaultValueKeywords, whose
// words FormatDefaultLiteral leaves unquoted. Both lists are emptied first, so the method can also
// be called again on its own after reservedwordsfile has changed.
void TBRNDatabaseSettings::LoadReservedWords()
{
    ReservedWords.clear();
    DefaultValueKeywords.clear();
    const QStringList lines = dbset_LoadWordFile(reservedwordsfile);
    for (const QString& line : lines) {
        ReservedWords.append(line);
        if (line.left(8).compare(QLatin1String("DEFAULT:"), Qt::CaseInsensitive) == 0)
            DefaultValueKeywords.append(line.mid(8));
    }
}

// The assignment replaces the earlier words; without a usable file the list ends up empty.
void TBRNDatabaseSettings::LoadKeywords()
{
    Keywords = dbset_LoadWordFile(keywordsfile);
}

// ---------------------------------------------------------------------------
// Names and literals

QString TBRNDatabaseSettings::QuoteDDLName(const QString& name) const
{
    // DDL and DML statements have separate delimiter pairs, both empty unless the definition sets
    // them. This function and QuoteDMLName pass on a qualified name; the two Identifier functions
    // below pass on a single identifier.
    return QuoteQualifiedName(name, DELIMITERDDLBEGIN, DELIMITERDDLEND);
}

QString TBRNDatabaseSettings::QuoteDMLName(const QString& name) const
{
    return QuoteQualifiedName(name, DELIMITERDMLBEGIN, DELIMITERDMLEND);
}

QString TBRNDatabaseSettings::QuoteDDLIdentifier(const QString& name) const
{
    return QuoteIdentifier(name, DELIMITERDDLBEGIN, DELIMITERDDLEND);
}

QString TBRNDatabaseSettings::QuoteDMLIdentifier(const QString& name) const
{
    return QuoteIdentifier(name, DELIMITERDMLBEGIN, DELIMITERDMLEND);
}

// Neither of the unquoting functions looks at the target's own delimiters. They give the same
// result, and the two names only mirror the quoting side.
QString TBRNDatabaseSettings::UnquoteDDLName(const QString& name)
{
    return RemoveQuoteChars(name);
}

QString TBRNDatabaseSettings::UnquoteDMLName(const QString& name)
{
    return RemoveQuoteChars(name);
}

bool TBRNDatabaseSettings::CheckConstraintNamesEnabled() const
{
    return enablechecktableconstraintnames || enablecheckcolumnconstraintnames;
}

bool TBRNDatabaseSettings::ConstraintOptionsEnabled() const
{
    return enablepkconstraintoptions || enablefkconstraintoptions || enablenotnullconstraintoptions
        || enabledefaultconstraintoptions || enableuniqueconstraintoptions || enablechecktableconstraintoptions
        || enablecheckcolumnconstraintoptions;
}

bool TBRNDatabaseSettings::CommentsEnabled() const
{
    return enabletablecomments || enablecolumncomments || enablesequencecomments || enableprocedurecomments
        || enableviewcomments;
}

// Makes a string literal in the target's quote character, the first one of QUOTE. With ' as the
// quote, it's becomes 'it''s'. An empty value gives an empty text, or a bare pair of quotes when
// force is set.
QString TBRNDatabaseSettings::QuoteStringLiteral(const QString& value, bool force) const
{
    if (value.isEmpty() && !force)
        return QString();
    QString text = value;
    // An empty QUOTE would give no quote at all: the default quote stands in.
    const QChar quote = QUOTE.isEmpty() ? QLatin1Char('"') : QUOTE.at(0);
    // A literal already written in the target's quotes, every quote inside it
    // doubled (and no backslash escaping one where backslashes escape), is
    // taken as it stands: quoting it again would double its quotes once more.
    if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote)) {
        // The loop looks only at what lies between the first and the last character, and each
        // inner quote has to be the first of a pair, which ++i then steps over. 'a''b' passes and
        // is returned unchanged. 'a'b' fails at its middle quote, loses its outer quotes below and
        // comes out as 'a''b'.
        bool wellFormed = true;
        for (qsizetype i = 1; i < text.size() - 1 && wellFormed; ++i) {
            if (BACKSLASHESCAPES && text.at(i) == u'\\')
                wellFormed = false;
            else if (text.at(i) == quote) {
                // The bound keeps the closing quote from being counted as the second half of a
                // pair. In 'a'' the quote at index 2 has only the closing one behind it, so the
                // text is not well formed.
                if (i + 1 < text.size() - 1 && text.at(i + 1) == quote)
                    ++i;
                else
                    wellFormed = false;
            }
        }
        if (wellFormed)
            return text;
    }
    // A value already between quotes loses them first (a lone quote character
    // is a value of its own, not an empty quoted one).
    if (text.size() >= 2
        && ((text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
            || (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))))
        text = text.mid(1, text.size() - 2);
    // Where a backslash escapes, a single one would change the meaning of the character after it,
    // so each is doubled.
    if (BACKSLASHESCAPES)
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(quote, QString(2, quote));
    return quote + text + quote;
}

// Decides whether a default value goes into the script as it stands or as a quoted string. The
// tests run in a fixed order and the first match wins: brackets, type group, keyword, leading
// quote, expression. What matches none of them is quoted, so with ' as the quote a plain abc
// becomes 'abc'.
QString TBRNDatabaseSettings::FormatDefaultLiteral(const QString& value, int typeGroup) const
{
    // Brackets mark a text to be used raw: they are taken off and no other test is made, so [abc]
    // gives abc for every type group. The length test keeps a lone bracket from being taken for a
    // pair.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']')))
        return value.mid(1, value.size() - 2);
    if (typeGroup == 1 || typeGroup == 2)
        return value;
    if (IsReservedWord(value, DefaultValueKeywords))
        return value;
    // A leading quote of either kind marks a literal that was written out in full. Only the first
    // character is looked at, and the value is not converted to the target's own quote.
    if (value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"')))
        return value;
    // A call, a cast or a parenthesised term is evaluated by the server:
    // quoting it would store its text in every new row.
    if (IsDefaultExpression(value))
        return value;
    // Without force an empty default stays empty and does not turn into a literal for the empty
    // string.
    return QuoteStringLiteral(value, false);
}

// ---------------------------------------------------------------------------
// Free routines

namespace {

// The words of a list, case-folded, gathered once for the list most recently
// asked about on this thread (every name of a model check asks the same list).
// The copy shares the list's buffer and keeps it unchanged: a list changed
// since has a buffer of its own and is not taken for this one.
const QSet<QString>& dbset_FoldedWords(const QStringList& list)
{
    // Each thread has a slot of its own, so no lock is needed. There is only one slot: asking
    // about two lists in turn gathers the words anew each time, and the reference returned holds
    // the words of a list only until another list is asked about.
    thread_local QStringList held;
    thread_local QSet<QString> words;
    // Same buffer and same length mean the same list. An empty held list is always gathered again,
    // since empty lists need not have a buffer that tells them apart.
    if (held.constData() != list.constData() || held.size() != list.size() || held.isEmpty()) {
        held = list;
        words.clear();
        for (const QString& word : list)
            words.insert(word.toCaseFolded());
    }
    return words;
}

} // namespace

// Compares the text as a whole, ignoring case: "order by" is found if the list holds exactly that
// entry, but not if it holds only "order". IsReservedWord is the one that also looks at single
// words.
bool IsListedWord(const QString& text, const QStringList& list)
{
    return !text.trimmed().isEmpty() && !list.isEmpty() && dbset_FoldedWords(list).contains(text.toCaseFolded());
}

// True if the whole text or any single word in it is listed. With "select" in the list, "Select
// (x)" is reserved, while "selected" is not, because only complete words are compared.
bool IsReservedWord(const QString& text, const QStringList& list)
{
    if (text.trimmed().isEmpty() || list.isEmpty())
        return false;
    const QSet<QString>& words = dbset_FoldedWords(list);
    if (words.contains(text.toCaseFolded()))
        return true;
    // Only the words count, not the separators between them: a word list
    // holding an empty line must not make every text with a blank reserved.
    static const QStringList separators = {QStringLiteral(" "), QStringLiteral("("), QStringLiteral(")"),
                                           QStringLiteral("-")};
    QString rest = text.trimmed();
    QString separator;
    QString token;
    // Each call takes the next token and the separator after it off the front of rest, and the
    // loop ends when nothing is left. Neighbouring separators can yield an empty token, which is
    // not looked up.
    while (!rest.isEmpty()) {
        ExtractToken(rest, separators, separator, token);
        if (!token.isEmpty() && words.contains(token.toCaseFolded()))
            return true;
    }
    return false;
}

// Loads a complete definition to get at one value; the file cache spares repeated calls the
// parsing. An empty id gives an empty name, whereas an id without a readable definition raises
// from LoadDefinition.
QString GetTargetDriverName(const QString& id)
{
    if (id.isEmpty())
        return QString();
    TBRNDatabaseSettings settings;
    settings.ID = id;
    settings.LoadDefinition();
    return settings.drivername;
}

// Each letter sets one bit: R is 2, C is 4, N is 8 and D is 16, while bit 0 is always set. "RCND"
// gives 1 + 2 + 4 + 8 + 16 = 31 and an empty text gives 1. Only capital letters count; their order
// and any other characters make no difference.
unsigned RefIntRulesFromText(const QString& text)
{
    unsigned rules = 1u; // None
    if (text.contains(QLatin1Char('R'))) rules |= 1u << 1;
    if (text.contains(QLatin1Char('C'))) rules |= 1u << 2;
    if (text.contains(QLatin1Char('N'))) rules |= 1u << 3;
    if (text.contains(QLatin1Char('D'))) rules |= 1u << 4;
    return rules;
}

// Bit 0 has no letter, as RefIntRulesFromText sets it anyway. The letters come out in the fixed
// order R, C, N, D: 13, which is 1 + 4 + 8, becomes "CN" and is read back as 13.
QString RefIntRulesToText(unsigned rules)
{
    QString text;
    if (rules & (1u << 1)) text += QLatin1Char('R');
    if (rules & (1u << 2)) text += QLatin1Char('C');
    if (rules & (1u << 3)) text += QLatin1Char('N');
    if (rules & (1u << 4)) text += QLatin1Char('D');
    return text;
}

// Sets one bit per word, numbered by its kind: "Entity;View" gives 2 + 32768 = 32770. Case is
// ignored, a repeated word changes nothing, and a word missing from the table is passed over.
unsigned PrefixKindsFromText(const QString& text)
{
    unsigned kinds = 0;
    for (const QString& word : dbset_CutList(text))
        for (const dbset_PrefixWord& p : dbset_PrefixWords)
            if (word.compare(QLatin1String(p.Word), Qt::CaseInsensitive) == 0)
                kinds |= 1u << p.Kind;
    return kinds;
}

// Only kinds in the table can be written, so other bits are lost on the way to the file. 32770
// becomes "Entity;View", in table order and not in the order in which the words were once read.
QString PrefixKindsToText(unsigned kinds)
{
    QStringList words;
    for (const dbset_PrefixWord& p : dbset_PrefixWords)
        if (kinds & (1u << p.Kind))
            words.append(QLatin1String(p.Word));
    return words.join(QLatin1Char(';'));
}

// Cuts a parameter text into lines and opens up its choice groups.
// "host=x;mode=((A|B)(p=1;q=2|r=3))" yields host=x, then GRPmode=((A|B)(p=1;q=2|r=3)), mode=A,
// p=1, q=2 and r=3. The lines are added to those already in the caller's list.
void ExpandParameterGroups(const QString& text, QStringList& lines)
{
    // Set the choice groups aside so that the ";" inside them cuts nothing.
    QStringList groups;
    QString masked;
    QString rest = text;
    for (;;) {
        const qsizetype open = rest.indexOf(QLatin1String("(("));
        const qsizetype close = rest.indexOf(QLatin1String("))"));
        // Without another complete group the rest is kept as plain text. A "))" that stands before
        // the next "((" ends the search as well.
        if (open < 0 || close < 0 || close < open)
            break;
        // The group is replaced by a single character from Unicode's private use area, U+E000 plus
        // the group's number. The cut at ";" thus sees one ordinary character, and the number
        // leads back to the text set aside.
        masked += rest.left(open) + QChar(char16_t(0xE000 + groups.size()));
        groups.append(rest.mid(open, close + 2 - open));
        rest = rest.mid(close + 2);
    }
    masked += rest;

    // Puts the original group texts back into one item. The item is passed by value, so the masked
    // form stays available to the caller.
    auto unmask = [&groups](QString item) {
        for (int i = 0; i < groups.size(); ++i)
            item.replace(QChar(char16_t(0xE000 + i)), groups.at(i));
        return item;
    };

    for (const QString& maskedItem : dbset_CutList(masked)) {
        bool hasGroup = false;
        // Only placeholders handed out in this call count: with two groups set aside these are
        // U+E000 and U+E001. The test needs the masked item, since the unmasked one no longer
        // contains them.
        for (const QChar c : maskedItem)
            if (c.unicode() >= 0xE000 && c.unicode() < 0xE000 + groups.size())
                hasGroup = true;
        const QString item = unmask(maskedItem);
        if (!hasGroup) {
            if (!item.isEmpty())
                lines.append(item);
            continue;
        }
        // The GRP line keeps the whole choice for whoever offers it. The lines after it give a
        // starting state: the first option as the value, and the parameters of all options, not
        // just those of the first.
        lines.append(QStringLiteral("GRP") + item);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // The name up to and including "=" is put in front of the first option. An item without
        // "=" has no name part, and its option stands alone.
        const QString head = eq < 0 ? QString() : item.left(eq + 1);
        const qsizetype open = item.indexOf(QLatin1String("(("));
        const qsizetype firstClose = item.indexOf(QLatin1Char(')'), open + 2);
        // In m=((A|B)(p|q)) the group opens at 2 and the first ")" is at 7, so the 7 - 2 - 2 = 3
        // characters from index 4 are taken: A|B.
        const QString optionsText = firstClose < 0 ? QString() : item.mid(open + 2, firstClose - open - 2);
        QStringList options;
        SplitText(optionsText, options, QStringLiteral("|"));
        lines.append(head + (options.isEmpty() ? QString() : options.first()));
        // In the same example ")(" is found at 7 and "))" at 12, so the parameters are the 12 - 7
        // - 2 = 3 characters from index 9: p|q. Searching from open onwards keeps text before the
        // group out of it.
        const qsizetype paramsOpen = item.indexOf(QLatin1String(")("), open);
        const qsizetype paramsClose = item.indexOf(QLatin1String("))"), open);
        // A group of options only, such as m=((A|B)), has no ")(" and is finished after its first
        // option.
        if (paramsOpen < 0 || paramsClose < paramsOpen)
            continue;
        QStringList parameterLists;
        SplitText(item.mid(paramsOpen + 2, paramsClose - paramsOpen - 2), parameterLists, QStringLiteral("|"));
        // The text has been cut at "|" into one list per option, and each list is now cut at ";"
        // into single parameters. An option without parameters leaves an empty piece, which adds
        // no line.
        for (const QString& parameters : std::as_const(parameterLists))
            for (const QString& parameter : dbset_CutList(parameters))
                if (!parameter.isEmpty())
                    lines.append(parameter);
    }
}
