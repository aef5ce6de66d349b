// The hierarchical layout: the controls of one group and the connectors
// between them are written as a graph in the DOT language, the GraphViz
// "dot" engine lays it out, and every control moves to where its node went.
// The engine runs in a child process with a time limit, so that a graph it
// cannot finish in time counts as a failed layout instead of freezing the
// program.
#pragma once

#include "diagram/core/zAutoLayout.h"
#include "foundation/BRNException.h"

#include <QString>
#include <QStringList>

class TBRNGraphVizLayout : public TBRNAutoLayout {
public:
    explicit TBRNGraphVizLayout(TDGPanel* diagram, const QString& direction = QString());

    // "Top to bottom", "Left to right", "Bottom to top", "Right to left";
    // any text is accepted.
    QString Direction;

    void Execute() override;

    // Whether the "dot" layout of the GraphViz libraries can be used.
    static bool LoadGraphVizLibrary();
    // The graph text, one line per entry (each written with CR LF).
    void BuildGraphText(QStringList& lines) const;
    // The same lines as one text, each ended by CR LF.
    QString GraphText() const;
    // Moves the controls named by the "node" lines of Output.
    void ReadPositions(const QString& output);
};

// Raised when the engine does not finish within its time limit.
class EGraphVizTimeLimit : public EBRNException {
public:
    using EBRNException::EBRNException;
};

// Raised when the layout engine is missing.
extern const char* const GraphVizMissingMessage;
// How long one run of the engine may take (milliseconds) before it counts as
// failed.
extern int GraphVizTimeLimitMs;
// The engine asked for; tests name one that does not exist.
extern QString GraphVizEngineName;

// A model object's ID as written into the graph text: '"' and '\' escaped,
// line breaks dropped.
QString GraphVizEscapeID(const QString& id);
// Lays out the graph text with the engine and returns the output text: a
// first line, then one "node <name> <left> <top>" line per node, left and top
// being the top-left corner of the node's box in the units of the text's
// sizes with y growing downward. Names are the node names of the text with
// the escapes undone. Raises when the engine is missing, fails or does not
// finish within TimeLimitMs.
QString RunGraphVizLayout(const QString& graphText, const QStringList& nodeNames, int timeLimitMs);
