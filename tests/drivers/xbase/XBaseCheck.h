// Runs the independent xBase readers the tests check this program's files
// against: the Perl XBase tools (dbf_dump, index_dump) and the Python dbf
// module of Debian's own python (/usr/bin/python3).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace xbasecheck {

struct TRun {
    bool Started = false;
    int Exit = -1;
    QString Out;
    QString Err;
};

inline TRun xbasecheck_Run(const QString& program, const QStringList& args, bool utf8 = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    env.insert(QStringLiteral("PYTHONWARNINGS"), QStringLiteral("ignore"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    TRun r;
    r.Started = p.waitForStarted(10000);
    if (!r.Started)
        return r;
    p.waitForFinished(120000);
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QByteArray out = p.readAllStandardOutput();
    r.Out = utf8 ? QString::fromUtf8(out) : QString::fromLatin1(out);
    r.Err = QString::fromLatin1(p.readAllStandardError());
    return r;
}

inline bool xbasecheck_HavePerl()
{
    return xbasecheck_Run(QStringLiteral("dbf_dump"), {QStringLiteral("--version")}).Exit == 0;
}

inline bool xbasecheck_HavePython()
{
    return xbasecheck_Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbf")}).Exit == 0;
}

// Every record of a table as dbf_dump prints it, fields separated by "|".
inline QStringList xbasecheck_DbfDump(const QString& path, QString* error = nullptr)
{
    const TRun r = xbasecheck_Run(QStringLiteral("dbf_dump"), {QStringLiteral("--fs"), QStringLiteral("|"), path});
    if (error)
        *error = r.Exit == 0 ? QString() : r.Err + r.Out;
    QStringList lines = r.Out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The keys of an index tag in the order index_dump walks the tree, with
// their record numbers: "key recno" lines. Give the tag for one-tag files
// too: without one, index_dump lists tags and prints an empty line for them.
// type: "char", or "num" for a numeric key.
inline QStringList xbasecheck_IndexDump(const QString& path, const QString& tag, QString* error = nullptr,
                                        const QString& type = QStringLiteral("char"))
{
    QStringList args{QStringLiteral("--type=") + type, path};
    if (!tag.isEmpty())
        args << tag;
    const TRun r = xbasecheck_Run(QStringLiteral("index_dump"), args);
    if (error)
        *error = r.Exit == 0 && r.Err.isEmpty() ? QString() : r.Err + r.Out;
    QStringList lines = r.Out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Runs a Python script with the dbf module; its output.
inline TRun xbasecheck_Python(const QString& script, const QStringList& args = {})
{
    return xbasecheck_Run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, true);
}

}  // namespace xbasecheck
