// The interface object of one kernel coedge: its base operations, the walks round its loop,
// partner ring and vertices, the sides and kinds of its edge, and point-on caching.
#include "gml/impl/gml_CoedgeGI.h"

#include <vector>

#include "acm/impl/acm_Face.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/atr/atr_Translate.h"
#include "app/gsl/gsl_Util.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGIInternal.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

// One switch for all coedges. GetCachedPointOn doesn't read it, so a caller that wants to honour
// it asks IsPointOnCaching first.
bool gml_CoedgeGI::s_PointOnCaching = false;

namespace gml_coedge {

void ApiFailed(const char* operation) {
    // Prints only while debug flag 814 is above 0. It doesn't stop anything: callers go on to
    // return their own fallback.
    if (typ_DebugFlags::GetDebugFlags(814) > 0) pnt_debugPrint << "gml_CoedgeGI::" << operation << " - API Failed\n";
}

bool CoedgeFlag(cax_COEDGE coedge, int (*query)(cax_COEDGE*, int*)) {
    // A failed query counts as no, so a false answer doesn't prove that the kernel gave one.
    int flag = 0;
    return query(&coedge, &flag) == 0 && flag != 0;
}

bool EdgeFlag(cax_EDGE edge, int (*query)(cax_EDGE*, int*)) {
    // Unlike CoedgeFlag this tests the handle first, because GetCaxEdge gives a null one when the
    // coedge has no edge.
    if (!edge.edge) return false;
    int flag = 0;
    return query(&edge, &flag) == 0 && flag != 0;
}

}  // namespace gml_coedge

using gml_coedge::ApiFailed;
using gml_coedge::CoedgeFlag;
using gml_coedge::EdgeFlag;
using gml_coedge::kOrigin;

namespace {

// Bound of the walks round loops and partner rings, so that a damaged ring cannot hang them.
constexpr int kMaxWalk = 1000000;

template <class T>
T* FromBackPointer(cax_ENTITY entity) {
    // The kernel entity leads back to its interface object. An object of another class becomes
    // null through the cast, just like an entity without an object, so the navigation methods can
    // return null although the kernel found a neighbour.
    return dynamic_cast<T*>(gml_GeometricComponent::GetFromBackPointer(entity, false));
}

}  // namespace

gml_CoedgeGI::gml_CoedgeGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_CoedgeGI::~gml_CoedgeGI() = default;

cax_COEDGE gml_CoedgeGI::CaxCoedge() const { return CaxCoedgeFromEntity(CaxRepresentation().entity); }

cax_EDGE gml_CoedgeGI::GetCaxEdge() const {
    cax_COEDGE c = CaxCoedge();
    cax_EDGE e{nullptr};
    // Every failure ends in a null handle, which callers can test or pass to EdgeFlag.
    if (!c.coedge || cax_Coedge_GetEdge(&c, &e) != 0) return cax_EDGE{nullptr};
    return e;
}

// --- the base's operations ------------------------------------------------------------------

gml_GeometricComponent* gml_CoedgeGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    return FinishClone(new gml_CoedgeGI(model, entity));
}

int gml_CoedgeGI::GetGdyGCId() const {
    const gml_GeometricModel* model = Model();
    // The id is that of the edge, looked up in the model from this coedge's index. An object
    // without a model, or with an index of 0 or less, gives 0.
    return model && GetGCIndex() > 0 ? model->CoedgeToEdge(static_cast<unsigned>(GetGCIndex())) : 0;
}

void gml_CoedgeGI::RewireDisplayMesh() {
    cax_DisplayMesh* mesh = GetDisplayMesh();
    // Only a wire coedge has a mesh of its own to reconnect; others return here unchanged.
    if (!mesh || !IsWire()) return;
    cax_ENTITY self = CaxRepresentation();
    // The record is pointed at the mesh, and then the mesh at the coedge. Both directions are
    // needed: GetFacets drops a mesh that the record doesn't hold. The list of one entity exists
    // just for that call and is released after it.
    cax_Face_SetFacetingValid(&self, mesh);
    cax_ENTITY_LIST one = cax_CreateEntityList(1);
    one.items[0] = self.entity;
    cax_DisplayMesh_ResetCoedges(mesh, &one);
    cax_ClearEntityList(&one);
}

cax_BBox gml_CoedgeGI::GetCaxBox() const {
    // The box starts inverted, so that it reads as empty if there is no entity or the kernel gives
    // nothing.
    cax_BBox box{0, 0, 0, -1, -1, -1};
    cax_ENTITY e = CaxRepresentation();
    if (e.entity) cax_Face_GetBBox(&e, &box);
    return box;
}

void gml_CoedgeGI::CopyPersIds(const gml_GeometricComponent* other) {
    // The base part is copied for a component of any class; the ids of the two ends follow only if
    // the other one is a coedge too.
    gml_GeometricComponent::CopyPersIds(other);
    if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(other)) {
        m_StartPersId = c->GetStartPersId();
        m_EndPersId = c->GetEndPersId();
    }
}

gml_CoedgeGI::KeptGeometry& gml_CoedgeGI::Kept() const {
    std::uint64_t changes = 0;
    // Three stamps decide whether kept values still hold: the kernel's change count, the model's
    // generation and the entity. If any differs, everything kept is emptied before the new stamps
    // are set. Read kept values only through this method, and call it again after kernel calls
    // that might have changed something.
    cax_Entity_GetChangeCount(&changes);
    const std::uint64_t generation = Model() ? Model()->Generation() : 0;
    const void* entity = CaxRepresentation().entity;
    if (m_Kept.kernelChanges != changes || m_Kept.modelGeneration != generation || m_Kept.entity != entity) {
        m_Kept = KeptGeometry();
        m_Kept.kernelChanges = changes;
        m_Kept.modelGeneration = generation;
        m_Kept.entity = entity;
    }
    return m_Kept;
}

bool gml_CoedgeGI::ReadParameterRange(double& start, double& end) const {
    KeptGeometry& kept = Kept();
    if (!kept.hasRange) {
        cax_COEDGE c = CaxCoedge();
        double a = 0.0, b = 0.0;
        // A failed read isn't kept, so the next call tries again. The caller still gets what the
        // kernel left, or 0 and 0.
        if (cax_Coedge_GetParamRange(&c, &a, &b) != 0) {
            start = a;
            end = b;
            return false;
        }
        kept.start = a;
        kept.end = b;
        kept.hasRange = true;
    }
    start = kept.start;
    end = kept.end;
    return true;
}

gsl_Point gml_CoedgeGI::GetArbitraryPointIn() const {
    KeptGeometry& kept = Kept();
    if (kept.hasPoint) return gsl_Point(kept.point[0], kept.point[1], kept.point[2]);
    // The parameter as gml_CurveParameterFromNorm gives it, through this class's own range and
    // evaluation (a derived coedge reaches here only where it answers as this class does).
    double a = 0.0, b = 0.0;
    const bool rangeRead = ReadParameterRange(a, b);
    cax_COEDGE c = CaxCoedge();
    cax_Point out = kOrigin;
    // The point lies a quarter of the way through the parameter range: for 2 to 6 it is taken at
    // 3. An unreadable range normally leaves 0 and 0, and so parameter 0.
    const bool evaluated = cax_Coedge_EvalPosition(&c, &out, a + 0.25 * (b - a)) == 0;
    const gsl_Point p = CaxToGsl(out);
    // Kept only when no stamp moved during the reads (Kept() empties what a moved one left).
    if (rangeRead && evaluated && Kept().hasRange) {
        // Stored as plain coordinates, from which the early return at the top rebuilds the point.
        kept.point[0] = p.X();
        kept.point[1] = p.Y();
        kept.point[2] = p.Z();
        kept.hasPoint = true;
    }
    return p;
}

int gml_CoedgeGI::PointContainment(const gsl_Point* point) const {
    if (!point) return 1;
    cax_EDGE e = GetCaxEdge();
    cax_Point p = GslToCax(*point);
    // The answer is 1, the same as for a null point, if the kernel writes no code.
    int code = 1;
    cax_Edge_EvalPointIn(&e, &p, &code);
    return code;
}

bool gml_CoedgeGI::GetMassProp(gsl_Point& centroid, double& length, double) const {
    double t = 0.0;
    // The curve point at normalised parameter 0.5 serves as the centroid. The result is true even
    // when the kernel calls fail, and the tolerance isn't used.
    EvaluatePositionNormParam(centroid, t, 0.5);
    length = EdgeLength();
    return true;
}

// --- navigation -----------------------------------------------------------------------------

bool gml_CoedgeGI::BetweenOneAndTwoSidedFaces() const {
    // Looks for an edge where shell faces meet faces that aren't shells. The lambda notes the kind
    // of each coedge's face and returns true once both kinds have been seen; a coedge without a
    // face adds nothing.
    bool one = false, two = false;
    auto count = [&](const gml_CoedgeGI* c) {
        if (const gml_FaceGI* f = c->GetFacePtr()) (f->IsShell() ? two : one) = true;
        return one && two;
    };
    if (count(this)) return true;
    // The walk ends on coming back to this coedge, on a null partner, or at the bound.
    int guard = 0;
    for (const gml_CoedgeGI* c = NextOnEdge(); c && c != this && guard < kMaxWalk; c = c->NextOnEdge(), ++guard)
        if (count(c)) return true;
    return false;
}

const gml_CoedgeGI* gml_CoedgeGI::Next() const {
    cax_COEDGE c = CaxCoedge(), out{nullptr};
    // The argument 1 asks for the following coedge in the loop; Previous passes 0 to the same
    // call.
    if (!c.coedge || cax_Coedge_GetAdjacent(&c, 1, &out) != 0) return nullptr;
    return FromBackPointer<gml_CoedgeGI>(CaxEntity(out));
}

const gml_CoedgeGI* gml_CoedgeGI::Previous() const {
    cax_COEDGE c = CaxCoedge(), out{nullptr};
    if (!c.coedge || cax_Coedge_GetAdjacent(&c, 0, &out) != 0) return nullptr;
    return FromBackPointer<gml_CoedgeGI>(CaxEntity(out));
}

const gml_CoedgeGI* gml_CoedgeGI::NextOnCell(const gml_CellGI& cell) const {
    cax_COEDGE c = CaxCoedge(), out{nullptr};
    cax_CELL k = CaxCellFromEntity(cell.CaxRepresentation().entity);
    // Given the cell, the kernel picks the partner that bounds it. MatAngleParam relies on this to
    // reach the second face of the cell at the edge.
    if (!c.coedge || cax_Coedge_GetNextOnCell(&c, &k, &out) != 0) return nullptr;
    return FromBackPointer<gml_CoedgeGI>(CaxEntity(out));
}

gml_CoedgeGI* gml_CoedgeGI::NextOnEdge() const {
    cax_COEDGE c = CaxCoedge(), next{nullptr};
    // Null means that there is no partner or that it has no interface object. SingleCoedge asks
    // the kernel directly and so can tell these apart.
    if (!c.coedge || cax_Coedge_GetNextOnEdge(&c, &next) != 0 || !next.coedge) return nullptr;
    return FromBackPointer<gml_CoedgeGI>(CaxEntity(next));
}

const gml_VertexGI* gml_CoedgeGI::StartVertex() const {
    cax_COEDGE c = CaxCoedge();
    cax_VERTEX v{nullptr};
    if (!c.coedge || cax_Coedge_GetStartVertex(&c, &v) != 0) return nullptr;
    // Null also when the vertex has no interface object, which makes VertexCoords fail.
    return FromBackPointer<gml_VertexGI>(CaxEntity(v));
}

const gml_VertexGI* gml_CoedgeGI::EndVertex() const {
    cax_COEDGE c = CaxCoedge();
    cax_VERTEX v{nullptr};
    if (!c.coedge || cax_Coedge_GetEndVertex(&c, &v) != 0) return nullptr;
    return FromBackPointer<gml_VertexGI>(CaxEntity(v));
}

bool gml_CoedgeGI::SingleCoedge() const {
    cax_COEDGE c = CaxCoedge(), next{nullptr};
    // A failed query counts as single, as does a null partner.
    return cax_Coedge_GetNextOnEdge(&c, &next) != 0 || !next.coedge;
}

bool gml_CoedgeGI::ExternalLoop() const {
    cax_COEDGE c = CaxCoedge();
    int on = 0;
    if (cax_Face_CoedgeOnExternalLoop_CONST(&c, &on) != 0) {
        ApiFailed("ExternalLoop");
        return false;
    }
    return on != 0;
}

bool gml_CoedgeGI::SameEdge(const gml_GeometricComponent* other) const {
    if (!other) return false;
    const auto* o = dynamic_cast<const gml_CoedgeGI*>(other);
    if (!o) return false;
    // When only the other one is virtual, the question is handed to it, so that the virtual
    // class's own rule decides. The call can't bounce back, because the object then asked is
    // itself virtual. CommonVertex and CommonCurve do the same.
    if (!IsVirtual() && o->IsVirtual()) return o->SameEdge(this);
    cax_COEDGE a = CaxCoedge(), b = o->CaxCoedge();
    int same = 0;
    return cax_Coedge_SameEdge(&a, &b, &same) == 0 && same != 0;
}

bool gml_CoedgeGI::CommonVertex(const gml_CoedgeGI* other, const gml_VertexGI*& vertex) const {
    if (!other) return false;
    if (!IsVirtual() && other->IsVirtual()) return other->CommonVertex(this, vertex);
    cax_COEDGE a = CaxCoedge(), b = other->CaxCoedge();
    cax_VERTEX v{nullptr};
    // vertex is left alone when the result is false.
    if (cax_Coedge_GetCommonVertex(&a, &b, &v) != 0 || !v.vertex) return false;
    // The result is true once the kernel finds a shared vertex, even if it has no interface
    // object; vertex is then null and must be tested before use.
    vertex = FromBackPointer<gml_VertexGI>(CaxEntity(v));
    return true;
}

bool gml_CoedgeGI::CommonCurve(const gml_CoedgeGI& other) const {
    if (!IsVirtual() && other.IsVirtual()) return other.CommonCurve(*this);
    // Two copies of the same original share its curve, which needs no kernel call. The null test
    // matters: without it, two coedges that both lack an original would match.
    if (PtrOriginalGC() && PtrOriginalGC() == other.PtrOriginalGC()) return true;
    cax_COEDGE a = CaxCoedge(), b = other.CaxCoedge();
    int same = 0;
    return cax_Coedge_SameCurve(&a, &b, &same) == 0 && same != 0;
}

bool gml_CoedgeGI::InSameLoop(const gml_CoedgeGI* other) const {
    if (!other) return false;
    // Walks the loop from the other coedge until it meets this one. Coming back to the start, a
    // missing neighbour or the bound means no. A coedge is in the same loop as itself, found at
    // the first step.
    const gml_CoedgeGI* c = other;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        if (c == this) return true;
        c = c->Next();
        if (c == other) break;
    }
    return false;
}

// --- non-virtual queries -----------------------------------------------------------------------

const gml_FaceGI* gml_CoedgeGI::GetFacePtr() const {
    cax_COEDGE c = CaxCoedge();
    cax_FACE f{nullptr};
    // Null for a coedge without a face, such as one that stands alone; callers that can't go on
    // without a face use GetFace, which throws instead.
    if (!c.coedge || cax_Coedge_GetFace(&c, &f) != 0 || !f.face) return nullptr;
    return FromBackPointer<gml_FaceGI>(CaxEntity(f));
}

const gml_FaceGI& gml_CoedgeGI::GetFace() const {
    const gml_FaceGI* f = GetFacePtr();
    // The exception is gml_NOT_FOUND, so callers of this form must be ready to catch it.
    if (!f) throw gml_NOT_FOUND;
    return *f;
}

atr_String gml_CoedgeGI::HasForwardSense(const gsl_Point& p, bool& forward) const {
    forward = true;
    atr_String message;
    double s = 0.0;
    // The sense follows from the half of the edge in which the point lies: s = 0.2 gives forward,
    // s = 0.7 gives backward. Within 0.000001 of the middle the answer stays forward and a message
    // is returned. A point that can't be placed on the edge gives forward and no message.
    if (!EvaluateNormParam(p, s)) return message;
    if (s >= 0.499999 && s <= 0.500001)
        message = atr_translate(
            "The given edge indicative point is at the center of the edge.\n"
            "The implied edge sense will be ambiguous for some feature operations.");
    else if (s > 0.500001)
        forward = false;
    return message;
}

bool gml_CoedgeGI::IsPureSolid(bool allRound) const {
    cax_COEDGE c = CaxCoedge();
    int flag = 0;
    return cax_Coedge_IsPureSolid(&c, allRound ? 1 : 0, &flag) == 0 && flag != 0;
}

bool gml_CoedgeGI::IsShell() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsShell); }

bool gml_CoedgeGI::IsPureShell() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsPureShell); }

bool gml_CoedgeGI::InternalLoopType() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_InternalLoopType); }

bool gml_CoedgeGI::IsSolid() const { return EdgeFlag(GetCaxEdge(), cax_Edge_IsSolid); }

bool gml_CoedgeGI::IsWire() const { return EdgeFlag(GetCaxEdge(), cax_Edge_IsWire); }

bool gml_CoedgeGI::IsTolerant(double& tol) const {
    tol = 0.0;
    cax_ENTITY edge = CaxEntity(GetCaxEdge());
    // Here a status of 0 means that the edge is a tolerant one; any other value gives false with
    // tol at 0.
    if (!edge.entity || cax_Entity_Is_Tedge(&edge) != 0) return false;
    cax_Entity_Tedge_Tolerance(&edge, &tol);
    const double pointTol = gsl_Util::GetTolerance(0);
    // The tolerance never comes out below the general point tolerance, even if the kernel reports
    // less or fails to report it.
    if (tol < pointTol) tol = pointTol;
    return true;
}

// --- point-on caching --------------------------------------------------------------------------

void gml_CoedgeGI::SetPointOnCaching(bool on) { s_PointOnCaching = on; }

bool gml_CoedgeGI::IsPointOnCaching() { return s_PointOnCaching; }

void gml_CoedgeGI::GetCachedPointOn(gsl_Point& p) const {
    // The point is found on the first call and returned from then on. The stamps that Kept()
    // compares aren't checked here, so this point doesn't follow later changes by itself.
    if (!m_HasCachedPoint) {
        m_CachedPoint = GetArbitraryPointIn();
        m_HasCachedPoint = true;
    }
    p = m_CachedPoint;
}

gml_SameEdgeTest::gml_SameEdgeTest(const gml_CoedgeGI* coedge) : m_Coedge(coedge) {
    // Gathers the partners of one coedge once, so that testing many others needs no kernel query
    // for each. A null or virtual coedge leaves m_Walked false, and the tests then take the slower
    // way or answer no.
    if (!coedge || coedge->IsVirtual()) return;
    cax_COEDGE c = coedge->CaxCoedge();
    if (!c.coedge) return;
    // The partner ring is a cycle: the coedge is on other's ring exactly when other is on its.
    for (int guard = 0; c.coedge && guard < kMaxWalk; ++guard) {
        // The coedge itself goes in first, so it matches itself and a ring of one holds one entry.
        // The walk stops when the next partner is that first entry.
        m_Ring.push_back(c.coedge);
        cax_COEDGE next{nullptr};
        if (cax_Coedge_GetNextOnEdge(&c, &next) != 0 || !next.coedge || next.coedge == m_Ring.front()) break;
        c = next;
    }
    m_Walked = true;
}

bool gml_SameEdgeTest::operator()(const gml_CoedgeGI* other) const {
    if (!other || !m_Coedge) return false;
    // Virtual coedges can't be matched by kernel handle, so SameEdge decides for them, as it does
    // when no ring was gathered.
    if (!m_Walked || other->IsVirtual()) return other->SameEdge(m_Coedge);
    const void* kernel = other->CaxCoedge().coedge;
    // A coedge without a kernel handle matches nothing.
    if (!kernel) return false;
    for (const void* k : m_Ring)
        if (k == kernel) return true;
    return false;
}
