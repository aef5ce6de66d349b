// The order in which views can be created or dropped: a view that reads
// another view (names it in its code) is created after it and dropped
// before it.
#pragma once

#include <QList>

class TBRNNamedObject;

// Reorders the views so that every view comes after the views of the list
// that it reads (readersFirst: before them). Views that read each other keep
// their order among themselves; otherwise the order given stays wherever no
// read decides it.
void OrderViewsByReads(QList<TBRNNamedObject*>& views, bool readersFirst);
