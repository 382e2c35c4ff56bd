// The display mesh of a face: faceting on demand against the kernel's faceting record, the
// box from the mesh, areas, the interior point with its user reports, and the debug dump.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "acm/impl/acm_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/atr/atr_Translate.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/bmg/bmg_FacetStrips.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_CoordCont3D.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// Reports of faces that could not be faceted, made in this session.
int g_FacetingReports = 0;
// Once this many faces have been reported, GetInteriorPoint stays quiet until ResetFacetingReports
// sets the counter back to 0.
constexpr int kMaxFacetingReports = 10;

// Writes the mesh as a small shell-element input file.
void WriteFacetDump(const std::string& name, const cax_DisplayMesh& mesh) {
    // Removes a dump left by an earlier run under the same name; if the new file cannot be opened,
    // the dump is skipped without a message.
    std::remove(name.c_str());
    std::ofstream out(name);
    if (!out) return;
    out << "*HEADING\n";
    out << mesh.nodeCount << " nodes " << "  " << mesh.elementCount << " elements \n";
    out << "*NODE\n";
    for (int i = 0; i < mesh.nodeCount; ++i) {
        const float* p = mesh.positions + 3 * i;
        // Node numbers in the file start at 1 while the mesh counts from 0. The element lines add
        // 1 in the same way, so a first triangle on nodes 0, 1, 2 is written as 1, 1, 2, 3.
        out << i + 1 << ",\t" << static_cast<double>(p[0]) << ",\t" << static_cast<double>(p[1]) << ",\t"
            << static_cast<double>(p[2]) << "\n";
    }
    out << "*ELEMENT, TYPE=S3\n";
    for (int i = 0; i < mesh.elementCount; ++i) {
        out << i + 1;
        for (int k = 0; k < 3; ++k) out << ",\t" << mesh.elements[3 * i + k] + 1;
        out << "\n";
    }
}

// A boundary mesh record of the display mesh: its nodes and one "S3" class of its triangles.
bme_Mesh* NewMeshOf(const cax_DisplayMesh& mesh) {
    const uti_CoordCont3D coords(mesh.positions, 3 * mesh.nodeCount, 3);
    auto* nodes = new bme_NodeData(static_cast<unsigned>(mesh.nodeCount), coords);
    // The clamp turns a negative element count into an empty connectivity, where the plain product
    // would put the end of the range before its start. Node indices stay zero-based here, unlike
    // in the dump.
    std::vector<int> conn(mesh.elements, mesh.elements + 3 * std::max(mesh.elementCount, 0));
    bme_ElementClass* classes[1] = {new bme_ElementClass(cow_String("S3"), 3, std::move(conn))};
    auto* elements = new bme_ElementData(1, classes);
    return new bme_Mesh(0, nodes, elements, bme_MESH_BOUNDARY, nullptr);
}

}  // namespace

// Each pointer is nulled after its delete because GetBmeMesh and GetFacetStrips take null as the
// sign to build again, and because the destructor calls this too.
void gml_FaceGI::ClearFacetStrips() {
    delete m_StripFaces;
    m_StripFaces = nullptr;
    delete m_StripMesh;
    m_StripMesh = nullptr;
    delete m_Strips;
    m_Strips = nullptr;
}

// Builds in dependency order: the mesh record, a list of all its faces, then the strips over that
// list. Without a display mesh all three stay null, so the getters below return null and try again
// on the next call.
void gml_FaceGI::CreateTriStrips() {
    ClearFacetStrips();
    if (!FaceHasDisplayMesh()) return;
    m_StripMesh = NewMeshOf(*GetDisplayMesh());
    m_StripFaces = new bme_FEMFaceList(m_StripMesh);
    m_StripFaces->SetAll();
    m_Strips = new bmg_FacetStrips(*m_StripFaces, 1, 0);
}

// The face keeps ownership, and the pointer dies with the next ClearFacetStrips, for example when
// GetFacets makes a new mesh.
bme_Mesh* gml_FaceGI::GetBmeMesh() {
    if (!m_StripMesh) CreateTriStrips();
    return m_StripMesh;
}

bmg_FacetStrips* gml_FaceGI::GetFacetStrips() {
    if (!m_Strips) CreateTriStrips();
    return m_Strips;
}

// Builds a new record on every call and keeps no pointer to it, so it belongs to the caller,
// unlike the one from GetBmeMesh.
bme_Mesh* gml_FaceGI::GetFullBmeMesh() const {
    return FaceHasDisplayMesh() ? NewMeshOf(*GetDisplayMesh()) : nullptr;
}

void gml_FaceGI::ResetFacetingReports() { g_FacetingReports = 0; }

btr_Mesh* gml_FaceGI::ComputeTriMesh(int type, double size) const {
    cax_ENTITY_LIST one = cax_CreateEntityList(1);
    one.items[0] = CaxRepresentation().entity;
    btr_Mesh* result = TriMeshOfFaces(one, type, size);
    cax_ClearEntityList(&one);
    return result;
}

// Returns null when the kernel delivers no mesh. The kernel's mesh is deleted on both ways out,
// also when building the btr_Mesh throws. The list stays the caller's to clear, as ComputeTriMesh
// does.
btr_Mesh* gml_FaceGI::TriMeshOfFaces(cax_ENTITY_LIST& faces, int type, double size) {
    cax_DisplayMesh* mesh = nullptr;
    cax_Face_ComputeFacets(&faces, &mesh, type, size);
    if (!mesh) return nullptr;
    btr_Mesh* result = nullptr;
    try {
        result = new btr_Mesh(mesh);
    } catch (...) {
        cax_Mesh_Delete(mesh);
        throw;
    }
    cax_Mesh_Delete(mesh);
    return result;
}

// Returns the standing mesh or makes a new one, checking the kernel's record first. Asking for
// recompute does not override a recorded failure, and null means that the face has no usable mesh.
cax_DisplayMesh* gml_FaceGI::GetFacets(bool recompute, gsl_Point* point) {
    // 1-2. The kernel's record: a face whose faceting failed is not faceted again.
    cax_ENTITY e = CaxRepresentation();
    int state = 0, attempted = 0;
    void* recorded = nullptr;
    cax_Face_FacetingIsValid(&e, &state, &attempted, &recorded);
    if (state == 1) {
        if (!attempted) cax_Face_RecordFacetingAttempt(&e);
        return nullptr;
    }
    // 3. The face's mesh must be the one the kernel recorded.
    if (!recorded) {
        // Without a record, a mesh the face still holds is out of date; dropping it makes step 4
        // fall through to faceting.
        RemoveFacets();
    } else if (recorded != GetDisplayMesh()) {
        cax_Assert(0);
        RemoveFacets();
    }
    // 4. A mesh that stands is the answer unless a new one is asked for.
    if (GetDisplayMesh()) {
        if (!recompute) return GetDisplayMesh();
        RemoveFacets();
    }
    // 5. Facet.
    cax_FACE f = Face();
    cax_Point p = point ? GslToCax(*point) : cax_Point{0, 0, 0};
    // A face without a model is faceted with this flag at 0.
    const int good = Model() && Model()->GetGoodBody() ? 1 : 0;
    cax_Face_GetFacets(&f, DisplayMeshSlot(), good, point ? &p : nullptr);
    // 6-7. The box, and the debug output.
    m_BBox.Clear();
    // Must follow the faceting, since the box is taken from the new mesh's nodes. ComputeBBox also
    // removes a mesh that yields no box, so the mesh has to be fetched again afterwards and may be
    // null by then.
    ComputeBBox();
    if (typ_DebugFlags::GetDebugFlags(814) > 1) DebugDumpFaceting();
    // 8. Strips of the old mesh are stale.
    if (GetDisplayMesh()) ClearFacetStrips();
    return GetDisplayMesh();
}

void gml_FaceGI::DebugDumpFaceting() const {
    pnt_PrettyPrint::StartDebug("module/gml/impl/gml_FaceGI", __LINE__);
    const gsl_Point& lo = m_BBox.Min();
    const gsl_Point& hi = m_BBox.Max();
    pnt_debugPrint << "Exact face bounding box\n ";
    pnt_debugPrint << "X " << lo.X() << " " << hi.X() << "\n";
    pnt_debugPrint << "Y " << lo.Y() << " " << hi.Y() << "\n";
    pnt_debugPrint << "Z " << lo.Z() << " " << hi.Z() << "\n";
    pnt_PrettyPrint::EndDebug();
    if (const cax_DisplayMesh* mesh = GetDisplayMesh()) {
        const auto id = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(this));
        // The object's address goes into the name, so faces alive at the same time write to
        // different files.
        WriteFacetDump("facets_" + std::to_string(id) + ".inp", *mesh);
    }
}

// Uses the mesh when there is one. Otherwise the tolerance for the exact area is scaled to the
// face: 0.33 percent of half the box's surface, so a flat 10 by 20 box gives 0.0033 * 200 = 0.66.
double gml_FaceGI::GetFacetsArea() const {
    if (const cax_DisplayMesh* mesh = GetDisplayMesh()) return cax_DisplayMesh_GetArea(mesh);
    const gsl_Vector d = m_BBox.GetExtentVector();
    const double dx = d.StoredX(), dy = d.StoredY(), dz = d.StoredZ();
    return GetArea(0.0033 * (dx * dy + dy * dz + dz * dx));
}

// Without a mesh the area is unknown and counts as greater, so a true result does not prove the
// size.
bool gml_FaceGI::AreaGreaterThan(double area) const {
    const cax_DisplayMesh* mesh = GetDisplayMesh();
    if (!mesh) return true;
    return cax_DisplayMesh_AreaGreaterThan(mesh, area) != 0;
}

// Takes the reference point stored with the mesh if it is set; otherwise it may tell the user and
// then falls back to the centroid. The report is made only on request, but the fallback is the
// same either way.
gsl_Point gml_FaceGI::GetInteriorPoint(bool report) const {
    const cax_DisplayMesh* mesh = GetDisplayMesh();
    if (mesh && mesh->refPointSet) return CaxToGsl(mesh->refPoint);
    if (report && g_FacetingReports < kMaxFacetingReports) {
        cmdC_WIP::Get().Display(atr_TranslateFormatInt(
            "Face %d could not be faceted.\nThis could cause regeneration errors.", GetGCIndex() - 1));
        // The tenth report raises the count to 10 and is followed at once by the closing notice;
        // from then on the test above fails. With the debug flag on, the count returns to 0 each
        // time and the limit is never reached.
        ++g_FacetingReports;
        if (typ_DebugFlags::GetDebugFlags(814) > 0)
            g_FacetingReports = 0;   // while debugging every face is reported
        else if (g_FacetingReports == kMaxFacetingReports)
            cmdC_WIP::Get().Display(atr_translate("No more faceting errors will be reported in this session."));
    }
    cax_FACE f = Face();
    cax_Point c{0, 0, 0};
    cax_Vector n{0, 0, 0};
    cax_Face_GetCentroid(&f, &c, &n, 1e-6, GetDisplayMesh());
    return CaxToGsl(c);
}
