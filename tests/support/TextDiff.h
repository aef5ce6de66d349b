// Where two texts of lines ("\r\n" apart, as project files are) part: the
// first differing line's number and a few lines around it side by side, for
// a failure message.
#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

namespace testsupport {

inline std::string TextDiff(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(QStringLiteral("\r\n"));
    const QStringList b = actual.split(QStringLiteral("\r\n"));
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    QString out = QStringLiteral("line %1:\n").arg(i);
    for (int k = std::max(0, i - 3); k < i + 6; ++k)
        out += QStringLiteral("  %1 | %2\n").arg(a.value(k), -50).arg(b.value(k));
    return out.toStdString();
}

} // namespace testsupport
