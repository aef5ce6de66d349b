// Round trips of a model's target on the real servers: the model of every
// column shape is switched there and back as the program switches a
// project's target; at every stop its create script runs on that target's
// server with every error fatal, a row inserted with nothing but defaults
// gets a value in every column that had one in the original model, except
// the columns whose loss the switch reported, and those stay empty; an
// enumeration refuses a value outside its items on every server.
#include "app/core/ShopProject.h"
#include "app/core/SwitchShapes.h"
#include "LiveTargetDatabase.h"

#include "app/core/GenerationRun.h"
#include "model/ModelConversion.h"
#include "model/zDataDictionary.h"

#include <QRegularExpression>
#include <QSet>

namespace {

struct switchlive_Trip {
    const char* Source;
    const char* Middle;
};

void PrintTo(const switchlive_Trip& trip, std::ostream* os)
{
    *os << trip.Source << "_" << trip.Middle;
}

const switchlive_Trip switchlive_Trips[] = {
    {"postgresql15", "mysql8"},
    {"postgresql15", "sqlite"},
    {"postgresql15", "firebird3"},
    {"mysql8", "postgresql15"},
};

class SwitchTargetLive : public shopfix::shopfix_Fixture, public ::testing::WithParamInterface<switchlive_Trip> {
protected:
    void SetUp() override
    {
        for (const char* id : {GetParam().Source, GetParam().Middle}) {
            const QString missing = livedb::livedb_Missing(livedb::livedb_Find(QLatin1String(id)));
            if (!missing.isEmpty())
                TARVIK_LIVE_SKIP() << missing.toStdString();
        }
        shopfix::shopfix_Fixture::SetUp();
        ready = true;
    }
    void TearDown() override
    {
        if (ready)
            shopfix::shopfix_Fixture::TearDown();
    }

    // The switch as the program makes it; the lines reported at warning
    // level or above.
    QStringList switchTo(const QString& target)
    {
        return switchshapes::switchshapes_SwitchTo(*project->DataDictionary, target);
    }

    // The model's create script for its target, run on a fresh database of
    // that target; answers "table.column" of every column that a row
    // inserted with defaults only fills.
    QSet<QString> filledOnTheServer(int stop)
    {
        TBRNDataDictionary& dd = *project->DataDictionary;
        const QString target = dd.GetDBID();
        const QString createFile = file(QStringLiteral("create-%1.sql").arg(stop));
        shopfix::shopfix_SetScriptFiles(*project, createFile, file(QStringLiteral("drop-%1.sql").arg(stop)));
        // Each stop's own options: the options of the former target stay
        // in the project until its generation dialog shows them again.
        project->ProjectSettings->GenDB_Options.Clear();
        project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("EXCLUDEHEADER"), QStringLiteral("1"));
        {
            TGenerationRun run(project);
            run.LogFilesDirectory = logDir;
            EXPECT_EQ(run.GenerateDatabase(true), TGenerationResult::Done)
                << testsupport::readBytes(run.LogFileName).toStdString();
        }
        livedb::livedb_Database db(livedb::livedb_Find(target), [this](const QString& name) { return file(name); });
        db.Open();
        db.RunScript(createFile, dd.DatabaseSettings->TERMINATOR);
        if (HasFatalFailure())
            return {};

        const bool mysql = target.startsWith(QLatin1String("mysql"));
        const auto q = [mysql](const QString& name) -> QString {
            const QChar quote = mysql ? QLatin1Char('`') : QLatin1Char('"');
            return quote + name + quote;
        };
        QSet<QString> filled;
        QList<TBRNEntity*> tables;
        for (TBRNNamedObject* object : dd)
            if (auto* table = dynamic_cast<TBRNEntity*>(object))
                tables << table;
        for (TBRNEntity* table : std::as_const(tables)) {
            const QString name = q(table->GetName());
            db.Exec(mysql ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(name)
                          : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name));
            for (int i = 0; i < table->Attributes.Count(); ++i) {
                const QString column = table->GetAttribute(i)->GetName();
                if (!db.QueryValue(QStringLiteral("SELECT %1 FROM %2").arg(q(column), name)).isNull())
                    filled << table->GetName() + QLatin1Char('.') + column;
            }
        }
        // The enumeration holds its items only, as a type or as a check.
        EXPECT_THROW(db.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('bogus')")
                                 .arg(q(QStringLiteral("orders")), q(QStringLiteral("status")))),
                     EBRNException)
            << target.toStdString();
        db.Drop();
        return filled;
    }

    bool ready = false;
};

TEST_P(SwitchTargetLive, AnInsertedRowGetsEveryGeneratedValueTheSwitchDidNotReportLost)
{
    const QString source = QLatin1String(GetParam().Source);
    const QString middle = QLatin1String(GetParam().Middle);
    project->DataDictionary->SetDBID(source);
    switchshapes::switchshapes_Build(*project->DataDictionary);

    const QSet<QString> original = filledOnTheServer(0);
    if (HasFatalFailure())
        return;
    // Every shape of the model gives a value on its own target.
    EXPECT_EQ(original.size(), 11) << QStringList(original.begin(), original.end()).join(',').toStdString();

    static const QRegularExpression dropped(QStringLiteral("^(\\w+\\.\\w+): default .* dropped"));
    QSet<QString> lost;
    int stop = 0;
    for (const QString& target : {middle, source}) {
        SCOPED_TRACE(target.toStdString());
        const QStringList losses = switchTo(target);
        for (const QString& line : losses)
            if (const auto m = dropped.match(line); m.hasMatch())
                lost << m.captured(1);
        const QSet<QString> filled = filledOnTheServer(++stop);
        if (HasFatalFailure())
            return;
        // What the server fills is what the original filled, less exactly
        // the columns the messages reported.
        EXPECT_EQ(filled, original - lost) << losses.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Trips, SwitchTargetLive, ::testing::ValuesIn(switchlive_Trips),
                         [](const ::testing::TestParamInfo<switchlive_Trip>& info) {
                             return std::string(info.param.Source) + "_" + info.param.Middle;
                         });

} // namespace
