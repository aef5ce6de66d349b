// The data type replacement dialog: inputs follow the chosen types'
// capabilities and domain choices; a search without hits says so.
#include "editors/frmReplaceDatatype.h"
#include "foundation/BRNException.h"
#include "model/zDomain.h"
#include "project/ProjectFixture.h"
#include "ui/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Gives each test a small project set to postgresql15 that also holds a domain named DM_CODE. The
// dialog offers a domain under its name with a leading "@".
class ReplaceDataTypeDialog : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        p.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
        auto* d = static_cast<TBRNDomain*>(p.DataDictionary->AddNew(ClassOf<TBRNDomain>()));
        d->SetName(QStringLiteral("DM_CODE"));
    }
    TBRNProject p;
};

TEST_F(ReplaceDataTypeDialog, InputsFollowTheChosenTypesAndNoHitSaysSo)
{
    TFormReplaceDataType form(nullptr, *p.DataDictionary);
    form.cbSearchDataType->setCurrentText(QStringLiteral("VARCHAR"));
    EXPECT_TRUE(form.chIgnoreLength->isEnabled());
    EXPECT_TRUE(form.eSearchLength->isReadOnly()); // ignored by default
    form.chIgnoreLength->click();
    EXPECT_FALSE(form.eSearchLength->isReadOnly());
    form.cbSearchDataType->setCurrentText(QStringLiteral("INTEGER"));
    // The click above left this box unchecked, yet INTEGER locks the length field again. What the
    // type can do outranks the state of the box.
    EXPECT_FALSE(form.chIgnoreLength->isEnabled());
    EXPECT_TRUE(form.eSearchLength->isReadOnly());
    form.cbReplaceDataType->setCurrentText(QStringLiteral("@DM_CODE"));
    // A domain brings its own type and length, so there is nothing to preserve or type in once one
    // is chosen.
    EXPECT_FALSE(form.chPreserveLength->isEnabled());
    EXPECT_FALSE(form.chPreserveLength->isChecked());
    EXPECT_TRUE(form.eReplaceLength->isReadOnly());
    const TDataTypeCriteria c = form.Criteria();
    EXPECT_EQ(c.ReplaceType, QStringLiteral("@DM_CODE"));
    EXPECT_FALSE(c.IgnoreLength); // disabled counts as unchecked

    // Plays the user for the dialog that the command below opens: it picks XML and accepts. It has
    // to exist before the command runs.
    TScopedDialogRunner runner([](QDialog& dialog) {
        if (auto* f = dynamic_cast<TFormReplaceDataType*>(&dialog))
            f->cbSearchDataType->setCurrentText(QStringLiteral("XML"));
        return int(QDialog::Accepted);
    });
    QStringList skipped;
    try {
        ReplaceDataTypesCommand(*p.DataDictionary, {}, skipped);
        // Reached only when the command returns normally, which would mean that an empty search
        // went unreported.
        ADD_FAILURE() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No matching data types found."));
    }
}

} // namespace
