// What the comparison tests share: the target definitions, the models (the
// committed shop project, the live fixture model, the hostile model), the
// comparison in one call and look-ups in its result.
#pragma once

#include "compare/core/zIDMatcher.h"

#include "live/LiveFixtureModel.h"
#include "support/HostileModel.h"
#include "support/TestSupport.h"

#include "dbms/BRNDifferences.h"
#include "dbms/DbmsStartup.h"
#include "foundation/BRNStringMappingList.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ModelStartup.h"
#include "model/zDataDictionary.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

class ComparerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        InitializeModel();
        InitializeDbms();
    }
    void TearDown() override { SetAppFolder(QString()); }

    // The shop project's model (committed with fixed IDs), copied into dd.
    void LoadShop(TBRNDataDictionary& dd)
    {
        const QString file = dir.file(QStringLiteral("shop.tvk"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + QStringLiteral("/tests/app/core/data/shop.tvk"), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TBRNProjects projects;
        TBRNProject* project = projects.NewProject();
        project->OpenFile(file);
        dd.CopyFrom(*project->DataDictionary);
        dd.SelectAll();
    }
    static void BuildLive(TBRNDataDictionary& dd, const QString& dbid)
    {
        dd.SetDBID(dbid);
        livefix::livefix_Build(dd);
    }
    static void BuildHostile(TBRNDataDictionary& dd, const QString& dbid)
    {
        dd.SetDBID(dbid);
        hostile::hostile_Model m =
            hostile::hostile_Build(dd, QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
        hostile::hostile_AddObjects(dd, m, QStringLiteral("INTEGER"));
        dd.SelectAll();
    }
    // A copy with the same IDs (what matching gives two equal models).
    static std::unique_ptr<TBRNDataDictionary> CopyOf(const TBRNDataDictionary& dd)
    {
        auto copy = std::make_unique<TBRNDataDictionary>();
        copy->CopyFrom(dd);
        return copy;
    }

    void Compare(const TBRNDataDictionary& left, const TBRNDataDictionary& right, bool descriptive,
                 bool ignoreCase = false, const TBRNStringMappingList* mappings = nullptr,
                 const QString& rules = QString(), bool highlight = true)
    {
        CompareDataDictionaries(&left, &right, &differences, options, mappings, rules, ignoreCase, descriptive,
                                highlight, false);
    }

    TBRNDifference* Find(const QString& id) const { return differences.FindByObjectID(id); }

    // The detail lines of a difference that are not unchanged, as
    // "<status>|<left>|<right>".
    static QStringList ChangedLines(const TBRNDifference* d)
    {
        QStringList lines;
        for (const auto& item : d->Details)
            if (item->Status != dsUnchanged)
                lines << DifferenceStatusName(item->Status) + QLatin1Char('|') + item->LeftString + QLatin1Char('|')
                             + item->RightString;
        return lines;
    }

    // The relationship whose child table has the name; nullptr when none.
    static TBRNRelationship* RelationshipTo(TBRNDataDictionary& dd, const char* child)
    {
        for (TBRNNamedObject* object : dd)
            if (auto* rel = dynamic_cast<TBRNRelationship*>(object))
                if (rel->GetChildEntity() && rel->GetChildEntity()->GetName() == QLatin1String(child))
                    return rel;
        return nullptr;
    }

    // The selected objects that are not connections: one difference each.
    static int ComparedCount(const TBRNDataDictionary& dd)
    {
        int count = 0;
        for (TBRNNamedObject* object : dd)
            if (object->Selected && object->Kind != okRelationship && object->Kind != okSubCategoryConnection)
                ++count;
        return count;
    }

    testsupport::TempDir dir;
    TBRNSettingsList options;
    TBRNDifferences differences;
};
