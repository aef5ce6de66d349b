// The layered layout: parents above children, one layer per level of the
// relationship hierarchy, in four phases: break cycles, assign layers, order
// each layer to reduce edge crossings, assign coordinates.
#pragma once

#include "diagram/core/zAutoLayout.h"

#include <memory>
#include <vector>

class TNode;

// One edge; every edge is kept twice, in its source's OutEdges and in its
// target's InEdges, both naming the same ends.
struct TEdge {
    TNode* Source = nullptr;
    TNode* Target = nullptr;
};
using TEdgeList = std::vector<TEdge>;

class TNode {
public:
    int Index = 0;
    TEdgeList InEdges;
    TEdgeList OutEdges;
    int Layer = 0;
    int Order = 0;
    int SweepPosition = 0;
    float Barycenter = 0;
    bool IsDummy = false;
    int X = 0;
    int Y = 0;
    int Height = 0;
    int Width = 0;
    TDGControl* Control = nullptr;
};
using TNodeList = std::vector<TNode*>;
using TLayerList = std::vector<TNodeList>;

class TBRNSugiyamaLayout : public TBRNAutoLayout {
public:
    explicit TBRNSugiyamaLayout(TDGPanel* diagram);
    ~TBRNSugiyamaLayout() override;

    static constexpr int LayerTop = 40;
    static constexpr int LayerGap = 90;
    static constexpr int NodeLeft = 30;
    static constexpr int NodeGap = 30;
    static constexpr int MaxIsolatedPerLayer = 16;
    static constexpr int MaxCyclePasses = 300;
    static constexpr int CrossingRounds = 21;
    static constexpr int BalancingRounds = 30;
    static constexpr int DummyWidth = 200;

    // The nodes (owned) and the layers (listing the nodes, in order).
    std::vector<std::unique_ptr<TNode>> NodeStore;
    TNodeList Nodes;
    TLayerList Layers;

    void Execute() override;
    virtual void BuildGraph();
    virtual void ApplyPositions();

    // A node owned by the layout, appended to Nodes.
    TNode* AddNode();
    static void AddEdge(TNode* source, TNode* target);

    void RemoveCycles();
    void SortTopologically();
    void AssignLayers();
    void InsertDummyNodes();
    void BuildLayers();
    void ReduceCrossings();
    // Crossings of the edges between adjacent layers, by the nodes' Order.
    long long CountCrossings();
    void AssignY();
    void AssignX();

private:
    // One depth-first pass; reverses an edge in every cycle found. True when
    // it reversed any.
    bool removeCyclesPass(TNode* root);
};
