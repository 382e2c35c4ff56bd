/*
 * Meshes a part's solid cells one at a time and joins the results into a single volume mesh.
 * CellSurfaces cuts the part's surface mesh into a closed, outward-turned surface per cell with
 * node numbers of its own; MeshEachCell hands each to the caller's fill function and maps the
 * tetrahedra back to the part's numbers. The node list kept with each cell surface links the two
 * numberings. Cells count from 1 in the order the model lists them. A face between two cells is
 * copied into both, and its triangles must come back as faces of the tetrahedra on either side.
 */
#include "pmj/impl/pmj_CellVolumes.h"
#include "pmj/impl/pmj_SurfaceSides.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

// {3, 8} gives "faces 3, 8" and {3} gives "face 3"; the set keeps the numbers ascending and free
// of repeats.
std::string FaceList(const std::set<int>& faces) {
    std::string text;
    for (int f : faces) text += (text.empty() ? "" : ", ") + std::to_string(f);
    return std::string(faces.size() > 1 ? "faces " : "face ") + text;
}

namespace {

// The 1-based model numbers of the cell's faces.
std::set<int> FacesOfCell(gml_GeometricModel& model, const gml_CellGI& cell) {
    // The cell hands out face pointers, so the model's faces are indexed by pointer first. A face
    // the model does not list is left out.
    std::map<const gml_FaceGI*, int> number;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) number[model.GetFace(f)] = f;
    std::set<int> out;
    int count = 0;
    gml_FaceGI** faces = cell.Faces(count);
    for (int i = 0; i < count; ++i) {
        const auto found = number.find(faces[i]);
        if (found != number.end()) out.insert(found->second);
    }
    // The array is released here, after its faces have been turned into numbers.
    if (faces) mem_Free(faces);
    return out;
}

// Signed volume of the closed triangle surface (positive when its triangles turn outward).
double SignedVolume(const std::vector<float>& xyz, const std::vector<int>& triangles) {
    // Adds up one signed tetrahedron per triangle. The sum is a volume only for a closed surface,
    // so CellSurfaces calls this after it has refused open ones.
    double v = 0.0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        v += TetrahedronVolume(&xyz[3 * static_cast<std::size_t>(triangles[t])],
                               &xyz[3 * static_cast<std::size_t>(triangles[t + 1])],
                               &xyz[3 * static_cast<std::size_t>(triangles[t + 2])]);
    return v;
}

}  // namespace

int SolidCellCount(gml_GeometricModel& model) {
    gml_GeometricModel::CompList cells;
    return model.GetSolidCells(cells);
}

std::map<int, std::set<int>> CellsOfFaces(gml_GeometricModel& model) {
    gml_GeometricModel::CompList list;
    const int count = model.GetSolidCells(list);
    // A face between cells 1 and 2 maps to {1, 2}, a face of one cell to that cell alone; a face
    // of no solid cell has no entry.
    std::map<int, std::set<int>> out;
    for (int c = 0; c < count; ++c)
        for (int f : FacesOfCell(model, *static_cast<const gml_CellGI*>(list[c]))) out[f].insert(c + 1);
    return out;
}

// Gives one entry per cell in the model's order, or throws JobError at the first cell whose
// triangles are absent, do not close or cannot be turned to agree.
std::vector<CellSurface> CellSurfaces(gml_GeometricModel& model, const SurfaceMesh& surface, bool withVolumes) {
    gml_GeometricModel::CompList list;
    const int count = model.GetSolidCells(list);
    std::vector<int> faceOf;
    // faceOf runs parallel to the triangles: entry t is the face of the nodes at 3t, 3t + 1 and 3t
    // + 2.
    const std::vector<int> boundary = surface.BoundaryTriangles(&faceOf);
    std::vector<std::set<int>> faces(static_cast<std::size_t>(count));
    std::map<int, int> cellsOfFace;
    for (int c = 0; c < count; ++c) {
        faces[c] = FacesOfCell(model, *static_cast<const gml_CellGI*>(list[c]));
        // Counted over all cells before any surface is built, because a face of the first cell may
        // be shared with the last.
        for (int f : faces[c]) ++cellsOfFace[f];
    }
    std::vector<CellSurface> out;
    for (int c = 0; c < count; ++c) {
        CellSurface cs;
        cs.cell = c + 1;
        gsl_Point centroid;
        if (withVolumes) static_cast<const gml_CellGI*>(list[c])->GetMassProp(centroid, cs.volume, 1e-4);
        for (int f : faces[c])
            if (cellsOfFace[f] > 1) cs.shared.push_back(f);
        // The cell's triangles, each side with the triangles (and the direction they run it in).
        std::vector<int> tris, triFace;
        // A shared face's triangles are taken for each of its cells with the same winding. The
        // turning is therefore worked out per cell, as outward for one is inward for its
        // neighbour.
        for (std::size_t t = 0; t < faceOf.size(); ++t)
            if (faces[c].count(faceOf[t])) {
                tris.insert(tris.end(), {boundary[3 * t], boundary[3 * t + 1], boundary[3 * t + 2]});
                triFace.push_back(faceOf[t]);
            }
        if (tris.empty()) throw JobError("cell " + std::to_string(cs.cell) + " has no surface elements");
        const FaceTurns turned = TurnFacesOutward(tris, triFace, surface.xyz);
        if (!turned.open.empty())
            throw JobError("the surface mesh of cell " + std::to_string(cs.cell) + " is not closed: element sides of " +
                           FaceList(turned.open) + " are not shared by exactly two of its elements");
        const std::set<int>& bad = turned.bad;
        const std::map<int, int>& turn = turned.turn;
        if (!bad.empty())
            throw JobError("the surface mesh of cell " + std::to_string(cs.cell) + " cannot be turned outward at " +
                           FaceList(bad));
        // Nodes of the cell's own, the triangles turned, outward overall.
        std::map<int, int> local;
        for (std::size_t t = 0; t < triFace.size(); ++t) {
            int v[3] = {tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]};
            // Swapping two corners reverses the triangle, which brings its face into line with the
            // cell's other faces.
            if (turn.at(triFace[t]) < 0) std::swap(v[1], v[2]);
            for (int k : v) {
                // Local numbers are given in order of first use: triangles (12, 5, 9) and (9, 5,
                // 20) become (0, 1, 2) and (2, 1, 3), with cs.node holding 12, 5, 9, 20.
                auto [at, added] = local.emplace(k, static_cast<int>(cs.node.size()));
                if (added) {
                    cs.node.push_back(k);
                    for (int d = 0; d < 3; ++d) cs.surface.xyz.push_back(surface.xyz[3 * static_cast<std::size_t>(k) + d]);
                }
                cs.surface.triangles.push_back(at->second);
            }
            cs.surface.faceOfTriangle.push_back(triFace[t]);
        }
        // The faces agree with one another by now but may all point inward. A negative volume
        // shows that, and every triangle is then reversed.
        if (SignedVolume(cs.surface.xyz, cs.surface.triangles) < 0)
            for (std::size_t t = 0; t + 2 < cs.surface.triangles.size(); t += 3)
                std::swap(cs.surface.triangles[t + 1], cs.surface.triangles[t + 2]);
        cs.surface.method = surface.method;
        out.push_back(std::move(cs));
    }
    return out;
}

VolumeMesh MeshEachCell(const std::vector<CellSurface>& cells, const SurfaceMesh& surface,
                        const std::function<VolumeMesh(const SurfaceMesh&)>& fill) {
    VolumeMesh out;
    // The part's surface nodes come first and keep their numbers. With 100 of them, a first cell
    // that adds 20 inner nodes gets 100 to 119 and the next cell starts at 120.
    out.xyz = surface.xyz;
    for (const CellSurface& cs : cells) {
        VolumeMesh one;
        try {
            one = fill(cs.surface);
        } catch (const FaceFailure&) {
            // Caught ahead of JobError so that it reaches the caller unchanged, without the cell's
            // name put in front.
            throw;
        } catch (const JobError& e) {
            throw JobError("cell " + std::to_string(cs.cell) + " of " + std::to_string(cells.size()) + ": " + e.what());
        }
        if (out.mesher.empty()) out.mesher = one.mesher;
        else if (out.mesher.find(one.mesher) == std::string::npos) out.mesher += ", " + one.mesher;
        // The mesher keeps the boundary nodes; they are found again by their coordinates (the
        // same floats), the nodes inside the cell follow the part's.
        std::map<std::array<float, 3>, int> boundary;
        // The match is exact, so fill has to return the boundary coordinates unchanged; a node
        // that moved would be taken for a new one inside the cell.
        for (std::size_t i = 0; i < cs.node.size(); ++i)
            boundary[{cs.surface.xyz[3 * i], cs.surface.xyz[3 * i + 1], cs.surface.xyz[3 * i + 2]}] = cs.node[i];
        std::vector<int> global(static_cast<std::size_t>(one.Nodes()));
        for (int i = 0; i < one.Nodes(); ++i) {
            const std::array<float, 3> p = {one.xyz[3 * i], one.xyz[3 * i + 1], one.xyz[3 * i + 2]};
            const auto found = boundary.find(p);
            if (found != boundary.end()) {
                global[i] = found->second;
            } else {
                // The number is read before the coordinates are appended, so it is the index the
                // new node is about to take.
                global[i] = static_cast<int>(out.xyz.size() / 3);
                out.xyz.insert(out.xyz.end(), p.begin(), p.end());
            }
        }
        for (int v : one.tets) out.tets.push_back(global[static_cast<std::size_t>(v)]);
        out.volume += one.volume;
        out.improvedNodes += one.improvedNodes;
        out.improverFlips += one.improverFlips;
        out.improverSplits += one.improverSplits;
        out.worstBeforeImproving = std::min(out.worstBeforeImproving, one.worstBeforeImproving);
        CellFill fillFacts{cs.cell, one.Tets(), one.volume, cs.volume, static_cast<int>(cs.shared.size())};
        // The triangles of its shared faces that are faces of its tetrahedra: all of them when the
        // cells conform there.
        if (!cs.shared.empty()) {
            // Leaving out each corner in turn gives a tetrahedron's four faces. They are sorted so
            // that winding does not matter: (4, 9, 2, 7) without its first corner is stored as (2,
            // 7, 9).
            std::set<std::array<int, 3>> tetFaces;
            for (std::size_t t = 0; t + 4 <= one.tets.size(); t += 4)
                for (int skip = 0; skip < 4; ++skip) {
                    std::array<int, 3> f{};
                    int n = 0;
                    for (int k = 0; k < 4; ++k)
                        if (k != skip) f[n++] = global[static_cast<std::size_t>(one.tets[t + k])];
                    std::sort(f.begin(), f.end());
                    tetFaces.insert(f);
                }
            const std::set<int> shared(cs.shared.begin(), cs.shared.end());
            for (std::size_t t = 0; t < cs.surface.faceOfTriangle.size(); ++t) {
                if (!shared.count(cs.surface.faceOfTriangle[t])) continue;
                std::array<int, 3> f{};
                // Translated to the part's numbers and sorted, as the faces of the tetrahedra
                // were, or the two could not be compared.
                for (int k = 0; k < 3; ++k) f[k] = cs.node[static_cast<std::size_t>(cs.surface.triangles[3 * t + k])];
                std::sort(f.begin(), f.end());
                ++fillFacts.sharedTriangles;
                if (tetFaces.count(f)) ++fillFacts.conformingTriangles;
            }
        }
        // Both cells of a shared face are held to the same surface triangles, so when each passes,
        // their tetrahedra meet face to face there.
        if (fillFacts.conformingTriangles < fillFacts.sharedTriangles)
            throw JobError("cell " + std::to_string(cs.cell) + " of " + std::to_string(cells.size()) + ": " +
                           std::to_string(fillFacts.sharedTriangles - fillFacts.conformingTriangles) + " of the " +
                           std::to_string(fillFacts.sharedTriangles) +
                           " triangles of the faces it shares are not faces of its tetrahedra: the cells do not conform");
        out.cells.push_back(fillFacts);
    }
    return out;
}
