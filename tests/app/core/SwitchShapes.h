// A model of the column shapes that a switch of the target must carry:
// autonumbers (serial, identity, a sequence's next value), function
// defaults (current date and time, UUID generation), booleans, an
// enumeration, literals, and a default with no form on most targets.
// Written the way a PostgreSQL or a MySQL model writes them.
#pragma once

#include "live/LiveFixtureModel.h"

#include "model/DictionaryObjectClasses.h"
#include "model/ModelConversion.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"

#include <QString>

namespace switchshapes {

// A line of the messages pane: the object, as "table.column" for a column,
// and the text.
inline QString switchshapes_Line(const TBRNNamedObject* object, const QString& text)
{
    // Stays empty for a null object, so a message that belongs to no object becomes ": text".
    QString name;
    // The column is tried first: it is a named object too, and the general branch would lose its
    // table name.
    if (const auto* column = dynamic_cast<const TBRNAttribute*>(object))
        name = column->GetEntity()->GetName() + QLatin1Char('.') + column->GetName();
    else if (object)
        name = object->GetName();
    return name + QStringLiteral(": ") + text;
}

inline TBRNEntity* switchshapes_Table(TBRNDataDictionary& dd, const QString& name)
{
    // The cast relies on AddNew being given the same class; the two must be changed together.
    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(name);
    table->Selected = true;
    return table;
}

// An empty dflt means no default, and SetDefaultValue is then not called at all. The column is
// returned so that the caller can go on with its type, items or domain.
inline TBRNAttribute* switchshapes_Column(TBRNEntity* table, const QString& name, const QString& type,
                                          const QString& length = QString(), const QString& dflt = QString())
{
    TBRNAttribute* column = livefix::livefix_AddColumn(table, name, type, length);
    if (!dflt.isEmpty())
        column->SetDefaultValue(dflt);
    return column;
}

// Returns the key column, because autonumber or default are set by the caller in the same
// statement.
inline TBRNAttribute* switchshapes_Key(TBRNEntity* table, const QString& name, const QString& type)
{
    return livefix::livefix_AddKey(table, name, type);
}

// The switch as the program makes it: the model converted from its target
// to target and adapted; answers the lines reported at warning level or
// above.
inline QStringList switchshapes_SwitchTo(TBRNDataDictionary& dd, const QString& target)
{
    QStringList losses;
    // The handler writes to the local losses by reference, so it must not stay in the dictionary
    // after this function returns.
    dd.OnMessage = [&](TBRNPersistent*, int level, TBRNNamedObject* object, const QString& text) {
        if (level >= mlWarning)
            losses << switchshapes_Line(object, text);
    };
    // Read before SetDBID replaces it: the conversion runs with the dictionary already on the new
    // target and needs the old one as an argument.
    const QString source = dd.GetDBID();
    dd.SetDBID(target);
    ConvertFromDBMS(dd, source);
    // Removed before the adaptation, so the result holds the messages of the conversion alone.
    dd.OnMessage = nullptr;
    AdaptToTargetDBMS(dd);
    return losses;
}

// orders: every shape; ticket: a key from a sequence (PostgreSQL) or a second
// autonumber (MySQL); audit: an identity key.
inline void switchshapes_Build(TBRNDataDictionary& dd)
{
    // A setting shared with the live fixture; it stays false after the build.
    livefix::livefix_Upper = false;
    // Every target that does not start with "mysql" gets the PostgreSQL shapes.
    const bool mysql = dd.GetDBID().startsWith(QLatin1String("mysql"));
    // Both branches use the same table and column names and give the same eleven columns a value
    // of their own: nine in orders, one in ticket and one in audit.
    TBRNEntity* orders = switchshapes_Table(dd, QStringLiteral("orders"));
    if (mysql) {
        switchshapes_Key(orders, QStringLiteral("id"), QStringLiteral("INT"))->DataType->SetAutoNumber(true);
        // MySQL takes a function as a default only in parentheses, with CURRENT_TIMESTAMP on a
        // date and time column as the exception.
        switchshapes_Column(orders, QStringLiteral("token"), QStringLiteral("CHAR"), QStringLiteral("36"),
                            QStringLiteral("(UUID())"));
        switchshapes_Column(orders, QStringLiteral("created"), QStringLiteral("DATETIME"), QString(),
                            QStringLiteral("CURRENT_TIMESTAMP"));
        switchshapes_Column(orders, QStringLiteral("due"), QStringLiteral("DATE"), QString(),
                            QStringLiteral("(CURRENT_DATE)"));
        switchshapes_Column(orders, QStringLiteral("active"), QStringLiteral("BOOLEAN"), QString(),
                            QStringLiteral("TRUE"));
        // The default is the bare word here, while the PostgreSQL branch writes it with quotes;
        // the items are quoted in both.
        TBRNAttribute* status = switchshapes_Column(orders, QStringLiteral("status"), QStringLiteral("ENUM"),
                                                    QString(), QStringLiteral("new"));
        status->DataType->SetItems(QStringLiteral("'new','paid'"));
        switchshapes_Column(orders, QStringLiteral("note"), QStringLiteral("VARCHAR"), QStringLiteral("20"),
                            QStringLiteral("none"));
        switchshapes_Column(orders, QStringLiteral("qty"), QStringLiteral("INT"), QString(), QStringLiteral("0"));
        // The tests expect this default and the one of token to be dropped for Firebird 3 and DB2
        // 11, and to be reported.
        switchshapes_Column(orders, QStringLiteral("ts"), QStringLiteral("DATETIME"), QString(),
                            QStringLiteral("(UTC_TIMESTAMP())"));
        // MySQL has no sequences, so the ticket key is an autonumber like the others.
        TBRNEntity* ticket = switchshapes_Table(dd, QStringLiteral("ticket"));
        switchshapes_Key(ticket, QStringLiteral("ticket_no"), QStringLiteral("BIGINT"))->DataType->SetAutoNumber(true);
        TBRNEntity* audit = switchshapes_Table(dd, QStringLiteral("audit"));
        switchshapes_Key(audit, QStringLiteral("id"), QStringLiteral("INT"))->DataType->SetAutoNumber(true);
        return;
    }
    // The domain is made before the tables, because the status column refers to it by its ID.
    auto* status = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    status->SetName(QStringLiteral("order_status"));
    status->DataType->SetDataType(QStringLiteral("ENUM"));
    status->DataType->SetItems(QStringLiteral("'new','paid'"));
    status->Selected = true;
    auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    // The default of ticket_no below names this sequence in its text, so the two names must stay
    // the same.
    sequence->SetName(QStringLiteral("ticket_no_seq"));
    sequence->Selected = true;

    // SERIAL is an autonumber by its type and needs no flag, unlike the identity key of audit.
    // Code that looks for autonumbers therefore has to test the flag and the type group.
    switchshapes_Key(orders, QStringLiteral("id"), QStringLiteral("SERIAL"));
    switchshapes_Column(orders, QStringLiteral("token"), QStringLiteral("CHAR"), QStringLiteral("36"),
                        QStringLiteral("gen_random_uuid()"));
    switchshapes_Column(orders, QStringLiteral("created"), QStringLiteral("TIMESTAMP"), QString(),
                        QStringLiteral("now()"));
    switchshapes_Column(orders, QStringLiteral("due"), QStringLiteral("DATE"), QString(),
                        QStringLiteral("CURRENT_DATE"));
    switchshapes_Column(orders, QStringLiteral("active"), QStringLiteral("BOOLEAN"), QString(),
                        QStringLiteral("true"));
    // Made without items of its own: they stand in the domain, so a message about them names
    // order_status and not orders.status.
    TBRNAttribute* state = switchshapes_Column(orders, QStringLiteral("status"), QStringLiteral("ENUM"));
    state->SetDomainID(status->ID);
    state->ApplyDomain();
    // Set after ApplyDomain, so that nothing taken over from the domain can replace it.
    state->SetDefaultValue(QStringLiteral("'new'"));
    switchshapes_Column(orders, QStringLiteral("note"), QStringLiteral("VARCHAR"), QStringLiteral("20"),
                        QStringLiteral("none"));
    switchshapes_Column(orders, QStringLiteral("qty"), QStringLiteral("INTEGER"), QString(), QStringLiteral("0"));
    switchshapes_Column(orders, QStringLiteral("ts"), QStringLiteral("TIMESTAMP"), QString(),
                        QStringLiteral("(now() AT TIME ZONE 'UTC')"));
    TBRNEntity* ticket = switchshapes_Table(dd, QStringLiteral("ticket"));
    // Here the value comes from a default expression and not from the autonumber flag, the third
    // way a key gets its number in this model.
    switchshapes_Key(ticket, QStringLiteral("ticket_no"), QStringLiteral("BIGINT"))
        ->SetDefaultValue(QStringLiteral("nextval('ticket_no_seq'::regclass)"));
    TBRNEntity* audit = switchshapes_Table(dd, QStringLiteral("audit"));
    // A plain integer with the flag set is the identity form, as opposed to SERIAL above.
    switchshapes_Key(audit, QStringLiteral("id"), QStringLiteral("INTEGER"))->DataType->SetAutoNumber(true);
}

} // namespace switchshapes
