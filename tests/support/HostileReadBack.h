// What the read-back tests of the hostile model share: the names of every
// kind of object of a dictionary, and the check that a dictionary read back
// through a driver holds exactly the model's names and texts.
#pragma once

#include "support/HostileModel.h"

#include "model/zDataDictionary.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace hostile {

// The names of every kind of object of a dictionary; columns and triggers
// as "table / name".
inline QMap<QString, QSet<QString>> hostile_NamesOf(const TBRNDataDictionary& dd)
{
    QMap<QString, QSet<QString>> result;
    const auto add = [&](const QString& kind, const QList<TBRNNamedObject*>& list, bool owned) {
        QSet<QString>& names = result[kind];
        for (const TBRNNamedObject* object : list) {
            const TBRNNamedObject* table = nullptr;
            if (const auto* column = dynamic_cast<const TBRNAttribute*>(object))
                table = column->GetEntity();
            else if (const auto* trigger = dynamic_cast<const TBRNTrigger*>(object))
                table = trigger->GetEntity();
            names.insert(owned && table ? table->GetName() + QStringLiteral(" / ") + object->GetName()
                                        : object->GetName());
        }
    };
    using Getter = void (TBRNDataDictionary::*)(QList<TBRNNamedObject*>&) const;
    const std::tuple<const char*, Getter, bool> kinds[] = {
        {"table", &TBRNDataDictionary::GetEntities, false},
        {"column", &TBRNDataDictionary::GetAllAttributes, true},
        {"view", &TBRNDataDictionary::GetViews, false},
        {"sequence", &TBRNDataDictionary::GetSequences, false},
        {"domain", &TBRNDataDictionary::GetDomains, false},
        {"procedure", &TBRNDataDictionary::GetProcedures, false},
        {"trigger", &TBRNDataDictionary::GetAllTriggers, true},
    };
    for (const auto& [kind, getter, owned] : kinds) {
        QList<TBRNNamedObject*> list;
        (dd.*getter)(list);
        add(QLatin1String(kind), list, owned);
    }
    return result;
}

// The table of that whole name (a name holding quotes or dots is no name to
// parse).
inline TBRNEntity* hostile_TableNamed(const TBRNDataDictionary& dd, const QString& name)
{
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* object : list)
        if (object->GetName() == name)
            return static_cast<TBRNEntity*>(object);
    return nullptr;
}

// A comment as a script writes it: on one line.
inline QString hostile_OneLine(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
}

// Whether the target keeps the text: one that keeps comments and defaults in
// a character set without the characters beyond the basic plane loses them
// (its model check warns of it).
inline bool hostile_Keeps(const TBRNDatabaseSettings& s, const QString& text)
{
    return !s.basicplanenames || std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSurrogate(); });
}

// Every object of the model, by kind and name, and nothing else is in the
// dictionary read back; so are the comments of the tables and their text
// columns and, where asked, the defaults of the text columns.
inline void hostile_ExpectReadBack(const TBRNDataDictionary& model, const hostile_Model& parts,
                                   const TBRNDataDictionary& loaded, bool defaults)
{
    const QMap<QString, QSet<QString>> expected = hostile_NamesOf(model);
    const QMap<QString, QSet<QString>> got = hostile_NamesOf(loaded);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    // Indexes by name (a unique constraint may come back as its index).
    QList<TBRNNamedObject*> indexes;
    loaded.GetAllIndexes(indexes);
    QSet<QString> indexNames;
    for (const TBRNNamedObject* index : indexes)
        indexNames.insert(index->GetName());
    if (parts.View) {
        QList<TBRNNamedObject*> views;
        loaded.GetViews(views);
        for (const TBRNNamedObject* view : views)
            if (view->GetName() == parts.View->GetName()) {
                // The literal of its code, in the target's own spelling of the quote.
                const QString code = static_cast<const TBRNView*>(view)->Code;
                EXPECT_TRUE(code.contains(QStringLiteral("s AND x'"))) << code.toStdString();
            }
    }
    const TBRNDatabaseSettings& s = *model.DatabaseSettings;
    for (int t = 0; t < parts.Tables.size(); ++t) {
        const TBRNEntity* table = parts.Tables.at(t);
        SCOPED_TRACE(table->GetName().toStdString());
        const TBRNEntity* back = hostile_TableNamed(loaded, table->GetName());
        ASSERT_NE(back, nullptr);
        // Comments come back exactly, line breaks included.
        if (s.enabletablecomments && hostile_Keeps(s, table->Comment))
            EXPECT_EQ(back->Comment.toStdString(), table->Comment.trimmed().toStdString());
        const TBRNAttribute* note = table->GetAttribute(1);
        const TBRNAttribute* noteBack = back->FindAttributeByName(note->GetName());
        ASSERT_NE(noteBack, nullptr) << note->GetName().toStdString();
        if (s.enablecolumncomments && hostile_Keeps(s, note->Comment))
            EXPECT_EQ(noteBack->Comment.toStdString(), note->Comment.toStdString());
        if (defaults && hostile_Keeps(s, parts.Defaults.at(t)))
            EXPECT_EQ(noteBack->GetDefaultValue(), parts.Defaults.at(t));
        for (int i = 0; i < table->Indexes.Count(); ++i)
            EXPECT_TRUE(indexNames.contains(table->GetIndex(i)->GetName())) << table->GetIndex(i)->GetName().toStdString();
    }
}

// The domain of that whole name.
inline TBRNDomain* hostile_DomainNamed(const TBRNDataDictionary& dd, const QString& name)
{
    QList<TBRNNamedObject*> list;
    dd.GetDomains(list);
    for (TBRNNamedObject* object : list)
        if (object->GetName() == name)
            return dynamic_cast<TBRNDomain*>(object);
    return nullptr;
}

// The shapes of hostile_AddShapes are read back as they were made: the
// columns typed by the domains and the user type name them, the domain's
// check keeps its name, the names holding placeholder text are as written,
// the table in the quoted schema is there with its schema.
inline void hostile_ExpectShapes(const hostile_Shapes& shapes, const TBRNDataDictionary& loaded)
{
    ASSERT_NE(shapes.LineBreakTable, nullptr);
    const TBRNEntity* first = hostile_TableNamed(loaded, shapes.LineBreakTable->GetName());
    ASSERT_NE(first, nullptr);
    for (const TBRNDomain* domain : {shapes.QuotedDomain, shapes.Injecting, shapes.UserType}) {
        if (!domain)
            continue;
        SCOPED_TRACE(domain->GetName().toStdString());
        const TBRNDomain* back = hostile_DomainNamed(loaded, domain->GetName());
        ASSERT_NE(back, nullptr);
        // The column typed by it names it.
        bool used = false;
        for (int i = 0; i < first->AttributeCount(); ++i)
            used = used || first->GetAttribute(i)->DomainID == back->ID;
        EXPECT_TRUE(used);
        if (domain == shapes.QuotedDomain && shapes.Limits.filter(QStringLiteral("domain check")).isEmpty())
            EXPECT_EQ(back->CheckConstraint->GetName().toStdString(),
                      domain->CheckConstraint->GetName().toStdString());
        if (domain == shapes.UserType)
            EXPECT_EQ(back->DataType->Items().toStdString(), domain->DataType->Items().toStdString());
    }
    bool index = false;
    for (int i = 0; i < first->Indexes.Count(); ++i)
        index = index || first->GetIndex(i)->GetName() == hostile_PlaceholderIndexName();
    EXPECT_TRUE(index) << "index " << hostile_PlaceholderIndexName().toStdString();
    if (shapes.PlaceholderCheck) {
        bool check = false;
        for (int i = 0; i < first->TableConstraints.Count(); ++i)
            check = check || first->GetTableConstraint(i)->GetName() == shapes.PlaceholderCheck->GetName();
        EXPECT_TRUE(check) << "check " << shapes.PlaceholderCheck->GetName().toStdString();
    }
    if (shapes.SchemaTable) {
        const TBRNEntity* back = hostile_TableNamed(loaded, shapes.SchemaTable->GetName());
        ASSERT_NE(back, nullptr) << shapes.SchemaTable->GetName().toStdString();
        EXPECT_EQ(back->SchemaName.toStdString(), shapes.SchemaTable->SchemaName.toStdString());
    }
}

} // namespace hostile
