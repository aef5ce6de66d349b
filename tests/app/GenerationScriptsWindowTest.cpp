/*
 * Plays the user of the generation scripts dialog and checks what ends up in the project's common
 * settings. One test opens the dialog through ShowGenerationScripts, with a handler that types
 * into the single memo while the combo box switches between scripts, so text has to be stored on a
 * switch as well as on OK. The other builds the form directly over a target of a different type
 * and checks the entries it offers and their widths.
 */
#include "app/core/ShopProject.h"

#include "app/frmGenerationScripts.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "ui/DialogRunner.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class GenerationScriptsWindowTest : public shopfix::shopfix_Fixture {};

TEST_F(GenerationScriptsWindowTest, SwitchingStoresAndOKKeepsTheLastText)
{
    project->DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    TBRNSettingsList& common = project->GetCommonSettings();
    common.SetValue(QStringLiteral("EndDatabaseScript"), QStringLiteral("ANALYZE;"));
    QImage shot;
    // The handler runs while the dialog is open, so the runner has to exist before
    // ShowGenerationScripts is called.
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto& form = static_cast<TFormGenerationScripts&>(dialog);
        form.FillScripts();
        EXPECT_EQ(form.cbScriptType->count(), 6);
        EXPECT_EQ(form.cbScriptType->currentText(), QStringLiteral("Pre generate database script"));
        EXPECT_EQ(form.memScript->toPlainText(), QString());
        form.memScript->setPlainText(QStringLiteral("SET search_path TO shop;"));
        form.cbScriptType->setCurrentIndex(1);
        EXPECT_EQ(form.memScript->toPlainText(), QStringLiteral("ANALYZE;"));
        // The first script is already in the settings here, long before OK: choosing entry 1
        // stored the text of entry 0.
        EXPECT_EQ(common.GetValue(QStringLiteral("BEGINDATABASESCRIPT")), QStringLiteral("SET search_path TO shop;"));
        form.cbScriptType->setCurrentIndex(0);
        EXPECT_EQ(form.memScript->toPlainText(), QStringLiteral("SET search_path TO shop;"));
        form.cbScriptType->setCurrentIndex(3);
        // No switch follows this text, so the click on OK alone has to carry it into
        // EndDropDatabaseScript.
        form.memScript->setPlainText(QStringLiteral("DROP SCHEMA shop;"));
        EXPECT_FALSE(form.bCancel->isVisible());
        EXPECT_EQ(form.size(), QSize(584, 325));
        shot = form.grab().toImage();
        form.bOK->click();
        return form.result();
    });
    ShowGenerationScripts();
    EXPECT_EQ(common.GetValue(QStringLiteral("EndDropDatabaseScript")), QStringLiteral("DROP SCHEMA shop;"));
    ASSERT_FALSE(shot.isNull());
    testsupport::saveShot(shot, QStringLiteral("generation-scripts-window.png"));
}

TEST_F(GenerationScriptsWindowTest, TargetOfAnotherTypeOffersNoDropScripts)
{
    TBRNDatabaseSettings target;
    target.targettype = QStringLiteral("Paradox");
    TFormGenerationScripts form(nullptr, project->GetCommonSettings(), target);
    form.FillScripts();
    QStringList items;
    for (int i = 0; i < form.cbScriptType->count(); ++i)
        items << form.cbScriptType->itemText(i);
    EXPECT_EQ(items, (QStringList{"Pre generate database script", "Post generate database script"}));
    // The widths are compared after show, once the layout has placed the controls.
    form.show();
    EXPECT_GE(form.cbScriptType->width(), form.cbScriptType->sizeHint().width());
    EXPECT_GE(form.lScriptType->width(), form.lScriptType->sizeHint().width());
}
