/*
 * Draws a group as layers of nodes with the edges running downward. Execute builds a graph from
 * the controls, reverses edges until no cycle is left, gives each node a layer, splits long edges
 * with dummy nodes, orders the layers to lower the number of crossings and finally computes
 * coordinates and copies them to the controls. The steps pass their results on through Nodes,
 * Layers and the fields of the nodes, so their order is fixed. Each edge is stored twice, in the
 * source's OutEdges and in the target's InEdges, and a change to one list needs the matching
 * change in the other.
 */
#include "diagram/core/zSugiyamaLayout.h"

#include "diagram/core/DGEntityControl.h"
#include "foundation/BRNException.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

TBRNSugiyamaLayout::TBRNSugiyamaLayout(TDGPanel* diagram) : TBRNAutoLayout(diagram) {}

TBRNSugiyamaLayout::~TBRNSugiyamaLayout() = default;

// NodeStore owns the node, while Nodes, Layers and the edges hold plain pointers. These stay valid
// when the store grows, because each node is allocated on its own, and they die when BuildGraph
// clears the store.
TNode* TBRNSugiyamaLayout::AddNode()
{
    NodeStore.push_back(std::make_unique<TNode>());
    TNode* n = NodeStore.back().get();
    n->Index = int(Nodes.size());
    Nodes.push_back(n);
    return n;
}

// Duplicates are kept: two connectors between the same controls give two parallel edges, which add
// weight in the averages later on.
void TBRNSugiyamaLayout::AddEdge(TNode* source, TNode* target)
{
    source->OutEdges.push_back({source, target});
    target->InEdges.push_back({source, target});
}

namespace {

void removeEdge(TEdgeList& list, const TNode* source, const TNode* target)
{
    // Takes out the first match only, so parallel edges survive.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->Source == source && it->Target == target) {
            list.erase(it);
            return;
        }
}

} // namespace

void TBRNSugiyamaLayout::Execute()
{
    BuildGraph();
    RemoveCycles();
    SortTopologically();
    AssignLayers();
    InsertDummyNodes();
    BuildLayers();
    ReduceCrossings();
    AssignY();
    AssignX();
    ApplyPositions();
}

void TBRNSugiyamaLayout::BuildGraph()
{
    NodeStore.clear();
    Nodes.clear();
    Layers.clear();
    std::unordered_map<const TDGControl*, TNode*> nodeOf;
    for (TDGControl* c : Controls.Items) {
        if (nodeOf.count(c))
            continue;
        TNode* n = AddNode();
        n->Height = c->Height;
        n->Width = c->Width;
        n->Control = c;
        nodeOf.emplace(c, n);
    }
    std::unordered_set<const TDGConnector*> seen;
    for (TDGControl* c : Controls.Items) {
        // Connectors are collected from entity controls only; one that joins two controls of other
        // kinds has no influence on the layers.
        if (!dynamic_cast<TDGEntityControl*>(c))
            continue;
        for (TDGConnector* k : c->AttachedConnectors()) {
            // A connector between two entities turns up at both of them and must give one edge.
            if (!seen.insert(k).second)
                continue;
            const auto from = nodeOf.find(k->FromControl());
            const auto to = nodeOf.find(k->ToControl());
            // Leaves out connectors that lead outside the group, and loops. A loop edge would
            // never be reversed, since removeCyclesPass skips components of one node, and
            // SortTopologically would wait for that node in vain.
            if (from == nodeOf.end() || to == nodeOf.end() || from->second == to->second)
                continue;
            AddEdge(from->second, to->second);
        }
    }
}

// Finds the groups of nodes that can all reach each other and reverses one edge in each. Returns
// whether there was such a group; the caller repeats the pass, because one reversal may leave
// other cycles in the group.
bool TBRNSugiyamaLayout::removeCyclesPass(TNode* root)
{
    // Tarjan's strongly connected components, depth first without recursion.
    std::unordered_map<const TNode*, int> discovery, low;
    std::unordered_set<const TNode*> onStack;
    std::vector<TNode*> stack;
    std::vector<std::vector<TNode*>> components;
    struct TFrame {
        TNode* Node;
        size_t Next;
    };
    std::vector<TFrame> frames;
    int counter = 0;
    auto visit = [&](TNode* n) {
        discovery[n] = low[n] = counter++;
        stack.push_back(n);
        onStack.insert(n);
        frames.push_back({n, 0});
    };
    visit(root);
    while (!frames.empty()) {
        TFrame& f = frames.back();
        TNode* v = f.Node;
        if (f.Next < v->OutEdges.size()) {
            // Next moves on before visit is called, because visit pushes to frames and may
            // invalidate f.
            TNode* w = v->OutEdges[f.Next++].Target;
            const auto d = discovery.find(w);
            if (d == discovery.end()) {
                visit(w);
            } else if (onStack.count(w)) {
                // Only a target still on the stack can share a cycle with v; one already taken off
                // belongs to a finished component.
                low[v] = std::min(low[v], d->second);
            }
            continue;
        }
        // Nothing below v on the stack can be reached from it, so v and all nodes above it form
        // one component.
        if (low[v] == discovery[v]) {
            std::vector<TNode*> component;
            TNode* w = nullptr;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                component.push_back(w);
            } while (w != v);
            if (component.size() > 1)
                components.push_back(std::move(component));
        }
        frames.pop_back();
        if (!frames.empty()) {
            TNode* parent = frames.back().Node;
            // What the child could reach, its parent can reach too; this needs the child's final
            // value, hence only after its frame is gone.
            low[parent] = std::min(low[parent], low[v]);
        }
    }
    for (const auto& component : components) {
        const std::unordered_set<const TNode*> members(component.begin(), component.end());
        TNode* bestSource = nullptr;
        TNode* bestTarget = nullptr;
        int best = -1;
        for (TNode* p : component)
            for (const TEdge& e : p->OutEdges) {
                if (!members.count(e.Target))
                    continue;
                // Prefers an edge into a node with many incoming edges, from a node with many
                // incoming and few outgoing ones. If A and B only point at each other, both have
                // two incoming edges (one from the helper root) and one outgoing: 2 + 2 - 1 + 50 =
                // 53.
                int score = int(e.Target->InEdges.size()) + int(p->InEdges.size()) - int(p->OutEdges.size());
                if (p->OutEdges.size() == 1)
                    score += 50;
                // On equal scores the edge found first stays. A score below 0 never wins, which is
                // the case the fallback below handles.
                if (score > best) {
                    best = score;
                    bestSource = p;
                    bestTarget = e.Target;
                }
            }
        if (!bestSource) {
            // No edge scored: the first edge of the first node taken off the
            // stack that stays inside the cycle.
            TNode* p = component.front();
            for (const TEdge& e : p->OutEdges)
                if (members.count(e.Target)) {
                    bestSource = p;
                    bestTarget = e.Target;
                    break;
                }
        }
        if (!bestSource)
            continue;
        // The edge is turned in the graph only; the connector keeps its direction.
        removeEdge(bestSource->OutEdges, bestSource, bestTarget);
        removeEdge(bestTarget->InEdges, bestSource, bestTarget);
        AddEdge(bestTarget, bestSource);
    }
    return !components.empty();
}

void TBRNSugiyamaLayout::RemoveCycles()
{
    // A temporary source with an edge to every node, so that one walk reaches the whole graph even
    // if it falls into separate parts. No edge leads back to it, so it is never part of a cycle.
    TNode root;
    for (TNode* n : Nodes)
        AddEdge(&root, n);
    // Has to run on both ways out: the root is a local variable that the nodes must not point to
    // afterwards, and its edges would leave SortTopologically without a node to start from.
    auto dropRoot = [&]() {
        for (TNode* n : Nodes)
            n->InEdges.erase(std::remove_if(n->InEdges.begin(), n->InEdges.end(),
                                            [&](const TEdge& e) { return e.Source == &root; }),
                             n->InEdges.end());
    };
    for (int pass = 1;; ++pass) {
        const bool reversed = removeCyclesPass(&root);
        if (!reversed)
            break;
        // MaxCyclePasses passes may find cycles; if one more still does, the layout fails.
        if (pass > MaxCyclePasses) {
            dropRoot();
            throw EBRNException(QString::fromLatin1(LayoutFailedMessage));
        }
    }
    dropRoot();
}

void TBRNSugiyamaLayout::SortTopologically()
{
    std::unordered_map<const TNode*, int> remaining, number;
    std::vector<TNode*> stack;
    for (TNode* n : Nodes) {
        // Counts the incoming edges whose source has no number yet. Parallel edges count
        // separately here and are also taken off separately below.
        remaining[n] = int(n->InEdges.size());
        if (n->InEdges.empty())
            stack.push_back(n);
    }
    int next = 0;
    while (!stack.empty()) {
        TNode* n = stack.back();
        stack.pop_back();
        number[n] = ++next;
        for (const TEdge& e : n->OutEdges)
            if (--remaining[e.Target] == 0 && !number.count(e.Target))
                stack.push_back(e.Target);
    }
    // Nodes left unnumbered (none in an acyclic graph) keep their place after the others.
    for (TNode* n : Nodes)
        if (!number.count(n))
            number[n] = ++next;
    std::stable_sort(Nodes.begin(), Nodes.end(),
                     [&](const TNode* a, const TNode* b) { return number.at(a) < number.at(b); });
    // Index was the order of creation and now has to follow the sorted list.
    for (size_t i = 0; i < Nodes.size(); ++i)
        Nodes[i]->Index = int(i);
}

// A node goes one layer below its lowest source: with A to B, B to C and A to C, node C gets layer
// 2, not 1. One pass is enough because the list is sorted, so the layers of all sources are final
// when a node's turn comes.
void TBRNSugiyamaLayout::AssignLayers()
{
    for (TNode* n : Nodes) {
        int layer = 0;
        for (const TEdge& e : n->InEdges)
            layer = std::max(layer, e.Source->Layer + 1);
        n->Layer = layer;
    }
}

// Replaces each edge that skips layers by a chain with one dummy in each layer between: an edge
// from layer 0 to layer 3 gets dummies in layers 1 and 2. Afterwards every edge joins neighbouring
// layers, which the counting and sorting of crossings depend on.
void TBRNSugiyamaLayout::InsertDummyNodes()
{
    // Taken before the loop because AddNode appends to Nodes; the dummies' own edges are short
    // already and need no visit.
    const size_t count = Nodes.size();
    for (size_t i = 0; i < count; ++i) {
        TNode* n = Nodes[i];
        for (size_t e = 0; e < n->OutEdges.size(); ++e) {
            TNode* target = n->OutEdges[e].Target;
            const int span = target->Layer - n->Layer;
            if (span <= 1)
                continue;
            TNode* previous = nullptr;
            TNode* first = nullptr;
            for (int k = 1; k < span; ++k) {
                TNode* d = AddNode();
                d->IsDummy = true;
                d->Width = DummyWidth;
                // Without height a dummy never makes its layer taller; its width keeps a lane free
                // for the line.
                d->Height = 0;
                d->Layer = n->Layer + k;
                if (previous)
                    AddEdge(previous, d);
                else
                    first = d;
                previous = d;
            }
            // The target's edge from N now comes from the last dummy.
            for (TEdge& in : target->InEdges)
                if (in.Source == n) {
                    in.Source = previous;
                    break;
                }
            // Both ends of the chain reuse an entry of the old edge, so just the missing half is
            // added here; AddEdge would store the other half twice.
            previous->OutEdges.push_back({previous, target});
            n->OutEdges[e].Target = first;
            first->InEdges.push_back({n, first});
        }
    }
}

void TBRNSugiyamaLayout::BuildLayers()
{
    Layers.clear();
    for (TNode* n : Nodes) {
        if (n->InEdges.empty() && n->OutEdges.empty())
            continue;
        if (int(Layers.size()) <= n->Layer)
            Layers.resize(size_t(n->Layer) + 1);
        Layers[size_t(n->Layer)].push_back(n);
    }
    // Nodes without edges fill up the smallest layer that has room: with 3, 1 and 2 nodes the
    // second layer is chosen. If none has room, or there are no layers at all, a new one is added
    // at the end. The node's Layer field is not updated, so the later steps go by the lists in
    // Layers.
    for (TNode* n : Nodes) {
        if (!n->InEdges.empty() || !n->OutEdges.empty())
            continue;
        size_t best = Layers.size();
        for (size_t i = 0; i < Layers.size(); ++i)
            if (int(Layers[i].size()) < MaxIsolatedPerLayer &&
                (best == Layers.size() || Layers[i].size() < Layers[best].size()))
                best = i;
        if (best == Layers.size())
            Layers.emplace_back();
        Layers[best].push_back(n);
    }
}

long long TBRNSugiyamaLayout::CountCrossings()
{
    if (Layers.size() < 2)
        return 0;
    long long total = 0;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> tree;
    for (size_t l = 0; l + 1 < Layers.size(); ++l) {
        const TNodeList& upper = Layers[l];
        const TNodeList& lower = Layers[l + 1];
        std::unordered_set<const TNode*> below(lower.begin(), lower.end());
        edges.clear();
        int lowerMax = 0;
        for (TNode* u : upper)
            for (const TEdge& e : u->OutEdges)
                if (below.count(e.Target)) {
                    edges.emplace_back(u->Order, e.Target->Order);
                    lowerMax = std::max(lowerMax, e.Target->Order);
                }
        // Sorted by upper end, so that all edges further left are in the tree before an edge is
        // counted.
        std::sort(edges.begin(), edges.end());
        // Pairs with the upper ends in one order and the lower ends in the
        // other: for each edge, the earlier edges whose lower end lies
        // strictly further right (shared ends do not cross).
        tree.assign(size_t(lowerMax) + 2, 0);
        long long seen = 0;
        size_t i = 0;
        while (i < edges.size()) {
            size_t j = i;
            // Edges from the same upper node are all counted before the first of them is added, so
            // they are never held against each other.
            while (j < edges.size() && edges[j].first == edges[i].first)
                ++j;
            for (size_t k = i; k < j; ++k) {
                long long notGreater = 0;
                for (int p = edges[k].second + 1; p > 0; p -= p & -p)
                    notGreater += tree[size_t(p)];
                // For the edges (0,2), (1,0) and (1,1), given as upper and lower order, the last
                // two each find one earlier edge and none that ends at or left of their own end,
                // so each adds 1 and the total is 2.
                total += seen - notGreater;
            }
            for (size_t k = i; k < j; ++k) {
                for (int p = edges[k].second + 1; p < int(tree.size()); p += p & -p)
                    ++tree[size_t(p)];
                ++seen;
            }
            i = j;
        }
    }
    return total;
}

// Sweeps down and up through the layers, sorting each by the average position of its neighbours in
// the layer before. A sweep can also make things worse, so the best order seen is saved and put
// back at the end.
void TBRNSugiyamaLayout::ReduceCrossings()
{
    for (TNodeList& layer : Layers)
        for (size_t i = 0; i < layer.size(); ++i)
            layer[i]->Order = int(i);
    long long best = LLONG_MAX;
    std::unordered_map<const TNode*, int> saved;
    auto countAndSave = [&]() {
        const long long crossings = CountCrossings();
        // Only a strictly lower count replaces the saved order, so among equal results the
        // earliest stays. A count of 0 cannot be beaten and stops the rounds.
        if (crossings < best) {
            best = crossings;
            for (const TNodeList& layer : Layers)
                for (TNode* n : layer)
                    saved[n] = n->Order;
        }
        return best == 0;
    };
    auto sortLayer = [](TNodeList& layer, bool down) {
        for (TNode* n : layer) {
            const TEdgeList& edges = down ? n->InEdges : n->OutEdges;
            float sum = 0;
            for (const TEdge& e : edges)
                sum += float(down ? e.Source->Order : e.Target->Order);
            // Neighbours at positions 0 and 3 give 1.5. A node without edges on that side gets 0
            // and so moves towards the left end.
            n->Barycenter = edges.empty() ? 0.0f : sum / float(edges.size());
        }
        std::stable_sort(layer.begin(), layer.end(),
                         [](const TNode* a, const TNode* b) { return a->Barycenter < b->Barycenter; });
        // Renumbered at once, because the next layer of the sweep computes its averages from these
        // values.
        for (size_t i = 0; i < layer.size(); ++i)
            layer[i]->Order = int(i);
    };
    for (int round = 1; round <= CrossingRounds; ++round) {
        if (Layers.size() >= 2)
            for (size_t l = 1; l < Layers.size(); ++l)
                sortLayer(Layers[l], true);
        if (countAndSave())
            break;
        // The upward sweep starts at the last layer but one, as the last has nothing below it:
        // with three layers, l is 1 and then 0.
        if (Layers.size() >= 2)
            for (size_t l = Layers.size() - 1; l-- > 0;)
                sortLayer(Layers[l], false);
        if (countAndSave())
            break;
    }
    for (TNodeList& layer : Layers) {
        for (TNode* n : layer) {
            const auto it = saved.find(n);
            if (it != saved.end())
                n->Order = it->second;
        }
        // The lists must match the restored numbers, since AssignX places nodes by their position
        // in the list.
        std::stable_sort(layer.begin(), layer.end(), [](const TNode* a, const TNode* b) { return a->Order < b->Order; });
    }
}

void TBRNSugiyamaLayout::AssignY()
{
    int y = LayerTop;
    for (const TNodeList& layer : Layers) {
        int tallest = 0;
        for (TNode* n : layer) {
            n->Y = y;
            tallest = std::max(tallest, n->Height);
        }
        // Nodes of a layer share their top edge, and the tallest decides where the next layer
        // starts: heights 100 and 60 move y on by 100 + LayerGap.
        y += tallest + LayerGap;
    }
}

// Packs each layer from the left first, which fixes the order and the minimum gaps, then shifts
// nodes in rounds towards the centres of their neighbours without letting them overtake each
// other.
void TBRNSugiyamaLayout::AssignX()
{
    for (const TNodeList& layer : Layers) {
        int x = NodeLeft;
        for (TNode* n : layer) {
            n->X = x;
            x += n->Width + NodeGap;
        }
    }
    double smallest = 0;
    std::vector<float> force;
    for (int round = 1; round <= BalancingRounds; ++round) {
        double total = 0;
        for (const TNodeList& layer : Layers) {
            force.assign(layer.size(), 0.0f);
            for (size_t i = 0; i < layer.size(); ++i) {
                TNode* n = layer[i];
                const int degree = int(n->InEdges.size() + n->OutEdges.size());
                if (degree == 0)
                    continue;
                const int c = n->X + n->Width / 2;
                long long sum = 0;
                for (const TEdge& e : n->InEdges)
                    sum += e.Source->X + e.Source->Width / 2 - c;
                for (const TEdge& e : n->OutEdges)
                    sum += e.Target->X + e.Target->Width / 2 - c;
                // The average distance to the neighbours' centres: with one 100 to the right and
                // one 40 to the right, the node is pulled 70 to the right.
                force[i] = float(sum) / float(degree);
                total += std::fabs(double(sum));
            }
            size_t start = 0;
            while (start < layer.size()) {
                size_t end = start + 1;
                // Nodes at minimum distance that would press against each other move as one block
                // with their mean force: pulls of 30 and -10 move both by 10. A right-hand node
                // with the stronger pull to the right starts a block of its own.
                while (end < layer.size() && force[end] <= force[end - 1] &&
                       layer[end]->X - layer[end - 1]->X - layer[end - 1]->Width <= NodeGap)
                    ++end;
                float sum = 0;
                for (size_t k = start; k < end; ++k)
                    sum += force[k];
                const float blockForce = sum / float(end - start);
                long move = std::lrint(blockForce);
                TNode* first = layer[start];
                TNode* last = layer[end - 1];
                // A move to the right stops NodeGap short of the next block, which has not moved
                // yet in this round. The outer bound of 0 keeps the limit from turning the move
                // around. The last block of a layer has no limit on this side.
                if (move > 0 && end < layer.size())
                    move = std::max(0L, std::min<long>(move, layer[end]->X - NodeGap - (last->X + last->Width)));
                if (move < 0) {
                    // To the left the limit is the previous block, at the position it has just
                    // been given, or the left margin for the first block.
                    const int limit = start > 0 ? layer[start - 1]->X + layer[start - 1]->Width + NodeGap : NodeLeft;
                    move = std::min(0L, std::max<long>(move, limit - first->X));
                }
                if (move != 0)
                    for (size_t k = start; k < end; ++k)
                        layer[k]->X += int(move);
                start = end;
            }
        }
        // Stops as soon as a round's total pull is no smaller than the best so far, or when
        // nothing pulls any more. The first round has no earlier total to compare with.
        if ((round > 1 && total >= smallest) || total == 0)
            break;
        smallest = round == 1 ? total : std::min(smallest, total);
    }
}

void TBRNSugiyamaLayout::ApplyPositions()
{
    for (TNode* n : Nodes) {
        // Dummies have done their work by now: they kept room for long edges but have no control
        // to move.
        if (n->IsDummy || !n->Control)
            continue;
        n->Control->Invalidate();
        n->Control->Left = n->X;
        n->Control->Top = n->Y;
        n->Control->Invalidate();
    }
    Diagram->GeometryChanged();
    // Goes through every connector of the diagram, not just those of the group, and sets them all
    // to automatic routing.
    for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
        TDGConnector* k = Diagram->GetConnector(i);
        k->SetRouting(drtAutoRouting);
        // Loops had no edge in the graph, so they are handled here, after their control has moved.
        if (k->FromControl() && k->FromControl() == k->ToControl())
            k->ResetLoop();
    }
}
