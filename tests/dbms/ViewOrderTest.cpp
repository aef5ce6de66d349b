/*
 * Checks that OrderViewsByReads sorts views by the names found in their SQL: for creation a view
 * follows those it reads, for dropping it precedes them. The views live in a dictionary, and the
 * lists only point to them.
 */
#include "dbms/ViewOrder.h"
#include "foundation/FileUtils.h"
#include "model/zDataDictionary.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString vieworder_Names(const QList<TBRNNamedObject*>& views)
{
    QStringList names;
    for (const TBRNNamedObject* view : views)
        names << view->GetName();
    return names.join(QLatin1Char(' '));
}

} // namespace

TEST(ViewOrderTest, ViewsComeAfterTheViewsTheyReadAndGoBeforeThem)
{
    SetAppFolder(testsupport::appDir());
    TBRNDataDictionary dictionary;
    dictionary.SetDBID(QStringLiteral("postgresql15"));
    // "z_base_table" must not count as a read of z_base, so b_alone may come first. The quoted
    // "Z_BASE" does count, despite its case.
    const struct {
        const char* name;
        const char* code;
    } views[] = {
        {"a_top", "CREATE VIEW %viewname% AS SELECT x FROM m_middle"},
        {"b_alone", "CREATE VIEW %viewname% AS SELECT 1 AS x FROM z_base_table"},
        {"m_middle", "CREATE VIEW %viewname% AS SELECT x FROM \"Z_BASE\""},
        {"z_base", "CREATE VIEW %viewname% AS SELECT x FROM t"},
        // Two views that read each other keep their order.
        {"p", "CREATE VIEW %viewname% AS SELECT * FROM q"},
        {"q", "CREATE VIEW %viewname% AS SELECT * FROM p"},
    };
    QList<TBRNNamedObject*> list;
    for (const auto& v : views) {
        auto* view = static_cast<TBRNView*>(dictionary.AddNew(ClassOf<TBRNView>()));
        view->SetName(QString::fromLatin1(v.name));
        view->Code = QString::fromLatin1(v.code);
        list << view;
    }
    // The call reorders its argument in place, so each direction starts from its own copy.
    QList<TBRNNamedObject*> created = list;
    OrderViewsByReads(created, false);
    EXPECT_EQ(vieworder_Names(created), QStringLiteral("b_alone z_base m_middle a_top p q"));
    QList<TBRNNamedObject*> dropped = list;
    OrderViewsByReads(dropped, true);
    EXPECT_EQ(vieworder_Names(dropped), QStringLiteral("a_top b_alone m_middle z_base p q"));
    // The folder is set outside this test's objects and would otherwise stay set for later tests.
    SetAppFolder(QString());
}
