#pragma once
// Services of the kernel layer on one 3-D cell of the cellular topology: its faces, shells,
// coedges and vertices, the walk over the faces that bound it, point containment, box and mass
// properties. Shells are the cell's cell shells, counted from 1.

#include "cax/impl/cax_Types.h"

class CELL3D;
class FACE;
class ENTITY_LIST;

class aci_Cell {
public:
    static int CountShells(const CELL3D* cell);
    // Faces of the n-th shell whose cell faces put the cell in front of or behind them; 0 when
    // there is no n-th shell or one of its faces carries no cell-face attribute.
    static int CountFacesInShell(const CELL3D* cell, int n);
    static FACE* GetFirstFaceInShell(const CELL3D* cell, int n);
    // The face after the given one, in the cell's shell-by-shell order, that bounds the cell;
    // null at the end or when the face does not bound the cell.
    static FACE* GetNextFaceInCell(const CELL3D* cell, const FACE* face);

    // Append to the list (each entity once): the faces of all cell faces of all shells; the
    // coedges of those faces; one coedge per edge; the vertices.
    static void GetFaces(const CELL3D* cell, ENTITY_LIST& list);
    static void GetCoedges(const CELL3D* cell, ENTITY_LIST& list);
    static void GetCoedgesUnique(const CELL3D* cell, ENTITY_LIST& list);
    static void GetVertices(const CELL3D* cell, ENTITY_LIST& list);

    // Containment of a point (world coordinates): 0 inside, 2 on the boundary, 1 outside; 0 with
    // the error "failed to query point in cell - error" when the kernel query fails.
    static int EvalPoint(CELL3D* cell, const cax_Point& point);
    // The union of the boxes of its faces, in world coordinates (modifying bracket). False, box
    // untouched, on failure ("GetBBox: error from get_face_box").
    static bool GetBBox(CELL3D* cell, cax_BBox* box);
    // Volume, centroid and inertia tensor (rows 0 to 2 of the transform, about the centre of
    // the cell's box); nothing written when the kernel fails (its error recorded) or the volume
    // is negative.
    static bool GetMassProp(CELL3D* cell, double* volume, cax_Point* centroid, cax_Transform* inertia,
                            double accuracy);
};
