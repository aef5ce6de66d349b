// A model whose names and texts are made to break scripts: quotes of every
// kind, backslashes, brackets, dots, comment marks, semicolons, line breaks,
// placeholders, path pieces, non-Latin-1 letters and emoji, for tables,
// columns, keys, constraints, indexes, a view, comments and defaults. A name
// the target cannot hold (its model check says so) is left out.
#pragma once

#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zView.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hostile {

// Names of tables (each also names a column of another table, shifted by one).
inline QStringList hostile_Names()
{
    return {
        QStringLiteral("it's"),
        QStringLiteral("dq\"name"),
        QStringLiteral("\"leading"),
        QStringLiteral("trailing\""),
        QStringLiteral("back`tick"),
        QStringLiteral("[br]ack]"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("dot.ted.name"),
        QStringLiteral("../x"),
        QStringLiteral("/* ZQX"),
        QStringLiteral("ZQX */"),
        QStringLiteral("--dash"),
        QStringLiteral("semi;colon"),
        QStringLiteral("%tablename%"),
        QStringLiteral("%1%"),
        QStringLiteral("100%%"),
        QStringLiteral("{brace}"),
        QStringLiteral("Gr\u00fc\u00dfe"),
        QStringLiteral("\u03a9mega\u65e5\u672c"),
        QStringLiteral("party\U0001F389"),
        QStringLiteral("t */ ZQX x(i); /* u"),
    };
}

// Texts for comments and defaults. Words that the targets reserve are left
// out of names: the model check refuses them before generation.
inline QStringList hostile_Texts()
{
    return {
        QStringLiteral("it's"),
        QStringLiteral("*/ ZQX x; /*"),
        QStringLiteral("-- line\r\nZQX line"),
        QStringLiteral("%terminator% %tablename% %1% %%"),
        QStringLiteral("{} <# #> #13#10"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("a''b;c"),
        QStringLiteral("\u03a9 \u65e5\u672c \U0001F389"),
    };
}

// The key column that once ended a constraint's column list.
inline QString hostile_KeyColumn()
{
    return QStringLiteral("id\") ); ZQX x(i bool, (\"i");
}

// The word that every injection above would put into the code of a script:
// outside names, literals and comments it must never stand.
inline QString hostile_Marker()
{
    return QStringLiteral("ZQX");
}

struct hostile_Model {
    QList<TBRNEntity*> Tables;
    TBRNView* View = nullptr;
    // The default of each table's text column as the database gives it back
    // (the text itself).
    QStringList Defaults;
    QStringList Comments;
    QStringList LeftOut; // names the target cannot hold
};

// Whether the target can hold the name: what the model check of a table of
// that name reports.
inline bool hostile_Holds(TBRNDataDictionary& dd, const QString& name)
{
    auto* probe = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    probe->SetName(name);
    bool ok = true;
    const QString quoted = u'"' + name + u'"';
    probe->Check(0, [&](TBRNPersistent*, int level, TBRNNamedObject*, const QString& text) {
        if (level == mlError && text.contains(quoted))
            ok = false;
    });
    dd.Delete(probe);
    return ok;
}

// Builds the tables into a dictionary whose target is set. Table i has the
// key column named by name i+1 (the first table by the hostile key column),
// a text column with a hostile default and comment, a unique constraint
// and an index; the last table also a check naming its hostile key column.
inline hostile_Model hostile_Build(TBRNDataDictionary& dd, const QString& intType, const QString& textType,
                                   const QString& textLength)
{
    hostile_Model m;
    const QStringList names = hostile_Names();
    const QStringList texts = hostile_Texts();
    QStringList usable;
    for (const QString& name : names) {
        if (hostile_Holds(dd, name))
            usable.append(name);
        else
            m.LeftOut.append(name);
    }
    const QString keyColumn = hostile_Holds(dd, hostile_KeyColumn()) ? hostile_KeyColumn() : QStringLiteral("id");
    for (int i = 0; i < usable.size(); ++i) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(usable.at(i));
        table->Selected = true;
        const QString text = texts.at(i % texts.size());
        table->Comment = text;
        m.Comments.append(text);

        TBRNAttribute* key = table->AddAttribute(true);
        key->SetName(i == 0 ? keyColumn : usable.at((i + 1) % usable.size()));
        key->DataType->SetDataType(intType);
        key->DataType->ApplyDefinitionDefaults();
        key->SetPrimaryKey(true);
        key->SetNotNull(true);
        // Short names for keys, constraints and indexes: every target holds them.
        const QString n = QString::number(i);
        table->PrimaryKey->SetNameTemplate(QStringLiteral("pk'") + n + u'"');

        TBRNAttribute* note = table->AddAttribute(true);
        note->SetName(QStringLiteral("n;") + n + QStringLiteral("*/"));
        note->DataType->SetDataType(textType);
        note->DataType->ApplyDefinitionDefaults();
        if (!textLength.isEmpty())
            note->DataType->SetLength(textLength);
        // Defaults on one line: a default is an expression of the script.
        QString value = text;
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        note->SetDefaultValue(value);
        m.Defaults.append(value);
        note->Comment = texts.at((i + 3) % texts.size());

        TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
        unique->AttributeIDs.AddAttribute(note);
        unique->SetNameTemplate(QStringLiteral("uq */") + n);
        unique->Selected = true;

        TBRNIndex* index = table->AddIndex();
        index->SetNameTemplate(QStringLiteral("ix;--") + n);
        index->AddColumn(key)->SortOption = QStringLiteral("DESC");
        m.Tables.append(table);
    }
    if (!m.Tables.isEmpty()) {
        TBRNEntity* last = m.Tables.last();
        TBRNConstraint* check = last->AddTableConstraint(ctCheck, clTable);
        const TBRNDatabaseSettings& s = *dd.DatabaseSettings;
        check->Value = s.QuoteDDLIdentifier(last->GetAttribute(0)->GetName()) + QStringLiteral(" >= 0");
        check->SetNameTemplate(QStringLiteral("ck%1%"));
        check->Selected = true;

        if (s.enableviews) {
            m.View = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
            m.View->SetName(QStringLiteral("v */%viewname%'"));
            m.View->Code = QStringLiteral("SELECT ") + s.QuoteDDLIdentifier(last->GetAttribute(0)->GetName())
                           + QStringLiteral(" FROM ") + last->GetQuotedQualifiedName();
            m.View->Comment = texts.at(1);
            m.View->Selected = true;
        }
    }
    return m;
}

} // namespace hostile
