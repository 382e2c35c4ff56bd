// The interface object of one kernel face: its base operations, loops and topology, the pairs
// of faces, the cells on its sides and its box.
#include "gml/impl/gml_FaceGI.h"

#include <algorithm>
#include <vector>

#include "acm/impl/acm_caxMeshGeom.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "aci/impl/aci_caxFaceOrient.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "aci/impl/aci_caxFaceSelect.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_BaseVarray.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_FaceGIInternal.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"

namespace gml_face {

// Only prints, and only while debug flag 814 is on; callers that must stop on a failure have to
// test the status themselves.
void ApiFailed(int status, const char* operation) {
    if (status != 0 && typ_DebugFlags::GetDebugFlags(814) > 0)
        pnt_debugPrint << "gml_FaceGI::" << operation << " - API Failed\n";
}

}  // namespace gml_face

using gml_face::ApiFailed;

namespace {

// Goes from a kernel entity to its interface object through the back pointer. The dynamic_cast
// gives null when there is no object or when it is of another class, so callers can get null for
// an existing entity.
template <class T>
T* ObjectOf(ENTITY* entity) {
    return dynamic_cast<T*>(gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{entity}, false));
}
// An interface object the flat interface handed out (untyped).
template <class T>
T* ObjectOf(void* component) {
    // The static_cast is unchecked: the pointer must really have been stored as a
    // gml_GeometricComponent. The dynamic_cast only sorts out the class below that base.
    return dynamic_cast<T*>(static_cast<gml_GeometricComponent*>(component));
}

bool OnInternalLoop(cax_COEDGE coedge) {
    int internal = 0;
    cax_Coedge_InternalLoopType(&coedge, &internal);
    return internal != 0;
}

// The result holds a null coedge when the kernel sets no partner, as on a free edge, so callers
// test it before use.
cax_COEDGE Partner(ENTITY* coedge) {
    cax_COEDGE c = CaxCoedgeFromEntity(coedge);
    cax_ENTITY p{nullptr};
    cax_Coedge_GetPartner(&c, &p);
    return CaxCoedgeFromEntity(p.entity);
}

// Accepts a null coedge and answers null, so the result of Partner can be passed in directly.
FACE* FaceOf(cax_COEDGE coedge) {
    cax_FACE f{nullptr};
    if (coedge.coedge) cax_Coedge_GetFace(&coedge, &f);
    return f.face;
}

// The partners of the face's coedges, split into those on internal loops and the others; the
// number of the face's coedges.
int SplitPartners(FACE* face, std::vector<cax_COEDGE>& kept, bool& someInternal) {
    // It is the partner's loop that is tested, not the loop of the face's own coedge. someInternal
    // is only ever raised here, so the caller must preset it to false.
    cax_FACE f{face};
    cax_ENTITY_LIST coedges{nullptr, 0};
    cax_Face_GetCoedges(&f, &coedges);
    for (int i = 0; i < coedges.count; ++i) {
        const cax_COEDGE p = Partner(coedges.items[i]);
        // Skips free edges and coedges that are their own partner: neither leads to a neighbour.
        if (!p.coedge || p.coedge == CaxCoedgeFromEntity(coedges.items[i]).coedge) continue;
        if (OnInternalLoop(p))
            someInternal = true;
        else
            kept.push_back(p);
    }
    // Saved before the list is cleared. It counts all the coedges, including the skipped ones, so
    // the caller can tell a face without coedges (0) from one with only free edges (kept empty,
    // count above 0).
    const int n = coedges.count;
    cax_ClearEntityList(&coedges);
    return n;
}

}  // namespace

gml_FaceGI::gml_FaceGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

// The strips are created by this class on demand, so they are released here.
gml_FaceGI::~gml_FaceGI() { ClearFacetStrips(); }

cax_FACE gml_FaceGI::Face() const { return CaxFaceFromEntity(CaxRepresentation().entity); }

// --- base operations

gml_GeometricComponent* gml_FaceGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    // The copy takes over this face's box as it stands, without asking the kernel or walking the
    // mesh.
    auto* copy = new gml_FaceGI(model, entity);
    FinishClone(copy);
    copy->CopyBBox(this);
    return copy;
}

// Ties the mesh to the face's present kernel entity: it is registered as that entity's valid
// faceting, which GetFacets compares with the mesh the face holds, and its coedges are reset to
// those of the present face. Does nothing without a mesh.
void gml_FaceGI::RewireDisplayMesh() {
    cax_DisplayMesh* mesh = GetDisplayMesh();
    if (!mesh) return;
    cax_ENTITY e = CaxRepresentation();
    cax_Face_SetFacetingValid(&e, mesh);
    cax_FACE f = Face();
    cax_ENTITY_LIST coedges{nullptr, 0};
    cax_Face_GetCoedges(&f, &coedges);
    cax_DisplayMesh_ResetCoedges(mesh, &coedges);
    cax_ClearEntityList(&coedges);
}

// Gives the stored box even when it is empty; RangeBox is the one that falls back to the kernel.
cax_BBox gml_FaceGI::GetCaxBox() const { return GslToCax(m_BBox); }

// Copies only from another face; null or a component of a different type leaves the present box
// alone.
void gml_FaceGI::CopyBBox(const gml_GeometricComponent* other) {
    if (other && other->CompType() == FACE_TYPE) m_BBox = other->GetBBox();
}

// Returns 1 for a null point and also when the kernel writes no answer, and ProjectOntoFace treats
// 1 as off the face.
int gml_FaceGI::PointContainment(const gsl_Point* point) const {
    if (!point) return 1;
    cax_FACE f = Face();
    cax_Point p = GslToCax(*point);
    int out = 1;
    cax_Face_EvalPoint(&f, &p, &out);
    return out;
}

// Returns true in every case, so the result says nothing about whether the kernel calls succeeded.
bool gml_FaceGI::GetMassProp(gsl_Point& centroid, double& area, double tol) const {
    area = GetArea(tol);
    cax_FACE f = Face();
    cax_Point c{0, 0, 0};
    cax_Vector n{0, 0, 0};
    cax_Face_GetCentroid(&f, &c, &n, tol, GetDisplayMesh());
    centroid = CaxToGsl(c);
    return true;
}

// --- loops and topology

bool gml_FaceGI::HasLoopType(cax_LoopType type) const {
    cax_FACE f = Face();
    int has = 0;
    ApiFailed(cax_Face_FaceHasLoopOfType_CONST(&f, &type, &has), "HasLoopType");
    return has != 0;
}

int gml_FaceGI::LoopCount() const {
    cax_FACE f = Face();
    int n = 0;
    cax_Face_CountLoops(&f, &n);
    return n;
}

// The kernel counts from a coedge, not from a loop number, so the loop's first coedge is looked up
// first; a loop without one gives 0.
int gml_FaceGI::LoopCoedgeCount(int n) const {
    const gml_CoedgeGI* first = LoopFirstCoedge(n);
    if (!first) return 0;
    cax_COEDGE c = CaxCoedgeFromEntity(first->CaxRepresentation().entity);
    int count = 0;
    cax_Coedge_CountLoopCoedges(&c, &count);
    return count;
}

// Loops are numbered from 1, and a smaller number gives null without a kernel call. LoopVertex
// uses the same numbering.
gml_CoedgeGI* gml_FaceGI::LoopFirstCoedge(int n) const {
    if (n < 1) return nullptr;
    cax_FACE f = Face();
    void* out = nullptr;
    cax_Face_GetLoop(&f, n, &out);
    return out ? ObjectOf<gml_CoedgeGI>(out) : nullptr;
}

gml_VertexGI* gml_FaceGI::LoopVertex(int n) const {
    if (n < 1) return nullptr;
    cax_FACE f = Face();
    void* out = nullptr;
    cax_Face_LoopVertex(&f, n, &out);
    return out ? ObjectOf<gml_VertexGI>(out) : nullptr;
}

gml_CoedgeGI** gml_FaceGI::Coedges(int& count) const {
    cax_FACE f = Face();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Face_GetCoedges(&f, &list);
    return gml_ComponentArray<gml_CoedgeGI>(list, count);
}

gml_CoedgeGI** gml_FaceGI::UniqueCoedges(int& count) const {
    cax_FACE f = Face();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Face_GetCoedgesUnique(&f, &list);
    return gml_ComponentArray<gml_CoedgeGI>(list, count);
}

gml_VertexGI** gml_FaceGI::Vertices(int& count) const {
    cax_FACE f = Face();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Face_GetVertices(&f, &list);
    return gml_ComponentArray<gml_VertexGI>(list, count);
}

// Counts the kernel's list directly, without looking up interface objects, and has to clear the
// list itself. VertexCount does the same.
int gml_FaceGI::CoedgeCount() const {
    cax_FACE f = Face();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Face_GetCoedges(&f, &list);
    const int n = list.count;
    cax_ClearEntityList(&list);
    return n;
}

int gml_FaceGI::VertexCount() const {
    cax_FACE f = Face();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Face_GetVertices(&f, &list);
    const int n = list.count;
    cax_ClearEntityList(&list);
    return n;
}

// Finds a hole next to this face and returns the faces across the hole's loop, followed by their
// other neighbours and this face. Null comes back in two cases: without coedges, where the outputs
// are untouched, and without a hole, where count is 0 and flag false. When a hole is found flag is
// not written, so the caller should preset it.
gml_FaceGI** gml_FaceGI::FindInternalLoopFaces(int& count, bool& flag) const {
    FACE* self = Face().face;
    // 1. The partners of this face's coedges that do not lie on internal loops.
    std::vector<cax_COEDGE> kept;
    bool someInternal = false;
    if (SplitPartners(self, kept, someInternal) == 0) return nullptr;   // no coedges: outputs untouched

    // 2. The face to search: this one when it borders a hole, else its neighbour across the
    // first kept partner's edge.
    FACE* taken = self;
    // If one of the partners lies on an internal loop, neither branch runs and the search stays on
    // this face.
    if (!someInternal && kept.empty()) {
        taken = nullptr;   // only free edges: no neighbour to search
    } else if (!someInternal) {
        int n = 0;
        const gml_FaceGI** around = gml_GetFacesAroundEdge(ObjectOf<gml_CoedgeGI>(CaxEntity(kept.front()).entity), n);
        const gml_FaceGI* pick = nullptr;
        if (n == 1)
            pick = around[0];
        else if (n == 2)
            pick = around[0] == this ? around[1] : around[0];
        // Only the array is freed; the faces in it belong to their model. With more than two faces
        // round the edge no single neighbour can be chosen, so pick stays null and the search ends
        // without a hole.
        mem_Free(around);
        taken = pick ? pick->Face().face : nullptr;
    }

    // 3. A coedge of the hole's loop: the first partner of the taken face on an internal loop.
    cax_COEDGE hole{nullptr};
    if (taken) {
        cax_FACE t{taken};
        cax_ENTITY_LIST coedges{nullptr, 0};
        cax_Face_GetCoedges(&t, &coedges);
        // The loop condition stops at the first hit, so with several holes only the first in
        // coedge order is followed.
        for (int i = 0; i < coedges.count && !hole.coedge; ++i) {
            const cax_COEDGE p = Partner(coedges.items[i]);
            if (p.coedge && OnInternalLoop(p)) hole = p;
        }
        cax_ClearEntityList(&coedges);
    }
    if (!hole.coedge) {
        count = 0;
        flag = false;
        return nullptr;
    }

    // 4. Round the hole's loop, starting after that coedge and ending with it: the faces across.
    std::vector<FACE*> faces;
    // For a loop of coedges h, a, b found at h, the walk visits a, b and then h, and collects the
    // faces across them in that order.
    cax_COEDGE c = hole;
    // The limit ends the walk should the chain never come back to its starting coedge.
    for (int guard = 0; guard < 100000; ++guard) {
        cax_COEDGE next{nullptr};
        cax_Coedge_GetAdjacent(&c, 1, &next);
        c = next.coedge ? next : hole;   // a loop of one coedge gives no other next
        // An edge of the hole with no partner has no face across it and adds nothing.
        if (FACE* g = FaceOf(Partner(CaxEntity(c).entity))) faces.push_back(g);
        if (c.coedge == hole.coedge) break;
    }
    // Fixed now because faces grows later; the first ringCount entries remain the ring.
    const std::size_t ringCount = faces.size();

    // 5. Their neighbours across coedges not on internal loops, with this face: each face once,
    // appended after the ring.
    std::vector<ENTITY*> gathered{CaxEntity(cax_FACE{self}).entity};
    // Gathers into a separate list, so the ring is not extended while it is being walked. Whether
    // a neighbour was reached over an internal loop is of no interest here, hence the ignored
    // flag.
    for (std::size_t i = 0; i < ringCount; ++i) {
        gathered.push_back(CaxEntity(cax_FACE{faces[i]}).entity);
        std::vector<cax_COEDGE> across;
        bool ignored = false;
        SplitPartners(faces[i], across, ignored);
        for (const cax_COEDGE& p : across)
            if (FACE* g = FaceOf(p)) gathered.push_back(CaxEntity(cax_FACE{g}).entity);
    }
    cax_ENTITY_LIST all = cax_CreateEntityList(static_cast<int>(gathered.size()));
    for (std::size_t i = 0; i < gathered.size(); ++i) all.items[i] = gathered[i];
    cax_ENTITY_LIST unique{nullptr, 0};
    cax_Entitylist_Copy(&all, &unique);
    cax_ClearEntityList(&all);
    if (static_cast<std::size_t>(unique.count) > ringCount)
        for (int i = 0; i < unique.count; ++i) {
            FACE* g = CaxFaceFromEntity(unique.items[i]).face;
            // Keeps the ring in front and appends only what it lacks: with the ring {A, B} and the
            // list {self, A, B, C} the result is {A, B, self, C}.
            if (std::find(faces.begin(), faces.end(), g) == faces.end()) faces.push_back(g);
        }
    cax_ClearEntityList(&unique);

    // 6. The interface objects, in that order.
    count = 0;
    // Sized for all the faces, but those without an interface object are skipped, so count can be
    // smaller than the allocation and there are no null gaps before it.
    gml_FaceGI** out = gml_NewArray<gml_FaceGI>(static_cast<int>(faces.size()));
    for (FACE* g : faces)
        if (gml_FaceGI* o = ObjectOf<gml_FaceGI>(CaxEntity(cax_FACE{g}).entity)) out[count++] = o;
    return out;
}

// --- pairs of faces

bool gml_FaceGI::Clearance(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there, double& distance) const {
    // distance is read as well as written: its value on entry goes to the kernel along with the
    // faces. When the call fails, all three outputs keep their old values.
    cax_FACE a = Face();
    cax_FACE b = other.Face();
    cax_Point pa{0, 0, 0}, pb{0, 0, 0};
    double d = distance;
    if (cax_Face_Clearance(&a, &b, distance, 0.0, &pa, &pb, &d) != 0) return false;
    here = CaxToGsl(pa);
    there = CaxToGsl(pb);
    distance = d;
    return true;
}

// The return value says whether the test ran, not whether the faces clash; that is in clash, which
// is 0 after a failure.
bool gml_FaceGI::Clash(const gml_FaceGI& other, int& clash) const {
    clash = 0;
    cax_FACE a = Face();
    cax_FACE b = other.Face();
    int code = 0;
    if (cax_Face_Clash(&a, &b, &code) != 0) return false;
    clash = code;
    return true;
}

// The list stores non-const pointers, so the const is cast away; it holds the face itself and not
// a copy.
void gml_FaceGI::AppendComponents(omu_BaseVarray& list) const {
    list.append(const_cast<gml_FaceGI*>(this));
}

// True means that the kernel found a partner on this face; partner is not written when the result
// is false.
bool gml_FaceGI::CommonEdge(const gml_CoedgeGI& coedge, const gml_CoedgeGI*& partner) const {
    cax_COEDGE c = CaxCoedgeFromEntity(coedge.CaxRepresentation().entity);
    if (!c.coedge) return false;
    cax_FACE f = Face();
    void* out = nullptr;
    cax_Face_GetPartnerCoedge(&f, &c, &out);
    if (!out) return false;
    partner = ObjectOf<gml_CoedgeGI>(out);
    return true;
}

bool gml_FaceGI::CommonEdge(const gml_FaceGI& other, const gml_CoedgeGI*& coedge) const {
    // Hands the question to the virtual face when only the other one is virtual. The swapped call
    // starts from a virtual face, so this test cannot hold again and the two do not call each
    // other endlessly.
    if (!IsVirtual() && other.IsVirtual()) return other.CommonEdge(*this, coedge);
    int count = 0;
    const gml_CoedgeGI** all = nullptr;
    if (!CommonEdges(other, count, all)) return false;
    // CommonEdges returns true only with at least one entry, so index 0 exists. The coedge
    // outlives the array freed next, because it belongs to its model.
    coedge = all[0];
    mem_Free(all);
    return true;
}

// On success coedges is a new array for the caller to free with mem_Free, as CommonEdge does. An
// entry is null where no coedge object could be obtained, and count includes such entries. When
// the result is false the outputs are untouched.
bool gml_FaceGI::CommonEdges(const gml_FaceGI& other, int& count, const gml_CoedgeGI**& coedges) const {
    if (!IsVirtual() && other.IsVirtual()) return other.CommonEdges(*this, count, coedges);
    cax_FACE a = Face();
    cax_FACE b = other.Face();
    cax_VoidArray between{0, nullptr};
    int any = 0;
    cax_Face_InBetween(&a, &b, &between, &any);
    if (!any || between.count <= 0) return false;
    count = between.count;
    coedges = gml_NewArray<const gml_CoedgeGI>(count);
    for (int i = 0; i < count; ++i) coedges[i] = between.items[i] ? ObjectOf<gml_CoedgeGI>(between.items[i]) : nullptr;
    // The kernel's array has been copied entry by entry and is freed here; the objects it pointed
    // to stay.
    mem_Free(between.items);
    return true;
}

bool gml_FaceGI::CommonSurface(const gml_FaceGI& other) const {
    if (!IsVirtual() && other.IsVirtual()) return other.CommonSurface(*this);
    // Two faces with the same original component share a surface, which saves the kernel
    // comparison. The null test comes first because two faces without an original would otherwise
    // compare equal.
    if (PtrOriginalGC() && PtrOriginalGC() == other.PtrOriginalGC()) return true;
    cax_FACE a = Face();
    cax_FACE b = other.Face();
    int same = 0;
    cax_Face_SameSurface(&a, &b, &same);
    return same != 0;
}

// --- cells and sides

gml_CellGI* gml_FaceGI::PtrFrontCell() const {
    cax_FACE f = Face();
    cax_CELL c{nullptr};
    cax_Cell_GetCellInFront(&f, &c);
    return c.cell ? ObjectOf<gml_CellGI>(CaxEntity(c).entity) : nullptr;
}

gml_CellGI* gml_FaceGI::PtrBackCell() const {
    cax_FACE f = Face();
    cax_CELL c{nullptr};
    cax_Cell_GetCellInBack(&f, &c);
    return c.cell ? ObjectOf<gml_CellGI>(CaxEntity(c).entity) : nullptr;
}

// Needs a cell on both sides, else null. The caller must pass one of the two: a cell that is
// neither of them is not detected and gets the front cell.
gml_CellGI* gml_FaceGI::OppositeCellPtr(const gml_CellGI& cell) const {
    gml_CellGI* front = PtrFrontCell();
    gml_CellGI* back = PtrBackCell();
    if (!front || !back) return nullptr;
    return &cell == front ? back : front;
}

namespace {
// Runs any of the kernel's yes/no face queries, which share one signature, for the six methods
// below. The status is dropped, so a query that writes nothing reads as false.
bool SideFlag(cax_FACE f, int (*query)(cax_FACE*, int*)) {
    int out = 0;
    query(&f, &out);
    return out != 0;
}
}  // namespace

bool gml_FaceGI::HasBackCell() const { return SideFlag(Face(), cax_Face_HasBackCell); }
bool gml_FaceGI::HasBothCells() const { return SideFlag(Face(), cax_Face_HasBothCells); }
bool gml_FaceGI::HasNoCells() const { return SideFlag(Face(), cax_Face_HasNoCells); }
bool gml_FaceGI::IsSolidInside() const { return SideFlag(Face(), cax_Face_IsSolidInside); }
bool gml_FaceGI::IsSolidOutside() const { return SideFlag(Face(), cax_Face_IsSolidOutside); }
bool gml_FaceGI::IsShell() const { return SideFlag(Face(), cax_Face_IsShell); }

// --- box and display mesh

bool gml_FaceGI::ComputeBBox() {
    // Built from the mesh nodes alone, so a curved face can bulge slightly past it between nodes;
    // the kernel's box is used only when the mesh gives none.
    gsl_BBox box;
    if (const cax_DisplayMesh* mesh = GetDisplayMesh())
        for (int i = 0; i < mesh->nodeCount; ++i)
            box.Add(gsl_Point(mesh->positions[3 * i], mesh->positions[3 * i + 1], mesh->positions[3 * i + 2]));
    if (box.IsEmpty()) {
        // Reached with no mesh or with one that has no nodes. Such a mesh is dropped, which is why
        // GetFacets can return null after a faceting call.
        RemoveFacets();
        cax_ENTITY e = CaxRepresentation();
        cax_BBox exact{0, 0, 0, -1, -1, -1};
        cax_Face_GetBBox(&e, &exact);
        box = CaxToGsl(exact);
    }
    m_BBox = box;
    return !m_BBox.IsEmpty();
}

// A mesh without nodes counts as none. CreateTriStrips and GetFullBmeMesh rely on this test before
// they dereference the mesh.
bool gml_FaceGI::FaceHasDisplayMesh() const {
    const cax_DisplayMesh* mesh = GetDisplayMesh();
    return mesh && mesh->nodeCount > 0;
}
