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
    const int tables = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int hitCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    TargetDatabases().LoadDefinitions();
    InitializeModel();

    TBRNProjects projects;
    SetProjects(&projects);
    TBRNProject* project = projects.NewProject();
    BuildBenchProject(*project, tables, QStringLiteral("postgresql15"));
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    for (TBRNNamedObject* o : entities) {
        auto* e = static_cast<TBRNEntity*>(o);
        for (int c = e->Attributes.Count(); c < 20; ++c)
            e->AddAttribute(false)->SetName(QStringLiteral("COLUMN_%1").arg(c));
        e->Note = QStringLiteral("Keeps the rows of %1 and the customer they belong to.").arg(e->GetName());
    }
    QList<TBRNNamedObject*> objects;
    project->DataDictionary->GetAllObjects(objects);
    QStringList keys;
    for (const TSearchScopeKind& kind : BuildSearchScope(project->DataDictionary->DatabaseSettings.get()))
        for (const TSearchScopeProperty& property : kind.Properties)
            keys << property.Key;

    int exit = 0;
    struct Run {
        const char* Text;
        bool RegEx;
    };
    for (const Run run : {Run{"customer", false}, Run{"col\\w+_1\\d", true}}) {
        double best = 1e30;
        int found = 0;
        for (int repeat = 0; repeat < 3; ++repeat) {
            QElapsedTimer timer;
            timer.start();
            const TTextSearcher searcher(QLatin1String(run.Text), QString(), false, false, run.RegEx);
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
    for (int i = 0; i < hitCount; ++i)
        texts << QStringLiteral("Keeps the rows of TABLE_%1 and the <BOLD>customer</BOLD> they belong to, "
                                "<BOLD>customer</BOLD> %2")
                     .arg(i)
                     .arg(i);
    QImage image(1000, 20, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QApplication::font();
    double best = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        for (const QString& text : texts) {
            image.fill(Qt::white);
            PaintBoldPieces(painter, QRect(0, 0, 1000, 20), font, text, Qt::black);
        }
        painter.end();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    const double paintAim = 200;
    std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n",
                qPrintable(QStringLiteral("Painting %1 hits with bold pieces").arg(hitCount)), best, paintAim,
                best <= paintAim ? "" : "  OVER");
    if (best > paintAim)
        exit = 1;
    SetProjects(nullptr);
    return exit;
}
