// Automatic constraining: the solver searches, the sketch decides what may be proposed and
// creates what is.
#include "skc/impl/skc_AutoConstraint.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "app/atr/atr_Translate.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Number that goes into the next "Constraint %s added" message. AutoConstrain sets it back to 1
// for each run, and Create raises it after a constraint has been made, so a refused proposal
// leaves no gap.
int s_counter = 1;
const double kPi = std::acos(-1.0);

bool IsStraight(const skc_Entity* e) {
    const auto* g = dynamic_cast<const skc_Geom*>(e);
    return g && g->IsStraight();
}
bool IsVertex(const skc_Entity* e) { return dynamic_cast<const skc_Vertex*>(e) != nullptr; }
bool IsSpline(const skc_Entity* e) {
    return dynamic_cast<const skc_Spline*>(e) || dynamic_cast<const skc_Nurb*>(e);
}

// The sketch's axes are its internal construction lines; the axis ids of a sketch made without
// them still name curve 0 and 1 (whatever those are), which must not count as axes.
const skc_Geom* SketchAxis(const skc_Geom* g) {
    return g && g->IsInternalEntity() && dynamic_cast<const skc_ConstructionLine*>(g) ? g : nullptr;
}

// The solver's codes for chains and pairs, as constraint kinds; -1 for none.
int ChainKind(int solverKind, int count, skc_Entity* const* entities) {
    // Stops at the first entity that fails the test, so one unsuited member turns the whole chain
    // down.
    auto all = [&](bool (*test)(const skc_Entity*)) {
        for (int i = 0; i < count; ++i)
            if (!test(entities[i])) return false;
        return true;
    };
    // Kinds 2 and 12 are taken without a look at the entities, while the straight-line and vertex
    // kinds need every member to pass. Kind 4 over two lines and a circle, for instance, yields
    // -1, and AddChainConstraint then makes nothing, not even between the two lines.
    switch (solverKind) {
        case 2: return static_cast<int>(skc_ConstraintType::CONCENTRIC);
        case 4: return all(IsStraight) ? static_cast<int>(skc_ConstraintType::PARALLEL) : -1;
        case 5: return all(IsStraight) ? static_cast<int>(skc_ConstraintType::PERPENDICULAR) : -1;
        case 6:
        case 8: return all(IsVertex) ? static_cast<int>(skc_ConstraintType::COINCIDENT) : -1;
        case 12: return static_cast<int>(skc_ConstraintType::EQUAL_RADIUS);
        default: return -1;
    }
}

int PairKind(int solverKind, const skc_Entity* e1, const skc_Entity* e2) {
    switch (solverKind) {
        case 4:
        case 5:
            if (!IsStraight(e1) || !IsStraight(e2)) return -1;
            return static_cast<int>(solverKind == 4 ? skc_ConstraintType::PARALLEL : skc_ConstraintType::PERPENDICULAR);
        case 6: {
            const bool v1 = IsVertex(e1), v2 = IsVertex(e2);
            // Two vertices, or two entities that are both something else, pass without a position
            // test. With one of each, the curve's own IsPointOn must confirm the vertex, because
            // the solver can see more of a curve than the sketch does: to it an arc is a circle.
            // The static cast below holds because IsVertex has already settled the type.
            if (v1 == v2) return static_cast<int>(skc_ConstraintType::COINCIDENT);
            const auto* v = static_cast<const skc_Vertex*>(v1 ? e1 : e2);
            const auto* g = dynamic_cast<const skc_Geom*>(v1 ? e2 : e1);
            return g && g->IsPointOn(v->Coords()) ? static_cast<int>(skc_ConstraintType::COINCIDENT) : -1;
        }
        case 7: return static_cast<int>(skc_ConstraintType::TANGENT);
        case 18: return static_cast<int>(skc_ConstraintType::NORMAL);
        default: return -1;
    }
}

// The search calls back through plain functions; they reach the instance of the running run.
skc_AutoConstraint* s_running = nullptr;

int ChainHook(int kind, int count, void** entities) {
    // A proposal outside a run, or a chain of fewer than two entities, answers that no constraint
    // was made. The cast relies on each pointer having been given to the solver as an skc_Entity*,
    // not as the address of some derived class.
    if (!s_running || count < 2 || !entities) return 0;
    return s_running->AddChainConstraint(kind, count, reinterpret_cast<skc_Entity* const*>(entities));
}
int PairHook(int kind, void* e1, void* e2, double help1, double help2) {
    if (!s_running || !e1 || !e2) return 0;
    return s_running->AddPairConstraint(kind, static_cast<skc_Entity*>(e1), static_cast<skc_Entity*>(e2), help1,
                                        help2);
}

// Installs the hooks for one run and takes them out again however it ends.
class RunScope {
public:
    // Saves the whole hook set before replacing two of its entries. The dimension hooks in the
    // same set stay as they were, and the destructor puts everything back on each return path of
    // AutoConstrain.
    explicit RunScope(skc_AutoConstraint* run) : m_Saved(skc_AutoSearch()) {
        s_running = run;
        skc_AutoSearch().addChain = ChainHook;
        skc_AutoSearch().addPair = PairHook;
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

// Copies the nodes into one contiguous array, the form the solver call takes. The constraints come
// into being through the hooks while the call runs, not through the result, which AutoConstrain
// ignores; a RunScope must therefore be alive around it.
int Search(DCM_system system, double linear, double angular, int mask, cow_List<DCM_node>& nodes) {
    int size = nodes.Size();
    std::vector<DCM_node> list(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) list[static_cast<std::size_t>(i)] = nodes[i];
    return DCM_autoconstrain(system, linear, angular, mask, 0, 0, list.data(), size, 0, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

cow_List<DCM_node> skc_AutoNodeList(const skc_Sketch& sketch, const cow_List<int>& curveIds) {
    cow_List<DCM_node> nodes;
    // Holds each vertex once however many curves share it: two lines that meet in a corner give
    // three entries, not four. The set also supplies the ascending id order.
    std::set<int> vertices;
    for (int i = 0; i < curveIds.Size(); ++i) {
        const skc_Geom* curve = sketch.ConstGetGeom(curveIds[i]);
        if (!curve) continue;
        if (curve->GetDcmNode()) nodes.Append(curve->GetDcmNode());
        for (int k = 0; k < curve->NmrVertices(); ++k)
            if (const skc_Vertex* v = curve->ConstGetVertex(k)) vertices.insert(v->GetID());
    }
    for (int id : vertices)
        if (const skc_Vertex* v = sketch.ConstGetVertex(id); v && v->GetDcmNode()) nodes.Append(v->GetDcmNode());
    return nodes;
}

void skc_AppendConstructionNodes(const skc_Sketch& sketch, const cow_List<int>* curveIds, cow_List<DCM_node>& nodes) {
    const cow_List<int> ids = curveIds ? *curveIds : sketch.GetGeomIds(true);
    for (int i = 0; i < ids.Size(); ++i) {
        const skc_Geom* curve = sketch.ConstGetGeom(ids[i]);
        // Internal curves, the sketch's own axes among them, are left out here; AddAxisConstraints
        // deals with the axes separately.
        if (!curve || curve->IsInternalEntity() || !curve->GetDcmNode()) continue;
        if (dynamic_cast<const skc_ConstructionLine*>(curve) || dynamic_cast<const skc_ConstructionCircle*>(curve))
            nodes.Append(curve->GetDcmNode());
    }
}

skc_AutoConstraint::~skc_AutoConstraint() {
    // Keeps the hooks from calling into an instance that is gone.
    if (s_running == this) s_running = nullptr;
}

int skc_AutoConstraint::Counter() { return s_counter; }

int skc_AutoConstraint::GetAutoConstrainMask(bool final) {
    const cow_List<int>& kinds = omi_Singleton<skc_SessionOptions>::Instance().m_AutoConstraintKinds;
    int mask = 0;
    // Kinds 0, 1, 3 and 5 count in both sorts of pass, kind 2 in the group passes and kind 4 in
    // the final one. With kinds 0, 2 and 4 allowed, a group pass gets 0x10 | 0x01 = 0x11 and the
    // final pass 0x10 | 0x08 = 0x18.
    if (kinds.IsMember(0)) mask |= 0x10;
    if (kinds.IsMember(1)) mask |= 0x20;
    if (kinds.IsMember(3)) mask |= 0x40;
    if (kinds.IsMember(2) && !final) mask |= 0x01;
    if (kinds.IsMember(4) && final) mask |= 0x08;
    if (kinds.IsMember(5)) mask |= 0x80;
    return mask;
}

bool skc_AutoConstraint::AutoConstrain(const cow_Map<int, cow_List<int>>& groups, const cow_List<int>* curveIds) {
    if (!m_Sketch || !m_Sketch->GetDcmSystem()) return false;
    DCM_system system = m_Sketch->GetDcmSystem();
    s_counter = 1;
    const skc_SessionOptions& options = omi_Singleton<skc_SessionOptions>::Instance();
    const double linear = options.m_LinearTolerance;
    // The option is held in degrees and the solver is given radians: 1 degree becomes about
    // 0.01745.
    const double angular = options.m_AngularTolerance * kPi / 180.0;
    RunScope scope(this);
    DCM_set_option(system, 20);
    DCM_set_option(system, 8);

    cow_List<DCM_node> overall;
    for (int key = 0; key < groups.Size(); ++key) {
        const cow_List<int> group = groups.GetOr(key, cow_List<int>());
        cow_List<DCM_node> nodes = skc_AutoNodeList(*m_Sketch, group);
        // Gathers the nodes of every group for the final pass, which can then relate curves of
        // different groups to each other.
        overall.Concatenate(nodes);
        const int mask = GetAutoConstrainMask(false);
        bool stop = mask == 0;
        if (!stop) {
            Search(system, linear, angular, mask, nodes);
            stop = cmdC_WIP::Get().Interrupted();
        }
        if (stop) {
            DCM_set_option(system, 9);
            return false;
        }
    }
    const cow_List<int> ids = curveIds ? *curveIds : m_Sketch->GetGeomIds(true);
    // The final search covers all group nodes plus the construction lines and circles. It has to
    // come before AddAxisConstraints, which looks at the constraints that exist by then and adds
    // only what is still lacking.
    skc_AppendConstructionNodes(*m_Sketch, &ids, overall);
    Search(system, linear, angular, GetAutoConstrainMask(true), overall);
    AddAxisConstraints(ids);
    if (cmdC_WIP::Get().Interrupted()) {
        DCM_set_option(system, 9);
        return false;
    }
    return true;
}

int skc_AutoConstraint::Create(skc_Entity* e1, skc_Entity* e2, int type, double help1, double help2) {
    skc_DimFactory factory(*m_Sketch);
    // A negative answer is the factory's refusal; it counts as nothing made and gives no message.
    if (factory.CreateConstraint(e1, e2, static_cast<skc_ConstraintType>(type), false, help1, help2, true) < 0)
        return 0;
    atr_String text = atr_TranslatedString("Constraint %s added\n");
    cmdC_WIP::Get().Milestone(text.ReplaceNonTranslated("%s", s_counter));
    ++s_counter;
    return 1;
}

int skc_AutoConstraint::AddChainConstraint(int solverKind, int count, skc_Entity* const* entities) {
    if (!m_Sketch) return 0;
    const int type = ChainKind(solverKind, count, entities);
    if (type < 0) return 0;
    int made = 0;
    // Links neighbours only, so a chain of n entities asks for n - 1 constraints: lines A, B and C
    // give A-B and B-C. A refused link does not stop the later ones; the result counts those that
    // were made.
    for (int i = 0; i + 1 < count; ++i) made += Create(entities[i], entities[i + 1], type, -1.0, -1.0);
    return made;
}

int skc_AutoConstraint::AddPairConstraint(int solverKind, skc_Entity* e1, skc_Entity* e2, double help1, double help2) {
    if (!m_Sketch || e1->IsInternalEntity() || e2->IsInternalEntity()) return 0;
    const int type = PairKind(solverKind, e1, e2);
    if (type < 0) return 0;
    // The help values are passed on for splines alone; any other entity gets -1.0 in their place.
    return Create(e1, e2, type, IsSpline(e1) ? help1 : -1.0, IsSpline(e2) ? help2 : -1.0);
}

void skc_AutoConstraint::AddAxisConstraints(const cow_List<int>& curveIds) {
    if (!m_Sketch) return;
    omi_BlkBitVect given, noVertices;
    for (int i = 0; i < curveIds.Size(); ++i) given.Set(curveIds[i]);
    bool horizontal = false, vertical = false;
    const cow_List<int> constraints = m_Sketch->GetConstraintIds(true);
    for (int i = 0; i < constraints.Size(); ++i) {
        const skc_Constraint* c = m_Sketch->ConstGetConstraint(constraints[i]);
        // Only constraints that touch one of the given curves count. The vertex set is left empty,
        // so this test names no vertices of its own.
        if (!c || !c->IsConstrainingAnyOfThese(given, noVertices, *m_Sketch)) continue;
        if (c->GetType() == skc_ConstraintType::HORIZONTAL) horizontal = true;
        if (c->GetType() == skc_ConstraintType::VERTICAL) vertical = true;
    }
    if (horizontal && vertical) return;
    // Either may be null when the sketch has no axes of its own; the loop below then makes no
    // constraint for that direction.
    const skc_Geom* xAxis = SketchAxis(m_Sketch->X_AXIS());
    const skc_Geom* yAxis = SketchAxis(m_Sketch->Y_AXIS());
    skc_DimFactory factory(*m_Sketch);
    for (int i = 0; i < curveIds.Size() && !(horizontal && vertical); ++i) {
        skc_Geom* curve = m_Sketch->GetGeom(curveIds[i]);
        // The sketch's own axes are internal and lie along themselves: they never count.
        if (!curve || !curve->IsStraight() || curve->IsInternalEntity()) continue;
        const gsl_Vector direction = curve->GetDirection();
        // The flag goes up at the first curve along the axis, whether or not an axis exists or the
        // factory agrees, so at most one constraint per direction is tried. Given two horizontal
        // lines and one vertical, the first horizontal and the vertical are used, and the second
        // horizontal fails both branches.
        if (!horizontal && direction.IsParallel(gsl_Vector(1.0, 0.0, 0.0), 1e-5)) {
            horizontal = true;
            if (xAxis)
                factory.CreateConstraint(curve, m_Sketch->GetGeom(xAxis->GetID()), skc_ConstraintType::HORIZONTAL,
                                         false);
        } else if (!vertical && direction.IsParallel(gsl_Vector(0.0, 1.0, 0.0), 1e-5)) {
            vertical = true;
            if (yAxis)
                factory.CreateConstraint(curve, m_Sketch->GetGeom(yAxis->GetID()), skc_ConstraintType::VERTICAL, false);
        }
    }
}
