/*
 * Gives tests their files, folders and switches: temporary folders, whole-file reads and writes,
 * source and application paths fixed by compile-time macros, and two environment variables read at
 * each call. A temporary folder or file that cannot be written throws, while an unreadable file
 * just reads as empty bytes.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A short write counts as a failure too, and Truncate keeps no tail of a longer older file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString sourceDir() { return QStringLiteral(TARVIK_SOURCE_DIR); }
QString appDir() { return QStringLiteral(TARVIK_APP_DIR); }

QString sharedDir()
{
    // cleanPath drops a trailing slash, so one is added afterwards; callers append to it directly.
    const QString near = QDir::cleanPath(sourceDir() + QStringLiteral("/../shared")) + QLatin1Char('/');
    const QString far = QDir::cleanPath(sourceDir() + QStringLiteral("/../../shared")) + QLatin1Char('/');
    if (QDir(near).exists() || !QDir(far).exists())
        return near;
    return far;
}

QString chinookCorpus() { return sharedDir() + QStringLiteral("corpus/import/chinook/"); }

void saveShot(const QImage& image, const QString& fileName)
{
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        image.save(QDir(dir).filePath(fileName));
}

bool liveRequired() { return qEnvironmentVariable("TARVIK_LIVE_REQUIRED") == QLatin1String("1"); }

} // namespace testsupport
