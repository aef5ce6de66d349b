/*
 * Carries an automatic layout from a choice of controls to their final places. LayoutObjectsByID
 * turns IDs into controls, LayoutControlsWithFallback tries one method after another, and
 * LayoutControlsInGroups makes a single attempt: it shuffles the controls, splits them into
 * groups, runs LayoutControls on each group and hands the results to Arrange. Arrange has to come
 * last, because it places the groups by the sizes and positions the layouts have given them. The
 * shuffle and the layout objects of an attempt share one random generator. Failure travels as an
 * exception, and an attempt that fails does not undo the changes it has made.
 */
#include "diagram/core/zAutoLayout.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zGraphVizLayout.h"
#include "diagram/core/zLinearLayout.h"
#include "diagram/core/zSugiyamaLayout.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"
#include "model/zDatabaseObject.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <climits>
#include <unordered_map>
#include <unordered_set>

const char* const LayoutFailedMessage = "Layout failed.";
const char* const LayoutChainFailedMessage =
    "Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\"";

// The cast keeps the low 32 bits of the tick count, the part that changes fastest, so two
// generators made at different moments normally get different seeds.
TBRNLayoutRandom::TBRNLayoutRandom()
    : m_engine(std::uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

int TBRNLayoutRandom::Below(int bound)
{
    // A distribution from 0 to bound - 1 needs bound >= 1, so 0 and negative bounds must not reach
    // it. Bound 1 has only one answer and leaves the engine's state untouched.
    if (bound <= 1)
        return 0;
    // Both ends are inclusive: bound 5 gives 0 to 4. The standard does not fix how the
    // distribution uses the engine, so one seed may give different numbers with different standard
    // libraries.
    return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
}

// ---------------------------------------------------------------------------

TBRNAutoLayout::TBRNAutoLayout(TDGPanel* diagram) : Diagram(diagram), Controls(diagram) {}

TBRNAutoLayout::~TBRNAutoLayout() = default;

// A generator set by the caller wins. Otherwise one is made at the first call and kept, so that
// later calls continue the same sequence instead of seeding again.
TBRNLayoutRandom& TBRNAutoLayout::random()
{
    if (Random)
        return *Random;
    if (!m_ownRandom)
        m_ownRandom = std::make_unique<TBRNLayoutRandom>();
    return *m_ownRandom;
}

namespace {

void recomputeLaidOutDiagram(TDGPanel* diagram)
{
    // Controls are told before connectors, so that a connector recomputes against controls that
    // have already handled their change.
    for (int i = 0; i < diagram->ControlCount(); ++i)
        diagram->GetControl(i)->Changed();
    for (int i = 0; i < diagram->ConnectorCount(); ++i)
        diagram->GetConnector(i)->Changed();
}

} // namespace

// Runs the method's Execute between a preparation and a tidying phase. Widths are fitted first
// because the method needs the final sizes; routing, spreading and straightening follow because
// they depend on where the controls ended up.
void TBRNAutoLayout::LayoutControls(const std::vector<TDGControl*>& list)
{
    Controls.Items = list;
    Diagram->Selection.Clear();
    if (Options & loFitEntityWidths)
        for (TDGControl* c : Controls.Items)
            if (auto* e = dynamic_cast<TDGEntityControl*>(c)) {
                e->Invalidate();
                e->RefreshAttributes();
                e->Invalidate();
            }
    Execute();
    if (OriginX != 0 || OriginY != 0)
        Controls.MoveBy(OriginX, OriginY);
    // This goes through the connectors of the whole diagram, not just those of the laid-out
    // controls. A connector whose two ends are the same control also gets its loop reset; the null
    // test keeps one without ends from counting as a loop.
    if (Options & loResetRouting)
        for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
            TDGConnector* k = Diagram->GetConnector(i);
            k->SetRouting(drtAutoRouting);
            if (k->FromControl() && k->FromControl() == k->ToControl())
                k->ResetLoop();
        }
    recomputeLaidOutDiagram(Diagram);
    std::vector<TDGConnector*> attached;
    // A connector between two listed controls turns up at both of them. The set lets it into the
    // vector once, and the vector keeps the order of discovery, which a set of pointers would not.
    std::unordered_set<TDGConnector*> seen;
    for (TDGControl* c : Controls.Items) {
        Diagram->SpreadConnectorsOnSides(c);
        for (TDGConnector* k : c->AttachedConnectors())
            if (seen.insert(k).second)
                attached.push_back(k);
    }
    Diagram->SeparateBends(attached);
    for (TDGConnector* k : attached)
        k->Changed();
    // Spreading and separating have changed connectors since the first pass, so the diagram is
    // recomputed before the straightening below asks which side each connector is on.
    recomputeLaidOutDiagram(Diagram);
    if (Options & loStraightenLone) {
        const std::unordered_set<const TDGControl*> members(Controls.Items.begin(), Controls.Items.end());
        std::vector<TDGConnector*> onSide;
        for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
            TDGConnector* k = Diagram->GetConnector(i);
            TDGControl* from = k->FromControl();
            TDGControl* to = k->ToControl();
            // Both ends must exist, but one end in the laid-out list is enough: a connector
            // leading out of the group is straightened too.
            if (!from || !to || (!members.count(from) && !members.count(to)))
                continue;
            Diagram->GetConnectorsOnSide(from, k->SideAt(from), onSide);
            // Only a connector that is alone on its side is straightened, as it shares that side
            // with no neighbour. The far end is looked at only after the near end has passed, and
            // its side is asked for after the first Straighten, which may have changed it.
            if (onSide.size() == 1 && onSide[0] == k) {
                k->Straighten();
                Diagram->GetConnectorsOnSide(to, k->SideAt(to), onSide);
                if (onSide.size() == 1 && onSide[0] == k)
                    k->Straighten();
            }
        }
    }
}

// ---------------------------------------------------------------------------

void GrowDiagramToHold(TDGPanel* diagram, int right, int bottom)
{
    // Width and height are treated separately. With a margin of 100, a drawing reaching 950 in a
    // diagram 1000 wide makes it 1050 wide, while one reaching 850 leaves it alone.
    if (!diagram)
        return;
    // Room for the shadows and a little space beyond the last control.
    const int width = right + LayoutDiagramMargin;
    const int height = bottom + LayoutDiagramMargin;
    if (width > diagram->DiagramWidth)
        diagram->SetDiagramWidth(width);
    if (height > diagram->DiagramHeight)
        diagram->SetDiagramHeight(height);
}

// Puts the dominant group in the top left corner, a second one beside or below it, and packs the
// others into rows or columns along the first. Null and empty groups are dropped at the start,
// since they have no extent to place.
void TBRNGroupsAutoLayout::Arrange(const std::vector<TDGControlsList*>& groups)
{
    std::vector<TDGControlsList*> rest;
    for (TDGControlsList* g : groups)
        if (g && !g->Items.empty())
            rest.push_back(g);
    if (rest.empty())
        return;
    // Where each group goes; the groups move once the diagram holds them all.
    struct TPlacement {
        TDGControlsList* Group;
        int X, Y;
    };
    std::vector<TPlacement> plan;
    // Takes the first group with the largest width (or height) out of Rest.
    auto takeLargest = [&rest](bool byWidth) {
        size_t best = 0;
        int bestValue = INT_MIN;
        for (size_t i = 0; i < rest.size(); ++i) {
            const int v = byWidth ? rest[i]->GetWidth() : rest[i]->GetHeight();
            if (v > bestValue) {
                bestValue = v;
                best = i;
            }
        }
        TDGControlsList* g = rest[best];
        rest.erase(rest.begin() + std::ptrdiff_t(best));
        return g;
    };
    int widest = INT_MIN, tallest = INT_MIN;
    for (TDGControlsList* g : rest) {
        widest = std::max(widest, g->GetWidth());
        tallest = std::max(tallest, g->GetHeight());
    }
    // The largest single dimension decides the direction. Groups of 300x100 and 200x250 give
    // widest 300 and tallest 250, so the plan is wide and starts with the 300x100 group.
    const bool wide = widest >= tallest;
    TDGControlsList* first = takeLargest(wide);
    const int w = first->GetWidth();
    const int h = first->GetHeight();
    plan.push_back({first, 10, 10});
    if (!rest.empty()) {
        // The second group is chosen by the other dimension: the tallest one goes to the right of
        // a wide first group, the widest one below a tall one. There its long side does not
        // stretch the rows or columns that follow.
        TDGControlsList* second = takeLargest(!wide);
        if (wide)
            plan.push_back({second, w + 20, 10});
        else
            plan.push_back({second, 10, h + 20});
    }
    // Rows fill the space below the first group and wrap at its width. With a first group of
    // 300x100, rows start at y 120. Groups 150, 120 and 100 wide get x 10 and 170, then the third
    // would reach 400 and wraps. If the first two are 60 and 40 high, it lands at x 10, y 190.
    if (wide) {
        int x = 10, y = h + 20, rowHeight = 0;
        while (!rest.empty()) {
            TDGControlsList* g = takeLargest(true);
            const int gw = g->GetWidth(), gh = g->GetHeight();
            if (x + gw > w) {
                // Rows of groups keep the same gap as the groups in a row:
                // touching, the shadows of one row would lie on the next.
                x = 10;
                y += rowHeight + 10;
                rowHeight = 0;
            }
            plan.push_back({g, x, y});
            rowHeight = std::max(rowHeight, gh);
            x += gw + 10;
        }
    } else {
        // The same packing turned by a quarter: columns start to the right of the first group and
        // wrap at its height, and each new column moves right by the widest group of the previous
        // one plus 10.
        int x = w + 20, y = 10, columnWidth = 0;
        while (!rest.empty()) {
            TDGControlsList* g = takeLargest(false);
            const int gw = g->GetWidth(), gh = g->GetHeight();
            if (y + gh > h) {
                y = 10;
                x += columnWidth + 10;
                columnWidth = 0;
            }
            plan.push_back({g, x, y});
            columnWidth = std::max(columnWidth, gw);
            y += gh + 10;
        }
    }
    // A result larger than the diagram makes the diagram grow: the moves
    // below would otherwise push the controls back inside and pile them up.
    int right = 0, bottom = 0;
    for (const TPlacement& p : plan) {
        right = std::max(right, p.X + p.Group->GetWidth());
        bottom = std::max(bottom, p.Y + p.Group->GetHeight());
    }
    // The diagram refuses a size smaller than what it shows, and before the
    // moves the groups may still lie far out (the linear method puts each
    // group under the ones before): it holds both while they move, and only
    // what the result needs afterwards.
    const int width = Diagram->DiagramWidth;
    const int height = Diagram->DiagramHeight;
    GrowDiagramToHold(Diagram, std::max(right, Diagram->GetObjectsRight(false, true)),
                      std::max(bottom, Diagram->GetObjectsBottom(false, true)));
    // The controls' moves take surface pixels at the diagram's zoom: the
    // distances in diagram units are scaled to them, so that a zoomed
    // diagram gets its groups at the same places.
    const int zoom = Diagram ? Diagram->Zoom() : 100;
    for (const TPlacement& p : plan)
        p.Group->MoveBy(DGScale(p.X - p.Group->GetLeft(), zoom), DGScale(p.Y - p.Group->GetTop(), zoom));
    Diagram->SetDiagramWidth(std::max(width, right + LayoutDiagramMargin));
    Diagram->SetDiagramHeight(std::max(height, bottom + LayoutDiagramMargin));
}

// ---------------------------------------------------------------------------

namespace {

// Value is written only on success, so a caller's default survives a failed read. " 12 " gives 12;
// an empty text or "12px" fails.
bool layoutSettingInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// Connected components of Controls in list order: each starts with the first
// control not yet in a group and takes, depth first, every control of the
// list reached through the connectors (in the order they are attached).
void splitConnected(const std::vector<TDGControl*>& controls, std::vector<std::vector<TDGControl*>>& out)
{
    std::unordered_set<const TDGControl*> allowed(controls.begin(), controls.end());
    std::unordered_set<const TDGControl*> taken;
    struct TFrame {
        const TDGControl* Control;
        size_t Next;
    };
    // An explicit stack replaces recursion, so a long chain of controls cannot exhaust the call
    // stack. Each frame remembers which connector to follow next when the walk comes back to it.
    std::vector<TFrame> stack;
    for (TDGControl* start : controls) {
        if (taken.count(start))
            continue;
        std::vector<TDGControl*> group{start};
        taken.insert(start);
        stack.push_back({start, 0});
        while (!stack.empty()) {
            TFrame& f = stack.back();
            const auto& attached = f.Control->AttachedConnectors();
            if (f.Next >= attached.size()) {
                stack.pop_back();
                continue;
            }
            // Next advances before anything is pushed, because push_back may move the frames and
            // leave f dangling; f must not be used after it.
            TDGConnector* k = attached[f.Next++];
            TDGControl* other = k->FromControl() == f.Control ? k->ToControl() : k->FromControl();
            // The insert both tests and marks. It rejects controls reached before, including the
            // control itself when a connector loops back to it.
            if (!other || !allowed.count(other) || !taken.insert(other).second)
                continue;
            group.push_back(other);
            stack.push_back({other, 0});
        }
        // Groups are appended and out is not cleared, which lets BuildLayoutGroups collect the
        // components of several schemas in one vector.
        out.push_back(std::move(group));
    }
}

// Names and out run in parallel, name i belonging to list i, so out must be empty on entry. Names
// are compared trimmed and without case, so "Sales " and "sales" share a list. A control without a
// database object as its model goes into no list.
void splitBySchema(const std::vector<TDGControl*>& controls, std::vector<std::vector<TDGControl*>>& out)
{
    QStringList names;   // lower-cased, in order of first occurrence
    for (TDGControl* c : controls) {
        auto* object = dynamic_cast<TBRNDatabaseObject*>(c->ModelObject());
        if (!object)
            continue;
        const QString key = object->SchemaName.trimmed().toLower();
        int i = int(names.indexOf(key));
        if (i < 0) {
            names << key;
            out.emplace_back();
            i = int(names.size()) - 1;
        }
        out[size_t(i)].push_back(c);
    }
}

} // namespace

TBRNLayoutGroupSettings ReadLayoutGroupSettings(const TBRNSettingsList& settings)
{
    TBRNLayoutGroupSettings s;
    const QString grouping = settings.GetValue(QStringLiteral("AutoLayoutGrouping")).trimmed();
    static const char* const modes[] = {"Do not group", "Schema/owner name", "Connected objects",
                                        "Schema name and connected objects"};
    // The position of a text in the table is the mode number, so the table must keep the order of
    // TBRNLayoutGrouping. A text that matches none leaves Mode at lgNone.
    for (int i = 0; i < 4; ++i)
        if (grouping.compare(QLatin1String(modes[i]), Qt::CaseInsensitive) == 0)
            s.Mode = i;
    if (!layoutSettingInt(settings.GetValue(QStringLiteral("AutoLayoutMinControlsPerGroup")), s.Min))
        s.Min = 500;
    if (s.Min < 1)
        s.Min = 1;
    int max = 0;
    if (!layoutSettingInt(settings.GetValue(QStringLiteral("AutoLayoutMaxControlsPerGroup")), max) || max < 1)
        max = 0;
    // Limits that contradict each other are both given up. With no minimum set and a maximum of
    // 200, Min is 500 and larger than Max, so the result is Min 1 and no maximum.
    if (max > 0 && max < s.Min) {
        s.Min = 1;
        max = 0;
    }
    s.Max = max;
    return s;
}

// Works in three steps: split by mode, cut lists longer than max, then merge lists shorter than
// min. With lgNone the last two are skipped and one list holds the controls as given.
void BuildLayoutGroups(TDGPanel* diagram, const std::vector<TDGControl*>& controls,
                       std::vector<std::unique_ptr<TDGControlsList>>& groups, int mode, int min, int max)
{
    std::vector<std::vector<TDGControl*>> lists;
    if (mode == lgSchema || mode == lgSchemaConnected) {
        splitBySchema(controls, lists);
        if (mode == lgSchemaConnected) {
            std::vector<std::vector<TDGControl*>> split;
            for (const auto& schemaGroup : lists)
                splitConnected(schemaGroup, split);
            lists = std::move(split);
        }
    } else if (mode == lgConnected) {
        splitConnected(controls, lists);
    } else {
        lists.push_back(controls);
    }
    if (mode != lgNone) {
        if (max > 0) {
            // The count is taken before the loop, as the loop appends to lists. With max 10, a
            // list of 15 keeps its first 10 and the other 5 become a new list at the end. Access
            // is by index because push_back may move the lists.
            const size_t existing = lists.size();
            for (size_t i = 0; i < existing; ++i)
                if (lists[i].size() > size_t(max)) {
                    std::vector<TDGControl*> tail(lists[i].begin() + max, lists[i].end());
                    lists[i].resize(size_t(max));
                    lists.push_back(std::move(tail));
                }
        }
        // Each pass merges the first list below min into the smallest other list, so the number of
        // lists falls by one and the loop ends. With min 3, sizes 5, 1, 2 become 5, 3 and it
        // stops. With min 500, lists of 40 and 30 become one of 70.
        for (;;) {
            if (lists.size() < 2)
                break;
            size_t small = lists.size();
            for (size_t i = 0; i < lists.size(); ++i)
                if (lists[i].size() < size_t(std::max(min, 0))) {
                    small = i;
                    break;
                }
            if (small == lists.size())
                break;
            size_t target = lists.size();
            for (size_t i = 0; i < lists.size(); ++i)
                if (i != small && (target == lists.size() || lists[i].size() < lists[target].size()))
                    target = i;
            lists[target].insert(lists[target].end(), lists[small].begin(), lists[small].end());
            lists.erase(lists.begin() + std::ptrdiff_t(small));
        }
    }
    for (auto& list : lists) {
        auto g = std::make_unique<TDGControlsList>(diagram);
        g->Items = std::move(list);
        groups.push_back(std::move(g));
    }
}

std::function<std::unique_ptr<TBRNAutoLayout>(TDGPanel* diagram, int method)> CreateLayoutMethod;

void GatherSingleControlGroups(std::vector<std::unique_ptr<TDGControlsList>>& groups)
{
    if (groups.size() < 2)
        return;
    // Starts at the second-to-last group, as the last one is the receiver. Going down, an erase
    // shifts only groups already visited. Sizes 1, 4, 1, 6 end as 4, 8.
    for (size_t i = groups.size() - 1; i-- > 0;)
        if (groups[i]->Items.size() == 1) {
            groups.back()->Items.push_back(groups[i]->Items[0]);
            groups.erase(groups.begin() + std::ptrdiff_t(i));
        }
}

void LayoutControlsInGroups(TDGPanel* diagram, int method, std::vector<TDGControl*>& controls,
                            const TBRNSettingsList* settings, TBRNLayoutRandom* random)
{
    std::unique_ptr<TBRNLayoutRandom> own;
    if (!random) {
        own = std::make_unique<TBRNLayoutRandom>();
        random = own.get();
    }
    const int count = int(controls.size());
    if (count >= 2)
        for (int i = 0; i < count; ++i)
            std::swap(controls[size_t(i)], controls[size_t(random->Below(count - 1))]);
    // Null settings act like an empty list: the reads below go to this copy and need no null
    // check.
    TBRNSettingsList copy;
    if (settings)
        copy.AddSettings(*settings);
    if (controls.empty())
        return;
    const TBRNLayoutGroupSettings gs = ReadLayoutGroupSettings(copy);
    std::vector<std::unique_ptr<TDGControlsList>> groups;
    BuildLayoutGroups(diagram, controls, groups, gs.Mode, gs.Min, gs.Max);
    GatherSingleControlGroups(groups);
    for (auto& group : groups) {
        std::unique_ptr<TBRNAutoLayout> layout;
        // A factory that is set replaces the switch for each method number. In the switch, any
        // number other than linear or Sugiyama gets the GraphViz layout.
        if (CreateLayoutMethod)
            layout = CreateLayoutMethod(diagram, method);
        else
            switch (method) {
        case lmLinear:
            layout = std::make_unique<TBRNLinearLayout>(diagram);
            break;
        case lmSugiyama:
            layout = std::make_unique<TBRNSugiyamaLayout>(diagram);
            break;
        default:
            layout = std::make_unique<TBRNGraphVizLayout>(diagram, copy.GetValue(QStringLiteral("AutoLayoutDirection")));
            break;
        }
        layout->Random = random;
        // These options replace the class default, which includes straightening. Here fitting
        // widths is on unless the setting is "0", and straightening is off unless its setting is
        // "1".
        layout->Options = loFitEntityWidths | loResetRouting;
        if (copy.GetValue(QStringLiteral("AutoLayoutResizeControls")) == QLatin1String("0"))
            layout->Options &= ~loFitEntityWidths;
        if (copy.GetValue(QStringLiteral("AutoLayoutStraightenAll")) == QLatin1String("1"))
            layout->Options |= loStraightenLone;
        layout->OriginX = 0;
        layout->OriginY = 0;
        layout->LayoutControls(group->Items);
    }
    // Arrange takes plain pointers; groups keeps ownership and outlives the call.
    std::vector<TDGControlsList*> list;
    for (auto& g : groups)
        list.push_back(g.get());
    TBRNGroupsAutoLayout(diagram).Arrange(list);
}

void LayoutControlsWithFallback(TDGPanel* diagram, int method, std::vector<TDGControl*>& controls,
                                const TBRNSettingsList* settings, TBRNLayoutRandom* random)
{
    // A hierarchical layout stopped by its time limit is worth a word: the
    // user waited for it and gets another method's result.
    QString stopped;
    // The casts give the list one element type, which the loop needs. When method is already
    // lmSugiyama it is tried twice, the second time on a newly shuffled list, since each attempt
    // shuffles controls in place.
    for (int attempt : {method, int(lmSugiyama), int(lmLinear)}) {
        try {
            LayoutControlsInGroups(diagram, attempt, controls, settings, random);
            // Stopped is filled only by the time limit handler, so a fallback after another kind
            // of failure stays silent.
            if (!stopped.isEmpty())
                ShowInfoMessage(stopped + QStringLiteral(" The %1 method was used instead.")
                                              .arg(attempt == lmSugiyama ? QStringLiteral("layered (Sugiyama)")
                                                                         : QStringLiteral("linear")));
            return;
        } catch (const EGraphVizTimeLimit& e) {
            stopped = e.Message();
        } catch (const std::exception&) {
            // The next method starts from whatever this one left.
        }
    }
    throw EBRNException(QString::fromLatin1(LayoutChainFailedMessage));
}

void LayoutObjectsByID(TDGPanel* diagram, int method, const QStringList& ids, const TBRNSettingsList* settings,
                       TBRNLayoutRandom* random)
{
    // Lower-casing both sides makes the lookup ignore case. Controls are collected in diagram
    // order, not in the order of ids, and an ID without a control is passed over. If none match,
    // the empty list ends the layout without an error.
    QSet<QString> wanted;
    for (const QString& id : ids)
        wanted.insert(id.toLower());
    std::vector<TDGControl*> controls;
    for (int i = 0; i < diagram->ControlCount(); ++i) {
        TDGControl* c = diagram->GetControl(i);
        if (c->ModelObject() && wanted.contains(c->ModelObject()->ID.toLower()))
            controls.push_back(c);
    }
    LayoutControlsWithFallback(diagram, method, controls, settings, random);
}
