// Reading a generated script with a target's own lexical rules: the names
// between delimiters and the words of the code, for the hostile-name tests.
#pragma once

#include "model/BRNDatabaseSettings.h"
#include "support/HostileModel.h"

#include <QString>
#include <QStringList>

namespace hostile {

// A script read with the target's rules: the names between delimiters
// (delimiters removed, doubled closing delimiters made single) and the words
// of the code outside names, literals and comments, in order. A name, literal
// or comment left open is an error.
struct hostile_Lexed {
    QStringList Names;
    QStringList Words; // upper case; a name stands as "<name>"
    QString Error;
};

inline hostile_Lexed hostile_Lex(const QString& script, const TBRNDatabaseSettings& s)
{
    hostile_Lexed result;
    const QString open = s.DELIMITERDDLBEGIN;
    const QString close = s.DELIMITERDDLEND;
    const QChar quote = s.QUOTE.isEmpty() ? u'\'' : s.QUOTE.at(0);
    const QString line = s.LINECOMMENT.isEmpty() ? QStringLiteral("--") : s.LINECOMMENT;
    const QString blockBegin = s.BLOCKCOMMENTBEGIN;
    const QString blockEnd = s.BLOCKCOMMENTEND;
    QString word;
    auto flushWord = [&] {
        if (!word.isEmpty())
            result.Words.append(word.toUpper());
        word.clear();
    };
    qsizetype i = 0;
    const qsizetype n = script.size();
    while (i < n) {
        const QStringView rest = QStringView(script).mid(i);
        if (!blockBegin.isEmpty() && rest.startsWith(blockBegin)) {
            flushWord();
            // Counted as nested: a begin mark inside a comment is an error
            // on a target that nests and a hazard on any other.
            int depth = 0;
            while (i < n) {
                const QStringView at = QStringView(script).mid(i);
                if (at.startsWith(blockBegin)) {
                    ++depth;
                    i += blockBegin.size();
                } else if (at.startsWith(blockEnd)) {
                    --depth;
                    i += blockEnd.size();
                    if (depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0) {
                result.Error = QStringLiteral("comment left open");
                return result;
            }
            continue;
        }
        if (rest.startsWith(line)) {
            flushWord();
            while (i < n && script.at(i) != u'\n' && script.at(i) != u'\r')
                ++i;
            continue;
        }
        if (!open.isEmpty() && rest.startsWith(open)) {
            flushWord();
            i += open.size();
            QString name;
            bool closed = false;
            while (i < n) {
                if (QStringView(script).mid(i).startsWith(close)) {
                    if (QStringView(script).mid(i + close.size()).startsWith(close)) {
                        name += close;
                        i += 2 * close.size();
                        continue;
                    }
                    i += close.size();
                    closed = true;
                    break;
                }
                name += script.at(i++);
            }
            if (!closed) {
                result.Error = QStringLiteral("name left open");
                return result;
            }
            result.Names.append(name);
            result.Words.append(u'<' + name + u'>');
            continue;
        }
        if (script.at(i) == quote) {
            flushWord();
            ++i;
            bool closed = false;
            while (i < n) {
                if (s.BACKSLASHESCAPES && script.at(i) == u'\\') {
                    i += 2;
                    continue;
                }
                if (script.at(i) == quote) {
                    if (i + 1 < n && script.at(i + 1) == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed) {
                result.Error = QStringLiteral("literal left open");
                return result;
            }
            result.Words.append(QStringLiteral("'"));
            continue;
        }
        const QChar ch = script.at(i);
        if (ch.isLetterOrNumber() || ch == u'_' || ch == u'$') {
            word += ch;
        } else {
            flushWord();
            if (!ch.isSpace())
                result.Words.append(QString(ch));
        }
        ++i;
    }
    flushWord();
    return result;
}

// The names after each "<verb> <kind>" of the code ("CREATE TABLE" ...),
// a qualified name as its last part.
inline QStringList hostile_Targets(const QStringList& words, const QString& verb, const QString& kind)
{
    QStringList result;
    for (qsizetype i = 0; i + 2 < words.size(); ++i) {
        if (words.at(i) != verb || words.at(i + 1) != kind)
            continue;
        qsizetype k = i + 2;
        while (k < words.size() && (words.at(k) == QLatin1String("IF") || words.at(k) == QLatin1String("NOT")
                                    || words.at(k) == QLatin1String("EXISTS")))
            ++k;
        QString name = k < words.size() ? words.at(k) : QString();
        while (k + 2 < words.size() && words.at(k + 1) == QLatin1String(".")) {
            k += 2;
            name = words.at(k);
        }
        result.append(name);
    }
    return result;
}

// The names of a table, its columns, indexes and constraints without its
// foreign keys, added to the known names.
template <class Names>
void hostile_TableNames(TBRNEntity* table, Names& known)
{
    known.insert(table->GetName());
    for (int i = 0; i < table->AttributeCount(); ++i)
        known.insert(table->GetAttribute(i)->GetName());
    for (int i = 0; i < table->Indexes.Count(); ++i)
        known.insert(table->GetIndex(i)->GetName());
    TBRNConstraintsList constraints(false);
    table->GetConstraintsWithoutForeignKeys(constraints);
    for (TBRNNamedObject* constraint : constraints.Items())
        known.insert(constraint->GetName());
}

// The changes of the alter runs: the first table gets a column of a hostile
// name with a default, a new comment, and its text column a new default.
// The new column's name joins the known names.
template <class Names>
void hostile_ChangeForAlter(hostile_Model& model, Names& known)
{
    TBRNEntity* first = model.Tables.first();
    TBRNAttribute* added = first->AddAttribute(true);
    added->SetName(QStringLiteral("new */ 'col'"));
    added->DataType->SetDataType(QStringLiteral("INTEGER"));
    added->DataType->ApplyDefinitionDefaults();
    added->SetDefaultValue(QStringLiteral("7"));
    known.insert(added->GetName());
    first->Comment = QStringLiteral("changed */ %tablename% it's");
    first->GetAttribute(1)->SetDefaultValue(QStringLiteral("{changed}"));
}

} // namespace hostile
