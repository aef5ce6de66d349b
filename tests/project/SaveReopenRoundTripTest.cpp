// Saving, reopening and saving again gives the same file, byte for byte: for
// the hostile model (names and texts with quotes, comment marks, non-Latin-1
// letters and line breaks of every kind: CR LF, lone LF, lone CR) with an
// identifying and a non-identifying relationship, and for the sample model.
#include "ProjectFixture.h"

#include "model/ViewCodeFormat.h"
#include "support/HostileModel.h"
#include "support/TextDiff.h"


namespace {

class SaveReopenRoundTrip : public ProjectTest {
protected:
    // Saves the project as `name`, opens that file: every object reads back
    // as it was written, each diagram too. Saved again and reopened and
    // saved once more, the two later files are the same bytes (each names
    // its own place, the one difference they may have). The first file may
    // list the objects in another order: a dictionary read from a file keeps
    // its objects in the order of their IDs.
    void expectSameBytes(TBRNProject& p, const QString& name)
    {
        const QString first = dir.file(name + QStringLiteral("-1.tvk"));
        const QString second = dir.file(name + QStringLiteral("-2.tvk"));
        const QString third = dir.file(name + QStringLiteral("-3.tvk"));
        p.SetFileName(first);
        p.Save();
        {
            TBRNProject q;
            q.OpenFile(first);
            EXPECT_EQ(q.DataDictionary->Count(), p.DataDictionary->Count());
            for (int i = 0; i < p.DataDictionary->Count(); ++i) {
                TBRNNamedObject* o = (*p.DataDictionary)[i];
                TBRNNamedObject* back = q.DataDictionary->FindByID(o->ID);
                ASSERT_NE(back, nullptr) << o->GetName().toStdString();
                const QString written = o->WriteElement(QString());
                const QString read = back->WriteElement(QString());
                EXPECT_TRUE(written == read) << testsupport::TextDiff(written, read);
            }
            EXPECT_TRUE(q.Diagrams->SaveToText() == p.Diagrams->SaveToText())
                << testsupport::TextDiff(p.Diagrams->SaveToText(), q.Diagrams->SaveToText());
            q.SetFileName(second);
            q.Save();
        }
        QString text;
        {
            TBRNProject r;
            r.OpenFile(second);
            text = ProjectModelText(r);
            r.SetFileName(third);
            r.Save();
        }
        QByteArray a = testsupport::readBytes(second);
        QByteArray b = testsupport::readBytes(third);
        a.replace(second.toLatin1(), "FILE");
        b.replace(third.toLatin1(), "FILE");
        EXPECT_TRUE(a == b) << testsupport::TextDiff(QString::fromLatin1(a), QString::fromLatin1(b));
        TBRNProject last;
        last.OpenFile(third);
        EXPECT_TRUE(ProjectModelText(last) == text) << testsupport::TextDiff(text, ProjectModelText(last));
    }
};

TEST_F(SaveReopenRoundTrip, TheHostileModelWithLineBreaksAndRelationshipTypes)
{
    TBRNProject p;
    p.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    TBRNDataDictionary& dd = *p.DataDictionary;
    hostile::hostile_Model m =
        hostile::hostile_Build(dd, QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    ASSERT_GE(m.Tables.size(), 4);
    hostile::hostile_AddObjects(dd, m, QStringLiteral("INTEGER"));
    hostile::hostile_AddShapes(dd, m, QStringLiteral("INTEGER"));
    // Line breaks of each kind in a name, a description, a note and a script.
    TBRNEntity* t = m.Tables[1];
    t->GetAttribute(1)->SetName(QStringLiteral("two\nlines"));
    t->Comment = QStringLiteral("lf\nonly, crlf\r\nand, cr\ronly\n");
    t->Note = QStringLiteral("\nleading and trailing\n");
    t->BeginTableScript = QStringLiteral("-- a\n-- b\r\n");
    m.Tables[2]->GetAttribute(0)->Comment = QStringLiteral("x\n\ny");
    m.Tables[2]->GetAttribute(1)->SetDefaultValue(QStringLiteral("'a\nb'"));
    // Code is kept with CR LF line breaks (a code text read with lone ones
    // takes CR LF); a view's code is its whole statement.
    if (m.View)
        m.View->Code = ViewCodeWithHead(m.View->Code) + QStringLiteral("\r\n-- one\r\n-- two\r\n");
    if (m.Sequence)
        m.Sequence->Comment = QStringLiteral("seq\nnote\r");
    // Relationships of both types, their keys migrated.
    for (int i = 0; i < 2; ++i) {
        auto* rel = static_cast<TBRNRelationship*>(
            p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, m.Tables[i]->ID, m.Tables[i + 2]->ID));
        ASSERT_NE(rel, nullptr);
        rel->RelType = quint8(i == 0 ? rtIdentifying : rtNonIdentifying);
        rel->MigrateParentKey();
        rel->ParentPhrase = QStringLiteral("holds\nmany ") + QString::number(i);
    }
    QStringList placed;
    p.AddUnplacedObjectsToDiagram(main, placed);
    // An identifying relationship whose child keeps its foreign key out of
    // its primary key (as a model read from elsewhere may hold it).
    {
        auto* rel = static_cast<TBRNRelationship*>(
            p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, m.Tables[4]->ID, m.Tables[5]->ID));
        ASSERT_NE(rel, nullptr);
        rel->RelType = quint8(rtNonIdentifying);
        rel->MigrateParentKey();
        rel->RelType = quint8(rtIdentifying);
    }
    QList<TBRNNamedObject*> relationships;
    dd.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 3);
    EXPECT_EQ(static_cast<TBRNRelationship*>(relationships[0])->RelType, quint8(rtIdentifying));

    expectSameBytes(p, QStringLiteral("hostile"));

    // The reopened relationships keep their types and the texts their breaks.
    TBRNProject q;
    q.OpenFile(dir.file(QStringLiteral("hostile-1.tvk")));
    QList<TBRNNamedObject*> read;
    q.DataDictionary->GetRelationships(read);
    ASSERT_EQ(read.size(), 3);
    for (TBRNNamedObject* r : std::as_const(relationships))
        EXPECT_EQ(static_cast<TBRNRelationship*>(q.DataDictionary->FindByID(r->ID))->RelType,
                  static_cast<TBRNRelationship*>(r)->RelType)
            << r->GetName().toStdString();
    auto* back = dynamic_cast<TBRNEntity*>(q.DataDictionary->FindByID(t->ID));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Comment, t->Comment);
    EXPECT_EQ(back->Note, t->Note);
    EXPECT_EQ(back->BeginTableScript, t->BeginTableScript);
    EXPECT_EQ(back->GetAttribute(1)->GetName(), QStringLiteral("two\nlines"));
}

TEST_F(SaveReopenRoundTrip, TheSampleModel)
{
    TBRNProject p;
    p.OpenFile(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"));
    expectSameBytes(p, QStringLiteral("sample"));
}

} // namespace
