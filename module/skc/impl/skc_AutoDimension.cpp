// Automatic dimensioning: the solver searches and asks the sketch to rate and create.
#include "skc/impl/skc_AutoDimension.h"

#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_AutoConstraint.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Instance that the two hooks below reach. It is set only while a RunScope lives, and is separate
// from the variable of the same name used for automatic constraining.
skc_AutoDimension* s_running = nullptr;

double WeightHook(int kind, double value, void* e1, void* e2) {
    // A negative weight refuses the proposal, so nothing is rated outside a run or with an entity
    // missing.
    if (!s_running || !e1 || !e2) return -1.0;
    return s_running->GetDimensionWeight(kind, value, static_cast<skc_Entity*>(e1), static_cast<skc_Entity*>(e2));
}
int DimensionHook(int kind, double value, void* e1, void* e2) {
    // Only the first entity is required, since a radial dimension concerns a single curve.
    // AddDimension itself deals with a null second one.
    if (!s_running || !e1) return skc_AutoDimension::kNoDimension;
    return s_running->AddDimension(kind, value, static_cast<skc_Entity*>(e1), static_cast<skc_Entity*>(e2));
}

class RunScope {
public:
    // Saves the complete hook set first, then replaces the two dimension entries; the constraint
    // hooks stay untouched. The destructor restores the set on each return path of AutoDimension.
    explicit RunScope(skc_AutoDimension* run) : m_Saved(skc_AutoSearch()) {
        s_running = run;
        skc_AutoSearch().weight = WeightHook;
        skc_AutoSearch().addDimension = DimensionHook;
    }
    ~RunScope() {
        skc_AutoSearch() = m_Saved;
        s_running = nullptr;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    skc_AutoSearchHooks m_Saved;
};

const skc_Geom* Straight(const skc_Entity* e) {
    const auto* g = dynamic_cast<const skc_Geom*>(e);
    return g && g->IsStraight() ? g : nullptr;
}

// The owners of a vertex, found through the sketch (a vertex read back may hold ids only).
std::vector<const skc_Geom*> Owners(const skc_Sketch& sketch, const skc_Vertex& v) {
    std::vector<const skc_Geom*> owners;
    const cow_List<int> ids = v.GetOwnerIds();
    for (int i = 0; i < ids.Size(); ++i)
        if (const skc_Geom* g = sketch.ConstGetGeom(ids[i])) owners.push_back(g);
    return owners;
}

// The third vertex of an arc of either kind, or the centre of a circle or ellipse.
bool IsCentreOfAnOwner(const std::vector<const skc_Geom*>& owners, const skc_Vertex& v) {
    for (const skc_Geom* g : owners) {
        // The comparisons are by address, so a different vertex at the same coordinates does not
        // count as the centre.
        if (const auto* arc = dynamic_cast<const skc_Arc*>(g); arc && arc->GetVertex3() == &v) return true;
        if (const auto* c = dynamic_cast<const skc_Circle*>(g); c && c->GetCenterVertex() == &v) return true;
        if (const auto* e = dynamic_cast<const skc_Ellipse*>(g); e && e->GetCenterVertex() == &v) return true;
    }
    return false;
}

// A circle's start vertex that nothing else owns: a distance to it says nothing the radius
// does not.
bool IsLoneCircleStart(const std::vector<const skc_Geom*>& owners, const skc_Vertex& v) {
    if (owners.size() != 1) return false;
    const auto* c = dynamic_cast<const skc_Circle*>(owners.front());
    return c && c->GetStartVertex() == &v;
}

double VertexPairWeight(const skc_Sketch& sketch, const skc_Vertex& a, const skc_Vertex& b) {
    // The first vertex that settles the matter decides, and its centre test comes before its
    // circle-start test. A pair in which neither vertex is special gets 0.1, the lowest fixed
    // weight that is not a refusal.
    for (const skc_Vertex* v : {&a, &b}) {
        const auto owners = Owners(sketch, *v);
        if (IsCentreOfAnOwner(owners, *v)) return 0.2;
        if (IsLoneCircleStart(owners, *v)) return -1.0;
    }
    return 0.1;
}

bool SegmentOf(const skc_Geom& g, gsl_Segment& segment) {
    const skc_Vertex* a = g.ConstGetVertex(0);
    const skc_Vertex* b = g.ConstGetVertex(1);
    // Leaves the segment unset when an end is missing; the caller then falls back to a fixed
    // weight.
    if (!a || !b) return false;
    segment.Set(a->Coords(), b->Coords());
    return true;
}

}  // namespace

skc_AutoDimension::~skc_AutoDimension() {
    if (s_running == this) s_running = nullptr;
}

// Needs a sketch with a solver system, which AutoDimension has made sure of before it calls. Each
// valid session kind picks one row of the table and adds its own mask over the same nodes. Kinds
// outside 0 to 4 are skipped, so a list holding nothing else answers false, as an empty one does.
bool skc_AutoDimension::AddDimensionMasks(cow_List<DCM_node>& nodes) {
    static const int kMasks[5][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {6, 6, 5}};
    const cow_List<int>& kinds = omi_Singleton<skc_SessionOptions>::Instance().m_AutoDimensionKinds;
    int size = nodes.Size();
    std::vector<DCM_node> list(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) list[static_cast<std::size_t>(i)] = nodes[i];
    bool added = false;
    for (int i = 0; i < kinds.Size(); ++i) {
        const int kind = kinds[i];
        if (kind < 0 || kind > 4) continue;
        DCM_add_autodimension_mask(m_Sketch->GetDcmSystem(), kMasks[kind][0], kMasks[kind][1], kMasks[kind][2], 3,
                                   size, list.data(), 0, 0, 0);
        added = true;
    }
    return added;
}

bool skc_AutoDimension::AutoDimension(const cow_Map<int, cow_List<int>>& groups, const cow_List<int>* curveIds) {
    if (!m_Sketch) return false;
    // Evaluation comes before the solver system is fetched, so the search works on the system as
    // the evaluation leaves it.
    m_Sketch->Evaluate(skc_ReEvaluation);
    DCM_system system = m_Sketch->GetDcmSystem();
    if (!system) return false;
    RunScope scope(this);
    DCM_set_option(system, 8);
    cow_List<DCM_node> overall;
    for (int key = 0; key < groups.Size(); ++key) {
        cow_List<DCM_node> nodes = skc_AutoNodeList(*m_Sketch, groups.GetOr(key, cow_List<int>()));
        // Kept for the final pass, which searches across the groups as well as within them.
        overall.Concatenate(nodes);
        // Without a mask there is nothing to search for, so the run ends here just as it does on
        // an interruption.
        bool stop = !AddDimensionMasks(nodes);
        if (!stop) {
            DCM_autodimension(system);
            stop = cmdC_WIP::Get().Interrupted();
        }
        if (stop) {
            DCM_set_option(system, 9);
            return false;
        }
    }
    // The last pass takes in the nodes of all groups plus the construction lines and circles. The
    // masks have to be added again because this is a different node list.
    skc_AppendConstructionNodes(*m_Sketch, curveIds, overall);
    AddDimensionMasks(overall);
    DCM_autodimension(system);
    if (cmdC_WIP::Get().Interrupted()) {
        DCM_set_option(system, 9);
        return false;
    }
    return true;
}

double skc_AutoDimension::GetDimensionWeight(int solverKind, double value, const skc_Entity* e1,
                                             const skc_Entity* e2) const {
    const double tolerance = gsl_Util::GetTolerance();
    // Refuses dimensions that measure practically nothing, such as the distance between two
    // vertices in the same place. The test comes first and holds for every kind.
    if (value < tolerance) return -1.0;
    if (!m_Sketch) return -1.0;
    const auto* v1 = dynamic_cast<const skc_Vertex*>(e1);
    const auto* v2 = dynamic_cast<const skc_Vertex*>(e2);
    switch (solverKind) {
        case 0: {
            if (v1 && v2) {
                const auto owners = Owners(*m_Sketch, *v1);
                // A straight curve that owns both vertices makes this distance the curve's length,
                // which ranks at 0.8, well above the 0.1 or 0.2 of an unrelated pair. Searching
                // the owners of the first vertex is enough, as such a curve would be among them.
                if (!owners.empty() && v2->NmrOwners() > 0)
                    for (const skc_Geom* g : owners)
                        if (g->IsStraight() && g->HasVertex(v2->GetID())) return 0.8;
                return VertexPairWeight(*m_Sketch, *v1, *v2);
            }
            if (v1 || v2) {
                const skc_Vertex* v = v1 ? v1 : v2;
                // A vertex is measured against straight curves only. A centre ranks highest at
                // 0.6, another vertex gets 0.5, and the start vertex of a lone circle is refused.
                if (!Straight(v1 ? e2 : e1)) return -1.0;
                const auto owners = Owners(*m_Sketch, *v);
                if (IsCentreOfAnOwner(owners, *v)) return 0.6;
                if (IsLoneCircleStart(owners, *v)) return -1.0;
                return 0.5;
            }
            // A distance between two straight curves is the most wanted of the distances. For
            // other pairs the tolerance doubles as a tiny weight: not a refusal, but behind every
            // fixed weight.
            return Straight(e1) && Straight(e2) ? 0.9 : tolerance;
        }
        case 1: {
            const skc_Geom* g1 = Straight(e1);
            const skc_Geom* g2 = Straight(e2);
            if (!g1 || !g2) return tolerance;
            // Tested before the segments are built, so an angle to a construction line gets 0.3
            // wherever the two lie.
            if (dynamic_cast<const skc_ConstructionLine*>(g1) || dynamic_cast<const skc_ConstructionLine*>(g2))
                return 0.3;
            gsl_Segment s1, s2, shortest;
            if (!SegmentOf(*g1, s1) || !SegmentOf(*g2, s2)) return 0.4;
            return s1.GetDistance(s2, shortest) <= tolerance ? 0.7 : 0.4;
        }
        case 3:
        case 10:
        case 11: return 1.0;
        default: return tolerance;
    }
}

// The solver's measured value is not used; the factory receives the entities alone. The kinds
// match those GetDimensionWeight rates: 0 a distance, 1 an angle, and 3, 10 and 11 the radii.
int skc_AutoDimension::AddDimension(int solverKind, double, skc_Entity* e1, skc_Entity* e2) {
    if (!m_Sketch || !e1) return kNoDimension;
    skc_DimFactory factory(*m_Sketch);
    auto* v1 = dynamic_cast<skc_Vertex*>(e1);
    // A null second entity simply gives a null v2, so the radial kinds need no test for it.
    auto* v2 = dynamic_cast<skc_Vertex*>(e2);
    switch (solverKind) {
        case 0:
            if (!e2) return kNoDimension;
            // Two vertices get an oblique dimension; any other pair, such as a vertex and a line,
            // goes to the general distance dimension.
            if (v1 && v2) return factory.CreateObliqueDimension(*v1, *v2, false);
            return factory.CreateDistanceDimension(*e1, *e2, false);
        case 1: {
            auto* g1 = dynamic_cast<skc_Geom*>(e1);
            auto* g2 = dynamic_cast<skc_Geom*>(e2);
            if (!g1 || !g2 || !g1->IsStraight() || !g2->IsStraight()) return kNoDimension;
            return factory.CreateAngularDimension(*g1, *g2, false);
        }
        case 3:
        case 10:
        case 11: {
            auto* g = dynamic_cast<skc_Geom*>(e1);
            if (!g) return kNoDimension;
            const skc_DimRadDimType type = solverKind == 3    ? skc_DimRadDimType::RADIUS
                                           : solverKind == 10 ? skc_DimRadDimType::MAJOR_RADIUS
                                                              : skc_DimRadDimType::MINOR_RADIUS;
            return factory.CreateRadialDimension(*g, type, false);
        }
        default: return kNoDimension;
    }
}
