#include "gml/impl/gml_CoedgeGI.h"

#include <cmath>
#include <vector>

#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/atr/atr_Translate.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Interval.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

bool gml_CoedgeGI::s_PointOnCaching = false;

namespace {

constexpr double kPi = M_PI;
constexpr double kTwoPi = 2.0 * M_PI;
// Bound of the walks round loops and partner rings, so that a damaged ring cannot hang them.
constexpr int kMaxWalk = 1000000;

void ApiFailed(const char* operation) {
    if (typ_DebugFlags::GetDebugFlags(814) > 0) pnt_debugPrint << "gml_CoedgeGI::" << operation << " - API Failed\n";
}

template <class T>
T* FromBackPointer(cax_ENTITY entity) {
    return dynamic_cast<T*>(gml_GeometricComponent::GetFromBackPointer(entity, false));
}

// Flag query of the coedge: the flag when the call succeeded, false otherwise.
bool CoedgeFlag(cax_COEDGE coedge, int (*query)(cax_COEDGE*, int*)) {
    int flag = 0;
    return query(&coedge, &flag) == 0 && flag != 0;
}

bool EdgeFlag(cax_EDGE edge, int (*query)(cax_EDGE*, int*)) {
    if (!edge.edge) return false;
    int flag = 0;
    return query(&edge, &flag) == 0 && flag != 0;
}

// Hands a kernel array of new points over as a new array of new gsl_ points; frees the kernel's.
int TakePoints(cax_PointRefArray& found, gsl_Point**& points) {
    const int n = found.count;
    if (n <= 0 || !found.items) return 0;
    points = static_cast<gsl_Point**>(mem_Malloc(sizeof(gsl_Point*) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) {
        points[i] = found.items[i] ? new gsl_Point(CaxToGsl(*found.items[i])) : nullptr;
        mem_Free(found.items[i]);
    }
    mem_Free(found.items);
    found.items = nullptr;
    return n;
}

// One query of a handle with one output: the output as the call left it (`init` first).
template <class Handle, class Out, class... Params, class... Args>
Out Query(Handle handle, int (*query)(Handle*, Out*, Params...), Out init, Args... args) {
    Out out = init;
    query(&handle, &out, args...);
    return out;
}

// A vector of the edge's curve; false (v untouched) when the edge has none.
bool EdgeVector(cax_EDGE edge, int (*query)(cax_EDGE*, cax_Vector*), gsl_Vector& v) {
    cax_Vector out{0, 0, 0};
    if (query(&edge, &out) != 0) return false;
    v = CaxToGsl(out);
    return true;
}

constexpr cax_Point kOrigin{0, 0, 0};
constexpr cax_Vector kZero{0, 0, 0};

std::vector<gsl_Point> ToPoints(const cax_PointArray& array) {
    std::vector<gsl_Point> points;
    for (int i = 0; i + 2 < array.count; i += 3)
        points.emplace_back(array.values[i], array.values[i + 1], array.values[i + 2]);
    return points;
}

// The face normal at p, turned to point away from the cell's material side: negated when the
// face has a back cell other than the given cell.
bool CellSideNormal(const gml_FaceGI& face, const gml_CellGI& cell, const gsl_Point& p, gsl_Vector& normal,
                    bool& flipped) {
    cax_FACE f = CaxFaceFromEntity(face.CaxRepresentation().entity);
    cax_Point at = GslToCax(p);
    cax_Vector n{0, 0, 0};
    if (cax_Face_EvalNormalAtPoint(&f, &n, &at) != 0) return false;
    normal = CaxToGsl(n);
    cax_CELL back{nullptr};
    cax_Cell_GetCellInBack(&f, &back);
    flipped = back.cell && CaxEntity(back).entity != cell.CaxRepresentation().entity;
    if (flipped) normal = -normal;
    return true;
}

}  // namespace

gml_CoedgeGI::gml_CoedgeGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_CoedgeGI::~gml_CoedgeGI() = default;

cax_COEDGE gml_CoedgeGI::CaxCoedge() const { return CaxCoedgeFromEntity(CaxRepresentation().entity); }

cax_EDGE gml_CoedgeGI::GetCaxEdge() const {
    cax_COEDGE c = CaxCoedge();
    cax_EDGE e{nullptr};
    if (!c.coedge || cax_Coedge_GetEdge(&c, &e) != 0) return cax_EDGE{nullptr};
    return e;
}

// --- the base's operations ------------------------------------------------------------------

gml_GeometricComponent* gml_CoedgeGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    return FinishClone(new gml_CoedgeGI(model, entity));
}

int gml_CoedgeGI::GetGdyGCId() const {
    const gml_GeometricModel* model = Model();
    return model && GetGCIndex() > 0 ? model->CoedgeToEdge(static_cast<unsigned>(GetGCIndex())) : 0;
}

void gml_CoedgeGI::RewireDisplayMesh() {
    cax_DisplayMesh* mesh = GetDisplayMesh();
    if (!mesh || !IsWire()) return;
    cax_ENTITY self = CaxRepresentation();
    cax_Face_SetFacetingValid(&self, mesh);
    cax_ENTITY_LIST one = cax_CreateEntityList(1);
    one.items[0] = self.entity;
    cax_DisplayMesh_ResetCoedges(mesh, &one);
    cax_ClearEntityList(&one);
}

cax_BBox gml_CoedgeGI::GetCaxBox() const {
    cax_BBox box{0, 0, 0, -1, -1, -1};
    cax_ENTITY e = CaxRepresentation();
    if (e.entity) cax_Face_GetBBox(&e, &box);
    return box;
}

void gml_CoedgeGI::CopyPersIds(const gml_GeometricComponent* other) {
    gml_GeometricComponent::CopyPersIds(other);
    if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(other)) {
        m_StartPersId = c->GetStartPersId();
        m_EndPersId = c->GetEndPersId();
    }
}

gml_CoedgeGI::KeptGeometry& gml_CoedgeGI::Kept() const {
    std::uint64_t changes = 0;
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
    const bool evaluated = cax_Coedge_EvalPosition(&c, &out, a + 0.25 * (b - a)) == 0;
    const gsl_Point p = CaxToGsl(out);
    // Kept only when no stamp moved during the reads (Kept() empties what a moved one left).
    if (rangeRead && evaluated && Kept().hasRange) {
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
    int code = 1;
    cax_Edge_EvalPointIn(&e, &p, &code);
    return code;
}

bool gml_CoedgeGI::GetMassProp(gsl_Point& centroid, double& length, double) const {
    double t = 0.0;
    EvaluatePositionNormParam(centroid, t, 0.5);
    length = EdgeLength();
    return true;
}

// --- navigation -----------------------------------------------------------------------------

bool gml_CoedgeGI::BetweenOneAndTwoSidedFaces() const {
    bool one = false, two = false;
    auto count = [&](const gml_CoedgeGI* c) {
        if (const gml_FaceGI* f = c->GetFacePtr()) (f->IsShell() ? two : one) = true;
        return one && two;
    };
    if (count(this)) return true;
    int guard = 0;
    for (const gml_CoedgeGI* c = NextOnEdge(); c && c != this && guard < kMaxWalk; c = c->NextOnEdge(), ++guard)
        if (count(c)) return true;
    return false;
}

const gml_CoedgeGI* gml_CoedgeGI::Next() const {
    cax_COEDGE c = CaxCoedge(), out{nullptr};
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
    if (!c.coedge || cax_Coedge_GetNextOnCell(&c, &k, &out) != 0) return nullptr;
    return FromBackPointer<gml_CoedgeGI>(CaxEntity(out));
}

gml_CoedgeGI* gml_CoedgeGI::NextOnEdge() const {
    cax_COEDGE c = CaxCoedge(), next{nullptr};
    if (!c.coedge || cax_Coedge_GetNextOnEdge(&c, &next) != 0 || !next.coedge) return nullptr;
    return FromBackPointer<gml_CoedgeGI>(CaxEntity(next));
}

const gml_VertexGI* gml_CoedgeGI::StartVertex() const {
    cax_COEDGE c = CaxCoedge();
    cax_VERTEX v{nullptr};
    if (!c.coedge || cax_Coedge_GetStartVertex(&c, &v) != 0) return nullptr;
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
    if (cax_Coedge_GetCommonVertex(&a, &b, &v) != 0 || !v.vertex) return false;
    vertex = FromBackPointer<gml_VertexGI>(CaxEntity(v));
    return true;
}

bool gml_CoedgeGI::CommonCurve(const gml_CoedgeGI& other) const {
    if (!IsVirtual() && other.IsVirtual()) return other.CommonCurve(*this);
    if (PtrOriginalGC() && PtrOriginalGC() == other.PtrOriginalGC()) return true;
    cax_COEDGE a = CaxCoedge(), b = other.CaxCoedge();
    int same = 0;
    return cax_Coedge_SameCurve(&a, &b, &same) == 0 && same != 0;
}

bool gml_CoedgeGI::InSameLoop(const gml_CoedgeGI* other) const {
    if (!other) return false;
    const gml_CoedgeGI* c = other;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        if (c == this) return true;
        c = c->Next();
        if (c == other) break;
    }
    return false;
}

// --- lengths, points and parameters --------------------------------------------------------------

double gml_CoedgeGI::EdgeLength(double a, double b) const {
    cax_COEDGE c = CaxCoedge();
    double length = 0.0;
    cax_Coedge_EvalBoundedLength(&c, a, b, &length);   // the output comes last here
    return length;
}

double gml_CoedgeGI::EdgeLength() const {
    const cax_EDGE e = GetCaxEdge();
    return e.edge ? Query(e, cax_Edge_GetLength, 0.0) : 0.0;
}

void gml_CoedgeGI::StartPoint(gsl_Point& p) const { p = CaxToGsl(Query(CaxCoedge(), cax_Coedge_GetStartPoint, kOrigin)); }

void gml_CoedgeGI::EndPoint(gsl_Point& p) const { p = CaxToGsl(Query(CaxCoedge(), cax_Coedge_GetEndPoint, kOrigin)); }

double gml_CoedgeGI::LengthParam(double t0, double length) const {
    cax_COEDGE c = CaxCoedge();
    double t = 0.0;
    cax_Coedge_EvalArcLengthParam(&c, t0, length, &t);
    return t;
}

// --- classification by the material angle ------------------------------------------------------

double gml_CoedgeGI::MatAngleParam(const gml_CellGI& cell, double t) const {
    const gml_FaceGI* fa = GetFacePtr();
    const gml_CoedgeGI* other = fa ? NextOnCell(cell) : nullptr;
    const gml_FaceGI* fb = other ? other->GetFacePtr() : nullptr;
    if (!fa || !fb) return kTwoPi;

    gsl_Point p;
    EvaluatePosition(p, t);
    gsl_Vector na, nb, tangent;
    bool flipA = false, flipB = false;
    CellSideNormal(*fa, cell, p, na, flipA);
    EvaluateTangent(tangent, t);
    if (flipA) tangent = -tangent;
    CellSideNormal(*fb, cell, p, nb, flipB);

    gsl_Vector b = tangent.Cross(na);
    b.Normalize();
    na.Normalize();
    nb.Normalize();
    const double x = nb.Dot(na), y = nb.Dot(b);
    double angle = 0.0;
    if (gsl_RealRelEqual(x, 0.0, 1e-8))
        angle = y > 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    else if (gsl_RealRelEqual(y, 0.0, 1e-8))
        angle = x > 0.0 ? 0.0 : kPi;
    else {
        angle = std::atan2(y, x);
        if (angle < 0.0) angle += kTwoPi;
    }
    double result = std::fabs(3.0 * kPi - angle);
    if (result > kTwoPi - 1e-6) result -= kTwoPi;
    return result;
}

int gml_CoedgeGI::GetEdgeType(const gml_CellGI& cell, double a, double b) const {
    if (IsSeam()) return 2;
    const double low = kPi - a * kPi / 180.0, high = kPi + b * kPi / 180.0;
    auto classify = [&](double t) {
        const double angle = MatAngleParam(cell, t);
        return angle < low ? 0 : angle > high ? 1 : 2;
    };
    gsl_Point range;
    ParameterRange(range);
    const double t0 = range.X(), t1 = range.Y();
    if (Type() == 1) return classify((t0 + t1) / 2.0);
    int result = 2;
    bool below = false, above = false;
    for (int i = 1; i <= 8; ++i) {
        const int k = classify(t0 + i * (t1 - t0) / 10.0);
        below = below || k == 0;
        above = above || k == 1;
        if (below && above) return 3;
        if (i == 1 || (result == 2 && k != 2)) result = k;
    }
    return result;
}

// --- curve data ------------------------------------------------------------------------------------

bool gml_CoedgeGI::IsEdgeRevolved(gsl_Vector& axis, gsl_Point& point) const {
    cax_EDGE e = GetCaxEdge();
    cax_Vector a = GslToCax(axis);
    cax_Point p = GslToCax(point);
    int flag = 0;
    return cax_Edge_IsRevolved(&e, &a, &p, &flag) == 0 && flag != 0;
}

// The positions of the coedge's start and end vertex; false when one has no interface object.
bool gml_CoedgeGI::VertexCoords(gsl_Point& start, gsl_Point& end) const {
    const gml_VertexGI* s = StartVertex();
    const gml_VertexGI* e = EndVertex();
    if (!s || !e) return false;
    s->GetCoords(start);
    e->GetCoords(end);
    return true;
}

bool gml_CoedgeGI::IsEdgeQuasiStraight(double tol) const {
    if (Type() == 1) return true;
    gsl_Point a, b;
    if (!VertexCoords(a, b)) return false;
    const double length = EdgeLength();
    return gsl_RealEqual(a.GetDistance(b), length, length * tol);
}

int gml_CoedgeGI::Type() const {
    const cax_EDGE e = GetCaxEdge();
    return e.edge ? Query(e, cax_Edge_GetCurveType, 0) : 0;
}

bool gml_CoedgeGI::ArcCenter(gsl_Point& centre) const {
    cax_EDGE e = GetCaxEdge();
    cax_Point c{0, 0, 0};
    if (cax_Edge_GetArcCenter(&e, &c) != 0) return false;
    centre = CaxToGsl(c);
    return true;
}

bool gml_CoedgeGI::RadiusRatio(double& ratio) const {
    ratio = 0.0;
    cax_EDGE e = GetCaxEdge();
    return cax_Edge_GetRadiusRatio(&e, &ratio) == 0;
}

bool gml_CoedgeGI::ArcNormal(gsl_Vector& normal) const { return EdgeVector(GetCaxEdge(), cax_Edge_GetNormal, normal); }

bool gml_CoedgeGI::MajorAxis(gsl_Vector& axis) const { return EdgeVector(GetCaxEdge(), cax_Edge_GetMajorAxis, axis); }

void gml_CoedgeGI::VirtualTopoFtrListOwner(bool& single, bool& two) const {
    single = false;
    two = false;
}

// --- evaluation ------------------------------------------------------------------------------------

void gml_CoedgeGI::EvaluatePosition(gsl_Point& p, double t) const {
    p = CaxToGsl(Query(CaxCoedge(), cax_Coedge_EvalPosition, kOrigin, t));
}

void gml_CoedgeGI::EvaluatePositionNormParam(gsl_Point& p, double& t, double s) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point out{0, 0, 0};
    double param = 0.0;
    cax_Coedge_EvalPoint(&c, s, &out, &param);
    p = CaxToGsl(out);
    t = param;
}

bool gml_CoedgeGI::EvaluateNormParam(const gsl_Point& p, double& s) const {
    const double t = EvaluateParameter(p);
    cax_EDGE e = GetCaxEdge();
    int inside = 0;
    return cax_Edge_EvalNormalizedParam(&e, t, &s, &inside) == 0 && inside != 0;
}

void gml_CoedgeGI::EvaluateMidPoint(gsl_Point& p) const { p = CaxToGsl(Query(GetCaxEdge(), cax_Edge_GetMidPoint, kOrigin)); }

bool gml_CoedgeGI::FootParam(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& t,
                             bool useGuess) const {
    cax_EDGE e = GetCaxEdge();
    cax_Point a = GslToCax(p), g = GslToCax(guess), f{0, 0, 0};
    double param = 0.0;
    const int status = cax_Edge_EvalFootParam(&e, &a, &g, &f, &param, useGuess ? 1 : 0);
    foot = CaxToGsl(f);
    t = param;
    return status == 0;
}

void gml_CoedgeGI::EvaluateTangent(gsl_Vector& v, double t) const {
    v = CaxToGsl(Query(CaxCoedge(), cax_Coedge_EvalTangent, kZero, t));
}

void gml_CoedgeGI::EvaluateCurveTangent(gsl_Vector& v, double t) const {
    EvaluateTangent(v, t);
    if (!IncreasingParameter()) v = v * -1.0;
}

void gml_CoedgeGI::EvaluateCurvature(gsl_Vector& v, double t) const {
    v = CaxToGsl(Query(CaxCoedge(), cax_Coedge_EvalCurvature, kZero, t));
}

double gml_CoedgeGI::EvaluateParameter(const gsl_Point& p) const {
    cax_EDGE e = GetCaxEdge();
    cax_Point at = GslToCax(p);
    double t = 0.0;
    cax_Edge_EvalParam(&e, &at, &t);
    return t;
}

void gml_CoedgeGI::ParameterRange(gsl_Point& range) const {
    double a = 0.0, b = 0.0;
    ReadParameterRange(a, b);
    range.Set(a, b, 0.0);
}

bool gml_CoedgeGI::IncreasingParameter() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsIncreasing); }

bool gml_CoedgeGI::HasPcurve() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_HasPcurve); }

void gml_CoedgeGI::PcurveParamRange(gsl_Interval& range) const {
    cax_COEDGE c = CaxCoedge();
    double a = 0.0, b = 0.0;
    cax_Coedge_GetPcurveParamRange(&c, &a, &b);
    range.Set(a, b);
}

void gml_CoedgeGI::EvalPcurvePositionUV(gsl_Point& uv, double t) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point out{0, 0, 0};
    cax_Coedge_EvalPcurvePositionUV(&c, &out, t);
    uv.Set(out.x, out.y, 0.0);
}

bool gml_CoedgeGI::IsPeriodic() const { return EdgeFlag(GetCaxEdge(), cax_Edge_IsPeriodic); }

bool gml_CoedgeGI::IsCurvePeriodic() const { return EdgeFlag(GetCaxEdge(), cax_Edge_IsCurvePeriodic); }

bool gml_CoedgeGI::IsCurveClosed() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsCurveClosed); }

bool gml_CoedgeGI::IsSeam() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsSeam); }

// --- intersections and lines ---------------------------------------------------------------------

int gml_CoedgeGI::CircleIntersect(const gsl_Vector& normal, const gsl_Point& centre, const gsl_Vector& radius,
                                  gsl_Point**& points) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point o = GslToCax(centre);
    cax_Vector n = GslToCax(normal), r = GslToCax(radius);
    cax_PointRefArray found{0, nullptr};
    if (cax_Coedge_EvalCircleIntersect_CONST(&c, &o, &n, &r, &found) != 0) {
        ApiFailed("CircleIntersect");
        return 0;
    }
    return TakePoints(found, points);
}

int gml_CoedgeGI::SphereIntersect(const gsl_Point& centre, double radius, gsl_Point**& points) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point o = GslToCax(centre);
    cax_PointRefArray found{0, nullptr};
    if (cax_Coedge_EvalSphereIntersect_CONST(&c, &o, radius, &found) != 0) {
        ApiFailed("SphereIntersect");
        return 0;
    }
    return TakePoints(found, points);
}

bool gml_CoedgeGI::IsAlongStrLine(const gsl_Vector& dir, const gsl_Point& p) const {
    const double tol = gsl_Util::GetTolerance(0);
    auto on = [&](const gsl_Point& q) { return gml_GetDistanceToStrLine(dir, p, q) <= tol; };
    const int type = Type();
    if (type != 1 && type != 3) return false;
    gsl_Point a, b;
    if (!VertexCoords(a, b) || !on(a) || !on(b)) return false;
    if (type == 1) return true;
    gsl_Point range;
    ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    for (double f : {0.5, 0.25, 0.75}) {
        gsl_Point q;
        EvaluatePosition(q, lo + f * (hi - lo));
        if (!on(q)) return false;
    }
    return true;
}

// --- facets ------------------------------------------------------------------------------------------

void gml_CoedgeGI::GetIntervalFacets(double a, double b, double tol, cls_xo1DArrayList<gsl_Point>& points,
                                     cow_List<float>& params) const {
    cax_COEDGE c = CaxCoedge();
    cax_PointArray found{0, nullptr};
    cax_DoubleArray values{0, nullptr};
    cax_Coedge_GetFacetsAndParams(&c, a, b, tol, &found, &values);
    points.Items() = ToPoints(found);
    params.Resize(params.Size() + values.count);   // room only: the parameters are appended
    for (int i = 0; i < values.count; ++i) params.Append(static_cast<float>(values.values[i]));
    cax_ClearPointArray(&found);
    cax_ClearDoubleArray(&values);
}

void gml_CoedgeGI::GetFacets(double tol, cls_xo1DArrayList<gsl_Point>& points) const {
    cax_COEDGE c = CaxCoedge();
    cax_PointArray found{0, nullptr};
    cax_Coedge_GetFacets(&c, tol, &found);
    points.Items() = ToPoints(found);
    cax_ClearPointArray(&found);
}

cax_DisplayMesh* gml_CoedgeGI::GetFacets(bool recompute, int index) {
    const double tol = gsl_Util::GetTolerance(5 + index);
    cax_ENTITY self = CaxRepresentation();
    int state = 0, valid = 0;
    void* held = nullptr;
    cax_Face_FacetingIsValid(&self, &state, &valid, &held);
    if (state == 1 && IsWire()) {
        if (!valid) cax_Face_RecordFacetingAttempt(&self);
        return nullptr;
    }
    if (cax_DisplayMesh* mine = GetDisplayMesh()) {
        if (!held) {
            RemoveFacets();
        } else if (held != mine) {
            cax_Assert(0);
            RemoveFacets();
        }
    }
    if (cax_DisplayMesh* mine = GetDisplayMesh()) {
        if (!recompute) return mine;
        RemoveFacets();
    }
    cax_COEDGE c = CaxCoedge();
    cax_DisplayMesh* mesh = nullptr;
    cax_Coedge_GetWireFacets(&c, &mesh, tol);
    if (!mesh) return nullptr;
    if (cax_Face_SetFacetingValid(&self, mesh) != 0) {
        cax_DisplayMesh_Delete(mesh);
        return nullptr;
    }
    SetDisplayMesh(mesh);
    return mesh;
}

int gml_CoedgeGI::NumSegments() const {
    const cax_EDGE e = GetCaxEdge();
    return e.edge ? Query(e, cax_Edge_CountSegment, 0) : 0;
}

bool gml_CoedgeGI::ApproxAngleBetweenFaces(const gml_CoedgeGI& other, double& angle) const {
    cax_COEDGE a = CaxCoedge(), b = other.CaxCoedge();
    return cax_Coedge_GetApproxAngleBetweenFaces(&a, &b, &angle) == 0;
}

// --- non-virtual queries -----------------------------------------------------------------------

const gml_FaceGI* gml_CoedgeGI::GetFacePtr() const {
    cax_COEDGE c = CaxCoedge();
    cax_FACE f{nullptr};
    if (!c.coedge || cax_Coedge_GetFace(&c, &f) != 0 || !f.face) return nullptr;
    return FromBackPointer<gml_FaceGI>(CaxEntity(f));
}

const gml_FaceGI& gml_CoedgeGI::GetFace() const {
    const gml_FaceGI* f = GetFacePtr();
    if (!f) throw gml_NOT_FOUND;
    return *f;
}

atr_String gml_CoedgeGI::HasForwardSense(const gsl_Point& p, bool& forward) const {
    forward = true;
    atr_String message;
    double s = 0.0;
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
    if (!edge.entity || cax_Entity_Is_Tedge(&edge) != 0) return false;
    cax_Entity_Tedge_Tolerance(&edge, &tol);
    const double pointTol = gsl_Util::GetTolerance(0);
    if (tol < pointTol) tol = pointTol;
    return true;
}

// --- point-on caching --------------------------------------------------------------------------

void gml_CoedgeGI::SetPointOnCaching(bool on) { s_PointOnCaching = on; }

bool gml_CoedgeGI::IsPointOnCaching() { return s_PointOnCaching; }

void gml_CoedgeGI::GetCachedPointOn(gsl_Point& p) const {
    if (!m_HasCachedPoint) {
        m_CachedPoint = GetArbitraryPointIn();
        m_HasCachedPoint = true;
    }
    p = m_CachedPoint;
}

gml_SameEdgeTest::gml_SameEdgeTest(const gml_CoedgeGI* coedge) : m_Coedge(coedge) {
    if (!coedge || coedge->IsVirtual()) return;
    cax_COEDGE c = coedge->CaxCoedge();
    if (!c.coedge) return;
    // The partner ring is a cycle: the coedge is on other's ring exactly when other is on its.
    for (int guard = 0; c.coedge && guard < kMaxWalk; ++guard) {
        m_Ring.push_back(c.coedge);
        cax_COEDGE next{nullptr};
        if (cax_Coedge_GetNextOnEdge(&c, &next) != 0 || !next.coedge || next.coedge == m_Ring.front()) break;
        c = next;
    }
    m_Walked = true;
}

bool gml_SameEdgeTest::operator()(const gml_CoedgeGI* other) const {
    if (!other || !m_Coedge) return false;
    if (!m_Walked || other->IsVirtual()) return other->SameEdge(m_Coedge);
    const void* kernel = other->CaxCoedge().coedge;
    if (!kernel) return false;
    for (const void* k : m_Ring)
        if (k == kernel) return true;
    return false;
}
