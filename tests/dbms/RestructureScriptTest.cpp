// Create and drop scripts of a multi-table model on the plain SQL target,
// compared byte for byte with reviewed scripts; statement order and execution
// against a recording connection.
#include "RestructureFixture.h"

#include <QFile>

namespace {

QString restruct_GoldenPath(const QString& name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/dbms/golden/") + name;
}

// Compares with the golden file; with TARVIK_UPDATE_GOLDEN set the file is
// written instead (review it before committing).
void restruct_ExpectGolden(const QString& name, const QString& actual)
{
    const QString path = restruct_GoldenPath(name);
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN")) {
        testsupport::writeBytes(path, actual.toLatin1());
        return;
    }
    EXPECT_EQ(QString::fromLatin1(testsupport::readBytes(path)), actual) << "golden file " << name.toStdString();
}

struct restruct_GoldenCase {
    const char* File;
    bool Drop;
    bool SelectionOnly;
    bool WriteHeader;
    bool WriteRemarks;
};

const restruct_GoldenCase restruct_GoldenCases[] = {
    {"shop_create.sql", false, false, true, true},
    {"shop_drop.sql", true, false, true, true},
    {"shop_create_selection.sql", false, true, true, true},
    {"shop_drop_selection.sql", true, true, true, true},
    {"shop_create_noheader_noremarks.sql", false, false, false, false},
};

} // namespace

TEST_F(RestructureTest, GoldenScripts)
{
    BuildShop();
    for (const restruct_GoldenCase& c : restruct_GoldenCases) {
        SCOPED_TRACE(c.File);
        rs->Script.clear();
        rs->Clear();
        rs->SelectionOnly = c.SelectionOnly;
        rs->WriteHeader = c.WriteHeader;
        rs->WriteRemarks = c.WriteRemarks;
        if (c.SelectionOnly) {
            // Only orders is selected, and the foreign key to its items.
            for (TBRNEntity* table : {customers, products, items})
                table->Selected = false;
            ordersToCustomers->ForeignKeyConstraint->Selected = false;
            itemsToProducts->ForeignKeyConstraint->Selected = false;
        }
        rs->DatabaseScripts.SetValue(QStringLiteral("BEGINDATABASESCRIPT"),
                                     QStringLiteral("SET SCHEMA shop%terminator%"));
        rs->DatabaseScripts.SetValue(QStringLiteral("ENDDATABASESCRIPT"), QStringLiteral("COMMIT%terminator%"));
        rs->DatabaseScripts.SetValue(QStringLiteral("BEGINDROPDATABASESCRIPT"),
                                     QStringLiteral("SET SCHEMA shop%terminator%"));
        const bool ok = c.Drop ? rs->GenerateDropScript(&dd) : rs->GenerateCreateScript(&dd, true);
        EXPECT_TRUE(ok) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rs->ErrorCount, 0);
        restruct_ExpectGolden(QLatin1String(c.File), ScriptText());
    }
}
