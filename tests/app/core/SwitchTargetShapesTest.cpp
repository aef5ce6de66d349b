// Switching a model's target keeps what its columns mean: every column
// shape of a PostgreSQL and a MySQL model switched to each shipped SQL
// target, checked on the converted model (what stays generated, what is
// reported lost, what the script writes for an expression default), and
// the model check of the converted model finds no error.
#include "ShopProject.h"
#include "SwitchShapes.h"

#include "app/core/ModelCheck.h"
#include "model/DefaultValueForms.h"
#include "model/ModelConversion.h"
#include "model/zConstraint.h"

#include <QRegularExpression>
#include <QSet>

namespace {

class SwitchShapes : public shopfix::shopfix_Fixture {
protected:
    // Switches the model to target as the program does; answers the lines
    // the conversion reported at warning level or above.
    QStringList switchTo(const QString& target)
    {
        return switchshapes::switchshapes_SwitchTo(*project->DataDictionary, target);
    }

    // "table.column" of every column that gets a value of its own on
    // insert: an autonumber or a default.
    QSet<QString> generated() const
    {
        QList<TBRNNamedObject*> all;
        project->DataDictionary->GetAllAttributes(all);
        QSet<QString> result;
        for (TBRNNamedObject* object : std::as_const(all)) {
            auto* column = static_cast<TBRNAttribute*>(object);
            if (column->IsAutoNumber() || column->GetTypeGroup() == tgAutonumber
                || !column->GetEffectiveDefaultValue().trimmed().isEmpty())
                result << column->GetEntity()->GetName() + QLatin1Char('.') + column->GetName();
        }
        return result;
    }
};

struct switchshapes_Case {
    const char* Source;
    const char* Target;
    // The lines reported, in any order.
    QStringList Losses;
};

// "orders.status" is a column of a domain in the PostgreSQL model; the
// domain carries the items there.
const QString switchshapes_Kept = QStringLiteral("ENUM items kept as a check constraint");

TEST_F(SwitchShapes, EveryShapeToEveryTargetKeepsItsMeaningOrIsReported)
{
    const auto dropped = [](const char* column, const char* what, const char* target) {
        return QStringLiteral("orders.%1: default %2 dropped: no %3 form")
            .arg(QLatin1String(column), QLatin1String(what), QLatin1String(target));
    };
    const QString pgStatus = QStringLiteral("order_status: ") + switchshapes_Kept;
    const QString myStatus = QStringLiteral("orders.status: ") + switchshapes_Kept;
    const char* uuid = "gen_random_uuid()";
    const char* utc = "(now() AT TIME ZONE 'UTC')";
    const switchshapes_Case cases[] = {
        {"postgresql15", "mysql8", {}},
        {"postgresql15", "sqlite", {pgStatus}},
        {"postgresql15", "firebird3", {pgStatus, dropped("token", uuid, "Firebird 3"), dropped("ts", utc, "Firebird 3")}},
        {"postgresql15", "mssqlserver2022", {pgStatus}},
        {"postgresql15", "oracle12", {pgStatus}},
        {"postgresql15", "db2v11", {pgStatus, dropped("token", uuid, "DB2 11"), dropped("ts", utc, "DB2 11")}},
        {"mysql8", "postgresql15", {}},
        {"mysql8", "sqlite", {myStatus}},
        {"mysql8", "firebird3",
         {myStatus, dropped("token", "(UUID())", "Firebird 3"), dropped("ts", "(UTC_TIMESTAMP())", "Firebird 3")}},
        {"mysql8", "mssqlserver2022", {myStatus}},
        {"mysql8", "oracle12", {myStatus}},
        {"mysql8", "db2v11",
         {myStatus, dropped("token", "(UUID())", "DB2 11"), dropped("ts", "(UTC_TIMESTAMP())", "DB2 11")}},
    };
    static const QRegularExpression droppedColumn(QStringLiteral("^(\\w+\\.\\w+): default .* dropped"));
    for (const switchshapes_Case& c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " -> " + c.Target);
        project->DataDictionary->Clear();
        project->DataDictionary->SetDBID(QLatin1String(c.Source));
        switchshapes::switchshapes_Build(*project->DataDictionary);
        const QSet<QString> before = generated();
        const QStringList losses = switchTo(QLatin1String(c.Target));
        EXPECT_EQ(QSet<QString>(losses.begin(), losses.end()), QSet<QString>(c.Losses.begin(), c.Losses.end()))
            << losses.join(QLatin1Char('\n')).toStdString();

        // Every column that had a value of its own keeps one, unless the
        // messages name it as dropped.
        QSet<QString> expected = before;
        for (const QString& line : losses)
            if (const auto m = droppedColumn.match(line); m.hasMatch())
                expected.remove(m.captured(1));
        EXPECT_EQ(generated(), expected);

        QList<TBRNNamedObject*> all;
        project->DataDictionary->GetAllAttributes(all);
        for (TBRNNamedObject* object : std::as_const(all)) {
            auto* column = static_cast<TBRNAttribute*>(object);
            const QString value = column->GetDefaultValue().trimmed();
            // An expression default stands in the script as it is.
            if (IsDefaultExpression(value))
                EXPECT_EQ(column->DefaultCon()->GetTargetExpression(), value) << column->GetName().toStdString();
            // Items stay with an enumeration type only.
            if (!column->DataType->Items().isEmpty())
                EXPECT_EQ(column->GetTypeGroup(), tgSet) << column->GetName().toStdString();
        }

        // The converted model is sound for its target.
        TModelChecker checker;
        QStringList errors;
        checker.OnMessage = [&](TBRNDataDictionary*, int level, const QString& text, TBRNNamedObject*) {
            if (level >= TModelChecker::Error && !text.contains(QLatin1String("reserved word")))
                errors << text;
        };
        checker.CheckModel(project->DataDictionary.get());
        EXPECT_EQ(errors, QStringList());
    }
}

// There and back: the model comes back with the same shapes, an
// enumeration as an enumeration, an autonumber as an autonumber.
TEST_F(SwitchShapes, RoundTripsComeBackWithTheirShapes)
{
    const struct {
        const char* Source;
        const char* Middle;
    } trips[] = {{"postgresql15", "mysql8"},   {"postgresql15", "sqlite"},          {"postgresql15", "firebird3"},
                 {"postgresql15", "oracle12"}, {"postgresql15", "mssqlserver2022"}, {"mysql8", "postgresql15"},
                 {"mysql8", "sqlite"}};
    for (const auto& trip : trips) {
        SCOPED_TRACE(std::string(trip.Source) + " -> " + trip.Middle);
        project->DataDictionary->Clear();
        project->DataDictionary->SetDBID(QLatin1String(trip.Source));
        switchshapes::switchshapes_Build(*project->DataDictionary);
        const QSet<QString> before = generated();
        QStringList losses = switchTo(QLatin1String(trip.Middle));
        losses += switchTo(QLatin1String(trip.Source));
        QSet<QString> expected = before;
        static const QRegularExpression droppedColumn(QStringLiteral("^(\\w+\\.\\w+): default .* dropped"));
        for (const QString& line : std::as_const(losses))
            if (const auto m = droppedColumn.match(line); m.hasMatch())
                expected.remove(m.captured(1));
        EXPECT_EQ(generated(), expected);

        TBRNDataDictionary& dd = *project->DataDictionary;
        auto* orders = static_cast<TBRNEntity*>(dd.FindByName(QStringLiteral("orders")));
        ASSERT_NE(orders, nullptr);
        const auto column = [&](const char* name) {
            for (int i = 0; i < orders->Attributes.Count(); ++i)
                if (orders->GetAttribute(i)->GetName() == QLatin1String(name))
                    return orders->GetAttribute(i);
            return static_cast<TBRNAttribute*>(nullptr);
        };
        TBRNAttribute* status = column("status");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->GetTypeGroup(), tgSet);
        EXPECT_EQ(status->DataType->Items(), QStringLiteral("'new','paid'"));
        EXPECT_EQ(status->GetCheckExpression(), QString());
        EXPECT_EQ(column("active")->GetDefaultValue().toUpper(), QStringLiteral("TRUE"));
        EXPECT_EQ(column("note")->GetDefaultValue(), QStringLiteral("none"));
        TBRNAttribute* id = column("id");
        EXPECT_TRUE(id->IsAutoNumber() || id->GetTypeGroup() == tgAutonumber);
    }
}

// An expression no rule maps: a database-independent side keeps it as the
// user wrote it; between two real targets it has no form and is reported.
TEST_F(SwitchShapes, UnmappedExpressionsStayOnlyWithAnIndependentSide)
{
    const struct {
        const char* Source;
        const char* Target;
        bool Kept;
    } cases[] = {{"dbindependent", "postgresql15", true},
                 {"postgresql15", "dbindependent", true},
                 {"postgresql15", "firebird3", false},
                 {"mysql8", "sqlite", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " -> " + c.Target);
        project->DataDictionary->Clear();
        project->DataDictionary->SetDBID(QLatin1String(c.Source));
        TBRNEntity* table = switchshapes::switchshapes_Table(*project->DataDictionary, QStringLiteral("t"));
        TBRNAttribute* code = switchshapes::switchshapes_Column(table, QStringLiteral("code"), QStringLiteral("VARCHAR"),
                                                                QStringLiteral("10"), QStringLiteral("lower('X')"));
        TBRNAttribute* sum = switchshapes::switchshapes_Column(table, QStringLiteral("total"), QStringLiteral("INTEGER"),
                                                               QString(), QStringLiteral("(1 + 2)"));
        const QStringList losses = switchTo(QLatin1String(c.Target));
        EXPECT_EQ(code->GetDefaultValue(), c.Kept ? QStringLiteral("lower('X')") : QString());
        EXPECT_EQ(losses, c.Kept ? QStringList()
                                 : QStringList{QStringLiteral("t.code: default lower('X') dropped: no %1 form")
                                                   .arg(project->DataDictionary->DatabaseSettings->dbmsname)});
        // A constant term is the same everywhere.
        EXPECT_EQ(sum->GetDefaultValue(), QStringLiteral("(1 + 2)"));
    }
}

} // namespace
