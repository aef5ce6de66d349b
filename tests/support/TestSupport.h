// Small helpers shared by the tests.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
// The shared test material (the folder "shared" beside the sources, or beside
// their parent), with a trailing "/"; when neither exists, the first of them,
// so that a test that needs it fails naming the missing folder.
QString sharedDir();
// The Chinook scripts of the shared corpus, with a trailing "/".
QString chinookCorpus();

// True when the test command started the live servers (TARVIK_LIVE_REQUIRED=1):
// a live test that finds its server missing then fails instead of skipping.
bool liveRequired();

// Saves a picture for a person to look at into the folder named by
// TARVIK_UI_SHOTS, when that is set; tests never write pictures elsewhere.
void saveShot(const QImage& image, const QString& fileName);

} // namespace testsupport

// Skips a live test whose server or client is missing; under the test command,
// which starts every server, the same check is a failure. Stream the reason:
//   TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
#define TARVIK_LIVE_SKIP()                                                              \
    return ::testing::internal::AssertHelper(                                           \
               testsupport::liveRequired() ? ::testing::TestPartResult::kFatalFailure  \
                                           : ::testing::TestPartResult::kSkip,         \
               __FILE__, __LINE__, "live server or client missing") = ::testing::Message()

// Lets gtest print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
