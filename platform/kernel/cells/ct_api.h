#pragma once
// The API of the cellular topology (cellular_topology.h). Cells are computed from a lump's faces
// (single-sided faces and internal faces, double-sided with both sides inside): every closed
// region of material they bound becomes a 3-D cell; every connected group of sheet faces
// (double-sided, both sides outside) becomes a 2-D cell. Open CASCADE builds the regions and
// classifies points; the entity model keeps the result.
//
// Every function runs in an API bracket: on failure the model is as before (a failed attachment
// leaves no cell attribute behind).
//
// Option "ct_validity_check" (default 1): when on, an attachment checks the cells it made
// (api_check_ct) and fails when they are not sound; the body operations switch it off while they
// attach cells to intermediate results.

#include <cstdio>
#include <memory>

#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"

// The kernel's point containment codes.
enum point_containment { point_unknown = 0, point_inside = 1, point_boundary = 2, point_outside = 3 };

// Attaches cells to every lump of the bodies (a body's lumps that already carry cells get them
// recomputed as api_ct_attach_cells does).
outcome api_ct_attach(ENTITY_LIST& bodies, AcisOptions* ao = nullptr);
outcome api_ct_attach(BODY* body, AcisOptions* ao = nullptr);

// Computes the cells of the lump. Existing valid cells whose faces still bound one region are
// kept as they are (with their attributes); invalid cells and cells matching no region are
// emptied (their cell shells go) and stay in the list, for the caller to remove; the new cells
// are appended and listed in new_cells when given. A lump without faces that bound material
// gets no 3-D cell (and no attribute when it had none and has no sheet faces).
outcome api_ct_attach_cells(LUMP* lump, ENTITY_LIST* new_cells = nullptr, AcisOptions* ao = nullptr);

// Every cell of every lump of the listed bodies (or lumps), in list order; invalid cells too.
outcome api_ct_get_all_cells(const ENTITY_LIST& ents, ENTITY_LIST& cells, AcisOptions* ao = nullptr);

// Classifies the position (world coordinates) against the 3-D cell.
outcome api_ct_point_in_cell(const SPAposition& pos, CELL3D* cell, point_containment& cont,
                             AcisOptions* ao = nullptr);

// Mass properties of a 3-D cell (world coordinates, unit density). selector: 0 all, 1 volume
// only, 2 volume and centroid. The inertia tensor is taken about the root point; the principal
// moments and axes are those about the centroid. normal is accepted for the kernel's
// signature (the plane of a 2-D projection; not used for 3-D cells).
outcome api_ct_cell_mass_pr(CELL3D* cell, const SPAposition& root, const SPAunit_vector& normal, int selector,
                            double req_rel_accy, double& volume, SPAposition& centroid, SPAmatrix& inertia,
                            double principal_moments[3], SPAunit_vector principal_axes[3], double& est_rel_accy,
                            AcisOptions* ao = nullptr);

// Removes the material of the 3-D cell: a face shared with another 3-D cell becomes a
// single-sided face of that cell (reversed when the cell lay in front of it); a face that
// bounded no other 3-D cell is removed from the body. The cell goes from its lump's list; a lump
// left without faces goes from its body.
outcome api_ct_vacate_cell(CELL3D* cell, AcisOptions* ao = nullptr);

// Removes the cellular topology of the lump (or of every lump of a body): the cell attribute
// with its cells, and the cell-face attributes of its faces. The faces are not changed.
outcome api_ct_lose_cells(ENTITY* lump_or_body, AcisOptions* ao = nullptr);
// The same for every body or lump of the list.
outcome api_ct_remove(ENTITY_LIST& ents, AcisOptions* ao = nullptr);

// A new solid body bounded by copies of the 3-D cell's faces (no cells, no attributes).
outcome api_ct_copy_cell(CELL3D* cell, BODY*& body, AcisOptions* ao = nullptr);

// Checks the cellular topology of a body, lump or cell: links between cells, shells, cell faces
// and face attributes, face sidedness against the cells on each side, empty shells and cells,
// one cell attribute per lump, and a positive volume for every valid 3-D cell. The faulty cells
// (or, for a fault of the lump, the lump) are added to the list; a report line per fault is
// written to the file when given. The outcome fails only when the check itself cannot run.
outcome api_check_ct(ENTITY* ent, ENTITY_LIST* bad = nullptr, FILE* report = nullptr, AcisOptions* ao = nullptr);
// The same check, and the 3-D cells it measured with a positive volume (of the cell asked about,
// or of the body's or lump's cells): a caller that tells cells by their volume's sign need not
// measure those again.
outcome api_check_ct_volumes(ENTITY* ent, ENTITY_LIST* bad, ENTITY_LIST* positive, FILE* report = nullptr);

// --- helpers on the model (no bracket; the caller's bracket must be open for the edits)
// The 3-D cells of a lump in list order.
void ct_lump_cells(LUMP* lump, ENTITY_LIST& cells);
// The faces of a 3-D cell, shells and cell faces in list order.
void ct_cell_faces(CELL3D* cell, ENTITY_LIST& faces);
// Whether a lump of the body carries cells.
bool ct_body_has_cells(BODY* body);
// The faces of a body's cells as they stand, noted before an operation changes some of them:
// the refresh after it then finds regions again only round the cells whose faces changed, or
// that a new face meets, and keeps every other cell as it is.
class ct_noted_faces {
public:
    explicit ct_noted_faces(BODY* body);
    ~ct_noted_faces();
    ct_noted_faces(const ct_noted_faces&) = delete;
    ct_noted_faces& operator=(const ct_noted_faces&) = delete;
    struct prints;
    const prints& faces() const { return *prints_; }

private:
    std::unique_ptr<prints> prints_;
};
// The pieces of a body each of whose lumps is one region of material, closed shells of
// single-sided faces (the solids of a general fuse as the conversion makes them), noted before
// the twin faces two pieces share become one internal face: ct_attach_pieces then gives every
// piece its cell without finding the regions of material again, which for touching or
// overlapping solids is a second intersection of every face with every other.
class ct_noted_pieces {
public:
    explicit ct_noted_pieces(BODY* body);
    ~ct_noted_pieces();
    ct_noted_pieces(const ct_noted_pieces&) = delete;
    ct_noted_pieces& operator=(const ct_noted_pieces&) = delete;
    struct pieces;
    const pieces& noted() const { return *pieces_; }

private:
    std::unique_ptr<pieces> pieces_;
};
// Cells for every lump of the body from the noted pieces: a face gone as a twin is the face that
// took its place (on the same edges), seen from the other side. False, with nothing attached,
// when a lump of the noted body was not such a piece or a piece no longer maps onto one lump's
// faces: the caller then attaches the cells as api_ct_attach does. In the caller's bracket.
bool ct_attach_pieces(BODY* body, const ct_noted_pieces& noted);
// Makes the cells of the body's lumps fit their faces again after an operation changed them:
// regions keep the old cell that bounded most of their face sides (a cell cut in two gives a new
// cell that hears the split), cells left empty are removed from their lump's list and lost.
// With the faces noted before the operation, cells none of whose faces it changed or met stay as
// they were and regions are found only among the faces of the others.
void ct_refresh_cells(BODY* body, const ct_noted_faces* before = nullptr);
// Moves the cells of one lump into another's cell list (before the first lump goes).
void ct_move_cells(LUMP* from, LUMP* to);
