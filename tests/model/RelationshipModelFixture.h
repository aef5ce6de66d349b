// A data dictionary on the database-independent target with real tables,
// columns, relationships and domains, for the relationship, key migration and
// name template tests.
#pragma once

#include "support/TestSupport.h"

#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/KeyMigration.h"
#include "model/NameTemplates.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "model/zRelationship.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>

// Class registrations, the application folder, the migration options and the template expander are
// shared by the whole process, so what SetUp changes or a test may alter is put back in TearDown.
class RelationshipModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole registry is saved, not just the kinds set below, because
        // RegisterDictionaryObjectClasses registers further classes.
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        // Other tests register classes of their own for these kinds.
        RegisterObjectKindClass(okEntity, ClassOf<TBRNEntity>());
        RegisterObjectKindClass(okAttribute, ClassOf<TBRNAttribute>());
        RegisterObjectKindClass(okIndex, ClassOf<TBRNIndex>());
        RegisterObjectKindClass(okTrigger, ClassOf<TBRNTrigger>());
        // Three kinds share one class, so each has to be registered for it.
        for (int kind : {okConstraint, okTableConstraint, okColumnConstraint})
            RegisterObjectKindClass(kind, ClassOf<TBRNConstraint>());
        RegisterDictionaryObjectClasses();
        const QString defs = m_app.path() + QStringLiteral("/definitions/");
        QDir().mkpath(defs);
        for (const char* file : {"dbindependent.def", "dbindependent.typ", "dbindependent_reservedwords.txt",
                                 "dbindependent_keywords.txt"})
            QFile::copy(testsupport::sourceDir() + QStringLiteral("/definitions/") + QLatin1String(file),
                        defs + QLatin1String(file));
        // Must come before SetDBID, so that the target's definitions are looked up among the files
        // just copied.
        SetAppFolder(m_app.path());
        dd.SetDBID(QStringLiteral("dbindependent"));
        // A copy of the shared options, so a test can change them freely.
        m_options = KeyMigrationOptions();
    }

    void TearDown() override
    {
        KeyMigrationOptions() = m_options;
        // Clears any expander a test has installed, so it cannot act on later tests.
        SetNameTemplateExpander({});
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }

    TBRNEntity* AddTable(const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        return table;
    }

    // The type's defaults are applied before the length, so a length passed in replaces the
    // default one, and an empty length leaves the default.
    TBRNAttribute* AddColumn(TBRNEntity* table, const QString& name, const QString& type = QStringLiteral("INTEGER"),
                             bool key = false, const QString& length = QString())
    {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        column->DataType->SetDataType(type);
        column->DataType->ApplyDefinitionDefaults();
        if (!length.isEmpty())
            column->DataType->SetLength(length);
        if (key)
            column->SetPrimaryKey(true);
        return column;
    }

    // The ends and the type are set before the parent's key is migrated, since migration depends
    // on them. Pass false for migrate to get a relationship whose child has not received the key
    // columns.
    TBRNRelationship* AddRelationship(TBRNEntity* parent, TBRNEntity* child, int type, bool migrate = true)
    {
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
        rel->SetConnectionEnds(parent->ID, child->ID);
        rel->RelType = static_cast<quint8>(type);
        rel->SetNameTemplate(QStringLiteral("%parent%_%child%"));
        rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("%relname%"));
        if (migrate)
            rel->MigrateParentKey();
        return rel;
    }

    static QStringList Names(const TBRNEntity* table)
    {
        QStringList names;
        table->Attributes.GetNames(names);
        return names;
    }

    // Lists the key columns in the order the table reports them, which may be compared with Names
    // for the full column list.
    static QStringList KeyNames(const TBRNEntity* table)
    {
        QList<TBRNNamedObject*> key;
        table->GetPrimaryKeyAttributes(key);
        QStringList names;
        for (const TBRNNamedObject* column : std::as_const(key))
            names.append(column->GetName());
        return names;
    }

    QStringList messages;
    // Puts the level before the text, so level 2 with "x" is stored as "2 x". It captures the
    // fixture and must not be called after the fixture is gone.
    TBRNModelMessageEvent collect = [this](TBRNPersistent*, int level, TBRNNamedObject*, const QString& m) {
        messages.append(QString::number(level) + QLatin1Char(' ') + m);
    };

    testsupport::TempDir m_app;
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
    TBRNKeyMigrationOptions m_options;
    // Declared last and therefore destroyed first, while the temporary folder still exists but
    // after TearDown has restored the shared state.
    TBRNDataDictionary dd;
};
