// The hint over a table or relationship of the diagram, in the real main
// window with the shipped sample open: the pointer rests over the object and
// the tooltip shows the object's description; over empty space it goes.
#include "app/TFormMain.h"
#include "app/core/AppStartup.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class HintServices : public TUserServices {
public:
    int ShowInfoMessage(const QString&) override { return 1; }
    int ShowErrorMessage(const QString& text) override
    {
        errors << text;
        return 1;
    }
    QStringList errors;
};

class DiagramHint : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        SetUserServices(&services);
    }
    void TearDown() override
    {
        QToolTip::hideText();
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }

    // The tooltip event Qt sends when the pointer rests at a point of the
    // diagram's client area.
    static void restAt(TDGPanelView* view, const QPoint& client)
    {
        QTest::mouseMove(view->viewport(), client);
        QHelpEvent help(QEvent::ToolTip, client, view->viewport()->mapToGlobal(client));
        QApplication::sendEvent(view->viewport(), &help);
    }

    // The client point at the middle of a control or of a connector's first segment.
    static QPoint clientPoint(TDGPanelView* view, TDGObject* object)
    {
        TDGPanel* panel = view->Panel();
        QPoint p;
        if (TDGControl* c = object->AsControl()) {
            p = QPoint(c->Left + c->Width / 2, c->Top + c->Height / 2);
        } else {
            TDGConnector* k = object->AsConnector();
            const TDGPoint a = k->Points.at(0);
            const TDGPoint b = k->Points.at(1);
            p = QPoint((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        }
        return QPoint(p.x() * panel->Zoom() / 100 - panel->ScrollX, p.y() * panel->Zoom() / 100 - panel->ScrollY);
    }

    HintServices services;
    testsupport::TempDir dir;
};

TEST_F(DiagramHint, RestingOverATableOrRelationshipShowsItsHint)
{
    const QString file = dir.file(QStringLiteral("online-shop.tvk"));
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"), file));
    TFormMain::TStartSettings settings;
    settings.ShowSplash = false;
    settings.AutoStart = false;
    TFormMain w(settings);
    w.resize(1500, 950);
    w.show();
    w.OpenProjectFile(file);
    ASSERT_EQ(services.errors, QStringList());
    QApplication::processEvents();
    TDGPanelView* view = w.ActiveView();
    ASSERT_NE(view, nullptr);
    auto* diagram = static_cast<TBRNDiagram*>(view->Panel());

    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    auto* product = static_cast<TBRNEntity*>(
        project->DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("product")));
    ASSERT_NE(product, nullptr);
    TDGObject* productControl = diagram->FindObjectByID(product->ID);
    ASSERT_NE(productControl, nullptr);

    restAt(view, clientPoint(view, productControl));
    EXPECT_EQ(diagram->HotObject, productControl);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("What the shop sells."));

    // The picture: the window with the tooltip where it shows.
    QImage shot = w.grab().toImage();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("QTipLabel")) {
            QPainter painter(&shot);
            painter.drawImage(w.mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab().toImage());
        }
    const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        shot.save(folder + QStringLiteral("/diagram-hint.png"));
    }

    // A relationship shows its own description.
    QList<TBRNNamedObject*> relationships;
    project->DataDictionary->GetRelationships(relationships);
    ASSERT_FALSE(relationships.isEmpty());
    auto* relationship = static_cast<TBRNRelationship*>(relationships.first());
    relationship->SetDescription(QStringLiteral("A category groups its products."));
    TDGObject* connector = diagram->FindObjectByID(relationship->ID);
    ASSERT_NE(connector, nullptr);
    restAt(view, clientPoint(view, connector));
    EXPECT_EQ(diagram->HotObject, connector);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A category groups its products."));

    // Empty space: no hint.
    restAt(view, QPoint(view->viewport()->width() - 5, view->viewport()->height() - 5));
    EXPECT_EQ(diagram->HotObject, nullptr);
    EXPECT_FALSE(diagram->ShowHints);
    EXPECT_EQ(diagram->HintText, QString());
    // The tooltip goes as Qt hides it (after its own short delay).
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

} // namespace
