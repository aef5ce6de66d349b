// The shop model that the live tests generate for every target: composite
// and single keys, foreign keys with rules, unique and check constraints,
// defaults (CURRENT_TIMESTAMP among them), not-null columns, a unique and a
// descending index, a sequence where the target has them, a view, comments
// and an autonumber column. Names follow tests/live/fixtures/README, except
// that every key column carries its table's name, so that migrated foreign
// key columns are named as their parents' keys.
#pragma once

#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"

#include <QString>

namespace livefix {

// Builds one small shop model, with tables, keys, constraints, indexes, a view and perhaps a
// sequence, inside a dictionary that the caller has set to a target. livefix_Build reads the
// target's settings, sets the shared flag livefix_Upper and then calls the small helpers in an
// order that matters: a parent's key must be complete before a foreign key migrates it into the
// child. The returned pointers lead to objects added to that dictionary, so a caller can reach
// them without a search by name. Sequence stays null where the target has no sequences.
struct livefix_Model {
    TBRNEntity* Customer = nullptr;
    TBRNEntity* Product = nullptr;
    TBRNEntity* Order = nullptr;
    TBRNEntity* OrderLine = nullptr;
    TBRNSequence* Sequence = nullptr;
    TBRNView* View = nullptr;
};

// Tests the prefix only, so "mysql8" and other mysql versions count alike.
inline bool livefix_IsMySQL(const QString& dbid)
{
    return dbid.startsWith(QLatin1String("mysql"));
}

// Firebird folds names written without delimiters to upper case; the model
// writes its names in upper case there, so that expressions, the view and
// the test's own statements may name them without delimiters.
inline bool livefix_UpperNames(const QString& dbid)
{
    return dbid.startsWith(QLatin1String("firebird")) || dbid.startsWith(QLatin1String("interbase"));
}

// Asks the dictionary itself, so it gives the right name even before livefix_Upper has been set.
inline QString livefix_Name(const TBRNDataDictionary& dd, const QString& name)
{
    return livefix_UpperNames(dd.DatabaseSettings->ID) ? name.toUpper() : name;
}

// Set by livefix_Build for the target being built.
inline bool livefix_Upper = false;

// For places that have no dictionary at hand, such as livefix_AddColumn. It follows the target of
// the latest livefix_Build, so it must not be used for a new target before that has run: "status"
// gives "STATUS" for Firebird and "status" elsewhere.
inline QString livefix_N(const QString& name)
{
    return livefix_Upper ? name.toUpper() : name;
}

inline TBRNEntity* livefix_AddTable(TBRNDataDictionary& dd, const QString& name, const QString& comment = QString())
{
    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(livefix_Name(dd, name));
    table->Comment = comment;
    // Selected is set on the objects built here by hand, so that the model is complete for code
    // that works on selected objects.
    table->Selected = true;
    return table;
}

inline TBRNAttribute* livefix_AddColumn(TBRNEntity* table, const QString& name, const QString& type,
                                        const QString& length = QString(), int precision = -1)
{
    TBRNAttribute* column = table->AddAttribute(true);
    column->SetName(livefix_N(name));
    column->DataType->SetDataType(type);
    // The type's defaults go in first and the caller's values after them; the other way round the
    // defaults could overwrite a given length.
    column->DataType->ApplyDefinitionDefaults();
    if (!length.isEmpty())
        column->DataType->SetLength(length);
    // -1 means not given, while 0 is a real value and is set.
    if (precision >= 0)
        column->DataType->SetPrecision(precision);
    return column;
}

// Marks the column as part of the primary key and as not null. Calling it twice on one table makes
// a composite key, as for product.
inline TBRNAttribute* livefix_AddKey(TBRNEntity* table, const QString& name, const QString& type,
                                     const QString& length = QString())
{
    TBRNAttribute* column = livefix_AddColumn(table, name, type, length);
    column->SetPrimaryKey(true);
    column->SetNotNull(true);
    return column;
}

inline TBRNRelationship* livefix_AddForeignKey(TBRNDataDictionary& dd, TBRNEntity* parent, TBRNEntity* child,
                                               int type, const QString& name, int deleteRule)
{
    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    // The ends and the type are set before MigrateParentKey, which needs them to know whose key
    // goes where and whether it joins the child's key.
    rel->SetConnectionEnds(parent->ID, child->ID);
    rel->RelType = static_cast<quint8>(type);
    rel->SetName(name);
    rel->ForeignKeyConstraint->SetNameTemplate(name);
    rel->ForeignKeyConstraint->Selected = true;
    rel->DeleteRule = static_cast<quint8>(deleteRule);
    // Creates the child's foreign key columns under the names of the parent's key columns, so the
    // parent's key must be finished by now. The caller adds no such columns itself.
    rel->MigrateParentKey();
    return rel;
}

// Builds the model into an empty dictionary whose target is set (and whose
// object classes are registered).
inline livefix_Model livefix_Build(TBRNDataDictionary& dd)
{
    const QString dbid = dd.DatabaseSettings->ID;
    const bool mysql = livefix_IsMySQL(dbid);
    const QString intType = mysql ? QStringLiteral("INT") : QStringLiteral("INTEGER");
    livefix_Model m;
    // Has to come before the first use of livefix_N below, or names would follow the target built
    // before this one.
    livefix_Upper = livefix_UpperNames(dbid);

    if (dd.DatabaseSettings->enablesequences) {
        m.Sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
        m.Sequence->SetName(livefix_N(QStringLiteral("order_no_seq")));
        m.Sequence->Seed = 1;
        m.Sequence->Increment = 1;
        m.Sequence->CacheCode = QStringLiteral("CACHE");
        m.Sequence->Cache = QStringLiteral("10");
        m.Sequence->Comment = QStringLiteral("Order numbers");
        m.Sequence->Selected = true;
    }

    m.Customer = livefix_AddTable(dd, QStringLiteral("customer"), QStringLiteral("People and firms that order"));
    TBRNAttribute* id = livefix_AddKey(m.Customer, QStringLiteral("customer_id"), intType);
    id->DataType->SetAutoNumber(true);
    m.Customer->PrimaryKey->SetNameTemplate(QStringLiteral("pk_customer"));
    TBRNAttribute* name = livefix_AddColumn(m.Customer, QStringLiteral("name"), QStringLiteral("VARCHAR"),
                                            QStringLiteral("100"));
    name->SetNotNull(true);
    name->Comment = QStringLiteral("Customer's full name");
    TBRNAttribute* email = livefix_AddColumn(m.Customer, QStringLiteral("email"), QStringLiteral("VARCHAR"),
                                             QStringLiteral("200"));
    // A table constraint over a single column; the column is added to its list by hand, unlike the
    // check on status, which belongs to its column.
    TBRNConstraint* unique = m.Customer->AddTableConstraint(ctUnique, clTable);
    unique->AttributeIDs.AddAttribute(email);
    unique->SetNameTemplate(QStringLiteral("uq_customer_email"));
    unique->Selected = true;
    TBRNAttribute* created = livefix_AddColumn(m.Customer, QStringLiteral("created"),
                                               mysql ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP"));
    created->SetNotNull(true);
    created->SetDefaultValue(QStringLiteral("CURRENT_TIMESTAMP"));
    TBRNAttribute* status = livefix_AddColumn(m.Customer, QStringLiteral("status"), QStringLiteral("CHAR"),
                                              QStringLiteral("1"));
    status->SetNotNull(true);
    status->SetDefaultValue(QStringLiteral("A"));
    // The expression is plain SQL text and names the column without delimiters, which works for
    // Firebird only because the column itself is named STATUS there.
    status->SetCheckExpression(QStringLiteral("status IN ('A', 'I')"));
    status->CheckCon()->SetNameTemplate(QStringLiteral("ck_customer_status"));

    m.Product = livefix_AddTable(dd, QStringLiteral("product"));
    livefix_AddKey(m.Product, QStringLiteral("product_code"), QStringLiteral("VARCHAR"), QStringLiteral("20"));
    // The second key column makes the key composite, so one foreign key to product brings two
    // columns into order_line.
    livefix_AddKey(m.Product, QStringLiteral("product_variant"), intType);
    m.Product->PrimaryKey->SetNameTemplate(QStringLiteral("pk_product"));
    // Length 10 and precision 2, that is DECIMAL(10,2).
    TBRNAttribute* price = livefix_AddColumn(m.Product, QStringLiteral("price"), QStringLiteral("DECIMAL"),
                                             QStringLiteral("10"), 2);
    price->SetNotNull(true);
    price->SetDefaultValue(QStringLiteral("0"));
    TBRNConstraint* check = m.Product->AddTableConstraint(ctCheck, clTable);
    check->Value = QStringLiteral("price >= 0");
    check->SetNameTemplate(QStringLiteral("ck_product_price"));
    check->Selected = true;
    TBRNIndex* priceIndex = m.Product->AddIndex();
    priceIndex->SetNameTemplate(QStringLiteral("ix_product_price"));
    priceIndex->SortOption = QStringLiteral("DESC");
    priceIndex->AddColumn(price)->SortOption = QStringLiteral("DESC");

    // "order" is a reserved word: every statement must delimit it.
    m.Order = livefix_AddTable(dd, QStringLiteral("order"));
    livefix_AddKey(m.Order, QStringLiteral("order_id"), intType);
    m.Order->PrimaryKey->SetNameTemplate(QStringLiteral("pk_order"));
    TBRNAttribute* orderDate = livefix_AddColumn(m.Order, QStringLiteral("order_date"), QStringLiteral("DATE"));
    orderDate->SetNotNull(true);
    // MySQL takes CURRENT_DATE as a default only as an expression in parentheses, unlike
    // CURRENT_TIMESTAMP on a DATETIME column.
    orderDate->SetDefaultValue(mysql ? QStringLiteral("(CURRENT_DATE)") : QStringLiteral("CURRENT_DATE"));
    livefix_AddColumn(m.Order, QStringLiteral("note"), QStringLiteral("VARCHAR"), QStringLiteral("200"));

    m.OrderLine = livefix_AddTable(dd, QStringLiteral("order_line"));
    m.OrderLine->PrimaryKey->SetNameTemplate(QStringLiteral("pk_order_line"));

    TBRNRelationship* toCustomer = livefix_AddForeignKey(dd, m.Customer, m.Order, rtNonIdentifying,
                                                         QStringLiteral("fk_order_customer"), raCascade);
    // Being identifying, this puts order_id into the key of order_line, which has no columns yet.
    // With line_no added next, the key is order_id and line_no, so line numbers can start again in
    // each order.
    livefix_AddForeignKey(dd, m.Order, m.OrderLine, rtIdentifying, QStringLiteral("fk_order_line_order"), raCascade);
    livefix_AddKey(m.OrderLine, QStringLiteral("line_no"), intType);
    // refintondelete is a set of bits, one for each rule: a rule with the number 2 is tested with
    // 1 << 2, that is 4. Where the target lacks RESTRICT the foreign key to product is built with
    // raNone.
    const bool restrict = (dd.DatabaseSettings->refintondelete & (1u << raRestrict)) != 0;
    TBRNRelationship* toProduct =
        livefix_AddForeignKey(dd, m.Product, m.OrderLine, rtNonIdentifying, QStringLiteral("fk_order_line_product"),
                              restrict ? raRestrict : raNone);
    TBRNAttribute* quantity = livefix_AddColumn(m.OrderLine, QStringLiteral("quantity"), intType);
    quantity->SetNotNull(true);
    quantity->SetDefaultValue(QStringLiteral("1"));
    quantity->SetCheckExpression(QStringLiteral("quantity > 0"));
    quantity->CheckCon()->SetNameTemplate(QStringLiteral("ck_order_line_quantity"));
    // These columns came from migration, so they are found by name, in the target's case. Their
    // relationships are not identifying, which leaves them outside the child's key, and they are
    // made not null here.
    for (TBRNAttribute* column : {m.Order->FindAttributeByName(livefix_N(QStringLiteral("customer_id"))),
                                  m.OrderLine->FindAttributeByName(livefix_N(QStringLiteral("product_code"))),
                                  m.OrderLine->FindAttributeByName(livefix_N(QStringLiteral("product_variant")))}) {
        if (column)
            column->SetNotNull(true);
    }
    (void)toCustomer;
    (void)toProduct;

    TBRNIndex* customerIndex = m.Order->AddIndex();
    customerIndex->SetNameTemplate(QStringLiteral("ix_order_customer"));
    customerIndex->AddColumn(m.Order->FindAttributeByName(livefix_N(QStringLiteral("customer_id"))));
    TBRNIndex* lineIndex = m.OrderLine->AddIndex();
    lineIndex->SetNameTemplate(QStringLiteral("ux_order_line_product"));
    // Unique over order, product code and variant: the same variant can stand in one order only
    // once, on whichever line.
    lineIndex->IndexType = QStringLiteral("UNIQUE");
    for (const char* column : {"order_id", "product_code", "product_variant"})
        lineIndex->AddColumn(m.OrderLine->FindAttributeByName(livefix_N(QLatin1String(column))));

    m.View = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    m.View->SetName(livefix_N(QStringLiteral("customer_orders")));
    // Table order needs delimiters in the view's text too. Delimited names keep their case, so the
    // name goes through livefix_N first: "ORDER" in double quotes for Firebird, `order` in
    // backticks for MySQL.
    const QString quotedOrder = dd.DatabaseSettings->DELIMITERDDLBEGIN + livefix_N(QStringLiteral("order")) +
                                dd.DatabaseSettings->DELIMITERDDLEND;
    // Only the reserved word is filled in with delimiters; the other names are written bare and
    // rely on the naming rule above.
    m.View->Code = QStringLiteral("SELECT c.name, o.order_id FROM customer c JOIN %1 o ON o.customer_id = c.customer_id")
                       .arg(quotedOrder);
    m.View->Comment = QStringLiteral("Orders per customer");
    m.View->Selected = true;
    return m;
}

} // namespace livefix
