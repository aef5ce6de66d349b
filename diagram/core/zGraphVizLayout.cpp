/*
 * Places diagram controls in ranks with Graphviz, running the engine in a forked child process so
 * that a crash or an overlong layout there does not end the program. Execute writes the controls
 * and their connectors as graph text, has the child lay it out, and moves the controls to the
 * places that come back. Nodes are matched by index: the order of Controls.Items fixes the node
 * order in the text, the numbers in the child's output and the list of names, so these must stay
 * in step.
 */
#include "diagram/core/zGraphVizLayout.h"

#include "foundation/BRNException.h"
#include "model/zNamedObject.h"

#include <graphviz/gvc.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <climits>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

const char* const GraphVizMissingMessage =
    "Function not available: Could not initialize GraphViz DLL library (Have you installed VC++ 2008 SP1 "
    "Redistribuable?)";
int GraphVizTimeLimitMs = 30000;
QString GraphVizEngineName = QStringLiteral("dot");

namespace {

// One context for the program's life: its plugins are loaded once, in this
// process, before any child inherits them.
GVC_t* graphVizContext()
{
    static GVC_t* context = gvContext();
    return context;
}

// Lays out a graph of two nodes to see whether the engine can be used. The answer for the last
// name is remembered, a failure too, so a failed engine is not tried again until another name has
// been asked for.
bool graphVizEngineWorks(const std::string& engine)
{
    static std::mutex lock;
    static std::string lastEngine;
    static bool lastResult = false;
    std::lock_guard<std::mutex> guard(lock);
    // An empty lastEngine means that nothing has been tested yet, so an empty engine name is never
    // answered from memory but tested at each call.
    if (!lastEngine.empty() && lastEngine == engine)
        return lastResult;
    GVC_t* gvc = graphVizContext();
    bool works = false;
    if (gvc) {
        char text[] = "digraph G { a -> b [label=\"e\"]; }";
        Agraph_t* g = agmemread(text);
        if (g) {
            works = gvLayout(gvc, g, engine.c_str()) == 0;
            // The layout data belongs to the graph's nodes and edges, so it has to be freed before
            // the graph is closed.
            if (works)
                gvFreeLayout(gvc, g);
            agclose(g);
        }
    }
    lastEngine = engine;
    lastResult = works;
    return works;
}

// Writes three decimals and a decimal point whatever the locale: 12.5 becomes "12.500". A comma or
// a grouping blank would upset the parent, which splits the lines at blanks.
void graphVizAppendNumber(std::string& out, double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    out.append(buffer, result.ptr);
}

// Makes the graph quick for the engine without changing what is read back.
void prepareGraphForEngine(Agraph_t* g)
{
    // Only the places of the nodes are read back: the engine needs neither
    // the edge labels (each one would become a node of its own between two
    // ranks) nor the routes of the edges.
    if (Agsym_t* label = agattr(g, AGEDGE, const_cast<char*>("label"), nullptr))
        for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n))
            for (Agedge_t* e = agfstout(g, n); e; e = agnxtout(g, e))
                agxset(e, label, const_cast<char*>(""));
    agattr(g, AGRAPH, const_cast<char*>("splines"), const_cast<char*>("none"));

    // Tables that reference each other in a cycle: left to the engine, every
    // cycle is broken where a depth-first walk closes it, so a ring of N
    // tables becomes a chain N ranks deep and every other reference inside
    // the ring spans up to N ranks, each rank a node more for the engine
    // to place. Instead, inside each strongly connected part the references
    // point away from one root, rank by rank as a breadth-first walk along
    // them reaches the tables; a reference against that order is turned
    // round. The parts keep their order among themselves.
    std::vector<Agnode_t*> nodes;
    // Numbers the nodes in the order the graph lists them, so that the steps below can keep their
    // data in plain vectors.
    std::unordered_map<Agnode_t*, int> index;
    for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
        index.emplace(n, int(nodes.size()));
        nodes.push_back(n);
    }
    const int count = int(nodes.size());
    std::vector<std::vector<int>> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        for (Agedge_t* e = agfstout(g, nodes[size_t(i)]); e; e = agnxtout(g, e))
            out[size_t(i)].push_back(index.at(aghead(e)));
    // Strongly connected parts (Tarjan's method, without recursion).
    std::vector<int> order(size_t(count), -1), low(size_t(count), 0), part(size_t(count), -1);
    std::vector<char> onStack(size_t(count), 0);
    std::vector<int> stack;
    // Stands in for the call stack of the recursive method: a node and the position of its next
    // unvisited reference. Example with 0→1, 1→0 and 1→2: node 2 is finished first and becomes
    // part 0; the way back to 0 gives node 1 a low of 0, so nodes 1 and 0 come off the stack
    // together as part 1.
    std::vector<std::pair<int, size_t>> walk;
    int counter = 0, parts = 0;
    // Each node is tried as a start, since tables without references between them are not reached
    // from one another.
    for (int start = 0; start < count; ++start) {
        if (order[size_t(start)] >= 0)
            continue;
        walk.push_back({start, 0});
        order[size_t(start)] = low[size_t(start)] = counter++;
        stack.push_back(start);
        onStack[size_t(start)] = 1;
        while (!walk.empty()) {
            // These names refer to the last element of walk, which push_back may move. Next is
            // therefore advanced before the push, and neither is used after it.
            auto& [v, next] = walk.back();
            if (next < out[size_t(v)].size()) {
                const int w = out[size_t(v)][next++];
                if (order[size_t(w)] < 0) {
                    order[size_t(w)] = low[size_t(w)] = counter++;
                    stack.push_back(w);
                    onStack[size_t(w)] = 1;
                    walk.push_back({w, 0});
                } else if (onStack[size_t(w)]) {
                    // Only nodes still on the stack count. One that has left it belongs to a
                    // finished part, and a reference to it closes no cycle.
                    low[size_t(v)] = std::min(low[size_t(v)], order[size_t(w)]);
                }
                continue;
            }
            // Copied before pop_back, which removes the element v refers to.
            const int done = v;
            walk.pop_back();
            if (!walk.empty())
                low[size_t(walk.back().first)] = std::min(low[size_t(walk.back().first)], low[size_t(done)]);
            // No way leads from here to an earlier open node, so everything above this node on the
            // stack forms one part with it.
            if (low[size_t(done)] == order[size_t(done)]) {
                int w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[size_t(w)] = 0;
                    part[size_t(w)] = parts;
                } while (w != done);
                ++parts;
            }
        }
    }
    std::vector<int> partSize(size_t(parts), 0);
    for (int p : part)
        ++partSize[size_t(p)];
    // Each part with a cycle gets a root; every table its breadth-first rank
    // from there and the order in which it was reached. The root decides how
    // deep the part goes (a ring walked from the wrong place is all depth):
    // of the tables with the most references leaving minus arriving inside
    // the part, up to RootCandidates are tried and the one that reaches the
    // whole part in the fewest ranks is kept (the first of equals).
    constexpr int RootCandidates = 16;
    std::vector<int> inside(size_t(count), 0);
    for (int v = 0; v < count; ++v)
        for (int w : out[size_t(v)])
            if (part[size_t(w)] == part[size_t(v)] && w != v) {
                // References leaving count up, those arriving count down: a table with three
                // leaving and one arriving inside its part ends at 2. References to other parts
                // and to itself are left out.
                ++inside[size_t(v)];
                --inside[size_t(w)];
            }
    std::vector<std::vector<int>> members(static_cast<size_t>(parts));
    for (int v = 0; v < count; ++v)
        if (partSize[size_t(part[size_t(v)])] > 1)
            members[size_t(part[size_t(v)])].push_back(v);
    std::vector<int> depth(size_t(count), -1), reached(size_t(count), -1);
    std::vector<int> queue;
    // The breadth-first walk of Part from Root; the deepest rank.
    auto walkFrom = [&](int p, int root) {
        // Depth is reset for this part alone, which leaves the results of parts already done
        // untouched. Reached needs no reset: every table of a strongly connected part can be
        // reached from any root in it, so each entry is overwritten.
        for (int v : members[size_t(p)])
            depth[size_t(v)] = -1;
        queue.assign(1, root);
        depth[size_t(root)] = 0;
        int deepest = 0;
        for (size_t head = 0; head < queue.size(); ++head) {
            const int v = queue[head];
            reached[size_t(v)] = int(head);
            for (int w : out[size_t(v)])
                if (part[size_t(w)] == p && depth[size_t(w)] < 0) {
                    depth[size_t(w)] = depth[size_t(v)] + 1;
                    // A breadth-first walk hands out ranks that do not decrease, so the last one
                    // assigned is the deepest.
                    deepest = depth[size_t(w)];
                    queue.push_back(w);
                }
        }
        return deepest;
    };
    for (int p = 0; p < parts; ++p) {
        std::vector<int> candidates = members[size_t(p)];
        // Parts of one table have no members listed and need no root.
        if (candidates.empty())
            continue;
        // The stable sort keeps tables with equal counts in node order, so the same graph text
        // leads to the same root.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](int a, int b) { return inside[size_t(a)] > inside[size_t(b)]; });
        if (candidates.size() > size_t(RootCandidates))
            candidates.resize(size_t(RootCandidates));
        int best = candidates[0];
        int bestDepth = INT_MAX;
        for (int candidate : candidates)
            if (const int d = walkFrom(p, candidate); d < bestDepth) {
                bestDepth = d;
                best = candidate;
            }
        // Walked once more, because depth and reached still hold the result of the last candidate
        // tried, which need not be the best one.
        walkFrom(p, best);
    }
    // Collected first and turned afterwards, since deleting and adding edges would disturb the
    // walk over a node's edges.
    std::vector<Agedge_t*> against;
    for (int v = 0; v < count; ++v)
        for (Agedge_t* e = agfstout(g, nodes[size_t(v)]); e; e = agnxtout(g, e)) {
            const int w = index.at(aghead(e));
            if (w == v || part[size_t(w)] != part[size_t(v)] || partSize[size_t(part[size_t(v)])] < 2)
                continue;
            // Compares rank first and order of arrival second, so two tables in one rank have a
            // direction as well. After the turn all references in a part lead from a smaller pair
            // to a larger one, and no cycle is left. Example: a↔b and a↔c with root a give b and c
            // rank 1, so b→a and c→a are turned round.
            if (std::pair(depth[size_t(v)], reached[size_t(v)]) > std::pair(depth[size_t(w)], reached[size_t(w)]))
                against.push_back(e);
        }
    // The ends are read before agdelete, after which the edge may not be used. The new edge has no
    // name, so it can stand beside another one between the same two tables.
    for (Agedge_t* e : against) {
        Agnode_t* tail = agtail(e);
        Agnode_t* head = aghead(e);
        agdelete(g, e);
        agedge(g, head, tail, nullptr, 1);
    }
}

// Runs in the child: lays the graph out and writes "index left top" lines.
[[noreturn]] void graphVizChildRun(int fd, const std::string& engine, std::string& graph, size_t nodeCount)
{
    GVC_t* gvc = graphVizContext();
    Agraph_t* g = gvc ? agmemread(graph.data()) : nullptr;
    // The exit codes tell the stages apart, but the parent treats any code other than 0 as a
    // failed layout.
    if (!g)
        _exit(2);
    prepareGraphForEngine(g);
    if (gvLayout(gvc, g, engine.c_str()) != 0)
        _exit(2);
    std::string out = "graph\n";
    const double bottom = GD_bb(g).UR.y;
    size_t index = 0;
    for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n), ++index) {
        // Points to the text's units (its sizes are inches), the box's
        // top-left corner, y growing downward.
        const double left = ND_coord(n).x / 72.0 - ND_width(n) / 2.0;
        // Graphviz gives the centre in points, 72 to the inch, with y growing upward. With bottom
        // at 720, y at 144 and a height of 2, this gives (720 - 144) / 72 - 1 = 7; for x at 144
        // and a width of 2, left is 144 / 72 - 1 = 1.
        const double top = (bottom - ND_coord(n).y) / 72.0 - ND_height(n) / 2.0;
        out += std::to_string(index);
        out += ' ';
        graphVizAppendNumber(out, left);
        out += ' ';
        graphVizAppendNumber(out, top);
        out += '\n';
    }
    // Two controls with the same ID become one node, and the indexes would then point to the wrong
    // names. The count shows this, and the layout fails instead of moving the wrong controls.
    if (index != nodeCount)
        _exit(3);
    size_t written = 0;
    // A pipe may take less than was offered, so the rest is sent in further rounds; an interrupted
    // call is repeated.
    while (written < out.size()) {
        const ssize_t w = ::write(fd, out.data() + written, out.size() - written);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            _exit(4);
        written += size_t(w);
    }
    // Leaves with _exit, so the child does not run the exit handlers and static destructors it
    // inherited from the program.
    _exit(0);
}

} // namespace

// Makes an ID fit for a quoted name in the graph text. Quotes and backslashes get a backslash in
// front, so a"b becomes a\"b; line breaks are dropped.
QString GraphVizEscapeID(const QString& id)
{
    QString out;
    out.reserve(id.size());
    for (QChar c : id) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Returns "graph" and then one line per node with its name, left and top. The names must be in the
// order of the nodes in the text. Errors and an exceeded time limit come as exceptions, after the
// child has been waited for.
QString RunGraphVizLayout(const QString& graphText, const QStringList& nodeNames, int timeLimitMs)
{
    const std::string engine = GraphVizEngineName.toStdString();
    if (!graphVizEngineWorks(engine))
        throw EBRNException(QString::fromLatin1(GraphVizMissingMessage));
    // Converted before the fork, so that the child starts with the finished bytes.
    std::string graph = graphText.toStdString();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EBRNException(QStringLiteral("The hierarchical layout could not be started."));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw EBRNException(QStringLiteral("The hierarchical layout could not be started."));
    }
    // The child does not come back from this branch: graphVizChildRun ends the process in every
    // case.
    if (pid == 0) {
        ::close(fds[0]);
        graphVizChildRun(fds[1], engine, graph, size_t(nodeNames.size()));
    }
    ::close(fds[1]);
    // The parent has closed its own writing end. Otherwise read would not report the end of the
    // data once the child is gone, and the loop would run until the deadline.
    std::string output;
    bool timedOut = false;
    // Uses the steady clock, so setting the system time during a layout neither shortens nor
    // prolongs the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits 50 milliseconds at most, so that windows get their turn often even if the engine
        // stays silent for long; near the deadline the wait shrinks to the time left.
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, 50)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // The windows keep painting (the progress window among them)
            // while the engine works; input waits.
            if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            continue;
        }
        char buffer[65536];
        // Reading goes on while the child writes. If the parent waited for its end first, an
        // output larger than the pipe's buffer would block both.
        const ssize_t r = ::read(fds[0], buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        output.append(buffer, size_t(r));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    // Collects the child in all cases, so that no finished process is left behind. After a timeout
    // it has been killed and this does not wait for the engine.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        throw EGraphVizTimeLimit(QStringLiteral("The hierarchical layout did not finish within %1 seconds.")
                                .arg(timeLimitMs / 1000.0));
    // WIFEXITED is false when a signal ended the child, so a crash inside the engine is reported
    // here as an ordinary failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EBRNException(QStringLiteral("The hierarchical layout failed."));
    // Index lines to the node lines of the output, with the names the text gave.
    const QStringList lines = QString::fromStdString(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString result = QStringLiteral("graph\r\n");
    // Begins at 1 to pass the "graph" line. For the name nA7 at index 0, the line "0 12.000
    // 40.000" becomes "node nA7 12.000 40.000".
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList words = lines[i].split(QLatin1Char(' '));
        bool ok = false;
        const int index = words.value(0).toInt(&ok);
        if (!ok || index < 0 || index >= nodeNames.size() || words.size() != 3)
            throw EBRNException(QStringLiteral("The hierarchical layout failed."));
        result += QStringLiteral("node ") + nodeNames[index] + QLatin1Char(' ') + words[1] + QLatin1Char(' ') +
                  words[2] + QStringLiteral("\r\n");
    }
    return result;
}

TBRNGraphVizLayout::TBRNGraphVizLayout(TDGPanel* diagram, const QString& direction)
    : TBRNAutoLayout(diagram), Direction(direction)
{
}

bool TBRNGraphVizLayout::LoadGraphVizLibrary()
{
    return graphVizEngineWorks(GraphVizEngineName.toStdString());
}

// Writes the nodes before the edges. The order is needed: an edge naming an undeclared node would
// create it at that point, and the node order would no longer follow Controls.Items.
void TBRNGraphVizLayout::BuildGraphText(QStringList& lines) const
{
    // Two tests together give four directions. "Right to left" contains "left", so the ranks run
    // sideways, and also "right to", so the edges are reversed below; "bottom to top" keeps the
    // ranks vertical and reverses them.
    const QString dir = Direction.toLower();
    lines << QStringLiteral("digraph G {") << QStringLiteral("  ordering=out;")
          << (dir.contains(QLatin1String("left")) ? QStringLiteral(" rankdir=LR;") : QStringLiteral(" rankdir=TB;"));
    QSet<const TDGControl*> inGroup;
    for (TDGControl* c : Controls.Items) {
        inGroup.insert(c);
        const QString id = c->ModelObject() ? c->ModelObject()->ID : QString();
        // One diagram unit is given to the engine as one inch. The additions leave room to the
        // right and below, as the control is later put at the top-left corner of this larger box:
        // a width of 200 is laid out as 280.
        lines << QStringLiteral("\"n%1\" [shape=box,width=%2,height=%3];")
                     .arg(GraphVizEscapeID(id))
                     .arg(c->Width + 80)
                     .arg(c->Height + 90);
    }
    const bool reverse = dir.contains(QLatin1String("right to")) || dir.contains(QLatin1String("bottom to"));
    for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
        TDGConnector* k = Diagram->GetConnector(i);
        TDGControl* from = k->FromControl();
        TDGControl* to = k->ToControl();
        // Connectors with an end outside the laid out controls are skipped; naming such a control
        // would add a node that has no place in the list of names.
        if (!from || !to || !inGroup.contains(from) || !inGroup.contains(to))
            continue;
        if (reverse)
            std::swap(from, to);
        auto name = [](const TDGControl* c) -> QString {
            return QStringLiteral("\"n") + GraphVizEscapeID(c->ModelObject() ? c->ModelObject()->ID : QString()) +
                   QLatin1Char('"');
        };
        const QString label = k->ModelObject() ? GraphVizEscapeID(k->ModelObject()->ID) : QString();
        lines << name(from) + QStringLiteral(" -> ") + name(to) + QStringLiteral(" [label=\"e") + label +
                     QStringLiteral("\"];");
    }
    lines << QStringLiteral("}");
}

QString TBRNGraphVizLayout::GraphText() const
{
    QStringList lines;
    BuildGraphText(lines);
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

// Moves the controls named in the output. Lines that are not node lines, and IDs with no control
// on the diagram, are passed over, while a malformed node line throws. Controls from the lines
// before it have then already moved.
void TBRNGraphVizLayout::ReadPositions(const QString& output)
{
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.left(4).compare(QLatin1String("node"), Qt::CaseInsensitive) != 0)
            continue;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& w : words)
            w = w.trimmed();
        if (words.size() < 4)
            throw EBRNException(QStringLiteral("Invalid node line in the layout output: %1").arg(line));
        // Takes off the n that was put before the ID in the graph text: nA7 looks for the object
        // A7.
        QString id = words[1];
        const qsizetype n = id.indexOf(QLatin1Char('n'));
        if (n >= 0)
            id.remove(n, 1);
        TDGObject* object = Diagram->FindObjectByID(id);
        TDGControl* control = object ? object->AsControl() : nullptr;
        if (!control)
            continue;
        auto number = [&line](QString text) {
            // Accepts a decimal comma as well as a point. The limit of 1e9 keeps the value inside
            // the range of int, so that the conversion below is defined.
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::abs(v) > 1e9)
                throw EBRNException(QStringLiteral("Invalid node line in the layout output: %1").arg(line));
            return v;
        };
        const double x = number(words[2]);
        const double y = number(words[3]);
        // Called before and after the move, so that the place the control leaves is redrawn as
        // well as the one it takes.
        control->Invalidate();
        control->Left = int(std::nearbyint(x));
        control->Top = int(std::nearbyint(y));
        control->Invalidate();
    }
}

// Checks the engine before any text is built, and moves nothing until the whole layout has come
// back.
void TBRNGraphVizLayout::Execute()
{
    if (!LoadGraphVizLibrary())
        throw EBRNException(QString::fromLatin1(GraphVizMissingMessage));
    const QString text = GraphText();
    QStringList names;
    // Goes through the same list in the same order as BuildGraphText, so index 3 means the same
    // control in both. The names are not escaped here because the engine does not see them; they
    // return to ReadPositions, which needs the plain ID.
    for (TDGControl* c : Controls.Items) {
        QString id = c->ModelObject() ? c->ModelObject()->ID : QString();
        id.remove(QLatin1Char('\r'));
        id.remove(QLatin1Char('\n'));
        names << QStringLiteral("n") + id;
    }
    ReadPositions(RunGraphVizLayout(text, names, GraphVizTimeLimitMs));
}
