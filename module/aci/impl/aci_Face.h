#pragma once
// Topological services of the kernel layer on one face: its loops, coedges and vertices, the
// coedge of an edge that lies on it, the coedges two faces share, its sense, sides and
// containment, the 3-D cells on either side of it, and the copy of a face into a body of its
// own.
//
// Terms: a point loop is a loop whose first coedge starts and ends at one vertex and whose edge
// carries no curve (the apex of a cone, the pole of a sphere); every other coedge is
// curve-bearing. A sheet face is double-sided with containment outside, an internal face
// double-sided with containment inside, a boundary face single-sided. Loop indices are 1-based.
//
// Where an operation hands a topological entity to the flat interface it returns the entity's
// interface object (the one of its back-pointer attribute; null when it has none). Apart from
// the outside-loop test and the copy, every operation reads the topology in the caller's frame.

class ENTITY;
class ENTITY_LIST;
class BODY;
class FACE;
class LOOP;
class COEDGE;
class CELL3D;

class aci_Face {
public:
    // --- loops and coedges
    static int CountLoops(const FACE* face);
    // 0 without loops; 1 for one loop (no kernel call); else the index of the first loop the
    // kernel calls external (each test in its own call frame; a failed test counts as not
    // external), 0 when none is.
    static int GetOutsideLoopIndex(const FACE* face);
    // The n-th loop (n <= 1: the first); null past the last loop.
    static LOOP* GetNthLoop(const FACE* face, int n);
    // Interface object of the first coedge of the n-th loop; null past the last loop or for a
    // point loop.
    static void* GetLoop(const FACE* face, int n);
    // Interface object of the vertex of the n-th loop when it is a point loop, else null.
    static void* GetLoopVertex(const FACE* face, int n);
    // Appends every curve-bearing coedge, loop by loop from each loop's first coedge (each once).
    static void GetCoedges(const FACE* face, ENTITY_LIST& list);
    // Appends the first coedge met of every curve-bearing edge.
    static void GetCoedgesUnique(const FACE* face, ENTITY_LIST& list);
    // Appends the start vertex of every curve-bearing coedge and the vertex of every point loop.
    static void GetVertices(const FACE* face, ENTITY_LIST& list);
    // The coedge of the coedge's partner ring (starting with the coedge itself) whose loop is on
    // the face, as an interface object; null for a wire coedge or when none is.
    static void* GetPartnerCoedge(const FACE* face, const COEDGE* coedge);
    // The coedges of face a whose partner rings reach face b, in loop and coedge order. None:
    // count 0, false, the array untouched. Else a new array (application allocator, owned by
    // the caller) of their interface objects.
    static bool InBetween(const FACE* a, const FACE* b, int* count, void*** array);
    // Whether a coedge of the face's list (GetCoedges) is a tolerant coedge.
    static bool HasTolerantCoedges(const FACE* face);

    // --- sense, sides, containment
    static int GetSense(const FACE* face);   // 1 for a forward face, else 0
    static void GetSides(const FACE* face, int* sides, int* containment);
    static bool IsSolidOutside(const FACE* face);   // single-sided
    static bool IsSolidInside(const FACE* face);    // internal face
    static bool IsShell(const FACE* face);          // sheet face (null: false)

    // --- cells on either side
    // The 3-D cell in front of (behind) the face: null without message for a face that has no
    // cell on that side or no cell-face attribute; null with a message in the current error for
    // a broken cell face.
    static CELL3D* FrontCell(const FACE* face);
    static CELL3D* BackCell(const FACE* face);
    static bool HasBackCell(const FACE* face);    // only the back side bounds a valid cell
    static bool HasBothCells(const FACE* face);   // both sides do
    static bool HasNoCells(const FACE* face);     // neither side does, or no cell-face attribute
    // True unless the cell lies behind the face; false for a null cell or a face without
    // cell-face attribute.
    static bool IsNormalInwards(const CELL3D* cell, const FACE* face);

    // --- copy
    // A new body (one lump, one shell) holding a double-sided copy of the face (API bracket
    // without update); null, the kernel error stored, when the copy fails.
    static BODY* CopyToBody(FACE* face);
};

class aci_Entity {
public:
    // Whether some coedge of the entity (as the kernel lists them) has no partner.
    static bool HasFreeCoedges(ENTITY* entity);
};

// The valid 3-D cells on the two sides of the face (both set to null first): 0 only the front
// side has one, 1 only the back side, 2 both, -1 neither or no cell-face attribute.
int aci_GetFaceCellSides(const FACE* face, CELL3D** front, CELL3D** back);
