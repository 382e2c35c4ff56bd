// Queries, checks and the summary of the geometric model: problem-entity lists for the repair
// tools, counts and lists by topology, the kernel's validity check with its log, selection by
// feature angle or curvature, bounding relations between numbered components, mass properties
// and the one-line summary text.
#include <algorithm>
#include <cstdio>
#include <string>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxFaceSelect.h"
#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

constexpr const char* kCheckLog = "./acis_tmp.dbg";

// Reads the error the kernel has pending. The callers clear the error state before a check, so
// that an earlier failure is not taken for one of this check.
int KernelError() {
    int n = 0;
    cax_GetErrorNumber(&n);
    return n;
}

// A failed check: out of memory and the kernel's "too broken to check" error leave the model's
// caller; any other error is an invalid body.
void ThrowOnCheckError(int error, const char* brokenText) {
    if (error == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    if (error == 6015) nex_TextException(atr_String(brokenText)).Throw(__FILE__, __LINE__);
}

// A number of 1 .. count as a 1-based index, else 0.
int InRange(long long number, int count) { return number >= 1 && number <= count ? static_cast<int>(number) : 0; }

}  // namespace

// --- mapping kernel entities to components ---------------------------------------------------

bool gml_GeometricModel::HasVirtualComps() const { return m_Integrator && m_Integrator->HasVirtualComps(); }

// Filter between kernel results and component lists. Without virtual components everything is
// appended as it comes. With them, soft virtual topology is dropped and a virtual component is
// appended once, since several entities can point back to it: three faces merged into one virtual
// face give one entry.
void gml_GeometricModel::AppendFiltered(gml_GeometricComponent* component, CompList& list) const {
    if (!HasVirtualComps()) {
        list.append(component);
    } else if (!component->IsVirtual()) {
        if (!gml_IsSoftVirtTopo(component)) list.append(component);
    } else if (list.findFirst(component) == list.length()) {
        list.append(component);
    }
}

// Returns true when a non-null entity has no component; components dropped by AppendFiltered do
// not count as unmapped. The entity list is cleared here, so callers that still need its count
// must read it before the call.
bool gml_GeometricModel::MapEntities(cax_ENTITY_LIST& entities, CompList& list) const {
    bool unmapped = false;
    for (int i = 0; i < entities.count; ++i) {
        if (!entities.items[i]) continue;
        gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{entities.items[i]}, false);
        if (gc)
            AppendFiltered(gc, list);
        else
            unmapped = true;
    }
    cax_ClearEntityList(&entities);
    return unmapped;
}

// --- problem entities ------------------------------------------------------------------------

void gml_GeometricModel::ShowUnfacetableFaces() const {
    for (int i = 0; i < m_Faces.length(); ++i) GetFace(i + 1)->GetInteriorPoint(true);
}

// True if list is not empty afterwards or if some problem entity has no component, so a problem
// that cannot be listed is still reported. Entries already in list count as well, so the answer is
// about this check only when the list starts empty.
bool gml_GeometricModel::GetInvalidEntityList(CompList& list, bool readLog, int level, bool centroids) const {
    if (!m_Body.body) return false;
    cax_ClearError();
    // The method is const while the kernel takes a plain cax_BODY pointer, so the handle is copied
    // to a local. The other queries do the same.
    cax_BODY body = m_Body;
    cax_ENTITY_LIST problems{nullptr, 0};
    int done = 0;
    cax_Body_CheckBodyGetList(&body, &problems, readLog ? 1 : 0, level, HasVirtualComps() ? 1 : 0, &done);
    if (done == 0) {
        try {
            ThrowOnCheckError(KernelError(), "Failed during checking the validity of the model.");
        } catch (...) {
            // A throw skips MapEntities, which otherwise clears the list, so it is cleared here
            // before the exception goes on. With any other error the method continues with the
            // entities collected so far.
            cax_ClearEntityList(&problems);
            throw;
        }
    }
    if (readLog) {
        ShowKernelCheckLog(kCheckLog);
        if (typ_DebugFlags::GetDebugFlags(814) > 1) cax_SimpleWrite("checkbody", &body);
    }
    const bool unmapped = MapEntities(problems, list);
    if (centroids) ShowUnfacetableFaces();
    return list.length() > 0 || unmapped;
}

void gml_GeometricModel::ShowKernelCheckLog(const char* path) {
    // A null path or a log that cannot be opened shows nothing and raises no error.
    if (!path) return;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return;
    // fgets delivers at most 79 characters at a time: a line of 100 characters is shown as pieces
    // of 79 and 21, and the search for "Error" looks at each piece alone.
    char piece[80];
    while (std::fgets(piece, sizeof piece, file)) {
        std::string line(piece);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        // A line naming the entity before its error is shown from the error on.
        const std::size_t error = line.find("Error");
        // "entid 12 Error: gap" is shown as "Error: gap"; a line without "entid" is shown whole.
        if (error != std::string::npos && line.find("entid") != std::string::npos) line.erase(0, error);
        cmdC_WIP::Get().Verbose(atr_String(line));
    }
    std::fclose(file);
}

void gml_GeometricModel::GetTolerantEntityList(CompList& list) const {
    cax_BODY body = m_Body;
    cax_ENTITY_LIST entities{nullptr, 0};
    cax_Body_GetTolerantEntityList(&body, &entities);
    MapEntities(entities, list);
}

void gml_GeometricModel::GetTolerantToValueEntityList(double value, CompList& list) const {
    cax_BODY body = m_Body;
    cax_ENTITY_LIST entities{nullptr, 0};
    cax_Body_GetTolerantToValueEntityList(&body, value, &entities, HasVirtualComps() ? 1 : 0);
    MapEntities(entities, list);
}

void gml_GeometricModel::GetFreeEdgeEntityList(CompList& list) const {
    cax_BODY body = m_Body;
    cax_ENTITY_LIST entities{nullptr, 0};
    cax_Body_GetFreeEdgeList(&body, &entities);
    MapEntities(entities, list);
}

// The length is asked of a coedge, so the walk goes over coedges and marks each listed edge to
// keep its other coedges out. If coedges 7 and 12 share a short edge 5, only 7 is considered for
// the list. An edge exactly as long as the limit is not short.
void gml_GeometricModel::GetShortEdgeEntityList(double length, CompList& list) const {
    omi_BlkBitVect seen;
    for (int c = 1; c <= m_Coedges.length(); ++c) {
        gml_CoedgeGI* coedge = GetCoedge(c);
        if (coedge->EdgeLength() >= length) continue;
        const int edge = CoedgeToEdge(static_cast<unsigned>(c));
        if (seen.Test(edge)) continue;
        seen.Set(edge);
        AppendFiltered(coedge, list);
    }
}

void gml_GeometricModel::GetMinAreaFaceEntityList(double area, CompList& list) const {
    // A face whose area equals the limit is listed, as the test is "not greater".
    for (int f = 1; f <= m_Faces.length(); ++f)
        if (!GetFace(f)->AreaGreaterThan(area)) list.append(GetFace(f));
}

// Lists the faces with at least one corner sharper than the given angle. The angle comes in
// radians, but the comparison and its tolerance work in degrees.
void gml_GeometricModel::GetMinAngleEdgeFaceList(double angle, CompList& list) const {
    constexpr double kDegrees = 57.29577951308232;
    const double tol = gsl_Util::GetTolerance(0);
    const double limit = angle * kDegrees;
    for (int f = 1; f <= m_Faces.length(); ++f) {
        gml_FaceGI* face = GetFace(f);
        int n = 0;
        gml_CoedgeGI** coedges = face->Coedges(n);
        for (int i = 0; i < n; ++i) {
            const gml_CoedgeGI* coedge = coedges[i];
            const gml_VertexGI* vertex = coedge ? coedge->StartVertex() : nullptr;
            if (!vertex) continue;
            const gml_CoedgeGI* previous = coedge->Previous();
            // The corner at a coedge's start lies between it and the coedge before it. With no
            // previous coedge the corner counts as 0, which is below any limit larger than the
            // tolerance.
            const double corner = previous ? gml_GetMaterialAngle(*vertex, *coedge, *previous, *face) * kDegrees : 0.0;
            const double below = corner - limit;
            // An angle of 0.5 gives a limit of about 28.65 degrees; a corner of 28 lies 0.65 below
            // it and counts if the tolerance is smaller than that.
            if (below < 0 && -below > tol) {
                list.append(face);
                // One sharp corner is enough. Leaving the loop keeps the face from being listed
                // again, and the coedge array is still freed below.
                break;
            }
        }
        if (n > 0) mem_Free(coedges);
    }
}

// --- counts and lists by topology ------------------------------------------------------------

int gml_GeometricModel::NumberOfLumps() const {
    cax_BODY body = m_Body;
    int n = 0;
    cax_Body_CountLumps(&body, &n);
    return n;
}

int gml_GeometricModel::NumberOfCellsInLump(int lump) const {
    // The kernel reads a number below 1 as the first lump: a number outside the lumps names none.
    if (!InRange(lump, NumberOfLumps())) return 0;
    cax_BODY body = m_Body;
    int n = 0;
    cax_Body_GetCellCountInLump(&body, lump, &n);
    return n;
}

int gml_GeometricModel::NumberOfSolidFaces() const {
    cax_BODY body = m_Body;
    cax_ENTITY_LIST faces{nullptr, 0};
    cax_Body_GetSolidFaces(&body, &faces);
    // Without virtual components the kernel's count is the answer. With them several kernel faces
    // can belong to one virtual face, so the mapped components are counted: six solid faces, two
    // of them under one virtual face, give 5.
    if (!HasVirtualComps()) {
        const int n = faces.count;
        cax_ClearEntityList(&faces);
        return n;
    }
    CompList mapped;
    MapEntities(faces, mapped);
    return mapped.length();
}

namespace {
// The entities of one of the body's lists, with the array's room raised by their number first.
using BodyListFn = int (*)(cax_BODY*, cax_ENTITY_LIST*);
// The caller hands the returned list on to MapEntities, which clears it. The reserved room is an
// upper bound, because the filter there can drop entries.
cax_ENTITY_LIST BodyList(cax_BODY body, BodyListFn fill, gml_GeometricModel::CompList& room) {
    cax_ENTITY_LIST entities{nullptr, 0};
    fill(&body, &entities);
    room.reserve(room.length() + entities.count);
    return entities;
}
}  // namespace

void gml_GeometricModel::GetShellFaces(CompList& list) const {
    cax_ENTITY_LIST entities = BodyList(m_Body, cax_Body_GetShellFaces, list);
    MapEntities(entities, list);
}

void gml_GeometricModel::GetShellEdges(CompList& list) const {
    cax_ENTITY_LIST entities = BodyList(m_Body, cax_Body_GetEdgesOnShells, list);
    MapEntities(entities, list);
}

void gml_GeometricModel::GetWireCoedges(CompList& list) const {
    cax_ENTITY_LIST entities = BodyList(m_Body, cax_Body_GetWireCoedges, list);
    MapEntities(entities, list);
}

namespace {
using Lister = void (gml_GeometricModel::*)(gml_GeometricModel::CompList&) const;
// Counts by building the whole list, so the number agrees with what the lister gives, virtual
// components included. Each call costs a full listing.
int CountOf(const gml_GeometricModel& model, Lister lister) {
    gml_GeometricModel::CompList list;
    (model.*lister)(list);
    return list.length();
}
}  // namespace

int gml_GeometricModel::NumberOfShellFaces() const { return CountOf(*this, &gml_GeometricModel::GetShellFaces); }

int gml_GeometricModel::NumberOfWireEdges() const { return CountOf(*this, &gml_GeometricModel::GetWireCoedges); }

// Takes one coedge per kernel edge and skips edges without a coedge or component. The result is
// the length of the whole list, so entries present before the call are counted too.
int gml_GeometricModel::GetEdgeCoedges(CompList& list) const {
    cax_BODY body = m_Body;
    cax_ENTITY_LIST edges{nullptr, 0};
    cax_Body_GetEdgeList(&body, &edges);
    for (int i = 0; i < edges.count; ++i) {
        cax_EDGE edge = CaxEdgeFromEntity(edges.items[i]);
        cax_COEDGE coedge{nullptr};
        if (!edge.edge || cax_Edge_GetCoedge(&edge, &coedge) != 0 || !coedge.coedge) continue;
        if (gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(CaxEntity(coedge), false))
            AppendFiltered(gc, list);
    }
    cax_ClearEntityList(&edges);
    return list.length();
}

namespace {
bool IsAttachment(const gml_GeometricComponent* gc) { return gml_IsAttachmentPt(gc) || gml_IsAttachmentLine(gc); }

// Appends the model's wire coedges for which the test holds.
void AppendWireCoedgesWhere(const gml_GeometricModel& model, gml_GeometricModel::CompList& list,
                            bool (*test)(const gml_GeometricComponent*)) {
    // Attachments are sought among the wire coedges only, and GetWireCoedges has already applied
    // the filter for virtual topology.
    gml_GeometricModel::CompList wires;
    model.GetWireCoedges(wires);
    for (int i = 0; i < wires.length(); ++i)
        if (test(wires.at(i))) list.append(wires.at(i));
}
}  // namespace

void gml_GeometricModel::GetAttachmentPts(CompList& list) const { AppendWireCoedgesWhere(*this, list, gml_IsAttachmentPt); }

void gml_GeometricModel::GetAttachmentLines(CompList& list) const {
    AppendWireCoedgesWhere(*this, list, gml_IsAttachmentLine);
}

void gml_GeometricModel::GetAllAttachments(CompList& list) const { AppendWireCoedgesWhere(*this, list, IsAttachment); }

int gml_GeometricModel::NmrAttachmentPts() const { return CountOf(*this, &gml_GeometricModel::GetAttachmentPts); }

int gml_GeometricModel::NmrAttachmentLines() const { return CountOf(*this, &gml_GeometricModel::GetAttachmentLines); }

int gml_GeometricModel::NmrAttachments() const { return CountOf(*this, &gml_GeometricModel::GetAllAttachments); }

void gml_GeometricModel::GetTopoInfo(const omi_BlkBitVect*& wireEdges, const omi_BlkBitVect*& shellEdges,
                                     const omi_BlkBitVect*& solidEdges, const omi_BlkBitVect*& shellFaces,
                                     const omi_BlkBitVect*& otherFaces, const omi_BlkBitVect*& vertices,
                                     const omi_BlkBitVect*& cells) const {
    // The caller gets pointers to the model's own sets, not copies: they must not outlive the
    // model, and they show later changes to it.
    wireEdges = &m_WireEdges;
    shellEdges = &m_ShellEdges;
    solidEdges = &m_SolidEdges;
    shellFaces = &m_ShellFaces;
    otherFaces = &m_OtherFaces;
    vertices = &m_AllVertices;
    cells = &m_AllCells;
}

bool gml_GeometricModel::EdgeVertices(unsigned edge, omi_BlkBitVect& vertices) const {
    // Both ends are collected before a bit is set, so a failure leaves the set as it was. An edge
    // with the same vertex at both ends sets one bit.
    omu_Varray<int> ends;
    if (!EdgeVertices(edge, ends)) return false;
    for (int i = 0; i < ends.length(); ++i) vertices.Set(ends.at(i));
    return true;
}

bool gml_GeometricModel::EdgeVertices(unsigned edge, omu_Varray<int>& vertices) const {
    const gml_CoedgeGI* coedge = GetCoedge(EdgeToCoedge(edge));
    if (!coedge) return false;
    const gml_VertexGI* start = coedge->StartVertex();
    const gml_VertexGI* end = coedge->EndVertex();
    // Tested before the first append, so the caller does not receive one end alone. An edge with
    // the same vertex at both ends yields its number twice.
    if (!start || !end) return false;
    vertices.append(start->GetGCIndex());
    vertices.append(end->GetGCIndex());
    return true;
}

bool gml_GeometricModel::FaceEdges(unsigned face, omu_Varray<int>& edges) const {
    // InRange takes a long long, so a huge unsigned number does not wrap to a negative index. With
    // 6 faces, 6 stays 6, while 7 and 4000000000 become 0, which is no valid face number.
    const gml_FaceGI* f = GetFace(InRange(face, m_Faces.length()));
    if (!f) return false;
    int n = 0;
    gml_CoedgeGI** coedges = f->Coedges(n);
    // An edge that two coedges of the face run along is appended twice.
    for (int i = 0; i < n; ++i)
        if (coedges[i]) edges.append(CoedgeToEdge(static_cast<unsigned>(coedges[i]->GetGCIndex())));
    mem_Free(coedges);
    return true;
}

bool gml_GeometricModel::CellFaces(unsigned cell, omu_Varray<int>& faces) const {
    const gml_CellGI* c = GetCell(InRange(cell, m_Cells.length()));
    if (!c) return false;
    int n = 0;
    gml_FaceGI** list = c->Faces(n);
    for (int i = 0; i < n; ++i)
        if (list[i]) faces.append(list[i]->GetGCIndex());
    mem_Free(list);
    return true;
}

// --- checks, selection, relations, measures --------------------------------------------------

bool gml_GeometricModel::CheckModel(bool withList, int level, bool centroids) const {
    // False stands for a missing body as well as for a check that did not pass. Out of memory and
    // a body too broken to check arrive as exceptions instead.
    if (!m_Body.body) return false;
    if (centroids) ShowUnfacetableFaces();
    cax_ClearError();
    cax_BODY body = m_Body;
    int done = 0;
    int error = 0;
    if (withList) {
        cax_ENTITY_LIST problems{nullptr, 0};
        cax_Body_CheckBodyGetList(&body, &problems, 1, level, HasVirtualComps() ? 1 : 0, &done);
        // The check's error is taken before the debug copy of the body is written.
        error = KernelError();
        ShowKernelCheckLog(kCheckLog);
        if (typ_DebugFlags::GetDebugFlags(814) > 1) cax_SimpleWrite("checkbody", &body);
        // Cleared before the possible throw below, so no try block is needed here, unlike in
        // GetInvalidEntityList.
        cax_ClearEntityList(&problems);
    } else {
        cax_Body_CheckBody(&body, 0, level, &done);
        error = KernelError();
    }
    if (done == 0) ThrowOnCheckError(error, "Failed during checking the model.");
    return done != 0;
}

void gml_GeometricModel::SelectByFeatAngle(int index, gml_CompType kind, double angle, bool first, bool second,
                                           CompList& list, const omu_Varray<cax_ENTITY>* stop) const {
    // The angle comes in degrees here, unlike in GetMinAngleEdgeFaceList, and goes to the kernel
    // in radians: 90 becomes about 1.5708.
    const double radians = angle * 3.141592653589793 / 180.0;
    cax_ENTITY_LIST stops = cax_CreateEntityList(stop ? stop->length() : 0);
    for (int i = 0; i < stops.count; ++i) stops.items[i] = stop->at(i).entity;
    cax_ENTITY_LIST selected{nullptr, 0};
    if (kind == FACE_TYPE) {
        if (const gml_FaceGI* face = GetFace(index)) {
            cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
            cax_Face_SelectFaceByFeatAngle(&f, radians, first ? 1 : 0, second ? 1 : 0, &selected, &stops);
        }
    } else if (kind == COEDGE_TYPE) {
        // For COEDGE_TYPE the index is an edge number. std::max keeps a negative one from turning
        // into a huge unsigned value: -1 is looked up as 0.
        if (const gml_CoedgeGI* coedge = GetCoedge(EdgeToCoedge(static_cast<unsigned>(std::max(index, 0))))) {
            cax_COEDGE c = CaxCoedgeFromEntity(coedge->CaxRepresentation().entity);
            cax_EDGE e{nullptr};
            if (cax_Coedge_GetEdge(&c, &e) == 0 && e.edge)
                cax_Edge_SelectEdgeByFeatAngle(&e, radians, &selected, &stops);
        }
    }
    // Another kind or a missing component leaves the selection empty, so nothing is appended.
    // MapEntities clears the selection, while the stop list has to be cleared here.
    MapEntities(selected, list);
    cax_ClearEntityList(&stops);
}

void gml_GeometricModel::SelectByCurvature(int index, gml_CompType kind, bool first, bool second,
                                           omi_BlkBitVect& faces) const {
    // Another kind, like a missing face, leaves the bit vector as it is.
    if (kind != FACE_TYPE) return;
    if (const gml_FaceGI* face = GetFace(index)) gml_GetConnectedFaces(face, first, second, 0.02, faces);
}

// Asks whether component index of kind bounds component boundIndex of boundKind. For COEDGE_TYPE
// both numbers are edge numbers, translated by edgeCoedge. Only a lower kind can bound a higher
// one, such as a vertex an edge or a face a cell; other pairings give false.
bool gml_GeometricModel::IsBoundingEntity(int index, gml_CompType kind, int boundIndex,
                                          gml_CompType boundKind) const {
    // The bounding functions answer false for a missing component.
    auto edgeCoedge = [&](int edge) { return edge > 0 ? GetCoedge(EdgeToCoedge(static_cast<unsigned>(edge))) : nullptr; };
    switch (boundKind) {
        case CELL_TYPE: {
            const gml_CellGI* cell = GetCell(boundIndex);
            if (!cell) return false;
            if (kind == FACE_TYPE) {
                const gml_FaceGI* face = GetFace(index);
                return face && gml_CoedgeBoundsCell(face->LoopFirstCoedge(1), cell);
            }
            if (kind == COEDGE_TYPE) return gml_CoedgeBoundsCell(edgeCoedge(index), cell);
            if (kind == VERTEX_TYPE) return gml_IsVertexInCell(GetVertex(index), cell);
            return false;
        }
        case FACE_TYPE: {
            const gml_FaceGI* face = GetFace(boundIndex);
            if (!face) return false;
            if (kind == COEDGE_TYPE) return gml_EdgeBoundFace(edgeCoedge(index), face);
            if (kind == VERTEX_TYPE) return gml_IsVertexInFace(face, GetVertex(index));
            return false;
        }
        case COEDGE_TYPE: {
            const gml_CoedgeGI* coedge = edgeCoedge(boundIndex);
            if (!coedge || kind != VERTEX_TYPE) return false;
            const gml_VertexGI* vertex = GetVertex(index);
            return vertex && (coedge->StartVertex() == vertex || coedge->EndVertex() == vertex);
        }
        default:
            return false;
    }
}

// The centroid, the inertia and values[0] are passed to the kernel and written back even when it
// reports failure, so their content counts only if the result is true. values may be null, and no
// element after the first is touched.
bool gml_GeometricModel::MassProps(double* values, gsl_Point& centroid, gsl_Matrix& inertia, double accuracy) const {
    cax_BODY body = m_Body;
    cax_Point c = GslToCax(centroid);
    cax_Transform t = GslToCax(inertia);
    double volume = values ? values[0] : 0.0;
    const int status = cax_Body_MassProps(&body, &c, &t, &volume, accuracy);
    if (values) values[0] = volume;
    centroid = CaxToGsl(c);
    inertia = CaxToGsl(t);
    return status == 0;
}

bool gml_GeometricModel::WriteAcis(const cow_String& path) const {
    cax_BODY body = m_Body;
    return cax_SimpleWrite(path.CStr(), &body) == 0;
}

// --- summary ---------------------------------------------------------------------------------

void gml_GeometricModel::Info(atr_String& text, cow_List<int>& counts) const {
    const int cells = m_Cells.length();
    const int solidFaces = NumberOfSolidFaces();
    const int shellFaces = NumberOfShellFaces();
    int wireEdges = NumberOfWireEdges();
    int edges = NumberOfEdges();
    int vertices = m_Vertices.length();
    const int points = NmrAttachmentPts();
    const int lines = NmrAttachmentLines();

    // Attachments are no ordinary topology.
    wireEdges -= points + lines;
    edges -= points + lines;
    // An attachment point accounts for one wire edge with one vertex, an attachment line for one
    // with two. With 5 wire edges, 10 vertices, one point and one line, 3 wire edges and 7
    // vertices remain.
    vertices -= points + 2 * lines;

    const char* kind = nullptr;
    // The kind is chosen from the reduced numbers, so attachments do not make a solid part mixed.
    // Solid faces with wires or shell faces are mixed, as are wires with shell faces; otherwise
    // the one sort present names the part.
    if (solidFaces > 0) {
        kind = (wireEdges > 0 || shellFaces > 0) ? "mixed dimensional part" : "solid part";
    } else if (wireEdges <= 0 && shellFaces <= 0) {
        // Vertices alone still make a "wire part". With none left, the return comes before counts
        // is cleared, and no bracketed detail is added.
        if (vertices == 0) {
            text += atr_String("part with no geometry");
            return;
        }
        kind = "wire part";
    } else if (wireEdges <= 0) {
        kind = "shell part";
    } else {
        kind = shellFaces > 0 ? "mixed dimensional part" : "wire part";
    }
    text += atr_String(kind);

    counts.Clear();
    // Readers of counts go by position, so the order matters. Zeros are kept here, although the
    // text leaves them out.
    for (int n : {cells, solidFaces, shellFaces, wireEdges, edges, vertices, points, lines}) counts.Append(n);

    std::string detail;
    auto item = [&](int n, const char* one, const char* many) {
        // One cell, 6 solid faces, 12 edges and 8 vertices give "1 cell, 6 solid faces, 12 edges,
        // 8 vertices"; the kinds with a count of 0 leave no trace.
        if (n == 0) return;
        if (!detail.empty() && detail.back() != ' ') detail += ", ";
        detail += std::to_string(n);
        detail += ' ';
        detail += n == 1 ? one : many;
    };
    item(cells, "cell", "cells");
    item(solidFaces, "solid face", "solid faces");
    item(shellFaces, "shell face", "shell faces");
    item(wireEdges, "wire edge", "wire edges");
    // Wire edges are already named above, so only the rest is added: 15 edges with 3 wire edges
    // give "3 wire edges, 12 other edges". Without wire edges they are plain "edges", and if all
    // are wire edges nothing is added.
    if (edges > 0 && wireEdges < edges) {
        if (wireEdges > 0)
            item(edges - wireEdges, "other edge", "other edges");
        else
            item(edges, "edge", "edges");
    }
    item(vertices, "vertex", "vertices");
    item(points, "attachment point", "attachment points");
    item(lines, "attachment line", "attachment lines");
    text += atr_String("(" + detail + ")");
}
