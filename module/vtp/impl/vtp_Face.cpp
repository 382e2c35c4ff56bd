// The virtual face: construction and life, its kinds and ids, and its display and meshes, made of
// its children's. Its topology is in vtp_FaceTopology.cpp, its geometry in vtp_FaceGeometry.cpp, the
// location of points on it in vtp_FacePointLocation.cpp.
#include "vtp/impl/vtp_Face.h"

#include <algorithm>
#include <vector>

#include "aci/impl/aci_caxFaceSelect.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_Face";

}  // namespace

// --- construction and life

namespace {
// The first listed child; an empty list, a null child or one without a model is a sanity failure.
const gml_FaceGI& FirstChild(const omu_ObjVarray<gml_FaceGI>& children) {
    // Checks every child, not just the one returned, so a null further down the list is also
    // caught. An empty list passes the loop and is caught by the length test, before at(0) is
    // reached.
    for (const gml_FaceGI* child : children)
        if (!child || !child->Model()) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    if (children.length() == 0) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return *children.at(0);
}
}  // namespace

// The base class needs a model and a kernel entity before the body runs, so both come from
// FirstChild, whose checks thus fail before any child has been touched. The body then fills
// m_Children, which every later step reads. The box and the surface type are worked out after the
// kernel bracket, so they are set even if a kernel failure cut the linking short.
vtp_Face::vtp_Face(const omu_ObjVarray<gml_FaceGI>& children)
    : gml_FaceGI(*FirstChild(children).Model(), FirstChild(children).CaxRepresentation()) {
    for (gml_FaceGI* child : children) m_Children.append(child);
    // A kernel failure here leaves the links as far as they got; the face stands.
    vtp_InKernelBracket([this] {
        MergeDisplayMeshes();
        for (gml_FaceGI* child : m_Children) vtp_AdoptChild(child, this, nullptr);
        for (gml_FaceGI* child : m_Children) {
            cax_ENTITY e = child->CaxRepresentation();
            cax_MeshPropUtils_ClearSweepPathProp(&e);
        }
    });
    UniteChildBoxes();
    m_SurfaceType = ComputeSurfaceType();
    for (const gml_FaceGI* child : m_Children) m_ChildCoedgeCounts.push_back(child->CoedgeCount());
}

vtp_Face::~vtp_Face() { m_Children.clear(); }

// Loops are counted first, in the present order of the children, and that is all that happens for
// a single child. Otherwise the children are sorted, for example from indices 9, 4, 7 to 4, 7, 9,
// and the face takes over the entity and ids of child 4.
void vtp_Face::OrderChildren() {
    int total = 0, coedgeLoops = 0;
    m_LoopCount = -1;
    CountLoops(total, coedgeLoops, 0);
    m_LoopCount = total;
    m_CoedgeLoopCount = coedgeLoops;
    if (m_Children.length() < 2) return;
    std::vector<gml_FaceGI*> sorted(m_Children.begin(), m_Children.end());
    // Sorted in a separate vector and written back by position; the stable sort keeps children of
    // equal index in their former order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const gml_FaceGI* a, const gml_FaceGI* b) { return a->GetGCIndex() < b->GetGCIndex(); });
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i) m_Children.set(i, sorted[static_cast<std::size_t>(i)]);
    const gml_FaceGI* first = m_Children.at(0);
    // The entity given to the base at construction was that of the child first in the list at that
    // time. After sorting, another child may stand there, and GetPersId reads child 0, so the
    // stored entity and ids have to follow.
    SetCaxEntity(first->CaxRepresentation());
    SetPersId(first->GetPersId());
    SetParentPersId(first->GetParentPersId());
}

// Rebuilds the face over the counterparts of its children in the other model, found through their
// GC indices. Each failure returns null before the copy is created, so there is nothing to undo.
// The children keep this face's order, and the loop counts are set directly, without
// OrderChildren. The caller receives a newly allocated face.
gml_GeometricComponent* vtp_Face::Clone(gml_GeometricModel& model, cax_ENTITY) const {
    gml_VirtualCompIntegrator* integrator = model.GetVirtualCompIntegrator();
    if (!integrator) return nullptr;
    const gml_VirtualCompIntegrator::CompList& faces = integrator->ChildComps(FACE_TYPE);
    omu_ObjVarray<gml_FaceGI> children;
    for (const gml_FaceGI* child : m_Children) {
        // GC indices count from 1 and list positions from 0: a child with index 5 is looked up at
        // position 4, and index 0 gives -1 and fails the range test.
        const int index = child->GetGCIndex() - 1;
        if (index < 0 || index >= faces.length()) return nullptr;
        auto* counterpart = dynamic_cast<gml_FaceGI*>(faces.at(index));
        if (!counterpart) return nullptr;
        children.append(counterpart);
    }
    auto* copy = new vtp_Face(children);
    int total = 0, coedgeLoops = 0;
    copy->CountLoops(total, coedgeLoops, 0);
    copy->m_LoopCount = total;
    copy->m_CoedgeLoopCount = coedgeLoops;
    auto* self = const_cast<vtp_Face*>(this);
    if (!model.IsBareCopy())
        for (gml_FaceGI* child : copy->m_Children) child->SetOriginalGC(self, false);
    copy->SetOriginalGC(self, false);
    return copy;
}

void vtp_Face::ReleaseChildren(bool keepLink) { vtp_ReleaseChildren(m_Children, this, keepLink); }

// The face changes each back pointer without a kernel bracket of its own.
void vtp_Face::ClaimChildren() { vtp_ClaimChildren(m_Children, this, false); }

void vtp_Face::ForgetChildren() { vtp_ForgetChildren(m_Children); }

// Example: with areas 2, 5 and 3 and a fraction of 0.7 the limit is 7. The child of 5 is taken,
// then the child of 3 brings the sum to 8 and ends the search. The results are appended, so what
// `out` already holds stays.
void vtp_Face::GetAreaDominantChildren(double fraction, omu_ObjVarray<gml_FaceGI>& out) const {
    if (Single()) {
        out.append(m_Children.at(0));
        return;
    }
    struct Entry {
        gml_FaceGI* face;
        double area;
    };
    std::vector<Entry> entries;
    double total = 0.0;
    for (gml_FaceGI* child : m_Children) {
        const cax_DisplayMesh* mesh = child->GetDisplayMesh();
        // A child without a mesh counts as area 0 and sorts last; it is not left out.
        const double a = mesh ? cax_DisplayMesh_GetArea(mesh) : 0.0;
        entries.push_back({child, a});
        total += a;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.area > b.area; });
    double sum = 0.0;
    for (const Entry& e : entries) {
        out.append(e.face);
        sum += e.area;
        // The comparison is strict, so when all areas are 0 the sum never exceeds the limit and
        // every child is returned.
        if (sum > fraction * total) break;
    }
}

// Works with the meshes the children have at the moment and computes none for them; GetFacets sees
// to that before it calls this.
void vtp_Face::MergeDisplayMeshes() {
    // The old mesh goes first, so a face whose children have no meshes does not keep an outdated
    // one.
    RemoveFacets();
    std::vector<void*> meshes;
    for (gml_FaceGI* child : m_Children)
        if (cax_DisplayMesh* m = child->GetDisplayMesh()) meshes.push_back(m);
    if (meshes.empty()) return;
    // The list points into the vector's storage and does not own it, so the vector must live until
    // the meshes have been added.
    cax_VoidArray list{static_cast<int>(meshes.size()), meshes.data()};
    SetDisplayMesh(cax_Mesh_AddMeshes(&list));
    CreateTriStrips();
    // Has to follow SetDisplayMesh, since it edits the edge records of the mesh it gets from
    // GetDisplayMesh.
    MergeVirtualEdgePolylines();
}

void vtp_Face::UniteChildBoxes() {
    gsl_BBox box;
    for (const gml_FaceGI* child : m_Children) box.Add(child->GetBBox());
    SetBBox(box);
}

// Comparing every child with the first is enough, since lying on the same surface carries over
// from one to the next. One child on another surface makes the face type 6; otherwise the type is
// that of the entity held by the base.
int vtp_Face::ComputeSurfaceType() const {
    if (m_Children.length() > 1) {
        cax_FACE first = CaxFaceFromEntity(m_Children.at(0)->CaxRepresentation().entity);
        for (int i = 1; i < m_Children.length(); ++i) {
            cax_FACE other = CaxFaceFromEntity(m_Children.at(i)->CaxRepresentation().entity);
            int same = 0;
            cax_Face_SameSurface(&first, &other, &same);
            if (!same) return 6;
        }
    }
    // Asked of the base by name, because the override returns m_SurfaceType, the very value being
    // computed here.
    return gml_FaceGI::Type();
}

// The caller passes its own line, so the failure points at the refused operation and not at this
// helper.
void vtp_Face::RefuseType6(int line) const {
    if (m_SurfaceType == 6) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, line);
}

// --- kinds, ids, original component

void vtp_Face::SetOriginalGC(gml_GeometricComponent* original, bool alsoChildren) {
    for (gml_FaceGI* child : m_Children) child->SetOriginalGC(original, alsoChildren);
    gml_FaceGI::SetOriginalGC(original, alsoChildren);
}

namespace {
// The virtual-topology id the children share, or false when they do not all carry the same.
bool CommonChildId(const omu_ObjVarray<gml_FaceGI>& children, int& id) {
    for (int i = 0; i < children.length(); ++i) {
        int childId = 0;
        if (!gml_IsChildVirtTopo(children.at(i), childId)) return false;
        if (i > 0 && childId != id) return false;
        id = childId;
    }
    return children.length() > 0;
}
}  // namespace

// The shared virtual-topology id is given only for a face of several children that all carry it,
// and only when the base id was not asked for. All other cases fall back on the base's answer.
int vtp_Face::GetModOpId(bool base) const {
    int id = 0;
    if (Single() || base || !CommonChildId(m_Children, id)) return gml_FaceGI::GetModOpId(base);
    return id;
}

int vtp_Face::GetMaskedModOpId(bool base) const {
    int id = 0;
    if (Single() || base || !CommonChildId(m_Children, id)) return gml_FaceGI::GetMaskedModOpId(true);
    cax_ENTITY e = CaxRepresentation();
    int raw = 0, feature = 0, flag = 0;
    cax_ModOp_Get(&e, &raw);
    cax_PersAttrib_DecodeFeatureId(raw, &feature, &flag);
    // The id moves up one bit to make room for the flag decoded from the face's own entity: id 7
    // gives 15 with the flag and 14 without. Halving the result gives the id back.
    return id * 2 + (flag ? 1 : 0);
}

// Needs at least one child, which the constructor demands. The id changes when OrderChildren puts
// another child first.
cax_PersId vtp_Face::GetPersId() const { return m_Children.at(0)->GetPersId(); }
cax_PersId vtp_Face::GetParentPersId() const { return m_Children.at(0)->GetParentPersId(); }

gsl_Point vtp_Face::GetArbitraryPointIn() const { return m_Children.at(0)->GetArbitraryPointIn(); }

// The first child in list order that answers 0 or 2 decides, and later children are not asked. The
// result is 1 when no child gives either answer.
int vtp_Face::PointContainment(const gsl_Point* point) const {
    for (const gml_FaceGI* child : m_Children) {
        const int c = child->PointContainment(point);
        if (c == 0 || c == 2) return c;
    }
    return 1;
}

// The centroid is the mean of the children's centroids weighted by area: areas 1 and 3 with x at 0
// and 4 give (0 * 1 + 4 * 3) / 4 = 3.
bool vtp_Face::GetMassProp(gsl_Point& centroid, double& area, double tol) const {
    if (Single()) return gml_FaceGI::GetMassProp(centroid, area, tol);
    double sx = 0.0, sy = 0.0, sz = 0.0, total = 0.0;
    for (const gml_FaceGI* child : m_Children) {
        gsl_Point c;
        double a = 0.0;
        child->GetMassProp(c, a, tol);
        sx += c.X() * a;
        sy += c.Y() * a;
        sz += c.Z() * a;
        total += a;
    }
    // With a total area within tolerance the division is skipped and the caller's centroid stays
    // as it was; the area is still set.
    if (total > gsl_Util::GetTolerance()) centroid = gsl_Point(sx / total, sy / total, sz / total);
    area = total;
    return true;
}

// --- display and meshes

cax_DisplayMesh* vtp_Face::GetFacets(bool recompute, gsl_Point* point) {
    if (GetDisplayMesh() && !recompute) return GetDisplayMesh();
    RemoveFacets();
    for (gml_FaceGI* child : m_Children) child->GetFacets(recompute, point);
    MergeDisplayMeshes();
    return GetDisplayMesh();
}

// The children's entities are meshed together as one set of faces. The entity list is created for
// this call and cleared after the mesh has been made.
btr_Mesh* vtp_Face::ComputeTriMesh(int type, double size) const {
    omu_ObjVarray<gml_GeometricComponent> faces;
    for (gml_FaceGI* child : m_Children) faces.append(child);
    cax_ENTITY_LIST list = gml_OmuToCax(faces);
    btr_Mesh* result = TriMeshOfFaces(list, type, size);
    cax_ClearEntityList(&list);
    return result;
}

bool vtp_Face::GetDirectionalDistanceFromEdges(const gml_FaceGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                               const bool* flags, double& dist) const {
    // Refused for every face of several children, even when they share one surface, unlike the
    // operations that refuse type 6 alone.
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::GetDirectionalDistanceFromEdges(other, dir, m, flags, dist);
}

// Counts and points are gathered child by child in the same order, so the two lists stay in step.
// They replace what the caller's lists held.
void vtp_Face::EvalIsolines(int n, cow_List<int>& counts, cls_xo1DArrayList<gsl_Point>& points) const {
    cow_List<int> allCounts;
    std::vector<gsl_Point> allPoints;
    for (const gml_FaceGI* child : m_Children) {
        cow_List<int> c;
        cls_xo1DArrayList<gsl_Point> p;
        child->EvalIsolines(n, c, p);
        for (int i = 0; i < c.Size(); ++i) allCounts.Append(c[i]);
        for (const gsl_Point& q : p.Items()) allPoints.push_back(q);
    }
    counts = allCounts;
    points = cls_xo1DArrayList<gsl_Point>(std::move(allPoints));
}

int vtp_Face::GetBestSeamSplits(gsl_Point**& first, gsl_Point**& second) const {
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::GetBestSeamSplits(first, second);
}

// Gives each virtual edge of several children one continuous record in the face's mesh instead of
// one for each child. Coedges that are not virtual, or have a single child, need no joining.
void vtp_Face::MergeVirtualEdgePolylines() {
    cax_DisplayMesh* mesh = GetDisplayMesh();
    int n = 0;
    gml_CoedgeGI** coedges = Coedges(n);
    for (int i = 0; i < n; ++i) {
        const auto* chain = dynamic_cast<const vtp_Coedge*>(coedges[i]);
        if (!chain || chain->ChildCount() < 2) continue;
        // The chain's other children append their nodes to the first child's edge record.
        const int first = cax_DisplayMesh_FindEdge(mesh, chain->Child(0)->CaxRepresentation().entity);
        // Without a record for the first child there is nothing to append to, and the chain's
        // records stay separate.
        if (first < 0) continue;
        for (int c = 1; c < chain->ChildCount(); ++c) {
            const int edge = cax_DisplayMesh_FindEdge(mesh, chain->Child(c)->CaxRepresentation().entity);
            // A child that shares the first one's record must be skipped: its nodes would be
            // appended to themselves and the joined record then emptied.
            if (edge < 0 || edge == first) continue;
            cax_DisplayMesh_AddEdgeNodes(mesh, edge, first);
            // Emptied after its nodes have been appended, so the same stretch is not held twice.
            // The record itself stays in place.
            cax_DisplayMesh_SetEdgeData(mesh, edge, 0, nullptr);
        }
    }
    // The array returned by Coedges belongs to the caller; the coedges in it do not.
    mem_Free(coedges);
}
