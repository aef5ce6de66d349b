#include "compare/IncludeExcludeFilter.h"

void AddToFilterHistory(QStringList& history, const QString& chosen)
{
    for (qsizetype i = history.size() - 1; i >= 0; --i)
        if (history[i].compare(chosen, Qt::CaseInsensitive) == 0)
            history.removeAt(i);
    history.prepend(chosen);
    while (history.size() > MaxFilterHistory)
        history.removeLast();
}

QString JoinFilterHistory(const QStringList& history)
{
    return history.join(QLatin1Char('|'));
}

QStringList SplitFilterHistory(const QString& stored)
{
    // Nothing stored is no history; a stored empty filter is one empty entry.
    if (stored.isNull())
        return {};
    return stored.split(QLatin1Char('|'));
}
