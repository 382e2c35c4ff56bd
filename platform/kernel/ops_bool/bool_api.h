#pragma once
// Booleans and body combination on the entity model, computed by Open CASCADE through the
// conversion module (occ_convert.h). Every function runs in an API bracket: on failure it returns
// a failed outcome and leaves every body as it was.
//
// api_boolean: the result goes into the blank; the tool is consumed (deleted) unless the keep
// flag names it. Untouched faces, edges and vertices of the blank keep their entities and
// attributes; split pieces pass attributes on by split events; pieces that came from the tool
// are new entities whose attributes the tool's hear copy_owner for.

#include <vector>

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

// Boolean types. The non-regularised forms keep what the regularised ones would drop: a
// non-regularised union keeps the faces where the two bodies met inside the result as internal
// (double-sided, both sides inside) faces of one lump. SPLIT cuts the blank with the tool (a
// sheet or a solid's faces) and keeps every piece as its own lump. Both enumerations have int as
// their underlying type so that any value a caller passes (from a script or the flat interface)
// can be checked and refused.
enum BOOL_TYPE : int {
    UNION = 0,
    INTERSECTION = 1,
    SUBTRACTION = 2,
    NONREG_UNION = 3,
    NONREG_INTERSECTION = 4,
    NONREG_SUBTRACTION = 5,
    SPLIT = 6
};

namespace kernel_err {
// A regular Boolean (UNION, INTERSECTION, SUBTRACTION of bodies that are not wires) whose result
// has faults the body check finds and its operands did not have: it failed and was rolled back.
// (In the error table of kernel_base.cpp.)
constexpr err_mess_type BOOL_BAD_RESULT = 5005;
}  // namespace kernel_err

// Which argument survives a Boolean unchanged (the result then goes into a new body).
enum NDBOOL_KEEP : int { NDBOOL_KEEP_NEITHER = 0, NDBOOL_KEEP_BLANK = 1, NDBOOL_KEEP_TOOL = 2, NDBOOL_KEEP_BOTH = 3 };

// A regular Boolean checks its result (the body check) unless the option "bool_check_result" is
// 0: faults the operands did not have (placed where no fault of theirs was) fail it with
// BOOL_BAD_RESULT and leave both bodies as they were.
// Tool and blank must be different live bodies. With a keep flag that names the blank the
// result is a new body in result_body (the blank is untouched); otherwise result_body is the
// blank. Two wire bodies are united as wires (api_unite_wires); other Booleans of wire bodies
// are not supported.
outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, BODY*& result_body,
                    AcisOptions* ao = nullptr);
outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep = NDBOOL_KEEP_NEITHER,
                    AcisOptions* ao = nullptr);
outcome api_unite(BODY* tool, BODY* blank, AcisOptions* ao = nullptr);
// The non-regularised union of every body of the list into the first, the others consumed, with
// cells attached: one lump of cells where they meet, as NONREG_UNION of each in turn and
// api_ct_attach give, made in one general fuse of them all when each is a solid or sheet
// without cells (a cell for every piece of the fuse, the faces as it split them). On failure
// every body is as it was.
outcome api_nonreg_unite_all(const std::vector<BODY*>& bodies, AcisOptions* ao = nullptr);
outcome api_subtract(BODY* tool, BODY* blank, AcisOptions* ao = nullptr);
outcome api_intersect(BODY* tool, BODY* blank, AcisOptions* ao = nullptr);

// Imprints the curves where the two bodies' faces meet onto the faces of both (faces are split,
// nothing is removed). Bodies that do not meet are left unchanged (success).
outcome api_imprint(BODY* tool, BODY* blank, AcisOptions* ao = nullptr);

// The curves where the tool's and the blank's faces meet, as a new wire body (null when they do
// not meet); both bodies are unchanged. The normal (of a planar tool) is accepted and not needed.
outcome api_slice(BODY* tool, BODY* blank, const SPAunit_vector& normal, BODY*& graph, AcisOptions* ao = nullptr);
outcome api_slice(BODY* tool, BODY* blank, BODY*& graph, AcisOptions* ao = nullptr);

// The selective (staged) Boolean: start with the two bodies, intersect chosen face pairs, take
// the intersection graph and imprint it onto the blank's faces.
outcome api_boolean_start(BODY* tool, BODY* blank, AcisOptions* ao = nullptr);
// Intersects tool_faces[i] with blank_faces[i] for every i (the faces of the bodies given to
// api_boolean_start).
outcome api_selectively_intersect(int num_pairs, FACE* tool_faces[], FACE* blank_faces[], AcisOptions* ao = nullptr);
// Ends the first phase: the intersection graph as a wire body (null when nothing met). Must
// run inside an API bracket; raises a kernel error without a started Boolean. Each graph coedge
// carries an intersection record (ATTRIB_INTCOED) for each of its ends that lies on a loop
// coedge of a blank face that was met: that face, that coedge, and flag 1 when the graph edge
// runs along the coedge, 0 when it only meets it.
BODY* sg_bool1_end(BODY* tool, BODY* blank);
// Imprints the graph's edges onto the blank's faces that were intersected and loses the graph;
// 1 on success, 0 when nothing could be imprinted (no graph edges, or the blank gained no new edge).
// Must run inside an API bracket.
int imprint_cleanup(BODY* tool, BODY* blank, BODY* graph);

// Moves the lumps and wires of `from` into `to` (no intersection) and deletes `from`.
outcome api_combine_body(BODY* from, BODY* to, AcisOptions* ao = nullptr);
// One body per lump and per connected wire; the first piece stays in `body`. The array (new[],
// the caller delete[]s it) lists every piece, `body` first.
outcome api_separate_body(BODY* body, int& num_bodies, BODY**& bodies, AcisOptions* ao = nullptr);

// Unites two wire bodies into the blank: wires meeting at end points (within SPAresabs) are
// joined into one chain; the tool is deleted.
outcome api_unite_wires(BODY* tool, BODY* blank, AcisOptions* ao = nullptr);
// A wire body of the edges (chained at coincident ends; edges already in use are copied).
outcome api_unite_edges(const ENTITY_LIST& edges, BODY*& body, AcisOptions* ao = nullptr);
// One new edge running along both edges (which must meet at an end where their tangents are
// continuous: a corner fails with BAD_TOPOLOGY); a spline unless both lie on one straight line.
// The input edges are unchanged.
outcome api_combine_edges(EDGE* edge1, EDGE* edge2, EDGE*& new_edge, AcisOptions* ao = nullptr);
