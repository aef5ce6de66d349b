// The line-oriented text format of the oldest project files ("version 2"),
// turned into one VERSION element of the version-3 element format, which the
// file converter then brings up to date.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TBRNOldFormat {
public:
    explicit TBRNOldFormat(const QString& fileName);
    ~TBRNOldFormat();
    TBRNOldFormat(const TBRNOldFormat&) = delete;
    TBRNOldFormat& operator=(const TBRNOldFormat&) = delete;

    QStringList Lines;
    QString DBID;

    void Convert(QString& text);

private:
    QString m_fileName;
};
