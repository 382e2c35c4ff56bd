// skc_Sketch: the requests features make through gml_BaseSketch for profiles, paths, sections,
// centre lines and twist centres. Profiles, sections and paths are made from the curves' kernel
// edges; the requests not built yet (paths of curve chains) answer as for a sketch without a
// profile (false or null, with NoProfile where a failure is reported), never as a success.
// Centre lines and twist centres are in skc_SketchCentreLines.cpp.
#include <map>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxVertex.h"
#include "aci/impl/aci_caxWire.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {
// Callers that do not want a reason pass null, and the value is then dropped.
template <class F>
void Report(F* failure, gml_BaseSketch::Failure value) {
    if (failure) *failure = value;
}
}  // namespace

// The interface's section check is the analytic-rigid check.
bool skc_Sketch::CheckSection(atr_String& message, bool needCenterLine) {
    return CheckAnalyticRigid(message, needCenterLine);
}

// Callers ask for a profile before they build from the sketch; the profiles themselves are made
// by the requests that need them, so there is nothing to do here.
bool skc_Sketch::MakeProfile(int) { return true; }

// The vertex at the point is tried only when the id names no curve; its first owner in order then
// answers. A curve that exists gives the final answer, even when it is false.
bool skc_Sketch::TangentAtPoint(int geomId, const gsl_Point& point, gsl_Vector& tangent) const {
    if (const skc_Geom* curve = ConstGetGeom(geomId)) return curve->GetTangentAt(point, tangent);
    const skc_Vertex* vertex = FindVertex(point);
    if (!vertex || vertex->OwnerIdsInOrder().IsEmpty()) return false;
    const skc_Geom* owner = vertex->GetOwner(vertex->OwnerIdsInOrder()[0]);
    return owner && owner->GetTangentAt(point, tangent);
}

namespace {

// Both kinds of construction curve and degenerate curves stay out of profiles; background curves
// join only on request.
bool TakesPart(const skc_Geom& curve, bool includeBackground) {
    const skc_DrawType type = curve.GetDrawType();
    if (type == skc_DrawType::CONS || type == skc_DrawType::USER_CONS) return false;
    if (type == skc_DrawType::BG && !includeBackground) return false;
    return !curve.IsDegenerate();
}

// Here i counts from 0, while ProfileToolGeometry and the wire requests number profiles from 1.
cax_BODY Profile(const cax_ENTITY_LIST& list, int i) { return CaxBodyFromEntity(list.items[i]); }

// A null body or a failed query also answers false.
bool HasCoedge(cax_BODY wire) {
    cax_ENTITY_LIST coedges{nullptr, 0};
    const bool ok = wire.body && cax_Body_GetWireCoedges(&wire, &coedges) == 0 && coedges.count > 0;
    cax_ClearEntityList(&coedges);
    return ok;
}

bool IsOpenWire(cax_BODY wire) {
    int open = 0;
    cax_ENTITY e = CaxEntity(wire);
    cax_Wire_IsOpen(&e, &open);
    return open != 0;
}

// A failed query counts as not touching.
bool Touch(cax_BODY a, cax_BODY b) {
    int touch = 0;
    cax_ENTITY ea = CaxEntity(a), eb = CaxEntity(b);
    return cax_Body_EntityEntityTouch(&ea, &eb, &touch) == 0 && touch != 0;
}

}  // namespace

// Replaces m_Profiles with wires made from the chosen curves. Each curve yields one edge, and the
// kernel sorts the edges into wires; if that fails, each edge may become a wire of its own. On
// success the wires hold the edges, so only the edge list is cleared, not the edges.
bool skc_Sketch::MakeProfiles(bool checkSelfIntersection, Failure* failure, bool oneWirePerCurveFallback,
                              bool markCurveIds, const cow_List<int>* ids, bool includeBackground) {
    DeleteProfiles();
    // A null list means the sketch's own ids. Ids that name no curve, or one that takes no part,
    // are dropped silently.
    const cow_List<int> all = ids ? *ids : GetGeomIds(true);
    std::vector<skc_Geom*> curves;
    for (int i = 0; i < all.Length(); ++i)
        if (skc_Geom* g = GetGeom(all[i]); g && TakesPart(*g, includeBackground)) curves.push_back(g);
    if (curves.empty()) {
        Report(failure, NoProfile);
        return false;
    }
    cax_ENTITY_LIST edges = cax_CreateEntityList(static_cast<int>(curves.size()));
    bool missing = false;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        // The handle is allocated for the caller and freed below; the edge it refers to lives on
        // in the list.
        cax_EDGE* made = curves[i]->MakeEdge(0);
        edges.items[i] = made && made->edge ? CaxEntity(*made).entity : nullptr;
        if (made) {
            // FindGeomsInProfile and GetGeomChain read this attribute back by the same name, so
            // the name has to change in both files together.
            if (markCurveIds && made->edge) cax_Edge_MarkIntegerAttribute(made, "sketch_geom_id", curves[i]->GetID());
            mem_Free(made);
        }
        // The loop carries on after a missing edge so that every slot is set before deleteEdges
        // walks the list.
        missing = missing || !edges.items[i];
    }
    auto deleteEdges = [&] {
        for (int i = 0; i < edges.count; ++i) {
            cax_EDGE e = CaxEdgeFromEntity(edges.items[i]);
            if (e.edge) cax_Edge_Delete(&e);
        }
    };
    if (missing) {
        deleteEdges();
        cax_ClearEntityList(&edges);
        Report(failure, CurveWithoutEdge);
        return false;
    }
    int count = 0;
    const int result = cax_Edge_SortAndMakeWires(&edges, &count, &m_Profiles, 0, checkSelfIntersection ? 1 : 0);
    if (result == 0) {
        cax_ClearEntityList(&edges);
        return true;
    }
    cax_ClearEntityList(&m_Profiles);
    // The fallback also runs whenever self-intersection is not checked, even if the flag is false.
    // Only a checked request without the flag, such as the one from MakeSection, goes straight to
    // the failure below.
    if (oneWirePerCurveFallback || !checkSelfIntersection) {
        m_Profiles = cax_CreateEntityList(edges.count);
        // Slots start out null so that the test further down can tell a fallback that stopped half
        // way from one that made nothing.
        for (int i = 0; i < m_Profiles.count; ++i) m_Profiles.items[i] = nullptr;
        bool all = true;
        for (int i = 0; i < edges.count && all; ++i) {
            cax_ENTITY_LIST one = cax_CreateEntityList(1);
            one.items[0] = edges.items[i];
            cax_BODY wire{nullptr};
            all = cax_Wire_MakeWire(&one, &wire, 0) == 0 && wire.body;
            cax_ClearEntityList(&one);
            if (all) m_Profiles.items[i] = CaxEntity(wire).entity;
        }
        if (all) {
            cax_ClearEntityList(&edges);
            return true;
        }
    }
    // A wire that was made holds its edge, so the edges may be deleted only when no slot has a
    // wire.
    bool empty = true;
    for (int i = 0; i < m_Profiles.count; ++i) empty = empty && !m_Profiles.items[i];
    if (empty) {
        cax_ClearEntityList(&m_Profiles);
        deleteEdges();
    }
    // The reason comes from the sorting call, not from the fallback: 3 gives ProfilesIntersect, 2
    // gives WireConstructionFailed and other codes give NoProfile.
    Report(failure, result == 3 ? ProfilesIntersect : result == 2 ? WireConstructionFailed : NoProfile);
    cax_ClearEntityList(&edges);
    return false;
}

// A section needs every profile closed and no two of them touching. When one of these tests fails
// the profiles stay in m_Profiles, where FindOpenProfilePoints can read them.
bool skc_Sketch::MakeSection(Failure* failure) {
    if (!MakeProfiles(true, failure, false, false, nullptr, false)) return false;
    for (int i = 0; i < m_Profiles.count; ++i) {
        const cax_BODY wire = Profile(m_Profiles, i);
        if (!HasCoedge(wire)) {
            Report(failure, NoProfile);
            return false;
        }
        if (IsOpenWire(wire)) {
            Report(failure, OpenProfile);
            return false;
        }
    }
    // Each pair is tested once: three profiles give 0-1, 0-2 and 1-2.
    for (int i = 0; i < m_Profiles.count; ++i)
        for (int j = i + 1; j < m_Profiles.count; ++j)
            if (Touch(Profile(m_Profiles, i), Profile(m_Profiles, j))) {
                Report(failure, ProfilesIntersect);
                return false;
            }
    return true;
}

// A path is exactly one wire; whether it is open or closed is not tested here.
bool skc_Sketch::MakePath(Failure* failure) {
    DeleteProfiles();
    if (!MakeProfiles(true, failure, false, false, nullptr, false)) return false;
    if (m_Profiles.count == 0) {
        Report(failure, NoProfile);
        return false;
    }
    if (m_Profiles.count > 1) {
        Report(failure, SeveralProfiles);
        return false;
    }
    return true;
}

bool skc_Sketch::MakeSweepPath(Failure* failure) { return MakePath(failure); }

// The count is the whole answer and the reason for a failure is not passed on. The profiles stay
// in place, so the numbers 1 to count can go to ProfileToolGeometry.
int skc_Sketch::MakePaths(MakePathsOptions options) {
    DeleteProfiles();
    MakeProfiles(options == TestSelfIntersection, nullptr, true, false, nullptr, false);
    return m_Profiles.count;
}

// Numbers start at 1: with three profiles, 0 and 4 give null. The result wraps a copy that the
// caller owns, so it outlives DeleteProfiles.
gml_ToolGeometry* skc_Sketch::ProfileToolGeometry(int profile) const {
    if (profile < 1 || profile > m_Profiles.count) return nullptr;
    cax_BODY wire = Profile(m_Profiles, profile - 1);
    cax_BODY copy{nullptr};
    if (!wire.body || cax_Body_CopyBodyAndClean(&wire, 1, 0, 0, 0, &copy) != 0 || !copy.body) return nullptr;
    return new gml_ToolGeometry(copy);
}

// A positive number returns that one profile and leaves the list in place. Otherwise all profiles
// are united into one body and the list is dropped, on success and on failure alike. Profiles that
// already exist are used as they are, without being made again for checkIntersections.
gml_ToolGeometry* skc_Sketch::WireFromSketch1(int profile, bool checkIntersections) {
    if (m_Profiles.count == 0 && !MakeProfiles(checkIntersections, nullptr, false, false, nullptr, false))
        return nullptr;
    if (profile > 0) return ProfileToolGeometry(profile);
    if (m_Profiles.count == 0) return nullptr;
    gml_ToolGeometry* result = nullptr;
    // Common way out of the union loop: it frees what was united so far and drops the profiles. A
    // null text sets no error message.
    auto fail = [&](const char* text) -> gml_ToolGeometry* {
        if (text) cax_SetError(text);
        delete result;
        DeleteProfiles();
        return nullptr;
    };
    for (int i = 1; i <= m_Profiles.count; ++i) {
        gml_ToolGeometry* piece = ProfileToolGeometry(i);
        if (!piece || !piece->OK()) {
            delete piece;
            return fail(nullptr);
        }
        // The first piece becomes the result and must not be deleted; later pieces are only tools
        // and go after their union.
        if (!result) {
            result = piece;
            continue;
        }
        // Has to come before the union, which would join the touching profiles and hide the
        // contact. Testing against the growing result covers all earlier profiles at once.
        if (checkIntersections && Touch(piece->GetCaxBody(), result->GetCaxBody())) {
            delete piece;
            return fail("Sketch Profiles intersect.");
        }
        cax_BODY tool = piece->GetCaxBody();
        const bool united = gml_Construct::Boolean(&tool, *result, cax_BOOL_UNION, true, true);
        delete piece;
        if (!united) return fail("Sketch Profiles cannot be merged.");
    }
    DeleteProfiles();
    return result;
}

// Gives null wherever WireFromSketch1 does; otherwise the caller owns the model.
gml_GeometricModel* skc_Sketch::WireFromSketch(int profile, bool checkIntersections) {
    gml_ToolGeometry* tool = WireFromSketch1(profile, checkIntersections);
    if (!tool) return nullptr;
    cax_BODY body = tool->GetCaxBody();
    auto* model = new gml_GeometricModel(&body, true, true, PRECISE, 2);
    tool->SetCaxBody(cax_BODY{nullptr});  // the model owns the body now
    delete tool;
    return model;
}

// Covers the profiles with faces and returns them as one body. Touching profiles are refused
// before the covering, with an error text and the list dropped.
gml_ToolGeometry* skc_Sketch::ShellFromSketch() {
    if (m_Profiles.count == 0 && !MakeProfiles(true, nullptr, false, false, nullptr, false)) return nullptr;
    if (m_Profiles.count == 0) return nullptr;
    for (int i = 0; i < m_Profiles.count; ++i)
        for (int j = i + 1; j < m_Profiles.count; ++j)
            if (Touch(Profile(m_Profiles, i), Profile(m_Profiles, j))) {
                cax_SetError("Sketch Profiles intersect.");
                DeleteProfiles();
                return nullptr;
            }
    cax_BODY shell{nullptr};
    if (cax_Wire_CoverNestedWires(&m_Profiles, &shell) != 0 || !shell.body) return nullptr;
    // Every face is turned to face the sketch's +Z side.
    cax_ENTITY whole = CaxEntity(shell);
    cax_ENTITY_LIST faces{nullptr, 0};
    cax_Entity_GetFaces(&whole, &faces);
    std::vector<ENTITY*> wrong;
    for (int i = 0; i < faces.count; ++i) {
        cax_FACE face = CaxFaceFromEntity(faces.items[i]);
        cax_Point centroid{};
        cax_Vector normal{};
        // A face whose normal cannot be found keeps the direction it has.
        if (cax_Face_GetCentroid(&face, &centroid, &normal, 0.001, nullptr) != 0) continue;
        const gsl_Vector n = CaxToGsl(normal).NormalizedCopy();
        // A normal of (0, 0, -1) puts the face on the list to flip, while (0, 0, 1) leaves it
        // alone. The flipping is done in one call after the loop.
        if (!n.IsOn(gsl_Vector(0, 0, 1))) wrong.push_back(faces.items[i]);
    }
    cax_ClearEntityList(&faces);
    if (!wrong.empty()) {
        cax_ENTITY_LIST flip = cax_CreateEntityList(static_cast<int>(wrong.size()));
        for (std::size_t i = 0; i < wrong.size(); ++i) flip.items[i] = wrong[i];
        cax_Face_FlipNormals(&flip);
        cax_ClearEntityList(&flip);
    }
    // The wires belong to the shell now.
    for (int i = 0; i < m_Profiles.count; ++i) m_Profiles.items[i] = nullptr;
    // The slots were emptied first so that the list no longer refers to wires the shell holds. The
    // next request has to make its profiles anew.
    cax_ClearEntityList(&m_Profiles);
    return new gml_ToolGeometry(shell);
}

namespace {

// The first coedge of the first profile; null handle when there is none.
cax_COEDGE FirstCoedge(const cax_ENTITY_LIST& profiles) {
    cax_COEDGE first{nullptr};
    if (profiles.count == 0) return first;
    cax_BODY wire = Profile(profiles, 0);
    cax_ENTITY_LIST coedges{nullptr, 0};
    if (wire.body && cax_Body_GetWireCoedges(&wire, &coedges) == 0 && coedges.count > 0)
        first = CaxCoedgeFromEntity(coedges.items[0]);
    cax_ClearEntityList(&coedges);
    return first;
}

}  // namespace

// The point is written only on success. The profiles are dropped on the way out, including any
// that were there before the call.
bool skc_Sketch::PointAtProfileStart(gsl_Point& point) {
    if (m_Profiles.count == 0 && !MakeProfiles(false, nullptr, false, false, nullptr, false)) return false;
    cax_COEDGE coedge = FirstCoedge(m_Profiles);
    cax_VERTEX start{nullptr};
    cax_Point at{};
    const bool ok = coedge.coedge && cax_Coedge_GetStartVertex(&coedge, &start) == 0 &&
                    cax_Vertex_GetPoint(&start, &at) == 0;
    if (ok) point = CaxToGsl(at);
    DeleteProfiles();
    return ok;
}

bool skc_Sketch::TangentAtProfileStart(gsl_Point& point, gsl_Vector& tangent) const {
    // The profile list is a cache: building it does not change the sketch.
    auto* self = const_cast<skc_Sketch*>(this);
    if (m_Profiles.count == 0 && !self->MakeProfiles(false, nullptr, false, false, nullptr, false)) return false;
    cax_COEDGE coedge = FirstCoedge(m_Profiles);
    cax_EDGE edge{nullptr};
    cax_VERTEX start{nullptr};
    cax_Point coedgeStart{}, edgeStart{};
    double t0 = 0, t1 = 0;
    bool ok = coedge.coedge && cax_Coedge_GetEdge(&coedge, &edge) == 0 &&
              cax_Coedge_GetStartVertex(&coedge, &start) == 0 && cax_Vertex_GetPoint(&start, &coedgeStart) == 0 &&
              cax_Edge_GetStartPoint(&edge, &edgeStart) == 0 && cax_Edge_GetStartParam(&edge, &t0) == 0 &&
              cax_Edge_GetEndParam(&edge, &t1) == 0;
    cax_Vector along{};
    if (ok) {
        // A coedge can run against its edge; the profile then begins at the edge's end, so the
        // tangent is taken at t1 and turned round. For an edge from (0,0) to (5,0) used backwards,
        // the point is (5,0), the edge's tangent (1,0) becomes (-1,0) along the profile, and the
        // result is (1,0).
        const bool forward = CaxToGsl(edgeStart).IsOn(CaxToGsl(coedgeStart));
        ok = cax_Edge_GetUnitTangent(&edge, forward ? t0 : t1, &along) == 0;
        // Both outputs are written even if the tangent call failed, so callers must check the
        // return value before using them.
        point = CaxToGsl(forward ? edgeStart : coedgeStart);
        gsl_Vector t = CaxToGsl(along);
        if (!forward) t = -t;
        tangent = -t;  // pointing back, away from the profile
    }
    self->DeleteProfiles();
    return ok;
}

namespace {

// The ends are kept beside the edge so that AddCrossings can tell a joint from a crossing.
struct CoedgeInfo {
    cax_EDGE edge;
    gsl_Point start, end;
};

// Coedges whose edge or vertices cannot be read are left out, so positions here may differ from
// the kernel's list. A null body gives an empty result.
std::vector<CoedgeInfo> Coedges(cax_BODY wire) {
    std::vector<CoedgeInfo> out;
    cax_ENTITY_LIST coedges{nullptr, 0};
    if (wire.body && cax_Body_GetWireCoedges(&wire, &coedges) == 0)
        for (int i = 0; i < coedges.count; ++i) {
            cax_COEDGE c = CaxCoedgeFromEntity(coedges.items[i]);
            CoedgeInfo info{{nullptr}, {}, {}};
            cax_VERTEX s{nullptr}, e{nullptr};
            cax_Point ps{}, pe{};
            if (cax_Coedge_GetEdge(&c, &info.edge) != 0 || cax_Coedge_Get_Vertices(&c, &s, &e) != 0) continue;
            cax_Vertex_GetPoint(&s, &ps);
            cax_Vertex_GetPoint(&e, &pe);
            info.start = CaxToGsl(ps);
            info.end = CaxToGsl(pe);
            out.push_back(info);
        }
    cax_ClearEntityList(&coedges);
    return out;
}

// The crossings of two coedges' edges that are at none of their four ends; how many were added.
int AddCrossings(const CoedgeInfo& a, const CoedgeInfo& b, std::vector<gsl_Point>& points) {
    cax_EDGE ea = a.edge, eb = b.edge;
    cax_Point* hits = nullptr;
    const int n = cax_Edge_IntersectCurves(&ea, &eb, 1, &hits);
    int added = 0;
    for (int i = 0; i < n; ++i) {
        const gsl_Point p = CaxToGsl(hits[i]);
        // Lines from (0,0) to (4,0) and from (4,0) to (4,3) meet at a shared end, which is a joint
        // and is dropped. A point where one curve ends on the inside of the other is dropped too.
        if (p.IsOn(a.start) || p.IsOn(a.end) || p.IsOn(b.start) || p.IsOn(b.end)) continue;
        points.push_back(p);
        ++added;
    }
    if (hits) mem_Free(hits);
    return added;
}

}  // namespace

// Adds to the points without clearing them, and leaves the profiles in place afterwards.
void skc_Sketch::FindProfileIntersections(cls_xo1DArrayList<gsl_Point>& points) const {
    auto* self = const_cast<skc_Sketch*>(this);  // the profile list is a cache
    if (m_Profiles.count == 0 && !self->MakeProfiles(false, nullptr, false, false, nullptr, false)) return;
    std::vector<std::vector<CoedgeInfo>> all;
    // Indexed like m_Profiles and read once, because both passes below use it.
    for (int i = 0; i < m_Profiles.count; ++i) all.push_back(Coedges(Profile(m_Profiles, i)));
    for (int i = 0; i < m_Profiles.count; ++i) {
        cax_BODY wire = Profile(m_Profiles, i);
        int crosses = 0;
        // The kernel's test is a filter: coedges are intersected pair by pair only in a wire that
        // reports crossing itself.
        if (!wire.body || cax_Wire_SelfIntersects(&wire, &crosses) != 0 || !crosses || all[i].size() < 2) continue;
        for (std::size_t a = 0; a < all[i].size(); ++a)
            for (std::size_t b = a + 1; b < all[i].size(); ++b) AddCrossings(all[i][a], all[i][b], points.Items());
    }
    for (int i = 0; i < m_Profiles.count; ++i)
        for (int j = i + 1; j < m_Profiles.count; ++j) {
            const cax_BODY a = Profile(m_Profiles, i), b = Profile(m_Profiles, j);
            if (!Touch(a, b)) continue;
            int added = 0;
            for (const CoedgeInfo& ca : all[i])
                for (const CoedgeInfo& cb : all[j]) added += AddCrossings(ca, cb, points.Items());
            // Profiles that meet only at ends yield nothing from AddCrossings although they touch;
            // the closest point on the first profile is reported instead, so that each touching
            // pair gives at least one point.
            if (added == 0) {
                cax_ENTITY ea = CaxEntity(a), eb = CaxEntity(b);
                cax_Point pa{}, pb{};
                double d = 0;
                cax_Body_EntityEntityDistance(&ea, &eb, &pa, &pb, &d);
                points.Items().push_back(CaxToGsl(pa));
            }
        }
}

// Reads the profiles as they stand and builds none, so it has to be called while they exist, for
// instance after MakeSection has reported OpenProfile.
void skc_Sketch::FindOpenProfilePoints(cls_xo1DArrayList<gsl_Point>& points) const {
    for (int i = 0; i < m_Profiles.count; ++i) {
        cax_BODY wire = Profile(m_Profiles, i);
        if (!HasCoedge(wire) || !IsOpenWire(wire)) continue;
        cax_ENTITY_LIST vertices{nullptr, 0};
        cax_Body_GetVertices(&wire, &vertices);
        for (int v = 0; v < vertices.count; ++v) {
            cax_ENTITY e{vertices.items[v]};
            cax_ENTITY_LIST edges{nullptr, 0};
            cax_Entity_GetEdges(&e, &edges);
            // An inner joint of a wire has exactly two edges. In a chain A-B-C, A and C have one
            // edge each and are reported, while B has two and is not; a branch with three edges is
            // reported as well.
            if (edges.count != 2) {
                cax_VERTEX vertex = CaxVertexFromEntity(vertices.items[v]);
                cax_Point at{};
                if (cax_Vertex_GetPoint(&vertex, &at) == 0) points.Items().push_back(CaxToGsl(at));
            }
            cax_ClearEntityList(&edges);
        }
        cax_ClearEntityList(&vertices);
    }
}

