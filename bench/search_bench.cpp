// Text search over a model: a full-scope search of every object of N tables
// of twenty columns (default 1,000), and painting the bold pieces of 10,000
// hits into an image, as the results grid draws them. Printed beside the aims.
//   search_bench [tables] [hits]
#include "BenchProjectModel.h"

#include "editors/core/SearchReplaceCore.h"
#include "editors/frmSearchAndReplace.h"
#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "model/TargetDatabases.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number; max raises that, and negative values, to 1.
    const int tables = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int hitCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    // Loaded before the project is built, which names postgresql15 as its target database.
    TargetDatabases().LoadDefinitions();
    InitializeModel();

    TBRNProjects projects;
    // Registers the address of a local variable, so it has to be withdrawn before main returns;
    // the SetProjects call at the end does that.
    SetProjects(&projects);
    TBRNProject* project = projects.NewProject();
    BuildBenchProject(*project, tables, QStringLiteral("postgresql15"));
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    for (TBRNNamedObject* o : entities) {
        // The cast relies on GetEntities listing nothing but entities.
        auto* e = static_cast<TBRNEntity*>(o);
        // Tops the table up to 20 columns, numbering on from those it has: a table with 3 gets
        // COLUMN_3 to COLUMN_19.
        for (int c = e->Attributes.Count(); c < 20; ++c)
            e->AddAttribute(false)->SetName(QStringLiteral("COLUMN_%1").arg(c));
        // Puts the word "customer", which the plain search looks for, into the note of each table.
        e->Note = QStringLiteral("Keeps the rows of %1 and the customer they belong to.").arg(e->GetName());
    }
    QList<TBRNNamedObject*> objects;
    project->DataDictionary->GetAllObjects(objects);
    QStringList keys;
    // Full scope means the properties of all kinds. Keys are appended without a check for
    // duplicates, so one shared by several kinds is listed once for each. Objects and keys are
    // gathered before any timing.
    for (const TSearchScopeKind& kind : BuildSearchScope(project->DataDictionary->DatabaseSettings.get()))
        for (const TSearchScopeProperty& property : kind.Properties)
            keys << property.Key;

    int exit = 0;
    struct Run {
        const char* Text;
        bool RegEx;
    };
    // Letter case aside, the second pattern fits COLUMN_10 to COLUMN_19 but not COLUMN_9, because
    // it wants a digit after "_1".
    for (const Run run : {Run{"customer", false}, Run{"col\\w+_1\\d", true}}) {
        double best = 1e30;
        int found = 0;
        for (int repeat = 0; repeat < 3; ++repeat) {
            QElapsedTimer timer;
            timer.start();
            // Made inside the timed part, so preparing the regular expression counts towards the
            // search.
            const TTextSearcher searcher(QLatin1String(run.Text), QString(), false, false, run.RegEx);
            // A new list for each repeat, so hits do not pile up over the three runs and the count
            // printed is that of one search.
            TSearchHits hits;
            found = SearchObjects(searcher, objects, keys, &hits, {});
            best = std::min(best, timer.nsecsElapsed() / 1e6);
        }
        const double aim = 1000;
        std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n",
                    qPrintable(QStringLiteral("Full-scope %1 search, %2 tables x 20 columns (%3 hits)")
                                   .arg(run.RegEx ? QStringLiteral("regex") : QStringLiteral("plain"))
                                   .arg(tables)
                                   .arg(found)),
                    best, aim, best <= aim ? "" : "  OVER");
        if (best > aim)
            exit = 1;
    }

    // Painting hits: each a row of the Details column.
    QStringList texts;
    // Each text holds two bold pieces with plain text around them, so a cell is painted in several
    // parts. The same texts serve the window and the cell-by-cell run.
    for (int i = 0; i < hitCount; ++i)
        texts << QStringLiteral("Keeps the rows of TABLE_%1 and the <BOLD>customer</BOLD> they belong to, "
                                "<BOLD>customer</BOLD> %2")
                     .arg(i)
                     .arg(i);
    // The results window with all the hits: filling its grid and painting it
    // (the grid paints the rows in view).
    TSearchHits hits;
    // The hits are made up here instead of taken from the searches above, so their number is
    // exactly the one asked for.
    for (int i = 0; i < texts.size(); ++i) {
        TBRNSearchReplaceObject hit;
        hit.ep_objecttype = QStringLiteral("Entity");
        hit.ep_objectname = QStringLiteral("TABLE_%1").arg(i);
        hit.ep_propname = QStringLiteral("Note");
        hit.ep_displaytext = texts[i];
        hits.push_back(hit);
    }
    double best = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        // Each repeat builds a new window, so filling the grid is timed every time. The time is
        // read before the window is destroyed at the end of the pass.
        TFormSearchResults form(nullptr, hits, QStringLiteral("Search results"), QString(), true);
        // A fixed size keeps the number of rows in view, and with it the painting work, the same
        // from run to run.
        form.resize(1000, 700);
        // grab() renders the widget into a pixmap without the window having to be shown.
        const QImage shot = form.grab().toImage();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    const double paintAim = 200;
    std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n",
                qPrintable(QStringLiteral("Results window with %1 hits, filled and painted").arg(hitCount)), best,
                paintAim, best <= paintAim ? "" : "  OVER");
    if (best > paintAim)
        exit = 1;
    // Every hit's cell painted once, for comparison (no aim).
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    {
        QPainter painter(&image);
        for (int i = 0; i < texts.size(); ++i) {
            // Forty rows of 20 pixels fill the 800-pixel image. Cell 40 therefore wipes it and
            // starts again at the top, and cell 41 is drawn at y = 20.
            if (i % 40 == 0)
                painter.fillRect(image.rect(), Qt::white);
            PaintBoldPieces(painter, QRect(0, (i % 40) * 20, 1000, 20), QApplication::font(), texts[i], Qt::black);
        }
    }
    // Read after the painter's block has closed, so the end of painting is included.
    std::printf("%-60s %9.2f ms   (no aim)\n",
                qPrintable(QStringLiteral("Every one of %1 cells painted").arg(hitCount)), timer.nsecsElapsed() / 1e6);
    // Withdraws the pointer while the local projects object still exists.
    SetProjects(nullptr);
    return exit;
}
