// Small helpers shared by the tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace testsupport {

// A fresh temporary folder that is removed when the object goes away.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir->path(); }
    QString file(const QString& name) const { return m_dir->filePath(name); }
private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& data);

// Folder of the source tree and of the built application (with its run-time folders).
QString sourceDir();
QString appDir();

} // namespace testsupport

// Lets gtest print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
