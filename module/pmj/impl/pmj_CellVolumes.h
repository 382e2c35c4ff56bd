#pragma once
// Parts of several solid cells: solids in one file that do not touch, and partitioned parts
// (3-D cells sharing faces). Each cell is filled with tetrahedra of its own from the surface
// triangles of its faces; a face two cells share has one set of triangles, turned outward for
// each cell in turn, so the two cells' tetrahedra meet on the same triangles (conforming).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pmj/impl/pmj_PartJob.h"

class gml_GeometricModel;

// The boundary of one cell: its faces' triangles (quads split along their shorter diagonal)
// turned outward for the cell, on nodes of its own, and the part surface's node of each.
struct CellSurface {
    int cell = 0;           // 1-based, in the model's order of solid cells
    SurfaceMesh surface;
    std::vector<int> node;  // the part surface's node of each node of the cell's surface
    double volume = 0.0;    // the cell's own volume (the kernel's figure)
    std::vector<int> shared;  // the faces it shares with another cell
};

// The faces as the job's messages name them: "face 3", "faces 3, 5, 8".
std::string FaceList(const std::set<int>& faces);

// The number of solid cells of the model.
int SolidCellCount(gml_GeometricModel& model);

// The solid cells (1-based) each face of the model bounds; a face of none is left out.
std::map<int, std::set<int>> CellsOfFaces(gml_GeometricModel& model);

// The boundary of each solid cell of the model, from the part's surface mesh. Throws JobError
// naming the faces when a cell's boundary is not closed (a side not shared by exactly two of its
// triangles) or cannot be turned outward. Without withVolumes the cells' own volumes are left at
// 0: the check of a surface (meshed again round by round while its crossings are mended) needs
// none, and each is an integration over the cell's faces.
std::vector<CellSurface> CellSurfaces(gml_GeometricModel& model, const SurfaceMesh& surface, bool withVolumes = true);

// Fills each cell by `fill` and merges the cells' tetrahedra into one mesh on the part
// surface's nodes (the nodes inside a cell follow), with each cell's share. A cell that `fill`
// fails on ends the job naming the cell.
VolumeMesh MeshEachCell(const std::vector<CellSurface>& cells, const SurfaceMesh& surface,
                        const std::function<VolumeMesh(const SurfaceMesh&)>& fill);
