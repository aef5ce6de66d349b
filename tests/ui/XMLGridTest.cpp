// The grid over rows held as tagged text: reading, filtering, nesting,
// sorting, reading back and writing the rows back as tagged text.
#include "UiTestSupport.h"

#include "foundation/TaggedText.h"
#include "ui/zXMLGrid.h"

#include <QApplication>
#include <QHeaderView>

namespace {
// Builds one row element with the three tags that the fixture's columns and the filters refer to.
QString row(const QString& name, const QString& type, const QString& schema = QString())
{
    return WriteXMLBlock(QStringLiteral("ITEM"), WriteXMLTag(QStringLiteral("NAME"), name) +
                                                     WriteXMLTag(QStringLiteral("TYPE"), type) +
                                                     WriteXMLTag(QStringLiteral("SCHEMA"), schema));
}

// A shown grid with the columns 0 NAME, 1 TYPE and 2 SCHEMA. The grid is a child of host, which
// deletes it, so there is no delete here.
struct XmlFixture {
    QWidget host;
    TBRNXMLGrid* grid;
    XmlFixture()
    {
        host.resize(500, 220);
        grid = new TBRNXMLGrid(&host);
        grid->AddColumn(QStringLiteral("Name"), QStringLiteral("NAME"), true, 150);
        grid->AddColumn(QStringLiteral("Type"), QStringLiteral("TYPE"), true, 150);
        // A hidden column still has its index, and its tag can still be used in filters.
        grid->AddColumn(QStringLiteral("Hidden"), QStringLiteral("SCHEMA"), false, 80);
        grid->RowTag = QStringLiteral("ITEM");
        grid->SetBounds(QRect(0, 0, 500, 220));
        host.show();
    }
    // Takes the text as displayed, which can differ from the stored value, as with tabs.
    QStringList names() const
    {
        QStringList out;
        for (const TXMLGridRow* r : grid->RowsInTreeOrder())
            out << grid->GetCellText(r, 0);
        return out;
    }
};
} // namespace

TEST(XMLGrid, LoadsFiltersAndNests)
{
    XmlFixture f;
    f.grid->XMLText = row(QStringLiteral("orders"), QStringLiteral("table")) +
                      QStringLiteral("\r\n<ITEM></ITEM>") + row(QStringLiteral("never"), QStringLiteral("table"));
    f.grid->LoadRows();
    EXPECT_EQ(f.names(), QStringList{QStringLiteral("orders")});  // the empty element ends loading

    const QString text = row(QStringLiteral("orders"), QStringLiteral("Table"), QStringLiteral("sales")) +
                         row(QStringLiteral("a<b & \"c\""), QStringLiteral("view")) +
                         row(QStringLiteral("tab\there"), QStringLiteral("TABLE"), QStringLiteral("x")) +
                         row(QStringLiteral("lines"), QStringLiteral("table"), QStringLiteral("sales"));
    f.grid->XMLText = text;
    int before = 0;
    f.grid->OnBeforeLoad = [&](TBRNXMLGrid*) { ++before; };
    f.grid->LoadRows();
    EXPECT_EQ(before, 1);
    // A tab is displayed as four spaces; the value behind the cell keeps it, as the focused row
    // shows below.
    EXPECT_EQ(f.names(), (QStringList{"orders", "a<b & \"c\"", "tab    here", "lines"}));
    // Four rows give three line breaks between them, with nothing in the lines.
    EXPECT_EQ(f.grid->GetColumnText(2), QStringLiteral("\r\n\r\n\r\n"));  // a hidden column: empty lines
    f.grid->FocusRow(f.grid->RowsInTreeOrder()[2]);
    EXPECT_EQ(f.grid->GetFocusedValue(QStringLiteral("NAME")), QStringLiteral("tab\there"));
    EXPECT_EQ(f.grid->GetFocusedValue(QStringLiteral("MISSING")), QString());
    uitest::Shot(f.host, QStringLiteral("xmlgrid"));

    struct Case {
        QStringList filters;
        QStringList expected;
    };
    // A row must pass every filter: "TYPE=table" lets three rows through, and "SCHEMA=SALES" then
    // drops the one whose schema is "x". A tag that no row has, like OWNER, lets none through when
    // a value is asked for.
    const Case cases[] = {
        {{"TYPE=table"}, {"orders", "tab    here", "lines"}},      // ignoring case
        {{"TYPE=table", "SCHEMA=SALES"}, {"orders", "lines"}},
        {{"TYPE=table", "TYPE=view"}, {"orders", "tab    here", "lines"}},  // the first pair of a name counts
        {{"SCHEMA="}, {"a<b & \"c\""}},                            // missing element: only an empty value passes
        {{"OWNER=x"}, {}},
    };
    for (const Case& c : cases) {
        f.grid->Filters = c.filters;
        // Filters take effect on loading; XMLText is kept, so each case starts again from all four
        // rows.
        f.grid->LoadRows();
        EXPECT_EQ(f.names(), c.expected) << c.filters.join(QLatin1Char(';')).toStdString();
    }
    f.grid->Filters.clear();

    // The owner nests rows under a parent it names.
    f.grid->OnAddRow = [](TBRNXMLGrid* g, const QString& text, TXMLGridRow*& parent) {
        if (ReadXMLTag(QStringLiteral("SCHEMA"), text) == QLatin1String("sales") && !g->Root().Children.empty())
            parent = g->Root().Children.front().get();
    };
    f.grid->LoadRows();
    // Stops the test on a wrong size, because the next line indexes into the children.
    ASSERT_EQ(f.grid->Root().Children.size(), 3u);
    EXPECT_EQ(f.grid->Root().Children[0]->Children.size(), 1u);  // "lines" under "orders"
    f.grid->OnAddRow = nullptr;

    const QString before_ = f.grid->GetColumnText(0);
    f.grid->RowTag.clear();
    // Loading without a row tag returns with the old rows in place instead of emptying the grid.
    f.grid->LoadRows();  // no row tag: rows stay
    EXPECT_EQ(f.grid->GetColumnText(0), before_);
}

TEST(XMLGrid, SortsReadsBackAndWritesTheSameText)
{
    XmlFixture f;
    // The TYPE values run against the order of the names, so sorting by either column gives a
    // different result.
    const QString text = row(QStringLiteral("b"), QStringLiteral("2")) + row(QStringLiteral("A"), QStringLiteral("3")) +
                         row(QStringLiteral("a"), QStringLiteral("1")) + row(QStringLiteral("x&y<z"), QStringLiteral("0"));
    f.grid->XMLText = text;
    f.grid->LoadRows();
    EXPECT_EQ(f.grid->GetRowsXML(), text);  // written back as it was read

    f.grid->HeaderClick(0);
    EXPECT_EQ(f.names(), (QStringList{"b", "A", "a", "x&y<z"}));  // sorting is off
    f.grid->SortEnabled = true;
    f.grid->FocusRow(f.grid->RowsInTreeOrder()[0]);  // "b"
    f.grid->HeaderClick(0);
    EXPECT_EQ(f.names(), (QStringList{"A", "a", "b", "x&y<z"}));  // a and A equal: order kept
    // The focus stays with the row, not with its position: "b" moved from first to third place.
    EXPECT_EQ(f.grid->GetFocusedValue(QStringLiteral("NAME")), QStringLiteral("b"));
    f.grid->HeaderClick(0);
    EXPECT_EQ(f.grid->SortDirection(), Qt::DescendingOrder);
    // A second click on the same column reverses the direction, yet "A" still stands before "a":
    // equal rows keep their order, so this is no plain reversal of the list.
    EXPECT_EQ(f.names(), (QStringList{"x&y<z", "b", "A", "a"}));
    f.grid->HeaderClick(1);
    // Another column starts in ascending order again: the types 0, 1, 2, 3 belong to "x&y<z", "a",
    // "b" and "A".
    EXPECT_EQ(f.names(), (QStringList{"x&y<z", "a", "b", "A"}));

    // An edit of the focused row is written back escaped, the rest unchanged.
    f.grid->FocusRow(f.grid->RowsInTreeOrder()[1]);
    f.grid->SetFocusedValue(QStringLiteral("NAME"), QStringLiteral("new <name>"));
    EXPECT_EQ(f.grid->GetCellText(f.grid->RowsInTreeOrder()[1], 0), QStringLiteral("new <name>"));
    const QString written = f.grid->GetRowsXML();
    EXPECT_TRUE(written.contains(QStringLiteral("<NAME>new &lt;name&gt;</NAME>")));
    f.grid->XMLText = written;
    f.grid->LoadRows();
    // Loading the written text and writing it again must give the same characters, which shows
    // that escaping is undone once on reading.
    EXPECT_EQ(f.grid->GetRowsXML(), written);
    EXPECT_EQ(f.names(), (QStringList{"x&y<z", "new <name>", "b", "A"}));

    // AppendRows adds top-level rows and gives the last.
    const TXMLGridRow* last = f.grid->AppendRows(row(QStringLiteral("p"), QString()) + row(QStringLiteral("q"), QString()));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(f.grid->GetCellText(last, 0), QStringLiteral("q"));
    // Text without a row element adds no row, and the result is null, so callers must check it.
    EXPECT_EQ(f.grid->AppendRows(QStringLiteral("nothing")), nullptr);
}

TEST(XMLGrid, ButtonsReportAndWidthsRoundTrip)
{
    XmlFixture f;
    QList<QObject*> clicked;
    f.grid->OnButtonClick = [&](QObject* b) { clicked << b; };
    f.grid->SetVisibleButtons(4 | 16);
    f.grid->SetBounds(QRect(0, 0, 500, 220));
    // SetBounds covers the grid and its buttons together. The button column takes 25 of the 500
    // pixels, and the button stands 4 pixels right of the grid, from 479 to 498.
    EXPECT_EQ(f.grid->width(), 475);
    EXPECT_EQ(f.grid->DeleteButton->geometry(), QRect(479, 36, 20, 20));
    f.grid->DeleteButton->click();
    EXPECT_EQ(clicked, QList<QObject*>{f.grid->DeleteButton});

    testsupport::TempDir dir;
    // Declared after dir, so the store is gone before its folder is.
    RegistryStore store(dir.file(QStringLiteral("registry")));
    f.grid->setColumnWidth(1, 77);
    f.grid->SaveColumnWidths(QStringLiteral("K"), &store);
    // The entry is named after the column's tag, not its caption or index.
    EXPECT_EQ(store.readInteger(QStringLiteral("K"), QStringLiteral("TYPE_width")), 77);
    // Moves the width away from 77; otherwise the last check would pass even if nothing were
    // loaded.
    f.grid->setColumnWidth(1, 10);
    f.grid->LoadColumnWidths(QStringLiteral("K"), &store);
    EXPECT_EQ(f.grid->columnWidth(1), 77);
}
