#pragma once
// Services of the kernel layer on one 3-D cell of the cellular topology: its faces, shells,
// coedges and vertices, the walk over the faces that bound it, point containment, box and mass
// properties. Shells are the cell's cell shells, counted from 1.

#include "cax/impl/cax_Types.h"

class CELL;
class CELL3D;
class CFACE;
class SUPERCELL;
class FACE;
class outcome;
class ENTITY_LIST;
class SPAbox;

class aci_Cell {
public:
    static int CountShells(const CELL3D* cell);
    // The walks take the kernel shell of the face of the n-th shell's first cell face (n <= 1:
    // the first shell) and go along its faces, keeping those whose cell faces put the cell behind
    // or in front of them. Count: 0 when there is no n-th shell or a face of the walk carries no
    // cell-face attribute.
    static int CountFacesInShell(const CELL3D* cell, int n);
    static FACE* GetFirstFaceInShell(const CELL3D* cell, int n);
    // The next face of the shell walk after the given one that bounds the cell; null for a sheet
    // face and at the end of the shell.
    static FACE* GetNextFaceInCell(const CELL3D* cell, const FACE* face);
    // The same as interface objects of the faces found (null when none or without one); the next
    // cell's variant takes the next 3-D cell of the lump's cell list and its first shell.
    static void* GetFirstFaceGCInShell(const CELL3D* cell, int n);
    static void* GetNextFaceGCInCell(const CELL3D* cell, const FACE* face);
    static void* GetNextCellFirstFaceGC(const CELL3D* cell);

    // Append to the list (each entity once): the faces of all cell faces of all shells; the
    // curve-bearing coedges of those faces; one coedge per edge (the first met); the start
    // vertices of their coedges in loop order.
    static void GetFaces(const CELL3D* cell, ENTITY_LIST& list);
    static void GetCoedges(const CELL3D* cell, ENTITY_LIST& list);
    static void GetCoedgesUnique(const CELL3D* cell, ENTITY_LIST& list);
    static void GetVertices(const CELL3D* cell, ENTITY_LIST& list);
    // The union of its faces' boxes in the body's own frame (no bracket).
    static SPAbox GetFaceBox(const CELL3D* cell);

    // Containment of a point (world coordinates): 0 inside, 2 on the boundary, 1 outside; 0 with
    // the error "failed to query point in cell - error" when the kernel query fails.
    static int EvalPoint(CELL3D* cell, const cax_Point& point);
    // The box the kernel keeps on the cell, else the union of its face boxes (modifying bracket
    // without update; the box is then kept); both corners moved by the body's transformation.
    // False with the zero box and "GetBBox: error from get_face_box" when no face box was had.
    static bool GetBBox(CELL3D* cell, cax_BBox* box);
    // Volume (written whenever the kernel answered), centroid and inertia tensor (rows 0 to 2 of
    // the transform, about the centre of the cell's box; written only for a volume of 0 or
    // more); the kernel error recorded and nothing written when the kernel fails.
    static bool GetMassProp(CELL3D* cell, double* volume, cax_Point* centroid, cax_Transform* inertia,
                            double accuracy);

    // --- taking the cellular topology apart (aci_CellEdit.cpp). Each edit runs in a bracket and
    // answers its result: a failure leaves the cells as they were.
    // Detaches every cell face of the cell from its face (with release the cell faces go and
    // the faces' sidedness is put right: a face that bounded the cell alone becomes a sheet face,
    // an internal face a single-sided face of the remaining cell), then removes the cell. A cell
    // that is not a 3-D cell: success, nothing changed.
    static outcome Delete3DCell(CELL* cell, bool release);
    // Clears the cell face from its face's cell-face attribute (and, with fix, mends the face's
    // sidedness); a cell face that is neither side of that attribute clears nothing.
    static outcome DetachCFace(CFACE* cface, bool fix);
    // Takes the cell out of its lump's cell list and loses it; the lump's supercell tree goes
    // (every remaining cell's supercell link cleared); a lump left without cells loses its cell
    // attribute.
    static outcome RemoveCell(CELL* cell);
    static void LoseSupercellTree(SUPERCELL* supercell);
    // Removes the cell faces of the face from the cell (at most two).
    static outcome RemoveFaceFromCell(FACE* face, CELL3D* cell);
    // Joins b into a across the face that bounds both: one cell whose shells hold both boundaries
    // without the face. Fails (nothing changed) when the face does not bound both.
    static outcome MergeCellsAcrossFace(FACE* face, CELL3D* a, CELL3D* b);
    // Removes the pair of cell faces of one 2-D cell (and the cell when none is left).
    static outcome Remove2DCellFaces(CFACE* first, CFACE* second);
    // The system's attributes of the 3-D cell removed, then the kernel's vacate; false without a
    // kernel call for any other cell.
    static bool Vacate(CELL* cell);
};

// The faces of every cell face of every shell of the cell, in list order (each once).
void aci_CellFaceList(const CELL3D* cell, ENTITY_LIST& list);
