// The import's log as the messages pane shows it. A script or a catalogue
// gives a line for every statement and object it read; the user needs what
// went wrong or was left out:
// - errors first, then the warnings: objects imported in part, statements not
//   understood, and the objects of kinds the model cannot hold (extensions,
//   policies, materialized views, partitioned tables), each by name;
// - one line counting the statements that held nothing to import, with the
//   kinds of statement they were;
// - the lines that only tell an object was read are left out.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TImportMessage {
    int Level = 0;   // TBRNLogger levels
    QString Text;
    bool operator==(const TImportMessage&) const = default;
};

QList<TImportMessage> PresentImportLog(const QStringList& log);

// The kind of statement a logged statement head was ("SET", "OWNER TO",
// "comments", a dump's "Type:" ...).
QString ImportStatementKind(const QString& head);
