/*
 * Binds a TPropertiesEditor to a test object and checks its row layout, its visibility rules and
 * the way values travel back. The fixture declares seven properties and leaves the binding to the
 * tests, which call SetObject and then reach the editors through FindEditor. WriteBack passes one
 * editor's value through OnPropertyChanging before the object gets it; a throw there keeps the old
 * value and ends in OnError. Both handlers log into lists that the tests read.
 */
#include <gtest/gtest.h>

#include "foundation/BRNException.h"
#include "model/zNamedObject.h"
#include "tests/ui/UiShots.h"
#include "ui/zPropertiesEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// An attribute-like object: Seed and Increment exist only for identity
// columns; Kind is read-only once the object is locked.
class TestObject : public TBRNNamedObject {
public:
    TestObject() : TBRNNamedObject(nullptr) {}
    bool Locked = false;
    // The editor turns the answer into layout: 2 hides the property's editor, 1 leaves it
    // disabled. Names without a rule here get the base class's answer.
    int GetPropertyAccess(const QString& name) const override
    {
        // The answer hangs on another property, so writing ep_identity can make the Seed row
        // appear or vanish. An unset ep_identity reads as empty text and gives 2 as well.
        if ((name == "ep_seed" || name == "ep_increment") && !IsOneOrYesText(ExtraProperties.GetValue("ep_identity")))
            return 2;
        if (name == "ep_kind" && Locked)
            return 1;
        return TBRNNamedObject::GetPropertyAccess(name);
    }
    static bool IsOneOrYesText(const QString& v) { return v == "1" || v.compare("yes", Qt::CaseInsensitive) == 0; }
};

class PropertiesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed.resize(400, 260);
        // The first two numbers are column and row. The order of these calls fixes the index that
        // WriteBack and EditorValue take: 0 is ObjectName, 2 ep_identity, 4 ep_increment, 5
        // ep_created. A property inserted in between shifts the numbers used in the tests.
        ed.AddProperty(1, 1, 0, "Name", "ObjectName", TPropertiesEditor::ekEdit);
        ed.AddProperty(1, 2, 0, "Kind", "ep_kind", TPropertiesEditor::ekComboList, "Table,View");
        ed.AddProperty(1, 3, 0, "Identity", "ep_identity", TPropertiesEditor::ekCheckBox);
        ed.AddProperty(1, 4, 0, "Seed", "ep_seed", TPropertiesEditor::ekSpin);
        // Same column and row as Seed, so the two share one line and one joined label.
        ed.AddProperty(1, 4, 0, "Increment", "ep_increment", TPropertiesEditor::ekSpin);
        ed.AddProperty(1, 5, 0, "Created", "ep_created", TPropertiesEditor::ekDateTime);
        ed.AddProperty(1, 6, 0, "Notes", "Description", TPropertiesEditor::ekMemo);
        // Logs before it throws, so a refused value appears in changing too.
        ed.OnPropertyChanging = [this](TPropertiesEditor*, TBRNNamedObject*, const QString& name, const QString& v) {
            changing.append(name + "=" + v);
            if (v == "refuse")
                throw EBRNException("Refused.");
        };
        ed.OnError = [this](const QString& m) { errors.append(m); };
        obj.Name = "CUSTOMER";
        // The list spells it "View"; the combo box must find the entry ignoring case.
        obj.ExtraProperties.SetValue("ep_kind", "view");
        obj.ExtraProperties.SetValue("ep_identity", "YES");
        obj.ExtraProperties.SetValue("ep_seed", "10");
        obj.ExtraProperties.SetValue("ep_increment", "x2");
        ed.show();
        ed.activateWindow();
        // Keyboard focus needs an active window, and the refusal test depends on focus moving
        // between fields.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&ed));
    }
    TPropertiesEditor ed;
    TestObject obj;
    QStringList changing;
    QStringList errors;
};

TEST_F(PropertiesFixture, EmptyAndLayout)
{
    EXPECT_EQ(ed.GetRequiredHeight(), 100);
    ed.SetObject(&obj);
    ASSERT_EQ(ed.GetObject(), &obj);
    const QFontMetrics fm(ed.font());
    const int labelWidth = fm.horizontalAdvance("Seed, Increment");
    // A label 90 pixels wide would give 400 - 90 - 15 = 295 for the editors: Seed at x 105 and
    // Increment at 105 + 147 = 252, each 147 wide.
    const int editorWidth = 400 - labelWidth - 15;
    QWidget* seed = ed.FindEditor("EP_SEED");
    QWidget* inc = ed.FindEditor("ep_increment");
    EXPECT_EQ(ed.LabelOf("ep_seed")->text(), QStringLiteral("Seed, increment:"));
    EXPECT_EQ(seed->width(), editorWidth / 2);
    EXPECT_EQ(seed->x(), 400 - editorWidth);
    EXPECT_EQ(inc->x(), seed->x() + editorWidth / 2);
    EXPECT_FALSE(ed.LabelOf("ep_identity")->isVisible()); // a check box row has no label
    EXPECT_EQ(ed.FindEditor("ep_identity")->x(), 0);
    EXPECT_TRUE(static_cast<QCheckBox*>(ed.FindEditor("ep_identity"))->isChecked());
    EXPECT_EQ(static_cast<QComboBox*>(ed.FindEditor("ep_kind"))->currentText(), QStringLiteral("View"));
    EXPECT_EQ(static_cast<QSpinBox*>(seed)->value(), 10);
    EXPECT_EQ(ed.EditorValue(4), QStringLiteral("x2")); // the raw text of a non-number
    // Rows stack: each row's top is the previous one's bottom + 2.
    int y = 0;
    // ep_increment is left out because it stands on ep_seed's row and would add that height twice.
    for (const char* name : {"ObjectName", "ep_kind", "ep_identity", "ep_seed", "ep_created", "Description"}) {
        EXPECT_EQ(ed.FindEditor(name)->y(), y) << name;
        y += ed.FindEditor(name)->height() + 2;
    }
    EXPECT_EQ(ed.GetRequiredHeight(), std::max(100, y));
    const QImage img = uishots::Save(&ed, "properties-editor");
    QList<QWidget*> shown;
    // Direct children only: their geometries share the editor's coordinates, while nested widgets
    // count from their own parent.
    for (QWidget* w : ed.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown.append(w);
    for (QWidget* a : shown)
        for (QWidget* b : shown)
            if (a != b) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " / " << b->metaObject()->className();
            }

    // Unbinding hides the editors but keeps them alive, so seed may still be asked afterwards.
    ed.SetObject(nullptr);
    EXPECT_FALSE(seed->isVisible());
    EXPECT_EQ(ed.GetRequiredHeight(), 100);
}

TEST_F(PropertiesFixture, ThreeEditorsInARowNeverOverlap)
{
    TPropertiesEditor three;
    three.resize(400, 100);
    three.AddProperty(1, 1, 0, "A", "ep_a", TPropertiesEditor::ekEdit);
    three.AddProperty(1, 1, 0, "B", "ep_b", TPropertiesEditor::ekEdit);
    three.AddProperty(1, 1, 0, "C", "ep_c", TPropertiesEditor::ekEdit);
    three.AddProperty(2, 1, 0, "D", "ep_d", TPropertiesEditor::ekEdit);
    three.AddProperty(3, 1, 0, "E", "ep_e", TPropertiesEditor::ekEdit);
    three.SetObject(&obj);
    EXPECT_EQ(three.GetColumnCount(), 3);
    // Three columns with gaps of 32 get (400 - 2 * 32) / 3 = 112 pixels each. The second column
    // ends at 112 + 32 + 112 = 256, and its editor is aligned to that edge.
    EXPECT_EQ(three.FindEditor("ep_d")->x(), 112 + 32 + 112 - three.FindEditor("ep_d")->width());
    const QRect a = three.FindEditor("ep_a")->geometry();
    const QRect b = three.FindEditor("ep_b")->geometry();
    const QRect c = three.FindEditor("ep_c")->geometry();
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(b.intersects(c));
    EXPECT_LE(c.right(), 111);
}

TEST_F(PropertiesFixture, WriteBackRelayoutAndRefusal)
{
    ed.SetObject(&obj);
    auto* identity = static_cast<QCheckBox*>(ed.FindEditor("ep_identity"));
    identity->setChecked(false);
    ed.WriteBack(2);
    EXPECT_EQ(obj.ExtraProperties.GetValue("ep_identity"), QStringLiteral("0"));
    EXPECT_FALSE(ed.FindEditor("ep_seed")->isVisible()); // unavailable now: its row is gone
    // QRect::bottom() is the last pixel inside, y + height - 1, so adding 3 gives the usual gap of
    // 2.
    EXPECT_EQ(ed.FindEditor("ep_created")->y(), ed.FindEditor("ep_identity")->geometry().bottom() + 3);

    // A check box left unchanged on "YES" writes "1" (the text differs).
    obj.ExtraProperties.SetValue("ep_identity", "yes");
    // Binding again makes the check box take up the text that was set directly on the object.
    ed.SetObject(nullptr);
    ed.SetObject(&obj);
    changing.clear();
    ed.WriteBack(2);
    EXPECT_EQ(changing, QStringList({"ep_identity=1"}));

    auto* name = static_cast<QLineEdit*>(ed.FindEditor("ObjectName"));
    name->setFocus();
    name->setText("refuse");
    ed.FindEditor("Description")->setFocus(); // leaving the field writes back
    EXPECT_EQ(errors, QStringList({"Refused."}));
    EXPECT_EQ(obj.Name, QStringLiteral("CUSTOMER"));
    EXPECT_TRUE(name->hasFocus()); // back on the refused field
    name->setText("CLIENT");
    ed.WriteBack(0);
    EXPECT_EQ(obj.Name, QStringLiteral("CLIENT"));

    obj.Locked = true;
    // Locked is a plain field that announces nothing; the new layout asks for the access again.
    ed.UpdateLayout(false);
    EXPECT_FALSE(ed.FindEditor("ep_kind")->isEnabled());
}

TEST_F(PropertiesFixture, EmptyDateIsWrittenOnlyAfterAnEdit)
{
    ed.SetObject(&obj);
    auto* created = static_cast<QDateTimeEdit*>(ed.FindEditor("ep_created"));
    EXPECT_GE(created->dateTime(), QDateTime::currentDateTime().addSecs(-60)); // shows now ...
    ed.WriteBack(5);
    EXPECT_EQ(obj.ExtraProperties.GetValue("ep_created"), QString()); // ... but stores nothing
    // Setting the value from code counts as an edit, so the next WriteBack stores it.
    created->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    ed.WriteBack(5);
    EXPECT_EQ(obj.ExtraProperties.GetValue("ep_created"), QStringLiteral("2024-05-06 07:08:09"));
    EXPECT_THROW(ed.AddProperty(1, 9, 0, "Bad", "ep_bad", 13), EBRNException);
}

} // namespace
