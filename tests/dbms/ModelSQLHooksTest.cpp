#include "support/TestSupport.h"

#include "dbms/ModelSQLHooks.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/DictionaryObjectClasses.h"
#include "model/ModelConversion.h"
#include "model/ViewCodeFormat.h"
#include "model/zDataDictionary.h"
#include "model/zProcedure.h"

#include <gtest/gtest.h>

TEST(ModelSQLHooks, ViewCodeLosesItsComments)
{
    RegisterModelSQLHooks();
    EXPECT_EQ(FormatViewCode(QStringLiteral("select a, /* the key */ b -- both\r\nfrom t")),
              QStringLiteral("select a\r\n,b\r\nFROM t "));
    SetSQLCommentRemover({});
    SetCodeCommentStripper({});
}

TEST(ModelSQLHooks, PreparedCodeLosesItsCommentsOnlyWithTheOption)
{
    RegisterModelSQLHooks();
    RegisterDictionaryObjectClasses();
    SetAppFolder(testsupport::sourceDir());
    TBRNDataDictionary dd;
    dd.SetDBID("dbindependent");
    auto* procedure = static_cast<TBRNProcedure*>(dd.AddNew(ClassOf<TBRNProcedure>()));
    procedure->Code = QStringLiteral("begin -- note\r\n  x := '--kept';\r\nend");
    for (const bool strip : {false, true}) {
        TBRNDataDictionary copy;
        copy.CopyFrom(dd);
        TBRNSettingsList options;
        options.SetValue(QStringLiteral("DONOTUSECOMMENTSINCODE"), strip ? QStringLiteral("1") : QStringLiteral("0"));
        Prepare(copy, &options);
        const QString code = static_cast<TBRNProcedure*>(copy.GetObject(0))->Code;
        EXPECT_EQ(code.contains(QLatin1String("note")), !strip) << code.toStdString();
        EXPECT_TRUE(code.contains(QLatin1String("'--kept'"))) << code.toStdString();
    }
    SetAppFolder(QString());
    SetSQLCommentRemover({});
    SetCodeCommentStripper({});
}
