#include "RelationshipModelFixture.h"

#include "foundation/TaggedText.h"
#include "model/ModelPersistence.h"

namespace {

using ModelSave = RelationshipModelTest;

// A column writes the constraints it never made without making them: the
// text must be what the made constraints, holding nothing of their own, write.
TEST_F(ModelSave, ANeverMadeColumnConstraintIsWrittenAsAMadeOneHoldingNothing)
{
    SetAppFolder(testsupport::sourceDir());
    for (const bool expander : {false, true}) {
        SetNameTemplateExpander(expander ? TBRNNameTemplateExpander(&ExpandNameTemplate) : TBRNNameTemplateExpander());
        // Targets that name column constraints and targets that do not.
        for (const char* dbid : {"dbindependent", "postgresql15"}) {
            dd.SetDBID(QLatin1String(dbid));
            TBRNEntity* table = AddTable(QStringLiteral("T&1"));
            TBRNAttribute* plain = AddColumn(table, QStringLiteral("c"));
            TBRNAttribute* marked = AddColumn(table, QStringLiteral("d"), QStringLiteral("VARCHAR"), false, "5");
            marked->SetID(QString::fromUtf8("a<b&c>\"\xe2\x82\xac"));
            // A column not yet given an ID names its constraints otherwise.
            TBRNAttribute loose(nullptr);
            for (TBRNAttribute* column : {plain, marked, &loose}) {
                SCOPED_TRACE(std::string(dbid) + (expander ? " expanded " : " ") + column->ID.toStdString());
                ASSERT_FALSE(column->NotNullConIfMade() || column->CheckConIfMade() || column->DefaultConIfMade());
                const QString unmade = column->WriteElement();
                column->NotNullCon();
                column->CheckCon();
                column->DefaultCon();
                ASSERT_TRUE(column->NotNullConIfMade() && column->CheckConIfMade() && column->DefaultConIfMade());
                EXPECT_EQ(unmade, column->WriteElement());
                EXPECT_EQ(unmade.count(QStringLiteral("<ATTRIBUTEID>")), 3);
            }
            EXPECT_TRUE(table->WriteElement().contains(
                QStringLiteral("\r\n<ID>a&lt;b&amp;c&gt;&quot;&#8364;-DEF</ID>\r\n<SCHEMA></SCHEMA>")));
            EXPECT_TRUE(loose.WriteElement().contains(QStringLiteral("\r\n<ID>2</ID>")));
            dd.Delete(table);
        }
    }
}

} // namespace
