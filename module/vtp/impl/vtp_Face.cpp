#include "vtp/impl/vtp_Face.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "aci/impl/aci_caxFaceQuery.h"
#include "aci/impl/aci_caxFaceSelect.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "acm/impl/acm_caxMeshProps.h"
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
#include "vtp/impl/vtp_AdjacencyLists.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_Face";

// Walking a loop never takes more steps than this (a broken ring ends the walk).
constexpr int kLoopWalkLimit = 100000;

// The next coedge of the loop along a virtual boundary: soft coedges (edges softened inside a
// virtual face) are crossed to the loop on their other side.
const gml_CoedgeGI* NextOnBoundary(const gml_CoedgeGI* coedge) {
    const gml_CoedgeGI* x = coedge->Next();
    for (int guard = 0; x && gml_IsSoftVirtTopo(x) && guard < kLoopWalkLimit; ++guard) {
        const gml_CoedgeGI* partner = x->NextOnEdge();
        if (!partner || partner == x) return nullptr;
        x = partner->Next();
    }
    return x;
}

// Box area estimate of a face: the product of the two largest extents of its box.
double BoxAreaEstimate(const gml_FaceGI* face) {
    const gsl_BBox box = face->GetBBox();
    if (box.IsEmpty()) return 0.0;
    double e[3] = {box.Max().X() - box.Min().X(), box.Max().Y() - box.Min().Y(), box.Max().Z() - box.Min().Z()};
    std::sort(e, e + 3);
    return e[1] * e[2];
}

}  // namespace

// --- construction and life

namespace {
// The first listed child; an empty list, a null child or one without a model is a sanity failure.
const gml_FaceGI& FirstChild(const omu_ObjVarray<gml_FaceGI>& children) {
    for (const gml_FaceGI* child : children)
        if (!child || !child->Model()) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    if (children.length() == 0) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return *children.at(0);
}
}  // namespace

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

void vtp_Face::OrderChildren() {
    int total = 0, coedgeLoops = 0;
    m_LoopCount = -1;
    CountLoops(total, coedgeLoops, 0);
    m_LoopCount = total;
    m_CoedgeLoopCount = coedgeLoops;
    if (m_Children.length() < 2) return;
    std::vector<gml_FaceGI*> sorted(m_Children.begin(), m_Children.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const gml_FaceGI* a, const gml_FaceGI* b) { return a->GetGCIndex() < b->GetGCIndex(); });
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i) m_Children.set(i, sorted[static_cast<std::size_t>(i)]);
    const gml_FaceGI* first = m_Children.at(0);
    SetCaxEntity(first->CaxRepresentation());
    SetPersId(first->GetPersId());
    SetParentPersId(first->GetParentPersId());
}

gml_GeometricComponent* vtp_Face::Clone(gml_GeometricModel& model, cax_ENTITY) const {
    gml_VirtualCompIntegrator* integrator = model.GetVirtualCompIntegrator();
    if (!integrator) return nullptr;
    const gml_VirtualCompIntegrator::CompList& faces = integrator->ChildComps(FACE_TYPE);
    omu_ObjVarray<gml_FaceGI> children;
    for (const gml_FaceGI* child : m_Children) {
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
        const double a = mesh ? cax_DisplayMesh_GetArea(mesh) : 0.0;
        entries.push_back({child, a});
        total += a;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.area > b.area; });
    double sum = 0.0;
    for (const Entry& e : entries) {
        out.append(e.face);
        sum += e.area;
        if (sum > fraction * total) break;
    }
}

void vtp_Face::MergeDisplayMeshes() {
    RemoveFacets();
    std::vector<void*> meshes;
    for (gml_FaceGI* child : m_Children)
        if (cax_DisplayMesh* m = child->GetDisplayMesh()) meshes.push_back(m);
    if (meshes.empty()) return;
    cax_VoidArray list{static_cast<int>(meshes.size()), meshes.data()};
    SetDisplayMesh(cax_Mesh_AddMeshes(&list));
    CreateTriStrips();
    MergeVirtualEdgePolylines();
}

void vtp_Face::UniteChildBoxes() {
    gsl_BBox box;
    for (const gml_FaceGI* child : m_Children) box.Add(child->GetBBox());
    SetBBox(box);
}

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
    return gml_FaceGI::Type();
}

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
    return id * 2 + (flag ? 1 : 0);
}

cax_PersId vtp_Face::GetPersId() const { return m_Children.at(0)->GetPersId(); }
cax_PersId vtp_Face::GetParentPersId() const { return m_Children.at(0)->GetParentPersId(); }

gsl_Point vtp_Face::GetArbitraryPointIn() const { return m_Children.at(0)->GetArbitraryPointIn(); }

int vtp_Face::PointContainment(const gsl_Point* point) const {
    for (const gml_FaceGI* child : m_Children) {
        const int c = child->PointContainment(point);
        if (c == 0 || c == 2) return c;
    }
    return 1;
}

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
    if (total > gsl_Util::GetTolerance()) centroid = gsl_Point(sx / total, sy / total, sz / total);
    area = total;
    return true;
}

// --- loops and boundary

std::vector<gml_GeometricComponent*> vtp_Face::BoundaryComponents(int which) const {
    // which: 0 coedges, 1 one coedge per edge, 2 vertices.
    omu_ObjVarray<gml_GeometricComponent> faces;
    for (gml_FaceGI* child : m_Children) faces.append(child);
    cax_ENTITY_LIST all{nullptr, 0};
    {
        cax_ENTITY_LIST faceList = gml_OmuToCax(faces);
        std::vector<ENTITY*> gathered;
        for (int i = 0; i < faceList.count; ++i) {
            cax_FACE f = CaxFaceFromEntity(faceList.items[i]);
            cax_ENTITY_LIST part{nullptr, 0};
            if (which == 0)
                cax_Face_GetCoedges(&f, &part);
            else if (which == 1)
                cax_Face_GetCoedgesUnique(&f, &part);
            else
                cax_Face_GetVertices(&f, &part);
            for (int k = 0; k < part.count; ++k) gathered.push_back(part.items[k]);
            cax_ClearEntityList(&part);
        }
        cax_ClearEntityList(&faceList);
        all = cax_CreateEntityList(static_cast<int>(gathered.size()));
        for (std::size_t k = 0; k < gathered.size(); ++k) all.items[k] = gathered[k];
    }
    int count = 0;
    gml_GeometricComponent** components = vtp_FilterEntities(all, vtp_ListFilter{true, true}, count);
    std::vector<gml_GeometricComponent*> out(components, components + count);
    mem_Free(components);
    return out;
}

namespace {
template <class T>
T** ToArray(const std::vector<gml_GeometricComponent*>& list, int& count) {
    count = 0;
    T** out = gml_NewArray<T>(static_cast<int>(list.size()));
    for (gml_GeometricComponent* gc : list)
        if (T* t = dynamic_cast<T*>(gc)) out[count++] = t;
    if (count == 0) {
        mem_Free(out);
        out = nullptr;
    }
    return out;
}
}  // namespace

gml_CoedgeGI** vtp_Face::Coedges(int& count) const { return ToArray<gml_CoedgeGI>(BoundaryComponents(0), count); }
gml_CoedgeGI** vtp_Face::UniqueCoedges(int& count) const {
    return ToArray<gml_CoedgeGI>(BoundaryComponents(1), count);
}
gml_VertexGI** vtp_Face::Vertices(int& count) const { return ToArray<gml_VertexGI>(BoundaryComponents(2), count); }

int vtp_Face::CoedgeCount() const {
    int n = 0;
    mem_Free(Coedges(n));
    return n;
}

int vtp_Face::VertexCount() const {
    int n = 0;
    mem_Free(Vertices(n));
    return n;
}

const gml_GeometricComponent* vtp_Face::CountLoops(int& total, int& coedgeLoops, int i) const {
    if (m_LoopCount >= 0 && m_LoopCount < i) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    int n = 0;
    gml_CoedgeGI** coedges = Coedges(n);
    std::vector<const gml_GeometricComponent*> marked;
    auto isMarked = [&](const gml_GeometricComponent* gc) {
        return std::find(marked.begin(), marked.end(), gc) != marked.end();
    };
    int loops = 0;
    const gml_GeometricComponent* found = nullptr;
    for (int k = 0; k < n && !found; ++k) {
        const gml_CoedgeGI* first = coedges[k];
        if (isMarked(first)) continue;
        const gml_CoedgeGI* c = first;
        for (int guard = 0; c && guard < kLoopWalkLimit; ++guard) {
            marked.push_back(c);
            marked.push_back(c->StartVertex());
            marked.push_back(c->EndVertex());
            c = NextOnBoundary(c);
            if (c == first) break;
        }
        ++loops;
        if (loops == i) found = first;
    }
    mem_Free(coedges);
    if (found) return found;
    total = coedgeLoops = loops;
    int nv = 0;
    gml_VertexGI** vertices = Vertices(nv);
    for (int k = 0; k < nv && !found; ++k) {
        if (isMarked(vertices[k])) continue;
        ++total;
        if (total == i) found = vertices[k];
    }
    mem_Free(vertices);
    return found;
}

int vtp_Face::LoopCoedgeCount(int n) const {
    if (n > m_LoopCount) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    const gml_CoedgeGI* first = LoopFirstCoedge(n);
    if (!first) return 0;
    int count = 0;
    const gml_CoedgeGI* c = first;
    for (int guard = 0; c && guard < kLoopWalkLimit; ++guard) {
        ++count;
        c = NextOnBoundary(c);
        if (c == first) break;
    }
    return count;
}

gml_CoedgeGI* vtp_Face::LoopFirstCoedge(int n) const {
    if (n > m_LoopCount) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    if (n > m_CoedgeLoopCount || n < 1) return nullptr;
    int total = 0, coedgeLoops = 0;
    return const_cast<gml_CoedgeGI*>(dynamic_cast<const gml_CoedgeGI*>(CountLoops(total, coedgeLoops, n)));
}

gml_VertexGI* vtp_Face::LoopVertex(int n) const {
    if (m_LoopCount == m_CoedgeLoopCount) return nullptr;
    if (n > m_LoopCount) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    if (n <= m_CoedgeLoopCount) return nullptr;
    int total = 0, coedgeLoops = 0;
    return const_cast<gml_VertexGI*>(dynamic_cast<const gml_VertexGI*>(CountLoops(total, coedgeLoops, n)));
}

bool vtp_Face::HasLoopType(cax_LoopType type) const {
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::HasLoopType(type);
}

gml_FaceGI** vtp_Face::FindInternalLoopFaces(int& count, bool& flag) const {
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::FindInternalLoopFaces(count, flag);
}

// --- surface kind and parameter space

int vtp_Face::GetSplineSurfType() const {
    if (IsComposite() && m_SurfaceType == 6) return 0;
    return gml_FaceGI::GetSplineSurfType();
}

bool vtp_Face::ParamPeriodU(double& period) const {
    if (m_SurfaceType == 6 || m_SurfaceType == 1) return false;
    return gml_FaceGI::ParamPeriodU(period);
}

bool vtp_Face::ParamPeriodV(double& period) const {
    if (m_SurfaceType == 6 || m_SurfaceType == 1) return false;
    return gml_FaceGI::ParamPeriodV(period);
}

bool vtp_Face::ClosedInU() const {
    if (m_SurfaceType != 6) return gml_FaceGI::ClosedInU();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->ClosedInU(); });
}

bool vtp_Face::ClosedInV() const {
    if (m_SurfaceType != 6) return gml_FaceGI::ClosedInV();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->ClosedInV(); });
}

bool vtp_Face::HasUSeam() const {
    if (Single()) return gml_FaceGI::HasUSeam();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->HasUSeam(); });
}

bool vtp_Face::HasVSeam() const {
    if (Single()) return gml_FaceGI::HasVSeam();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->HasVSeam(); });
}

bool vtp_Face::HasSingularity() const {
    return std::any_of(m_Children.begin(), m_Children.end(),
                       [](const gml_FaceGI* c) { return c->HasSingularity(); });
}

bool vtp_Face::HasSingularity(bool* uLow, bool* uHigh, bool* vLow, bool* vHigh) const {
    RefuseType6(__LINE__);
    return gml_FaceGI::HasSingularity(uLow, uHigh, vLow, vHigh);
}

bool vtp_Face::IsSingularInU(double u) const { return m_SurfaceType != 6 && gml_FaceGI::IsSingularInU(u); }
bool vtp_Face::IsSingularInV(double v) const { return m_SurfaceType != 6 && gml_FaceGI::IsSingularInV(v); }

gsl_Point vtp_Face::GetInteriorPoint(bool report) const { return m_Children.at(0)->GetInteriorPoint(report); }

void vtp_Face::VirtualTopoFtrListOwner(bool& owner, bool& other) const {
    owner = false;
    other = false;
    if (Single()) return;
    for (const gml_FaceGI* child : m_Children) {
        bool a = false, b = false;
        gml_VirtTopoFtrListOwner(child, true, a, b);
        owner = owner || a;
        other = other || b;
        if (owner && other) return;
    }
}

// --- pairs of faces

bool vtp_Face::Clearance(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there, double& distance) const {
    if (Single() && !other.IsVirtual()) return gml_FaceGI::Clearance(other, here, there, distance);
    return ClearanceByChildren(other, here, there, distance);
}

bool vtp_Face::ClearanceByChildren(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there,
                                   double& distance) const {
    // Any distance counts, as it does between real faces.
    double best = std::numeric_limits<double>::max();
    gsl_Point bestHere, bestThere;
    for (const gml_FaceGI* child : m_Children) {
        gsl_Point onOther, onChild;
        double d = distance;
        if (other.Clearance(*child, onOther, onChild, d) && d < best) {
            best = d;
            bestThere = onOther;
            bestHere = onChild;
        }
    }
    if (best == std::numeric_limits<double>::max()) return false;
    here = bestHere;
    there = bestThere;
    distance = best;
    return true;
}

bool vtp_Face::Clash(const gml_FaceGI& other, int& clash) const {
    if (Single() && !other.IsVirtual()) return gml_FaceGI::Clash(other, clash);
    // The kernel's class of interpenetrating faces decides; other classes leave the code alone.
    for (const gml_FaceGI* child : m_Children) {
        int c = 0;
        if (other.Clash(*child, c) && c == kClashInterpenetrating) {
            clash = c;
            break;
        }
    }
    return true;
}

void vtp_Face::AppendComponents(omu_BaseVarray& list) const {
    for (gml_FaceGI* child : m_Children) list.append(child);
}

bool vtp_Face::CommonEdge(const gml_CoedgeGI& coedge, const gml_CoedgeGI*& partner) const {
    const gml_CoedgeGI* c = coedge.NextOnEdge();
    for (int guard = 0; c && c != &coedge && guard < kLoopWalkLimit; ++guard) {
        if (c->GetFacePtr() == this) {
            partner = c;
            return true;
        }
        c = c->NextOnEdge();
    }
    return false;
}

bool vtp_Face::CommonEdge(const gml_FaceGI& other, const gml_CoedgeGI*& coedge) const {
    if (&other == this) return true;
    int n = 0;
    gml_CoedgeGI** coedges = other.Coedges(n);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) found = CommonEdge(*coedges[i], coedge);
    mem_Free(coedges);
    return found;
}

bool vtp_Face::CommonEdges(const gml_FaceGI& other, int& count, const gml_CoedgeGI**& coedges) const {
    int n = 0;
    gml_CoedgeGI** theirs = other.Coedges(n);
    std::vector<const gml_CoedgeGI*> found;
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* partner = nullptr;
        if (CommonEdge(*theirs[i], partner)) found.push_back(partner);
    }
    mem_Free(theirs);
    count = static_cast<int>(found.size());
    coedges = nullptr;
    if (found.empty()) return false;
    coedges = gml_NewArray<const gml_CoedgeGI>(count);
    std::copy(found.begin(), found.end(), coedges);
    return true;
}

bool vtp_Face::CommonSurface(const gml_FaceGI& other) const {
    if (m_SurfaceType == 6 || other.Type() == 6) return false;
    return gml_FaceGI::CommonSurface(other);
}

// --- measures and evaluation

void vtp_Face::GetCentroidAndNormal(gsl_Point& centroid, gsl_Vector& normal, double tol) const {
    const gml_FaceGI* widest = m_Children.at(0);
    double widestArea = BoxAreaEstimate(widest);
    for (int i = 1; i < m_Children.length(); ++i) {
        const double a = BoxAreaEstimate(m_Children.at(i));
        if (a > widestArea) {
            widest = m_Children.at(i);
            widestArea = a;
        }
    }
    widest->GetCentroidAndNormal(centroid, normal, tol);
}

double vtp_Face::GetArea(double tol) const {
    double sum = 0.0;
    for (const gml_FaceGI* child : m_Children) sum += child->GetArea(tol);
    return sum;
}

double vtp_Face::GetFacetsArea() const {
    double sum = 0.0;
    for (const gml_FaceGI* child : m_Children) sum += child->GetFacetsArea();
    return sum;
}

void vtp_Face::EvaluatePositionAtUV(gsl_Point& point, double u, double v) const {
    RefuseType6(__LINE__);
    gml_FaceGI::EvaluatePositionAtUV(point, u, v);
}

void vtp_Face::EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2, gsl_Vector& d1,
                                      gsl_Vector& d2) const {
    if (Single()) return m_Children.at(0)->EvalPrincipalCurvature(point, k1, k2, d1, d2);
    gsl_Point foot;
    const gml_FaceGI* child = GetChildSurfaceClosestToPoint(point, foot, -1.0);
    child->EvalPrincipalCurvature(foot, k1, k2, d1, d2);
}

void vtp_Face::EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2) const {
    if (Single()) return m_Children.at(0)->EvalPrincipalCurvature(point, k1, k2);
    gsl_Point foot;
    const gml_FaceGI* child = GetChildSurfaceClosestToPoint(point, foot, -1.0);
    child->EvalPrincipalCurvature(foot, k1, k2);
}

double vtp_Face::MeanPrincipalCurvatures(double& k1, double& k2) const {
    double s1 = 0.0, s2 = 0.0;
    for (const gml_FaceGI* child : m_Children) {
        double a = 0.0, b = 0.0;
        child->MeanPrincipalCurvatures(a, b);
        s1 += a;
        s2 += b;
    }
    const double n = static_cast<double>(m_Children.length());
    k1 = s1 / n;
    k2 = s2 / n;
    return k1 * k2;
}

bool vtp_Face::EvaluateDerivs(gsl_Vector**& first, gsl_Vector**& second, bool wantSecond, double u,
                              double v) const {
    RefuseType6(__LINE__);
    return gml_FaceGI::EvaluateDerivs(first, second, wantSecond, u, v);
}

void vtp_Face::EvaluateNormalAtUV(gsl_Vector& normal, double u, double v) const {
    RefuseType6(__LINE__);
    gml_FaceGI::EvaluateNormalAtUV(normal, u, v);
}

int vtp_Face::EvaluateNormalChkAtUV(gsl_Vector& normal, double u, double v) const {
    RefuseType6(__LINE__);
    // The base's answer stands: 0 where the surface has no normal.
    return gml_FaceGI::EvaluateNormalChkAtUV(normal, u, v);
}

int vtp_Face::EvaluateNormal(gsl_Vector& normal, const gsl_Point& point) const {
    if (Single()) return m_Children.at(0)->EvaluateNormal(normal, point);
    gsl_Point foot;
    const gml_FaceGI* child = GetChildSurfaceClosestToPoint(point, foot, -1.0);
    return child->EvaluateNormal(normal, foot);
}

void vtp_Face::EvaluateParameters(gsl_Point& uv, const gsl_Point& point) const {
    RefuseType6(__LINE__);
    gml_FaceGI::EvaluateParameters(uv, point);
}

void vtp_Face::ParameterRangeUV(double& uLow, double& uHigh, double& vLow, double& vHigh) const {
    RefuseType6(__LINE__);
    gml_FaceGI::ParameterRangeUV(uLow, uHigh, vLow, vHigh);
}

void vtp_Face::SurfParamRange(double& uLow, double& uHigh, double& vLow, double& vHigh) const {
    RefuseType6(__LINE__);
    gml_FaceGI::SurfParamRange(uLow, uHigh, vLow, vHigh);
}

bool vtp_Face::Aligned() const {
    if (Single()) return gml_FaceGI::Aligned();
    const bool first = m_Children.at(0)->Aligned();
    for (int i = 1; i < m_Children.length(); ++i)
        if (m_Children.at(i)->Aligned() != first) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return first;
}

bool vtp_Face::GetConeSurfaceData(gsl_Point& centre, gsl_Vector& axis, gsl_Vector& major, double& ratio, double& sine,
                                  double& cosine) const {
    if (m_SurfaceType != 2) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetConeSurfaceData(centre, axis, major, ratio, sine, cosine);
}

bool vtp_Face::GetSphereSurfaceData(gsl_Point& centre, double& radius) const {
    if (m_SurfaceType != 3) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetSphereSurfaceData(centre, radius);
}

bool vtp_Face::GetPlaneSurfaceData(gsl_Point& root, gsl_Vector& normal) const {
    if (m_SurfaceType != 1) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetPlaneSurfaceData(root, normal);
}

bool vtp_Face::GetTorusSurfaceData(gsl_Point& centre, gsl_Vector& axis, double& major, double& minor) const {
    if (m_SurfaceType != 4) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetTorusSurfaceData(centre, axis, major, minor);
}

// --- display and meshes

cax_DisplayMesh* vtp_Face::GetFacets(bool recompute, gsl_Point* point) {
    if (GetDisplayMesh() && !recompute) return GetDisplayMesh();
    RemoveFacets();
    for (gml_FaceGI* child : m_Children) child->GetFacets(recompute, point);
    MergeDisplayMeshes();
    return GetDisplayMesh();
}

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
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::GetDirectionalDistanceFromEdges(other, dir, m, flags, dist);
}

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

void vtp_Face::MergeVirtualEdgePolylines() {
    cax_DisplayMesh* mesh = GetDisplayMesh();
    int n = 0;
    gml_CoedgeGI** coedges = Coedges(n);
    for (int i = 0; i < n; ++i) {
        const auto* chain = dynamic_cast<const vtp_Coedge*>(coedges[i]);
        if (!chain || chain->ChildCount() < 2) continue;
        // The chain's other children append their nodes to the first child's edge record.
        const int first = cax_DisplayMesh_FindEdge(mesh, chain->Child(0)->CaxRepresentation().entity);
        if (first < 0) continue;
        for (int c = 1; c < chain->ChildCount(); ++c) {
            const int edge = cax_DisplayMesh_FindEdge(mesh, chain->Child(c)->CaxRepresentation().entity);
            if (edge < 0 || edge == first) continue;
            cax_DisplayMesh_AddEdgeNodes(mesh, edge, first);
            cax_DisplayMesh_SetEdgeData(mesh, edge, 0, nullptr);
        }
    }
    mem_Free(coedges);
}
