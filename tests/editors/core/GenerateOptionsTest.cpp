// The headless rules of the "Generate database" dialog: which options apply
// to a target, what is stored for the choices and the directive history.
#include "editors/core/GenerateOptions.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNProjectSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The tests call the dialog's rule functions with settings built by hand, so they need neither a
// project nor a database. The target type and the enable switches decide which options apply.
// Storing the choices follows from that decision, since an option the target lacks is written with
// an empty value. Storing also passes the chosen directive on to the history, whose own rules are
// covered separately.
TEST(GenerateOptions, TheDirectiveHistoryHoldsEachVariantOnceNewestFirst)
{
    struct Case {
        const char* directive;
        QStringList previous;
        QStringList expected;
    };
    // An empty directive adds no entry of its own: the first row stays empty and the third returns
    // x and y as they were.
    const Case cases[] = {
        {"", {}, {}},
        {"A", {}, {"A"}},
        {"", {"x", "y"}, {"x", "y"}},
        // A variant differing in case only: stored once, in its new case, in front.
        {"Debug", {"x", "DEBUG", "y"}, {"Debug", "x", "y"}},
        // Only the first six of the previous entries are kept: seven at most.
        {"new", {"1", "2", "3", "4", "5", "6", "7", "8"}, {"new", "1", "2", "3", "4", "5", "6"}},
        // Repeats among the previous entries collapse too.
        {"", {"a", "A", "b"}, {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RebuildDirectiveHistory(QLatin1String(c.directive), c.previous), c.expected) << c.directive;
}

TEST(GenerateOptions, OptionsFollowTheSwitchesOfTheTarget)
{
    TBRNDatabaseSettings none;
    none.targettype = QStringLiteral("SQL");
    TBRNDatabaseSettings all;
    all.targettype = QStringLiteral("SQL");
    all.enabletriggers = all.enabletableoptions = all.enablecolumncollate = all.enabledomains = true;
    all.enableviewcomments = all.enablecheckcolumnconstraintnames = all.enabledefaultconstraintoptions = true;
    // Has the same default switches as "none" and differs only in its target type. Just the
    // EXCLUDEHEADER and EXCLUDEREMARKS rows therefore tell the two apart.
    TBRNDatabaseSettings paradox;
    paradox.targettype = QStringLiteral("Paradox");
    struct Case {
        const char* key;
        bool none, all, paradox;
    };
    const Case cases[] = {
        {"DONOTUSEDEFAULTS", true, true, true},         {"GLOBALPREFIX", true, true, true},
        {"DONOTUSETRIGGERS", false, true, false},       {"DONOTUSETABLEOPTIONS", false, true, false},
        {"DONOTUSECOMMENTS", false, true, false},       {"DONOTUSECHECKCONNAMES", false, true, false},
        {"DONOTUSECONSTRAINTOPTIONS", false, true, false}, {"CONVERTDOMAINS", false, true, false},
        {"EXCLUDEHEADER", true, true, false},           {"EXCLUDEREMARKS", true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGenerateOptionApplicable(QLatin1String(c.key), none), c.none) << c.key;
        EXPECT_EQ(IsGenerateOptionApplicable(QLatin1String(c.key), all), c.all) << c.key;
        EXPECT_EQ(IsGenerateOptionApplicable(QLatin1String(c.key), paradox), c.paradox) << c.key;
    }
}

TEST(GenerateOptions, StoringWritesEveryRowAndEmptiesTheOnesTheTargetLacks)
{
    TBRNProjectSettings settings;
    // Left over from an earlier run. This key and OLD below must both be gone afterwards, which
    // shows that storing replaces the lists instead of merging into them.
    settings.GenDB_Options.SetValue(QStringLiteral("CHANGETEXTFORMAT"), QStringLiteral("1"));
    settings.GenDB_DBParams.SetValue(QStringLiteral("OLD"), QStringLiteral("x"));
    TBRNDatabaseSettings target;
    target.targettype = QStringLiteral("SQL");
    TBRNSettingsList parameters;
    parameters.SetValue(QStringLiteral("SQLCREATEFILE"), QStringLiteral("/tmp/a b.sql"));
    TGenerateChoices choices;
    choices.DBID = QStringLiteral("sqlite");
    choices.Parameters = &parameters;
    // The key with a blank must come back in quotes and the other without, so that the joined text
    // can be split again.
    choices.UnselectedKeys = QStringList{"ENT:a b", "VIEW:v"};
    // Answers "1" for whatever option is asked, so an empty stored value can only come from the
    // target's rule and not from the choice.
    choices.OptionValue = [](const QString&) { return QStringLiteral("1"); };
    choices.Directive = QStringLiteral("X");
    choices.ArchiveChecked = true;
    choices.ArchiveVisible = false;
    StoreGenerateChoices(settings, choices, target);
    // The database ID follows the copied parameters, and the blank in the path needs no quotes
    // here.
    EXPECT_EQ(settings.GenDB_DBParams.GetAsText(), QStringLiteral("SQLCREATEFILE=/tmp/a b.sql;DBID=sqlite"));
    const TBRNSettingsList& o = settings.GenDB_Options;
    EXPECT_EQ(o.IndexOf(QStringLiteral("CHANGETEXTFORMAT")), -1);
    EXPECT_EQ(o.GetName(0), QStringLiteral("UNSELECTEDOBJECTS"));
    EXPECT_EQ(o.GetValue(QStringLiteral("UNSELECTEDOBJECTS")), QStringLiteral("\"ENT:a b\",VIEW:v"));
    EXPECT_EQ(o.GetValue(QStringLiteral("DONOTUSEDEFAULTS")), QStringLiteral("1"));
    EXPECT_EQ(o.GetValue(QStringLiteral("DONOTUSETRIGGERS")), QString());
    // The value check above does not show that the row is there; its index does.
    EXPECT_GE(o.IndexOf(QStringLiteral("DONOTUSETRIGGERS")), 0);
    EXPECT_EQ(o.GetValue(QStringLiteral("GENERATIONDIRECTIVE")), QStringLiteral("X"));
    // Archiving counts only while its box is shown.
    EXPECT_EQ(o.GetValue(QStringLiteral("ARCHIVEMODEL")), QStringLiteral("0"));
    EXPECT_EQ(settings.GenerationDirectives, QStringList{"X"});
}

TEST(GenerateOptions, TheSelectionFoldersFollowTheModelsOwnTarget)
{
    TBRNDatabaseSettings s;
    // With default switches only one kind is offered. Each of the two switches set next adds one,
    // giving three.
    EXPECT_EQ(GenerateObjectKinds(s).size(), 1);
    s.enableviews = s.enablesequences = true;
    const TObjectCheckKinds kinds = GenerateObjectKinds(s);
    ASSERT_EQ(kinds.size(), 3);
    // Each pair joins a folder caption with a class name; the two checks read one half each.
    EXPECT_EQ(kinds[1].first, QStringLiteral("Views"));
    EXPECT_EQ(kinds[2].second, QStringLiteral("TBRNSequence"));
}
