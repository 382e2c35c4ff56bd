// What the files of the cellular topology's API share (ct_api.cpp, ct_regions.cpp,
// ct_check.cpp): the attachment and refresh of cells, the cell as an engine solid, its mass
// properties and the check. Private to cells/: it pulls in Open CASCADE headers.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include <TopoDS_Solid.hxx>

#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/topology.h"

class occ_body_converter;

namespace ct_detail {

// A side of a face: the face and the sense a cell lies on it with.
struct side {
    FACE* face;
    REVBIT sense;
    bool operator<(const side& o) const {
        return face != o.face ? std::less<FACE*>()(face, o.face) : sense < o.sense;
    }
    bool operator==(const side& o) const { return face == o.face && sense == o.sense; }
};
struct side_hash {
    std::size_t operator()(const side& s) const { return std::hash<const void*>()(s.face) * 2 + (s.sense == REVERSED); }
};
typedef std::vector<std::vector<side>> region;   // shells of sides

// The regions of material the faces (of the lump, which faults name) bound, as the engine's
// volume maker finds them: every closed region in front of no single-sided face (see
// ct_volume.cpp: the faces are intersected with each other only when those they close along
// their shared edges leave a face side unbounded).
std::vector<region> volume_regions(const std::vector<FACE*>& faces, LUMP* lump);

// What a lump's cells come to after an operation changed some of its faces: the cells kept as
// they are and the regions found afresh round the others.
struct lump_refit {
    std::vector<CELL3D*> kept;
    std::vector<region> regions;
};

inline bool is_internal(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE; }
inline bool is_sheet(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() != BOTH_INSIDE; }

// Cells for the lump from its faces (regions of material and groups of sheet faces); new_cells
// gets the cells made. With the regions given (known from how the faces were made), they are
// the lump's regions of material, not found again.
void attach_cells(LUMP* lump, ENTITY_LIST* new_cells, const std::vector<region>* given = nullptr);

// The sides of a closed shell of single-sided faces turned one way, in the order the volume
// maker gathers them; empty for any other shell.
std::vector<side> closed_shell_sides(SHELL* shell);

// The cells of every lump of the body fitted to its faces again (see ct_regions.cpp); with the
// faces noted before the operation, only round the cells whose faces it changed.
void refresh_cells(BODY* body, const ct_noted_faces* before = nullptr);

// The lump's cells after the operation that followed the noting (see ct_refit.cpp); false when
// the lump must be fitted whole.
bool refit_locally(LUMP* lump, const ct_noted_faces& before, lump_refit& out);

// The cell as an engine solid of its faces (world coordinates).
TopoDS_Solid cell_solid(CELL3D* cell, occ_body_converter& conv);

// A live 3-D cell with at least one shell, or a kernel error.
void check_cell3d(CELL3D* cell);

struct cell_props {
    double volume = 0.0;
    SPAposition centroid;
    SPAmatrix inertia_c;   // about the centroid
    double moments[3] = {0, 0, 0};
    SPAunit_vector axes[3] = {SPAunit_vector(1, 0, 0), SPAunit_vector(0, 1, 0), SPAunit_vector(0, 0, 1)};
    double accy = -1.0;
};

// The mass properties of the cell, to the requested relative accuracy.
cell_props props_of(CELL3D* cell, double req);

// The faults of the lump's cells (added to bad, written to report); skip_emptied: cells left
// without faces are no fault. positive, when given, takes the 3-D cells measured with a positive
// volume.
int check_lump(LUMP* lump, ENTITY_LIST* bad, FILE* report, bool skip_emptied = false,
               ENTITY_LIST* positive = nullptr);

}  // namespace ct_detail
