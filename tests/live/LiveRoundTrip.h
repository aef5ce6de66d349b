// What the round trips of the drivers share: a model created through a
// driver, read back and compared by its create script, then changed and
// altered through the driver.
#pragma once

#include "LiveFixtureModel.h"

#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace livefix {

// The script with the creation time of its header taken out.
inline QString livefix_Masked(const QStringList& script)
{
    QStringList lines;
    for (const QString& line : script.join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n")))
        lines << (line.contains(QStringLiteral("Created on:")) ? QStringLiteral("<created on>") : line);
    return lines.join(QStringLiteral("\n"));
}

// The create script of the dictionary on the restructure object (script mode).
inline QString livefix_CreateScript(TDBRestructure* rs, TBRNDataDictionary* dictionary)
{
    rs->Clear();
    rs->Script.clear();
    EXPECT_TRUE(rs->GenerateCreateScript(dictionary, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    return livefix_Masked(rs->Script);
}

// Reads every table of the connection's database into the dictionary.
inline void livefix_ReadBack(TDBConnection& connection, TBRNDataDictionary& into, const QString& dbid)
{
    connection.Connect();
    connection.Clear();
    connection.TablesToLoad.clear();
    connection.GetTableNames(connection.TablesToLoad, false);
    into.SetDBID(dbid);
    EXPECT_TRUE(connection.ReverseEngineer(&into, QString()));
    EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
}

// The changes of the alter round trips: a column inserted in the middle, one
// renamed, a default changed, the autonumber dropped.
inline void livefix_ChangeForAlter(livefix_Model& m, const QString& priceDefault)
{
    TBRNAttribute* phone = livefix_AddColumn(m.Customer, QStringLiteral("phone"), QStringLiteral("VARCHAR"),
                                             QStringLiteral("30"));
    phone->SetDefaultValue(QStringLiteral("n/a"));
    m.Customer->Attributes.Move(m.Customer->Attributes.IndexOf(phone), 2);
    m.Order->FindAttributeByName(livefix_N(QStringLiteral("note")))->SetName(livefix_N(QStringLiteral("remark")));
    m.Product->FindAttributeByName(livefix_N(QStringLiteral("price")))->SetDefaultValue(priceDefault);
    m.Customer->FindAttributeByName(livefix_N(QStringLiteral("customer_id")))->DataType->SetAutoNumber(false);
}

} // namespace livefix
