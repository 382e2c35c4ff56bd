// Numbering of a wire's free coedges, and the alignment of the vertices of the separation loops of
// periodic faces with the removal of the vertices that alignment makes superfluous.
#include <cmath>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Vertex.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Upper bound for the steps of a walk, so that a next chain that does not come back to its first
// coedge still ends the loop.
constexpr int kMaxWalk = 1000000;
constexpr int kUSeparation = 4;

// The parameter that the iso-parameter line of a loop kind holds constant.
double IsoParam(const SPApar_pos& uv, int k) { return k == kUSeparation ? uv.u : uv.v; }

// True when the loop is external; a failed query counts as not external.
bool IsExternal(LOOP* loop) {
    logical external = FALSE;
    return api_loop_external(loop, external).ok() && external;
}

}  // namespace

// Spreads the number n from the wire's first coedge over the next and previous links; number 0
// stands for not yet visited. True means there was nothing to number: no wire, no coedge, or a
// first coedge that had to be given up. False follows the walk. A first coedge that already bears
// n also gives false, but the walk skips it, so its owner and neighbours stay as they are.
bool aci_NumberWireCoedges(WIRE* wire, int n) {
    COEDGE* first = wire ? wire->coedge() : nullptr;
    if (!first) return true;
    const int firstNumber = aci_Coedge::GetWireNumber(first);
    if (first->loop() || (firstNumber != 0 && firstNumber != n)) {
        // The wire lets go of a coedge that lies in a loop or bears another number; the coedge
        // itself is not changed.
        wire->set_coedge(nullptr);
        return true;
    }
    ENTITY_LIST work;
    work.add(first);
    // The list grows while it is walked: free neighbours are appended and reached in later rounds,
    // so the count must be read again each time.
    for (int i = 0; i < work.iteration_count() && i < kMaxWalk; ++i) {
        COEDGE* c = static_cast<COEDGE*>(work[i]);
        if (aci_Coedge::GetWireNumber(c) != 0) continue;
        c->set_owner(wire);
        aci_Coedge::SetWireNumber(c, n);
        // Each side: a loop coedge or one of another number is cut off, a free one joins.
        for (const bool forward : {true, false}) {
            COEDGE* other = forward ? c->next() : c->previous();
            if (!other || other == c) continue;
            const int number = aci_Coedge::GetWireNumber(other);
            bool cut = false;
            if (other->loop())
                cut = true;
            else if (number == 0)
                work.add(other);
            else if (number != n)
                cut = true;
            // Linking the coedge to itself makes an end on this side. The neighbour's own link
            // back is not touched.
            if (cut) forward ? c->set_next(c) : c->set_previous(c);
        }
    }
    return false;
}

// Chooses the opposite loop, compares its vertices with the loop's start vertex in the parameter
// that k holds constant, and looks for a split point when none lines up. Null stands both for
// loops already aligned and for missing geometry, a single loop or a failed crossing search, so a
// caller can read it as nothing to split.
LOOP* aci_Face::FindOppositeSeparationLoop(LOOP* loop, int k, cax_Point* point) {
    FACE* face = loop ? loop->face() : nullptr;
    if (!face || !face->geometry()) return nullptr;
    const int loops = CountLoops(face);
    if (loops < 2) return nullptr;

    LOOP* opposite = nullptr;
    if (loops == 2) {
        opposite = face->loop() == loop ? face->loop()->next() : face->loop();
        if (!IsExternal(opposite)) return opposite;
    } else {
        // With three or more loops the first external one of the same kind k is taken; a loop
        // whose type query fails is passed over.
        for (LOOP* l = face->loop(); l && !opposite; l = l->next()) {
            if (l == loop || !IsExternal(l)) continue;
            loop_type type = loop_unknown;
            if (api_loop_type(l, type).ok() && static_cast<int>(type) == k) opposite = l;
        }
        if (!opposite) return nullptr;
    }

    COEDGE* own = loop->start();
    if (!own || !own->start() || !opposite->start()) return nullptr;
    const surface& surf = face->geometry()->equation();
    const SPApar_pos uv = surf.param(own->start()->position());
    SPAposition at;
    SPAvector d1[2];
    surf.eval(uv, at, d1);
    // The derivative's length is the distance covered per unit of the parameter, so dividing by it
    // turns the linear tolerance into a parameter tolerance: 0.001 at a scale of 50 becomes
    // 0.00002. Where the derivative vanishes the linear value is used as it is.
    const double scale = (k == kUSeparation ? d1[0] : d1[1]).len();
    const double tolerance = scale > 0.0 ? cax_Util_Get_LinTol() / scale : cax_Util_Get_LinTol();
    const double reference = IsoParam(uv, k);
    const double period = k == kUSeparation ? surf.param_period_u() : surf.param_period_v();

    // Aligned already when a vertex of the opposite loop lies on the loop's vertex's line.
    double value = reference;
    COEDGE* first = opposite->start();
    COEDGE* c = first;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        value = IsoParam(surf.param(c->start()->position(), &uv), k);
        double gap = std::fabs(value - reference);
        if (period > 0.0) {
            // In a periodic direction the gap is taken the short way round: with period 6.28, the
            // values 0.01 and 6.27 differ by 6.26, which folds to 0.02.
            gap = std::fmod(gap, period);
            gap = std::fmin(gap, period - gap);
        }
        if (gap <= tolerance) return nullptr;
        c = c->next();
        if (c == first) break;
    }
    // After the walk, value holds the parameter of the last opposite vertex visited; its iso line
    // is crossed with the loop's start coedge.
    cax_Point found{};
    if (!aci_Coedge::FindIsoLineCrossing(own, value, k, &found)) return nullptr;
    if (point) *point = found;
    return opposite;
}

// The vertices are collected before the first split, so those made by splitting are not examined
// in the same run.
void aci_MergeRemovableVertices(ENTITY* body) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    ENTITY_LIST merge;
    for (int i = 0; i < vertices.iteration_count(); ++i) {
        VERTEX* vertex = static_cast<VERTEX*>(vertices[i]);
        if (!aci_Entity::HasNoInterfaceObject(vertex)) continue;
        ENTITY_LIST loops;
        aci_DynArray<int> kinds;
        if (!aci_Vertex::GetSeparationLoops(vertex, loops, kinds)) continue;
        for (int j = 0; j < loops.iteration_count(); ++j) {
            LOOP* loop = static_cast<LOOP*>(loops[j]);
            cax_Point point{0.0, 0.0, 0.0};
            // The split comes before the vertex is marked for merging, so that the closed edge has
            // another vertex when the old one goes. One successful split is enough, hence the
            // break.
            if (aci_Face::FindOppositeSeparationLoop(loop, kinds[j], &point) &&
                aci_Edge::SplitAtPoint(loop->start(), point)) {
                merge.add(vertex);
                break;
            }
        }
    }
    if (merge.iteration_count() > 0) aci_Vertex::MergeVertices(merge);
}
