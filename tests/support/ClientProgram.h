// Runs a database client program (psql, mariadb, their dump tools) for the
// live tests, with a script on its standard input.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// True when the program ended normally with code 0, its standard output in
// `output`; else false with its errors (or that it did not start) there.
inline bool RunClientProgram(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QString& input, QString& output)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        output = program + QStringLiteral(" did not start");
        return false;
    }
    process.write(input.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        output = errors;
        return false;
    }
    return true;
}

} // namespace testsupport
