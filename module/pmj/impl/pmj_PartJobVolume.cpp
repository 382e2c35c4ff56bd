// The surface and volume stages of the part job: the faces' meshes joined into one surface and
// checked closed and turned outward (again on finer seeds where a face's seeds stand too far
// apart), and the tetrahedra the bridges make inside it, improved and checked to fill it, with
// the surface's share of the associated mesh built while they are made.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_AssociatedMesh.h"
#include "pmj/impl/pmj_CellVolumes.h"
#include "pmj/impl/pmj_FacesOnEachOther.h"
#include "pmj/impl/pmj_FilledSurface.h"
#include "pmj/impl/pmj_MeshRecords.h"
#include "pmj/impl/pmj_NodeWeld.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "pmj/impl/pmj_QuadFace.h"
#include "pmj/impl/pmj_SheetSides.h"
#include "pmj/impl/pmj_SurfaceSides.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/uti/uti_InterruptedException.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tet/impl/tet_CrossingCheck.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tet/impl/tet_Mesher.h"
#include "tet/impl/tet_SimulogMesher.h"

namespace {

// Two faces of one solid lying on each other leave the surface (DropTwinFaces), with the nodes
// inside them: no element stands on those, and the tetrahedra must not take them as points.
void DropFacesOnEachOther(gml_GeometricModel& model, SurfaceMesh& surface) {
    const std::map<int, std::set<int>> cells = CellsOfFaces(model);
    auto together = [&](int a, int b) {
        const auto x = cells.find(a), y = cells.find(b);
        return x != cells.end() && y != cells.end() && x->second == y->second;
    };
    const std::set<int> dropped =
        DropTwinFaces(surface.triangles, surface.faceOfTriangle, surface.quads, surface.faceOfQuad, together);
    if (!dropped.empty()) {
        std::string list;
        for (int f : dropped) list += (list.empty() ? "" : ", ") + std::to_string(f);
        surface.method += "; faces " + list + " lie on each other, their solid on both sides: left out";
        KeepUsedNodes(surface.xyz, surface.triangles, surface.quads);
    }
}

// A hole in a solid's surface this many element sizes round at most is the gap two faces leave
// at a tolerant vertex, far below any element: it is closed with a triangle.
constexpr double kTinyHoleOfElementSize = 1e-3;

// Where the faces' meshes meet: nodes a millionth of the part's size apart are one (a rounding of
// the model's vertices, far below any element), then faces lying on each other go; a solid's
// holes of three sides far smaller than an element are closed.
void JoinFaceMeshes(gml_GeometricModel& model, SurfaceMesh& surface, double elementSize, bool sheet) {
    const double size = surface.Diagonal();
    if (WeldNearNodes(surface.xyz, 1e-6 * size, surface.triangles, surface.faceOfTriangle, surface.quads,
                      surface.faceOfQuad) > 0)
        KeepUsedNodes(surface.xyz, surface.triangles, surface.quads);
    DropFacesOnEachOther(model, surface);
    if (sheet) return;
    const std::vector<int> closed = CloseTinyHoles(surface.xyz, kTinyHoleOfElementSize * elementSize, surface.triangles,
                                                   surface.faceOfTriangle, surface.quads, surface.faceOfQuad);
    if (closed.empty()) return;
    surface.method += "; " + std::to_string(closed.size()) + (closed.size() > 1 ? " holes" : " hole") +
                      " of three sides far below the element size (a gap at a tolerant vertex) closed with a triangle on " +
                      FaceList(std::set<int>(closed.begin(), closed.end()));
}

}  // namespace

SurfaceMesh PartJob::MeshSurface(SurfaceMesher& mesher, double elementSize) {
    SurfaceMesh surface = mesher.Mesh(*m->model, elementSize);
    JoinFaceMeshes(*m->model, surface, elementSize, m->sheet);
    if (surface.Triangles() + surface.Quads() == 0) throw JobError("the surface mesh has no elements");
    if (!m->sheet) {
        if (const int parted = PartFacesOnEachOther(*m->model, surface); parted > 0)
            surface.method += "; " + std::to_string(parted) + (parted > 1 ? " sides" : " side") +
                              " inside two faces at once split onto the face that parts from the other";
    }
    if (m->sheet) {
        CheckSheetMesh(*m->model, surface);
        return surface;
    }
    // Several cells: each cell's boundary closed on its own (a face two cells share is used by both).
    if (SolidCellCount(*m->model) > 1) {
        CellSurfaces(*m->model, surface, false);
        return surface;
    }
    // A closed surface: every side of the boundary the tetrahedra will see (the quads split) is
    // shared by exactly two triangles, or, where the part touches itself along a line, by four
    // of four faces (the tetrahedral bridges pair them round the line).
    std::vector<int> faceOf;
    SurfaceSides sides = CheckSurfaceSides(surface.BoundaryTriangles(&faceOf), faceOf);
    // A quad-dominant face whose triangle across a corner of its neighbour lies in the
    // neighbour's plane (a tube cut by a plane that touches it) and is the neighbour's element
    // there too: the two close a pocket of no volume. Meshed as triangles, the face keeps a node
    // inside that corner; the other faces stay as they are.
    if (!sides.openFaces.empty() && surface.Quads() > 0) {
        std::vector<int> pockets;
        for (int f : FacesOfPocketTriangles(surface.xyz, surface.triangles, surface.faceOfTriangle, surface.quads,
                                            surface.faceOfQuad))
            if (mesher.FaceQuads(f, true)) pockets.push_back(f);
        if (!pockets.empty()) {
            for (int f : pockets) mesher.SetFaceShape(f, 1);
            mesher.Reseeded(pockets);
            surface = mesher.Mesh(*m->model, elementSize);
            JoinFaceMeshes(*m->model, surface, elementSize, m->sheet);
            sides = CheckSurfaceSides(surface.BoundaryTriangles(&faceOf), faceOf);
        }
    }
    // Faces still open go another way (the other road, then finer inside) until the surface
    // closes or no way is left for them; the other faces keep their elements.
    while (!sides.openFaces.empty() &&
           mesher.MeshAgain(std::vector<int>(sides.openFaces.begin(), sides.openFaces.end()))) {
        surface = mesher.Mesh(*m->model, elementSize);
        JoinFaceMeshes(*m->model, surface, elementSize, m->sheet);
        PartFacesOnEachOther(*m->model, surface);
        sides = CheckSurfaceSides(surface.BoundaryTriangles(&faceOf), faceOf);
    }
    if (!sides.openFaces.empty())
        throw JobError("the surface mesh is not closed: element sides of " + FaceList(sides.openFaces) +
                       " are not shared by exactly two elements");
    // Each face's elements take the turn of its facets; where those stand the wrong side out,
    // the face runs its sides the same way as its neighbours, and the bridges refuse the
    // surface. The shell's faces agree across their edges: such a face is turned over.
    const std::set<int> against =
        FacesTurnedAgainstTheirNeighbours(surface.BoundaryTriangles(&faceOf), faceOf, surface.xyz);
    if (!against.empty()) {
        for (std::size_t t = 0; t < surface.faceOfTriangle.size(); ++t)
            if (against.count(surface.faceOfTriangle[t])) std::swap(surface.triangles[3 * t + 1], surface.triangles[3 * t + 2]);
        for (std::size_t q = 0; q < surface.faceOfQuad.size(); ++q)
            if (against.count(surface.faceOfQuad[q])) std::swap(surface.quads[4 * q + 1], surface.quads[4 * q + 3]);
        surface.method += "; " + FaceList(against) + " turned over to agree with " +
                          (against.size() > 1 ? "their" : "its") + " neighbours";
    }
    return surface;
}

// A face no road meshes may be refused for its edges' seeds alone: a fillet narrower than the
// spacing along it, its triangles spanning it from edge to edge, whose surface turns through a
// quarter turn or more across it, has the triangles' normals too far from the surface's at
// their corners wherever the seeds along it are far apart against its width, and no road may
// put a node inside it or on its edges. Its edges go to twice their elements, the faces on them
// meshed again (the others kept), up to FinerSeeds' cap; a face that still fails is reported
// with the reasons of the seeds it had, as a part whose faces all mesh keeps the seeds it had.
// Only the surface's first making goes so: the crossing mend meshes the faces it names another
// way first when one fails.
SurfaceMesh PartJob::MeshSurfaceOnFinerSeeds(SurfaceMesher& mesher, double elementSize) {
    std::unique_ptr<FaceFailure> first;
    for (;;) {
        try {
            return MeshSurface(mesher, elementSize);
        } catch (const FaceFailure& e) {
            if (!first) first = std::make_unique<FaceFailure>(e);
            std::set<int> faces;
            bool finer = false;
            for (const FaceRoadFailure& f : e.Failures()) {
                if (SeedsTooFarApartFor(f.reason)) finer = m->finerSeeds.FinerFace(*m->model, f.face, faces) > 0 || finer;
            }
            if (!finer) throw FaceFailure(*first);
            mesher.Reseeded(std::vector<int>(faces.begin(), faces.end()));
        }
    }
}

VolumeMesh PartJob::MeshVolume(const SurfaceMesh& surface, const std::string& which, double elementSize) {
    // The tetrahedra the surface check made of this same surface (MendCrossings).
    if (m->early) {
        const std::unique_ptr<Impl::EarlyVolume> early = std::move(m->early);
        if (early->mesher == which && early->elementSize == elementSize && early->xyz == surface.xyz &&
            early->triangles == surface.BoundaryTriangles())
            return std::move(early->volume);
    }
    // While the bridge's worker makes the tetrahedra this process would only wait: the store's
    // share of the associated mesh that waits on the surface alone is built then (on a machine
    // of two cores it costs no time of its own). Once for the whole surface, not each cell's.
    std::optional<tet_WhileMeshing> meanwhile;
    if (!m->fillingOneCell) {
        m->associationAhead.reset();
        meanwhile.emplace([this, &surface] { AssociateAhead(surface); });
    }
    gml_GeometricModel::CompList cells;
    if (m->model->GetSolidCells(cells) == 0)
        throw JobError("the part has no closed cell to fill with tetrahedra");
    // Several cells: each filled on its own boundary (cell_volumes.h).
    if (cells.length() > 1 && !m->fillingOneCell) {
        const std::vector<CellSurface> parts = CellSurfaces(*m->model, surface);
        m->fillingOneCell = true;
        try {
            VolumeMesh out = MeshEachCell(parts, surface, [&](const SurfaceMesh& s) { return MeshVolume(s, which, elementSize); });
            m->fillingOneCell = false;
            return out;
        } catch (...) {
            m->fillingOneCell = false;
            throw;
        }
    }
    // Quads go to the mesher split along their shorter diagonal: the tetrahedra's faces on the
    // boundary are those halves, so the volume conforms to the surface.
    std::vector<int> faceOf;
    const std::vector<int> triangles = surface.BoundaryTriangles(&faceOf);
    std::unique_ptr<gme_Mesh> boundary = MakeMesh(1u, surface.xyz, triangles, 3, "S3");
    // The bridges to try in turn: the one asked for, or both (GHS3D first) when none was.
    std::vector<std::string> order;
    if (which == "ghs" || which == "tgrid") order = {which};
    else order = {"ghs", "tgrid"};
    std::unique_ptr<tet_Mesher> mesher;
    VolumeMesh out;
    std::string failed;
    std::set<int> failedFaces;  // the faces of the boundary triangles a mesher named
    for (const std::string& name : order) {
        if (name == "ghs") mesher = std::make_unique<tet_SimulogMesher>();
        else mesher = std::make_unique<tet_FluentMesher>();
        out.mesher = name == "ghs" ? "GHS3D bridge" : "TGrid bridge";
        mesher->SetElementSize(elementSize);
        if (mesher->Generate(boundary.get(), true)) break;
        if (cmdC_WIP::Get().Interrupted()) uti_InterruptedException(2).Throw(__FILE__, __LINE__);
        failed += (failed.empty() ? "" : ", ") + out.mesher;
        int* triangles = nullptr;
        const int count = mesher->GetFailedBoundaryElements(triangles);
        for (int i = 0; i < count; ++i)
            if (triangles[i] >= 0 && triangles[i] < static_cast<int>(faceOf.size()))
                failedFaces.insert(faceOf[static_cast<std::size_t>(triangles[i])]);
        if (triangles) mem_Free(triangles);
        mesher.reset();
    }
    if (!mesher) {
        std::string faces;
        for (int f : failedFaces) faces += (faces.empty() ? "" : ", ") + std::to_string(f);
        // Bridges that name no triangle refused the surface as a whole: the kits' own check
        // says what is wrong with it, and where.
        if (faces.empty()) {
            const tet_CrossingCheck check = tet_CheckCrossings(std::vector<double>(surface.xyz.begin(), surface.xyz.end()), triangles);
            const std::string fault = check.outcome == tet_CrossingCheck::kNotChecked ? SurfaceFault(check, triangles, faceOf) : "";
            if (!fault.empty()) throw JobError("tetrahedral meshing of cell 1 failed (" + failed + "): " + fault);
        }
        throw JobError("tetrahedral meshing of cell 1 failed (" + failed + ")" +
                       (faces.empty() ? std::string()
                                      : std::string("; the surface fails at face") + (failedFaces.size() > 1 ? "s " : " ") +
                                            faces));
    }
    if (!failed.empty()) out.mesher += " (after the " + failed + " failed)";
    const int nodes = mesher->NumNodes(), tets = mesher->NumElems();
    if (nodes <= 0 || tets <= 0) throw JobError("tetrahedral meshing of cell 1 gave no elements");
    // The job holds one copy of the tetrahedra: the mesher's own arrays and the reading aids go
    // before the improver runs. The improver's few new tetrahedra fit the room kept here: grown
    // by doubling, the array would hold twice the mesh to the end of the job.
    boundary.reset();
    {
        std::vector<float> x(nodes), y(nodes), z(nodes);
        out.tets.reserve(4 * (static_cast<std::size_t>(tets) + static_cast<std::size_t>(tets) / 32 + 1024));
        out.tets.resize(4 * static_cast<std::size_t>(tets));
        std::vector<int*> rows(tets);
        for (int i = 0; i < tets; ++i) rows[i] = &out.tets[4 * static_cast<std::size_t>(i)];
        if (!mesher->GetNodeCoords(x.data(), y.data(), z.data()) || !mesher->GetConnectivity(rows.data()))
            throw JobError("the tetrahedra could not be read from the mesher");
        mesher.reset();
        out.xyz.reserve(3 * (static_cast<std::size_t>(nodes) + 1024));
        out.xyz.resize(3 * static_cast<std::size_t>(nodes));
        for (int i = 0; i < nodes; ++i) {
            out.xyz[3 * i] = x[i];
            out.xyz[3 * i + 1] = y[i];
            out.xyz[3 * i + 2] = z[i];
        }
    }
    // The mesher's own optimisation leaves a few poor tetrahedra; the improver flips them away,
    // moves their interior nodes, or splits their inner edges at new interior nodes (added after
    // the mesher's). The bridges give the surface's nodes first in its order, which stay put.
    const int fixed = surface.Nodes();
    if (nodes >= fixed && std::equal(surface.xyz.begin(), surface.xyz.end(), out.xyz.begin())) {
        const tet_MeshImprover::Report r = tet_MeshImprover().Improve(out.xyz, out.tets, fixed);
        out.improvedNodes = r.movedNodes;
        out.improverFlips = r.Flips();
        out.improverSplits = r.splits;
        out.worstBeforeImproving = r.worstBefore;
    }
    // More new tetrahedra than the room kept: the array is brought back to the mesh's size.
    if (out.tets.capacity() > out.tets.size() + out.tets.size() / 16 + 4096) out.tets.shrink_to_fit();
    if (out.xyz.capacity() > out.xyz.size() + out.xyz.size() / 16 + 4096) out.xyz.shrink_to_fit();
    for (int t = 0; t < out.Tets(); ++t) {
        const float* p[4];
        for (int k = 0; k < 4; ++k) p[k] = &out.xyz[3 * static_cast<std::size_t>(out.tets[4 * t + k])];
        double u[3], v[3], w[3];
        for (int c = 0; c < 3; ++c) {
            u[c] = p[1][c] - p[0][c];
            v[c] = p[2][c] - p[0][c];
            w[c] = p[3][c] - p[0][c];
        }
        out.volume += (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                       u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
    }
    // The tetrahedra's volume is the surface's only when they fill it and nothing else: a
    // bridge that filled a hollow the surface leaves out, or left a region empty, would store a
    // mesh whose counts and volumes do not agree with the part's.
    const SurfaceFill filled = CheckSurfaceFilled(surface.xyz, triangles, faceOf, out.xyz, out.tets);
    if (!filled.Filled()) throw JobError(filled.Describe());
    return out;
}

void PartJob::AssociateAhead(const SurfaceMesh& surface) {
    auto ahead = std::make_unique<Impl::AssociationAhead>();
    ahead->association = AssociateSurface(*m->model, surface);
    ahead->model = m->model.Get();
    ahead->xyz = surface.xyz;
    ahead->triangles = surface.triangles;
    ahead->faceOfTriangle = surface.faceOfTriangle;
    ahead->quads = surface.quads;
    ahead->faceOfQuad = surface.faceOfQuad;
    m->associationAhead = std::move(ahead);
}
