// "Switch target DBMS..." through the real main window, offscreen: what the
// new target cannot hold is listed in the messages pane, one line per
// object, and the project stays as it was until the user accepts; accepted,
// the project takes the new target with the meanings the switch carried.
#include "MainWindowFixture.h"
#include "app/core/SwitchShapes.h"

#include "app/frmNewMessagesList.h"
#include "editors/frmSelectTarget.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "ui/BRNMessagesPanel.h"

#include <QDir>
#include <QDockWidget>
#include <QListWidget>

namespace {

class SwitchTargetWindowTest : public TMainWindowFixture {
protected:
    // The target dialog picks the target by its name; any other dialog is accepted.
    void chooseTarget(const QString& id)
    {
        const QString name = TargetDatabases().GetNameById(id);
        answer = [name](QDialog& d) {
            if (auto* select = dynamic_cast<TFormSelectTarget*>(&d)) {
                const QList<QListWidgetItem*> found = select->lbTargets->findItems(name, Qt::MatchExactly);
                if (!found.isEmpty())
                    select->lbTargets->setCurrentItem(found.first());
            }
            return int(QDialog::Accepted);
        };
    }
    QStringList paneLines() const
    {
        QStringList lines;
        for (const TBRNMessage& m : window->MessagesList->MessagesPanel()->Messages())
            lines << m.ObjectName + QStringLiteral(": ") + m.Text;
        return lines;
    }
    TBRNAttribute* column(const char* table, const char* name) const
    {
        auto* entity = dynamic_cast<TBRNEntity*>(project->DataDictionary->FindByName(QLatin1String(table)));
        if (!entity)
            return nullptr;
        for (int i = 0; i < entity->Attributes.Count(); ++i)
            if (entity->GetAttribute(i)->GetName() == QLatin1String(name))
                return entity->GetAttribute(i);
        return nullptr;
    }
};

TEST_F(SwitchTargetWindowTest, LossesAreListedAndTheProjectWaitsForTheUsersYes)
{
    ASSERT_NE(project, nullptr);
    TBRNDataDictionary& dd = *project->DataDictionary;
    ASSERT_EQ(dd.GetDBID(), QStringLiteral("postgresql15"));
    switchshapes::switchshapes_Build(dd);
    const QString before = ModelText();
    const QStringList expected = {
        QStringLiteral("order_status: ENUM items kept as a check constraint"),
        QStringLiteral("orders.token: default gen_random_uuid() dropped: no Firebird 3 form"),
        QStringLiteral("orders.ts: default (now() AT TIME ZONE 'UTC') dropped: no Firebird 3 form"),
    };

    // No: the lines are in the pane, the project is untouched.
    chooseTarget(QStringLiteral("firebird3"));
    services.yes = false;
    QAction* command = window->Action(QStringLiteral("mnuSwitchTargetDatabaseClick"));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QCoreApplication::processEvents();
    for (const QString& line : expected)
        EXPECT_TRUE(paneLines().contains(line)) << line.toStdString() << "\n"
                                                << paneLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(services.log.isEmpty());
    EXPECT_TRUE(services.log.last().startsWith(QStringLiteral("ask: Switching to target DBMS \"Firebird 3\" changes or "
                                                              "drops 3 properties")))
        << services.log.last().toStdString();
    EXPECT_EQ(dd.GetDBID(), QStringLiteral("postgresql15"));
    EXPECT_EQ(ModelText(), before);
    EXPECT_TRUE(window->dockMessages->isVisible());
    const QString shots = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        window->dockMessages->grab().save(shots + QStringLiteral("/switch-target-losses.png"));

    // Yes: the project takes the target and what the switch carried.
    services.yes = true;
    command->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(dd.GetDBID(), QStringLiteral("firebird3"));
    EXPECT_TRUE(services.log.last().startsWith(QStringLiteral("info: Project converted from target DBMS")));
    ASSERT_NE(column("orders", "ts"), nullptr);
    EXPECT_EQ(column("orders", "ts")->GetDefaultValue(), QString());
    EXPECT_EQ(column("orders", "token")->GetDefaultValue(), QString());
    EXPECT_EQ(column("orders", "created")->GetDefaultValue(), QStringLiteral("CURRENT_TIMESTAMP"));
    EXPECT_TRUE(column("ticket", "ticket_no")->IsAutoNumber());
    auto* domain = dynamic_cast<TBRNDomain*>(dd.FindByName(QStringLiteral("order_status")));
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->GetCheck(), QStringLiteral("VALUE IN ('new','paid')"));

    // Back to PostgreSQL loses nothing more: no question, the enumeration is back.
    const int asked = int(services.log.filter(QStringLiteral("ask: ")).size());
    chooseTarget(QStringLiteral("postgresql15"));
    command->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(dd.GetDBID(), QStringLiteral("postgresql15"));
    EXPECT_EQ(int(services.log.filter(QStringLiteral("ask: ")).size()), asked);
    EXPECT_EQ(domain->DataType->Items(), QStringLiteral("'new','paid'"));
    EXPECT_EQ(domain->GetCheck(), QString());
}

} // namespace
