// A dataset and query whose rows are recorded beforehand, keyed by the exact
// SQL text of the statement. A driver's catalogue code runs against them as
// it would against a server: every text it sends is looked up byte for byte,
// and a text that was not recorded fails the running test with the text
// printed, so a changed catalogue query never passes silently.
//
//   testsupport::TReplayRows rows;
//   rows.Add(expectedSql, {"re_tablename", "re_schemaname"}, {{"T1", "dbo"}});
//   connection.Replay = &rows;  // the driver's test subclass hands out TReplayQuery
#pragma once

#include "dbms/DBDataSet.h"
#include "dbms/DBQuery.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace testsupport {

// The recorded answers: per SQL text the field names and rows (a null
// QVariant is NULL), and the texts that were run, in order.
class TReplayRows {
public:
    struct TAnswer {
        QStringList Names;
        QList<QVariantList> Rows;
        // Raised as EDBError when set, instead of giving rows.
        QString Error;
    };

    void Add(const QString& sql, const QStringList& names, const QList<QVariantList>& rows)
    {
        m_answers.insert(sql, TAnswer{names, rows, QString()});
    }
    // A statement that fails on the server with that message.
    void AddError(const QString& sql, const QString& message) { m_answers.insert(sql, TAnswer{{}, {}, message}); }
    // A statement that runs and gives no rows (DDL, or an empty catalogue).
    void AddEmpty(const QString& sql, const QStringList& names = {}) { Add(sql, names, {}); }

    // The answer for a text; a text not recorded fails the test (printed
    // whole) and raises EDBError so that the code under test stops there.
    const TAnswer& Answer(const QString& sql)
    {
        Run.append(sql);
        const auto it = m_answers.constFind(sql);
        if (it == m_answers.constEnd()) {
            ADD_FAILURE() << "Unexpected SQL text sent to the replayed server:\n" << sql.toStdString();
            throw EDBError(QStringLiteral("Unexpected SQL text: ") + sql);
        }
        return it.value();
    }
    // Texts that were recorded and never run.
    QStringList Unused() const
    {
        QStringList result;
        for (auto it = m_answers.constBegin(); it != m_answers.constEnd(); ++it)
            if (!Run.contains(it.key()))
                result.append(it.key());
        return result;
    }

    QStringList Run;

private:
    QHash<QString, TAnswer> m_answers;
};

class TReplayDataSet : public TDBDataSet {
public:
    explicit TReplayDataSet(TReplayRows* rows) : m_rows(rows) {}

    void Open() override
    {
        Close();
        const TReplayRows::TAnswer& answer = m_rows->Answer(SQLText());
        if (!answer.Error.isEmpty())
            throw EDBError(answer.Error);
        m_answer = &answer;
        for (const QString& name : answer.Names)
            m_fields.push_back(std::make_unique<TDBField>(name, ftString));
        m_active = true;
        First();
    }
    void ExecSQL() override
    {
        const TReplayRows::TAnswer& answer = m_rows->Answer(SQLText());
        if (!answer.Error.isEmpty())
            throw EDBError(answer.Error);
    }
    void Close() override
    {
        m_fields.clear();
        m_answer = nullptr;
        m_active = false;
        m_row = 0;
    }
    bool Active() const override { return m_active; }
    void First() override
    {
        m_row = 0;
        load();
    }
    void Next() override
    {
        ++m_row;
        load();
    }
    bool Eof() const override { return !m_answer || m_row >= m_answer->Rows.size(); }
    int RecordCount() const override { return m_answer ? int(m_answer->Rows.size()) : 0; }

private:
    void load()
    {
        if (Eof())
            return;
        const QVariantList& row = m_answer->Rows.at(m_row);
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->SetValue(qsizetype(i) < row.size() ? row.at(qsizetype(i)) : QVariant());
    }

    TReplayRows* m_rows;
    const TReplayRows::TAnswer* m_answer = nullptr;
    bool m_active = false;
    qsizetype m_row = 0;
};

// A parameter query over a replayed dataset.
class TReplayQuery : public TDBParamsQuery {
public:
    TReplayQuery(TDBConnection* connection, TReplayRows* rows) : TDBParamsQuery(connection), m_rows(rows)
    {
        CreateDataSet();
    }
    void CreateDataSet() override { DataSet = std::make_unique<TReplayDataSet>(m_rows); }
    int GetRecordCount() override { return DataSet ? DataSet->RecordCount() : 0; }

private:
    TReplayRows* m_rows;
};

} // namespace testsupport
