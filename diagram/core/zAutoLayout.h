// Automatic layout of diagram controls: the controls are split into groups
// (by schema, by connected objects or not at all), each group is laid out by
// one method (linear, layered or hierarchical) and the groups are then
// arranged side by side. A failing method hands over to the next one. The
// controls are changed in place; the caller records undo and repaints.
#pragma once

#include "diagram/core/dgbase.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class TBRNSettingsList;

// Layout methods by number.
enum TBRNLayoutMethod : int { lmLinear = 0, lmSugiyama = 1, lmGraphViz = 2 };
// Grouping modes by number.
enum TBRNLayoutGrouping : int { lgNone = 0, lgSchema = 1, lgConnected = 2, lgSchemaConnected = 3 };
// Option flags of a layout.
enum TBRNLayoutOption : int { loFitEntityWidths = 1, loResetRouting = 2, loStraightenLone = 4 };

// The random numbers of the shuffles: seeded from the clock in the program,
// with a fixed seed in tests.
class TBRNLayoutRandom {
public:
    TBRNLayoutRandom();   // seeded from the clock
    explicit TBRNLayoutRandom(std::uint32_t seed) : m_engine(seed) {}
    // A number from 0 to Bound - 1; Bound must be at least 1.
    int Below(int bound);

private:
    std::mt19937 m_engine;
};

class TBRNAutoLayout {
public:
    explicit TBRNAutoLayout(TDGPanel* diagram);
    virtual ~TBRNAutoLayout();
    TBRNAutoLayout(const TBRNAutoLayout&) = delete;
    TBRNAutoLayout& operator=(const TBRNAutoLayout&) = delete;

    TDGPanel* Diagram = nullptr;
    TDGControlsList Controls;
    int Options = loFitEntityWidths | loResetRouting | loStraightenLone;
    int OriginX = 0;
    int OriginY = 0;
    // The generator of the method's shuffles; nullptr: one seeded from the clock.
    TBRNLayoutRandom* Random = nullptr;

    // The method's own algorithm.
    virtual void Execute() {}
    // Lays out the controls of List and tidies the connectors afterwards.
    void LayoutControls(const std::vector<TDGControl*>& list);

protected:
    TBRNLayoutRandom& random();

private:
    std::unique_ptr<TBRNLayoutRandom> m_ownRandom;
};

// Places laid-out groups next to each other.
class TBRNGroupsAutoLayout {
public:
    explicit TBRNGroupsAutoLayout(TDGPanel* diagram) : Diagram(diagram) {}
    virtual ~TBRNGroupsAutoLayout() = default;
    TDGPanel* Diagram = nullptr;
    std::vector<TDGControlsList*> Groups;

    void Arrange(const std::vector<TDGControlsList*>& groups);
};

// The space a layout leaves between its last control and the diagram's
// right and bottom edges when it makes the diagram grow (shadows included).
constexpr int LayoutDiagramMargin = 100;
// Makes the diagram at least large enough for a drawing that reaches Right
// and Bottom, plus the margin; it never shrinks.
void GrowDiagramToHold(TDGPanel* diagram, int right, int bottom);

// The grouping settings as the engine reads them.
struct TBRNLayoutGroupSettings {
    int Mode = lgNone;
    int Min = 500;
    int Max = 0;   // 0: no limit
};
TBRNLayoutGroupSettings ReadLayoutGroupSettings(const TBRNSettingsList& settings);

extern const char* const LayoutFailedMessage;   // "Layout failed."
extern const char* const LayoutChainFailedMessage;

// Makes the layout object of a method; unset: the built-in methods (the
// hierarchical one through the GraphViz libraries). Tests replace it.
extern std::function<std::unique_ptr<TBRNAutoLayout>(TDGPanel* diagram, int method)> CreateLayoutMethod;

// Gives the control of every single-control group, from the second-to-last
// group down to the first, to the last group and drops the group.
void GatherSingleControlGroups(std::vector<std::unique_ptr<TDGControlsList>>& groups);
// Fills Groups with new control lists. Max 0 means no limit.
void BuildLayoutGroups(TDGPanel* diagram, const std::vector<TDGControl*>& controls,
                       std::vector<std::unique_ptr<TDGControlsList>>& groups, int mode, int min, int max);
// One attempt with one method; Controls is shuffled in place.
void LayoutControlsInGroups(TDGPanel* diagram, int method, std::vector<TDGControl*>& controls,
                            const TBRNSettingsList* settings, TBRNLayoutRandom* random = nullptr);
// The method, then the layered method, then the linear one; raises
// EBRNException with LayoutChainFailedMessage when all fail.
void LayoutControlsWithFallback(TDGPanel* diagram, int method, std::vector<TDGControl*>& controls,
                                const TBRNSettingsList* settings, TBRNLayoutRandom* random = nullptr);
// Lays out the controls whose model object's ID is in IDs (without regard to case).
void LayoutObjectsByID(TDGPanel* diagram, int method, const QStringList& ids, const TBRNSettingsList* settings,
                       TBRNLayoutRandom* random = nullptr);
