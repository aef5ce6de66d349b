#include "foundation/NameFilter.h"

#include "foundation/Services.h"

namespace {
// Any of the ";"-separated masks matches the text; blank masks are skipped.
bool namefilter_anyMask(const QString& text, const QString& masks)
{
    for (const QString& part : masks.split(u';')) {
        const QString mask = part.trimmed();
        if (!mask.isEmpty() && MatchesNameMask(text, mask))
            return true;
    }
    return false;
}
} // namespace

bool MatchesNameMask(const QString& name, const QString& mask)
{
    // Iterative glob match with back-tracking to the last "*".
    const QString n = name.toCaseFolded();
    const QString m = mask.toCaseFolded();
    qsizetype ni = 0;
    qsizetype mi = 0;
    qsizetype star = -1;
    qsizetype starName = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m.at(mi) == u'?' || (m.at(mi) != u'*' && m.at(mi) == n.at(ni)))) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m.at(mi) == u'*') {
            star = mi++;
            starName = ni;
        } else if (star >= 0) {
            mi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m.at(mi) == u'*')
        ++mi;
    return mi == m.size();
}

int MatchNameFilter(const QString& name, const QString& filterTerm, const QStringList* labels)
{
    if (filterTerm.trimmed().isEmpty())
        return 0;
    static const QString labelKey = QStringLiteral("LABEL:");
    if (filterTerm.mid(1).startsWith(labelKey, Qt::CaseInsensitive)) {
        if (!labels)
            return -1;
        const QString masks = filterTerm.mid(1 + labelKey.size());
        for (const QString& label : *labels)
            if (namefilter_anyMask(label, masks))
                return 1;
        return -1;
    }
    return namefilter_anyMask(name, filterTerm) ? 1 : -1;
}

int TUserServices::MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels)
{
    return MatchNameFilter(name, filterTerm, labels);
}
