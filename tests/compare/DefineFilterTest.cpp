// The "Define filter" dialog and its two histories: newest first, a filter
// chosen again moves to the front, at most five, an empty filter is kept,
// both blank keeps the dialog open with "No filter defined.".
#include "compare/IncludeExcludeFilter.h"
#include "compare/frmDefineIncludeAndExcludeFilter.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtctrls.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class deffilter_Services : public TUserServices {
public:
    QStringList Errors;
    int ShowErrorMessage(const QString& text) override
    {
        Errors << text;
        return 1;
    }
};

TEST(FilterHistory, ChosenFiltersGoFirstOnceAndTheListStaysShort)
{
    const struct {
        QStringList before;
        const char* chosen;
        QStringList after;
    } cases[] = {
        {{}, "A*", {"A*"}},
        {{"A*", "B*"}, "B*", {"B*", "A*"}},                       // moved, not doubled
        {{"A*", "Orders"}, "ORDERS", {"ORDERS", "A*"}},           // case ignored, kept as typed
        {{"1", "2", "3", "4", "5"}, "6", {"6", "1", "2", "3", "4"}},  // the oldest goes
        {{"x"}, "", {"", "x"}},                                   // an empty filter is remembered
        {{"", "x"}, "", {"", "x"}},
    };
    for (const auto& k : cases) {
        QStringList list = k.before;
        AddToFilterHistory(list, QString::fromLatin1(k.chosen));
        EXPECT_EQ(list, k.after) << k.chosen;
    }
    EXPECT_EQ(SplitFilterHistory(JoinFilterHistory({"", "a;b"})), (QStringList{"", "a;b"}));
    EXPECT_TRUE(SplitFilterHistory(QString()).isEmpty());
}

class DefineFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUserServices(&services);
        SetFormsRegistryStore(&store);
    }
    void TearDown() override
    {
        SetFormsRegistryStore(nullptr);
        SetUserServices(nullptr);
    }
    deffilter_Services services;
    testsupport::TempDir dir;
    RegistryStore store{dir.file(QStringLiteral("registry"))};
};

TEST_F(DefineFilterTest, OKUpdatesBothHistoriesAndBlankFiltersKeepTheDialogOpen)
{
    QStringList include{QStringLiteral("sales.*"), QStringLiteral("Address*")};
    QStringList exclude{QString(), QStringLiteral("tmp*")};
    int shown = 0;
    TScopedDialogRunner runner([&](QDialog& d) {
        ++shown;
        auto& form = dynamic_cast<TFormDefineIncludeAndExcludeFilter&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Define filter"));
        // Each combo starts with the first entry of its history and offers all.
        EXPECT_EQ(form.cbIncludeFilter->currentText(), QStringLiteral("sales.*"));
        EXPECT_EQ(form.cbIncludeFilter->count(), 2);
        EXPECT_EQ(form.cbExcludeFilter->currentText(), QString());
        EXPECT_FALSE(form.bHelp->isVisible());
        const QImage shot = form.grab().toImage();
        const QString shots = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            shot.save(shots + QStringLiteral("/define-filter.png"));
        // Both blank: the message, and the dialog stays.
        form.cbIncludeFilter->setEditText(QStringLiteral("  "));
        form.cbExcludeFilter->setEditText(QString());
        form.done(QDialog::Accepted);
        EXPECT_EQ(form.LastErrorMessage, QStringLiteral("No filter defined."));
        EXPECT_EQ(form.result(), 0);
        // One filter alone is enough.
        form.cbIncludeFilter->setEditText(QStringLiteral("ADDRESS*"));
        form.done(QDialog::Accepted);
        EXPECT_TRUE(form.LastErrorMessage.isEmpty());
        return form.result();
    });
    ASSERT_TRUE(ShowDefineFilter(include, exclude));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(services.Errors, QStringList{QStringLiteral("No filter defined.")});
    EXPECT_EQ(include, (QStringList{"ADDRESS*", "sales.*"}));
    EXPECT_EQ(exclude, (QStringList{"", "tmp*"}));

    // Cancel leaves both lists as they were.
    TScopedDialogRunner cancel([](QDialog& d) {
        auto& form = dynamic_cast<TFormDefineIncludeAndExcludeFilter&>(d);
        form.cbIncludeFilter->setEditText(QStringLiteral("other"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ShowDefineFilter(include, exclude));
    EXPECT_EQ(include, (QStringList{"ADDRESS*", "sales.*"}));
}

} // namespace
