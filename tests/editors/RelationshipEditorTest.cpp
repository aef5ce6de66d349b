// The relationship editor and its parts: the rules of the General page, the
// apply step (self references, key migration when the type changes, rules
// the target does not allow), the linked attributes panel with its button
// states and a drop, the arrange dialog working on a copy, and the example
// picture recorded on a canvas.
#include "editors/frmRelationship.h"
#include "foundation/Services.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zConstraint.h"
#include "project/ProjectFixture.h"
#include "ui/DialogRunner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Builds two entities joined by an identifying relationship, edits that relationship through its
// form and compares the model before and after. CUSTOMER has the key ID and a CODE column; ORDERS
// has the key ORDER_ID, two plain columns and the ID column that migration brings in. The form is
// created directly and closed by calling accept or reject, while the arrange dialog runs inside
// its own function and so needs a dialog runner. Linked columns live in a separate pair list until
// accept writes them to the relationship. The drawing test uses just a data record and a recording
// canvas.
class relationship_Services : public TUserServices {
public:
    QStringList errors;
    int ShowErrorMessage(const QString& text) override
    {
        errors << text;
        return 1;
    }
};

// Saves a picture only when TARVIK_UI_SHOTS names a folder, which is created if needed; otherwise
// it returns at once.
void relationship_Shot(QWidget& w, const char* name)
{
    const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

class RelationshipEditor : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        SetUserServices(&services);
        p.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
        TBRNDiagram* main = p.Diagrams->AddMainDiagram();
        parent = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
        parent->SetName(QStringLiteral("CUSTOMER"));
        child = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 300, 40));
        child->SetName(QStringLiteral("ORDERS"));
        // The key is added before the other columns, so in the parent index 0 is ID and index 1 is
        // CODE. Later tests fetch the columns by these indexes.
        for (TBRNEntity* e : {parent, child}) {
            TBRNAttribute* key = e->AddAttribute();
            key->SetName(e == parent ? QStringLiteral("ID") : QStringLiteral("ORDER_ID"));
            key->SetPrimaryKey(true);
        }
        parent->AddAttribute()->SetName(QStringLiteral("CODE"));
        child->AddAttribute()->SetName(QStringLiteral("NOTE"));
        child->AddAttribute()->SetName(QStringLiteral("CUSTOMER_CODE"));
        // Needs both entities to exist already, because it links them by their IDs, parent first.
        rel = static_cast<TBRNRelationship*>(
            p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, parent->ID, child->ID));
        // The type is set before the migration, so that the parent's ID joins the child's primary
        // key and not just its columns.
        rel->RelType = rtIdentifying;
        rel->MigrateParentKey();
        // The self reference test adds its relationship to whichever diagram is active.
        p.Diagrams->SetActiveDiagram(main);
    }
    void TearDown() override
    {
        // The registered services object is a fixture member and is destroyed after TearDown, so
        // the registration has to go first.
        SetUserServices(nullptr);
        ProjectTest::TearDown();
    }
    // Names of the child's key columns in the order the model lists them. After SetUp that is
    // ORDER_ID, then the migrated ID.
    QStringList childKey() const
    {
        QList<TBRNNamedObject*> key;
        child->GetPrimaryKeyAttributes(key);
        QStringList names;
        for (TBRNNamedObject* a : key)
            names << a->GetName();
        return names;
    }

    relationship_Services services;
    // Owned by value; the three pointers below refer to objects obtained from it and are not
    // deleted here.
    TBRNProject p;
    TBRNEntity* parent = nullptr;
    TBRNEntity* child = nullptr;
    TBRNRelationship* rel = nullptr;
};

TEST_F(RelationshipEditor, IdentifyingLocksMandatoryParentAndNamesExpandLive)
{
    TFormRelationship form(nullptr, rel, false);
    form.resize(640, 600);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit relationship : ") + rel->GetName());
    // Index 0 is the identifying type and index 1 the non identifying one.
    form.cbType->setCurrentIndex(0);
    EXPECT_TRUE(form.chMandatoryParent->isChecked());
    EXPECT_FALSE(form.chMandatoryParent->isEnabled());
    form.cbType->setCurrentIndex(1);
    EXPECT_TRUE(form.chMandatoryParent->isEnabled());
    form.chMandatoryParent->setChecked(false);
    // The box was just unticked while that was allowed; going back to identifying must tick it
    // again, not merely disable it.
    form.cbType->setCurrentIndex(0);
    EXPECT_TRUE(form.chMandatoryParent->isChecked());

    // The FK template's "%relname%" follows the name combo as it is typed.
    form.cbFKName->setEditText(QStringLiteral("FK_%relname%"));
    form.cbName->setEditText(QStringLiteral("places"));
    EXPECT_EQ(form.eExpandedName->text(), QStringLiteral("places"));
    EXPECT_EQ(form.eExpandedFKName->text(), QStringLiteral("FK_places"));
    // Only the relationship name changes here, yet the expanded key name must follow from
    // FK_places to FK_owns.
    form.cbName->setEditText(QStringLiteral("owns"));
    EXPECT_EQ(form.eExpandedFKName->text(), QStringLiteral("FK_owns"));
    relationship_Shot(form, "relationship-general.png");
    form.ShowPage(TFormRelationship::pgLinkedAttributes);
    // Lets the page lay itself out and paint before the picture is taken.
    QApplication::processEvents();
    relationship_Shot(form, "relationship-linked.png");
    form.reject();
}

TEST_F(RelationshipEditor, ApplyRefusesSelfReferenceUnmigratesAndWritesDisallowedRulesAsNone)
{
    // The rest of the test depends on this starting key, so a mismatch ends it here.
    ASSERT_EQ(childKey(), (QStringList{QStringLiteral("ORDER_ID"), QStringLiteral("ID")}));

    // Going non identifying takes the migrated column out of the child's key.
    {
        TFormRelationship form(nullptr, rel, false);
        form.cbType->setCurrentIndex(1);
        // accept applies the edits even though the form was never shown. The inner block then
        // destroys this form before the next one loads the changed relationship.
        form.accept();
        EXPECT_EQ(form.result(), QDialog::Accepted) << form.LastErrorMessage.toStdString();
    }
    EXPECT_EQ(rel->RelType, rtNonIdentifying);
    EXPECT_EQ(childKey(), QStringList{QStringLiteral("ORDER_ID")});

    // A rule the target does not allow shows no selection and is written as "None".
    rel->UpdateRule = raCascade;
    // One bit per rule, shifted by the rule's value. Only None and Restrict are set, so the combo
    // holds two entries and Cascade matches neither, giving index -1. The mask must be in place
    // before the form is built, as the combo is checked straight after.
    p.DataDictionary->DatabaseSettings->refintonupdate = (1u << raNone) | (1u << raRestrict);
    {
        TFormRelationship form(nullptr, rel, false);
        EXPECT_EQ(form.cbOnUpdate->currentIndex(), -1);
        EXPECT_EQ(form.cbOnUpdate->count(), 2);
        form.accept();
    }
    // Accepting with no selection replaces the stored Cascade, although the user touched nothing.
    EXPECT_EQ(rel->UpdateRule, raNone);

    // A self reference cannot be identifying; non identifying it saves.
    auto* self = static_cast<TBRNRelationship*>(p.AddNewObject(ClassOf<TBRNRelationship>(), p.GetActiveDiagram(), 0,
                                                               0, parent->ID, parent->ID));
    ASSERT_NE(self, nullptr);
    TFormRelationship form(nullptr, self, true);
    form.cbType->setCurrentIndex(0);
    form.accept();
    EXPECT_EQ(form.LastErrorMessage,
              QStringLiteral("A self referencing relationship may not be an identifying relationship."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The same form goes on after the refusal: a changed type and a second accept must be enough,
    // with nothing left over from the first try.
    form.cbType->setCurrentIndex(1);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted) << form.LastErrorMessage.toStdString();
    EXPECT_EQ(self->RelType, rtNonIdentifying);
}

TEST_F(RelationshipEditor, LinkedAttributesButtonFollowsTheSelectionAndADropLinks)
{
    TFormRelationship form(nullptr, rel, false);
    form.resize(640, 600);
    // The list must be shown and laid out, since the drop below aims at the rectangle of a row.
    form.show();
    form.ShowPage(TFormRelationship::pgLinkedAttributes);
    QApplication::processEvents();
    TBRNLinkedAttributesPanel* panel = form.LinkedAttributes;
    // The pair made by the migration, ID with ID, is loaded with the form.
    ASSERT_EQ(panel->Pairs.Count(), 1);
    // Selects a row by its exact text. A name that is not found, such as the empty one, gives row
    // -1 and clears the selection.
    auto select = [](QListWidget* list, const char* name) {
        const QList<QListWidgetItem*> found = list->findItems(QLatin1String(name), Qt::MatchExactly);
        list->setCurrentRow(found.isEmpty() ? -1 : list->row(found[0]));
        QApplication::processEvents();
    };
    // One selection in both lists with the caption and state the button must show. Disconnect
    // needs two columns paired with each other, Connect needs both free; any other mix in the
    // table is a disabled Unlinked.
    struct Case {
        const char* parentName;
        const char* childName;
        const char* caption;
        bool enabled;
    } const cases[] = {
        {"", "NOTE", "Unlinked", false},            // nothing selected on the left
        {"ID", "ID", "Disconnect", true},           // the migrated pair
        {"ID", "CUSTOMER_CODE", "Unlinked", false}, // ID is paired with another column
        {"CODE", "ID", "Unlinked", false},          // the child column is paired already
        {"CODE", "CUSTOMER_CODE", "Connect", true}, // both free
    };
    for (const Case& c : cases) {
        select(panel->lbParent, c.parentName);
        select(panel->lbChild, c.childName);
        EXPECT_EQ(panel->bLink->text(), QLatin1String(c.caption)) << c.parentName << "," << c.childName;
        EXPECT_EQ(panel->bLink->isEnabled(), c.enabled) << c.parentName << "," << c.childName;
    }

    // A drop of the dragged parent column on a free child row links them.
    select(panel->lbParent, "CODE");
    // With no child row selected, the drag itself has to pick the row under the pointer.
    select(panel->lbChild, "");
    QMimeData mime;
    // The payload is the parent column's name; the format string must match the one the panel
    // accepts.
    mime.setData(QStringLiteral("application/x-tarvik-linked-attribute"), QByteArray("CODE"));
    // value(0) gives null for an empty result, so the check below can report a missing row instead
    // of indexing past the end.
    QListWidgetItem* target = panel->lbChild->findItems(QStringLiteral("CUSTOMER_CODE"), Qt::MatchExactly).value(0);
    ASSERT_NE(target, nullptr);
    const QPoint at = panel->lbChild->visualItemRect(target).center();
    // Enter, move and drop are sent in the order of a real drag. They go to the viewport because
    // visualItemRect uses its coordinates, and sendEvent delivers at once, so events on the stack
    // are fine.
    QDragEnterEvent enter(at, Qt::LinkAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(panel->lbChild->viewport(), &enter);
    QDragMoveEvent move(at, Qt::LinkAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(panel->lbChild->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    // The move alone already makes the row current and turns the caption to Connect; linking waits
    // for the drop.
    EXPECT_EQ(panel->lbChild->currentItem(), target);
    EXPECT_EQ(panel->bLink->text(), QStringLiteral("Connect"));
    QDropEvent drop(QPointF(at), Qt::LinkAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(panel->lbChild->viewport(), &drop);
    ASSERT_EQ(panel->Pairs.Count(), 2);
    EXPECT_EQ(panel->bLink->text(), QStringLiteral("Disconnect"));
    relationship_Shot(form, "relationship-linked-two.png");

    // The relationship gets the pair only on OK; Cancel would drop it.
    EXPECT_EQ(rel->PairCount(), 1);
    form.accept();
    ASSERT_EQ(rel->PairCount(), 2);
    // The new pair is added after the migrated one, so it is at index 1 and joins CODE, parent
    // column 1, to CUSTOMER_CODE.
    EXPECT_EQ(static_cast<TBRNPair*>(rel->Pairs.GetObject(1))->KeyID, parent->GetAttribute(1)->ID);
    EXPECT_EQ(static_cast<TBRNPair*>(rel->Pairs.GetObject(1))->ForeignKeyID,
              child->FindAttributeByName(QStringLiteral("CUSTOMER_CODE"))->ID);
}

TEST_F(RelationshipEditor, ArrangingWorksOnACopyThatOnlyOkCommits)
{
    TLinkedPairs pairs;
    pairs.Load(rel);
    TBRNAttribute* fk = child->FindAttributeByName(QStringLiteral("ID"));
    TBRNAttribute* code = child->FindAttributeByName(QStringLiteral("CUSTOMER_CODE"));
    // Adds CODE with CUSTOMER_CODE behind the loaded pair, so the parents are now ID, CODE.
    ASSERT_TRUE(pairs.Toggle(parent->GetAttribute(1), code));
    // Put the pairs out of key order first.
    ASSERT_TRUE(pairs.Move(0, 1));
    // A snapshot of the order CODE, ID, which the cancelled dialog must leave untouched.
    const QList<TBRNAttribute*> before = pairs.Parents;
    {
        TScopedDialogRunner runner([](QDialog& dialog) {
            auto& form = static_cast<TFormArrangeLinkedAttributesOrder&>(dialog);
            // Arranging brings ID to the front in the dialog's list, so the reject that follows
            // has a real change to discard.
            form.AutoArrange();
            EXPECT_EQ(form.lbPairs->item(0)->text(), QStringLiteral("ID <-> ID"));
            form.reject();
            return form.result();
        });
        EXPECT_FALSE(ArrangeLinkedAttributesOrder(rel, pairs));
    }
    EXPECT_EQ(pairs.Parents, before);
    {
        TScopedDialogRunner runner([](QDialog& dialog) {
            auto& form = static_cast<TFormArrangeLinkedAttributesOrder&>(dialog);
            // Row 1 is ID; moving it up by one gives ID, CODE, and the selection must travel with
            // it to row 0.
            form.lbPairs->setCurrentRow(1);
            form.MoveSelected(-1);
            EXPECT_EQ(form.lbPairs->currentRow(), 0);
            form.accept();
            return form.result();
        });
        EXPECT_TRUE(ArrangeLinkedAttributesOrder(rel, pairs));
    }
    EXPECT_EQ(pairs.Parents, (QList<TBRNAttribute*>{parent->GetAttribute(0), parent->GetAttribute(1)}));
    // Parents and children are parallel lists, so every move has to shift both or columns would
    // end up paired wrongly.
    EXPECT_EQ(pairs.Children, (QList<TBRNAttribute*>{fk, code}));
}

TEST_F(RelationshipEditor, OptionalNonIdentifyingIdef1xExampleHasADashedLineAndADiamond)
{
    TRelationshipExampleData data;
    data.ParentName = QStringLiteral("CUSTOMER");
    data.ChildName = QStringLiteral("ORDERS");
    // Kind 1 is non identifying and Notation 1 is IDEF1X; the second half of the test sets both to
    // 0 for identifying and relational.
    data.Kind = 1;
    data.MandatoryParent = false;
    data.Notation = 1;
    data.Cardinality = 2;
    TRecordingCanvas canvas;
    PaintRelationshipExample(canvas, 300, 80, data);
    bool dashed = false;
    // The link runs at half the picture's height, 80 / 2 = 40, and starts at x = 100, so a dashed
    // line elsewhere does not count.
    for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Line))
        if (op.Pen.Style == psDash && op.Points[0].Y == 40 && op.Points[0].X == 100)
            dashed = true;
    EXPECT_TRUE(dashed);
    bool diamond = false;
    // The diamond is a polygon of four points whose first point lies within 22 pixels of the
    // line's start, at the parent's end.
    for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Polygon))
        if (op.Points.size() == 4 && op.Points[0].X >= 100 && op.Points[0].X <= 122)
            diamond = true;
    EXPECT_TRUE(diamond);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Rectangle).size(), 2u);   // IDEF1X: square boxes

    // Identifying, relational: a solid line, rounded boxes, no diamond.
    data.Kind = 0;
    data.MandatoryParent = true;
    data.Notation = 0;
    // A fresh canvas, because the first one still holds the dashed line and square boxes it
    // recorded.
    TRecordingCanvas relational;
    PaintRelationshipExample(relational, 300, 80, data);
    for (const TCanvasOp& op : relational.OpsOf(TCanvasOpKind::Line))
        EXPECT_NE(op.Pen.Style, psDash);
    EXPECT_EQ(relational.OpsOf(TCanvasOpKind::RoundRect).size(), 2u);
}

} // namespace
