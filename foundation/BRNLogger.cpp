/*
 * Collects the messages of a run, reports them to callbacks and can write them to a text file. A
 * message is counted and passed on first, then formatted and stored, and an error may end the run
 * last of all. Saving turns every failure into an empty file name instead of an exception.
 */
#include "foundation/BRNLogger.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"

#include <QSaveFile>

void TBRNLogger::Log(quint8 level, const TBRNLogObject* object, const QString& text)
{
    if (level == Error)
        ++ErrorCount;
    if (OnLog)
        OnLog(this, level, object, text);
    // With logging off the method ends here: an error is still counted and reported, but neither
    // stored nor thrown.
    if (!LoggingEnabled)
        return;
    const QString objectName = object ? object->LogDisplayName() : QString();
    QString line = text;
    if (level == Error) {
        // An error "no key" on the object Customer becomes "Error : Customer : no key"; without an
        // object name it is "Error : no key".
        if (Options & PrefixErrors) {
            QString prefix = QStringLiteral("Error : ");
            if (!objectName.isEmpty())
                prefix += objectName + QStringLiteral(" : ");
            line = prefix + line;
        }
    } else if ((Options & PrefixObjectNames) && !objectName.isEmpty()) {
        line = objectName + QStringLiteral(" : ") + line;
    }
    if ((Options & FlagMultiLine) && line.contains(QLatin1String("\r\n")))
        line += QStringLiteral("\r\n?");
    Messages.append(line);
    // Thrown last, so the counter, the callback and the stored line already include the error that
    // stops the run.
    if (level == Error && !ContinueOnError)
        throw EBRNException(text);
}

void TBRNLogger::Progress(void* sender, const QString& message)
{
    if (OnProgress)
        OnProgress(sender, message);
}

void TBRNLogger::Clear()
{
    ErrorCount = 0;
    Messages.clear();
}

QString TBRNLogger::SaveToFile(const QString& folder, const QString& name) const
{
    try {
        const QString base = name + QLatin1Char('_') + TarvikNow().date().toString(QStringLiteral("yyyyMMdd"));
        const QString fileName = MakeNumberedFileName(folder, base, QStringLiteral(".txt"));
        QString text;
        for (const QString& line : Messages)
            text += line + QLatin1String("\r\n");
        // UTF-8, like every plain text file the program writes.
        const QByteArray bytes = text.toUtf8();
        // QSaveFile writes to a temporary file and puts it in place on commit, so a short write or
        // failed commit leaves no partial log under the final name.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return QString();
        return fileName;
    } catch (...) {
        return QString();
    }
}

void TBRNLogger::ShowProgressThroughServices()
{
    // Replaces any handler set before; the lambda captures nothing, so it does not depend on this
    // logger's lifetime.
    OnProgress = [](void*, const QString& message) { UserServices().ShowProgress(message, -1); };
}

QString TBRNLogger::LevelName(int level)
{
    switch (level) {
    case Found: return QStringLiteral("Found");
    case Hint: return QStringLiteral("Hint");
    case Warning: return QStringLiteral("Warning");
    case Error: return QStringLiteral("Error");
    case Info: return QStringLiteral("Info");
    case Suggestion: return QStringLiteral("Suggestion");
    default: return QString();
    }
}
