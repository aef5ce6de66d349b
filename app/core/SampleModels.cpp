/*
 * Builds a small shop database as a complete project in memory and can save it to a file.
 * BuildOnlineShopModel works in a fixed order: target and main diagram, tables with their own
 * columns, relationships, then the index, the view and the project settings. ShopBuilder carries
 * the project and the diagram through the table, column and link steps. No foreign key column is
 * declared by hand; link() leaves that to MigrateParentKey, so a parent's key has to exist before
 * it is linked. WriteOnlineShopModel fills a fresh project this way and saves it under a bare file
 * name.
 */
#include "app/core/SampleModels.h"

#include "diagram/core/DGSmallControls.h"
#include "diagram/core/zDiagram.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "model/zView.h"
#include "project/BRNProject.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Borrows the project and the diagram and frees neither, so both must outlive it. The pointers its
// methods return refer to objects added to the project or to one of its tables.
struct ShopBuilder {
    TBRNProject& project;
    TBRNDiagram* diagram;

    TBRNEntity* table(const QString& name, int x, int y, const QString& description)
    {
        auto* entity = static_cast<TBRNEntity*>(project.AddNewObject(ClassOf<TBRNEntity>(), diagram, x, y));
        entity->SetName(name);
        entity->SetDescription(description);
        return entity;
    }

    // Adds one column. A key column is made NOT NULL even when notNull is left false, so
    // category_id passes only key.
    TBRNAttribute* column(TBRNEntity* table, const QString& name, const QString& type, const QString& length = {},
                          bool key = false, bool notNull = false)
    {
        TBRNAttribute* attribute = table->AddAttribute(true);
        attribute->SetName(name);
        attribute->DataType->SetDataType(type);
        // Defaults come after the type and before the length, so a length given by the caller has
        // the last word; with an empty one the default stays.
        attribute->DataType->ApplyDefinitionDefaults();
        if (!length.isEmpty())
            attribute->DataType->SetLength(length);
        if (key)
            attribute->SetPrimaryKey(true);
        if (key || notNull)
            attribute->SetNotNull(true);
        return attribute;
    }

    TBRNRelationship* link(TBRNEntity* parent, TBRNEntity* child, int type, int deleteRule, const QString& phrase)
    {
        auto* relationship = static_cast<TBRNRelationship*>(
            project.AddNewObject(ClassOf<TBRNRelationship>(), diagram, 0, 0, parent->ID, child->ID));
        // Type, mandatory flag and delete rule are all set before the parent's key is migrated, so
        // the migration finds them in place. Type and rule are cut to 8 bits and must lie within 0
        // to 255.
        relationship->RelType = static_cast<quint8>(type);
        relationship->MandatoryParent = type == rtIdentifying;
        relationship->DeleteRule = static_cast<quint8>(deleteRule);
        relationship->ParentPhrase = phrase;
        relationship->MigrateParentKey();
        return relationship;
    }
};

} // namespace

void BuildOnlineShopModel(TBRNProject& project)
{
    project.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    TBRNDiagram* main = project.Diagrams->GetMainDiagram();
    if (!main)
        main = project.Diagrams->AddMainDiagram();
    // The tables show each column's type as the target writes it.
    main->VisibleAttr = 3;
    ShopBuilder b{project, main};

    // The tables stand in two columns at x 30 and 330, with order_line halfway between them at 180
    // in a row below.
    TBRNEntity* category = b.table(QStringLiteral("category"), 30, 30, QStringLiteral("Groups of products."));
    b.column(category, QStringLiteral("category_id"), QStringLiteral("INTEGER"), {}, true);
    b.column(category, QStringLiteral("name"), QStringLiteral("VARCHAR"), QStringLiteral("60"), false, true);

    TBRNEntity* product = b.table(QStringLiteral("product"), 30, 200, QStringLiteral("What the shop sells."));
    b.column(product, QStringLiteral("product_id"), QStringLiteral("INTEGER"), {}, true);
    b.column(product, QStringLiteral("name"), QStringLiteral("VARCHAR"), QStringLiteral("100"), false, true);
    b.column(product, QStringLiteral("price"), QStringLiteral("NUMERIC"), QStringLiteral("10"), false, true)
        ->DataType->SetPrecision(2);

    TBRNEntity* customer = b.table(QStringLiteral("customer"), 330, 30, QStringLiteral("People who order."));
    b.column(customer, QStringLiteral("customer_id"), QStringLiteral("INTEGER"), {}, true);
    b.column(customer, QStringLiteral("name"), QStringLiteral("VARCHAR"), QStringLiteral("100"), false, true);
    b.column(customer, QStringLiteral("email"), QStringLiteral("VARCHAR"), QStringLiteral("120"), false, true);

    TBRNEntity* order = b.table(QStringLiteral("customer_order"), 330, 200, QStringLiteral("One order of a customer."));
    b.column(order, QStringLiteral("order_id"), QStringLiteral("INTEGER"), {}, true);
    // Kept because the index below takes the column object, not its name.
    TBRNAttribute* orderDate = b.column(order, QStringLiteral("order_date"), QStringLiteral("DATE"), {}, false, true);
    b.column(order, QStringLiteral("status"), QStringLiteral("VARCHAR"), QStringLiteral("10"), false, true)
        ->SetDefaultValue(QStringLiteral("'open'"));

    TBRNEntity* line = b.table(QStringLiteral("order_line"), 180, 370, QStringLiteral("One product in an order."));
    // line_no is only part of the key: the identifying link from customer_order below brings in
    // the rest.
    b.column(line, QStringLiteral("line_no"), QStringLiteral("INTEGER"), {}, true);
    b.column(line, QStringLiteral("quantity"), QStringLiteral("INTEGER"), {}, false, true)
        ->SetCheckExpression(QStringLiteral("quantity > 0"));

    // No rule of its own (NO ACTION: a parent still referred to is not
    // deleted) where every target has it; an order's lines go with it.
    b.link(category, product, rtNonIdentifying, raNone, QStringLiteral("groups"));
    b.link(customer, order, rtNonIdentifying, raNone, QStringLiteral("places"));
    b.link(order, line, rtIdentifying, raCascade, QStringLiteral("consists of"));
    b.link(product, line, rtNonIdentifying, raNone, QStringLiteral("is ordered in"));

    TBRNIndex* byDate = order->AddIndex();
    byDate->SetNameTemplate(QStringLiteral("ix_customer_order_date"));
    byDate->AddColumn(orderDate);

    // A view has no control of its own on a diagram: a text area beside the
    // tables it reads shows it.
    auto* open = static_cast<TBRNView*>(project.DataDictionary->AddNew(ClassOf<TBRNView>()));
    open->SetName(QStringLiteral("open_orders"));
    open->SetDescription(QStringLiteral("Orders not yet shipped, with their customer."));
    // The SQL is plain text, so renaming a table or column above means editing it here too. It
    // joins on customer_id of customer_order, a column that comes only from the link to customer.
    open->Code = QStringLiteral("CREATE VIEW %viewname% AS\r\n"
                                "SELECT o.order_id, o.order_date, c.name AS customer\r\n"
                                "FROM customer_order o\r\n"
                                "JOIN customer c ON c.customer_id = o.customer_id\r\n"
                                "WHERE o.status = 'open'");
    auto* note = static_cast<TBRNTextArea*>(project.AddNewObject(ClassOf<TBRNTextArea>(), main, 560, 200));
    note->SetName(QStringLiteral("view open_orders"));
    // The note gets a copy of the view's name, description and code, so these have to be set
    // first, and later changes to the view do not reach it.
    note->Text = QStringLiteral("<B>View ") + open->Name + QStringLiteral("</B>\r\n") + open->GetDescription() +
                 QStringLiteral("\r\n\r\n") + open->Code;
    // Alignment, padding and automatic size are set on the control in the diagram rather than on
    // the text area object, hence the lookup by ID.
    if (TDGObject* control = main->FindObjectByID(note->ID)) {
        if (auto* area = dynamic_cast<TDGTextAreaControl*>(control)) {
            area->SetAlignment(0);
            area->SetPadding(6);
            area->SetAutoSize(true);
        }
        control->Changed();
    }

    TBRNSettingsList& common = project.GetCommonSettings();
    common.SetValue(QStringLiteral("PROJECTNAME"), QStringLiteral("Online shop"));
    common.SetValue(QStringLiteral("PROJECTDESCRIPTION"),
                    QStringLiteral("A small online shop: customers order products of categories."));
    common.SetValue(QStringLiteral("Author"), QStringLiteral("Brennholt"));
    project.Diagrams->SetActiveDiagram(main);
}

void WriteOnlineShopModel(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString previous = QDir::currentPath();
    // The project is given a bare file name, so its folder has to be the current one while it is
    // saved. The current folder is shared by the whole process, which is why it is put back after
    // success and failure alike.
    QDir::setCurrent(info.absolutePath());
    try {
        TBRNProject project;
        BuildOnlineShopModel(project);
        project.SetFileName(info.fileName());
        project.Save();
    } catch (...) {
        QDir::setCurrent(previous);
        throw;
    }
    QDir::setCurrent(previous);
}
