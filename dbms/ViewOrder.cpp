#include "dbms/ViewOrder.h"

#include "model/zDatabaseObject.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

void OrderViewsByReads(QList<TBRNNamedObject*>& views, bool readersFirst)
{
    const qsizetype count = views.size();
    if (count < 2)
        return;
    // reads[i]: the views to be placed before view i, found by the names
    // that stand as whole words in the views' code (any case, quoted or not).
    std::vector<std::vector<qsizetype>> reads(static_cast<size_t>(count));
    std::vector<QString> codes;
    codes.reserve(size_t(count));
    for (TBRNNamedObject* view : std::as_const(views)) {
        const auto* object = dynamic_cast<const TBRNCodeObject*>(view);
        codes.push_back(object ? object->GetCode() : QString());
    }
    for (qsizetype j = 0; j < count; ++j) {
        const QString name = views.at(j)->GetName();
        if (name.isEmpty())
            continue;
        const QRegularExpression word(QStringLiteral("(^|[^A-Za-z0-9_$#])") + QRegularExpression::escape(name)
                                          + QStringLiteral("($|[^A-Za-z0-9_$#])"),
                                      QRegularExpression::CaseInsensitiveOption);
        for (qsizetype i = 0; i < count; ++i)
            if (i != j && codes[size_t(i)].contains(word)) {
                // What must be placed first: for creating the views read,
                // for dropping the views that read.
                if (readersFirst)
                    reads[size_t(j)].push_back(i);
                else
                    reads[size_t(i)].push_back(j);
            }
    }
    std::vector<bool> placed(size_t(count), false);
    QList<TBRNNamedObject*> ordered;
    ordered.reserve(count);
    while (ordered.size() < count) {
        qsizetype next = -1;
        for (qsizetype i = 0; i < count && next < 0; ++i) {
            if (placed[size_t(i)])
                continue;
            const auto& own = reads[size_t(i)];
            if (std::all_of(own.begin(), own.end(), [&placed](qsizetype j) { return placed[size_t(j)]; }))
                next = i;
        }
        // Views that read each other: the first of them goes on.
        for (qsizetype i = 0; i < count && next < 0; ++i)
            if (!placed[size_t(i)])
                next = i;
        placed[size_t(next)] = true;
        ordered.append(views.at(next));
    }
    views = ordered;
}
