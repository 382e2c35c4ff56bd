// Intersections and isolines through Open CASCADE: curve-curve (records), edge-face (vertices
// and overlap edges), face-face (a wire body) and the iso-parameter lines of a face.
//
// Intersections take edges and faces in their bodies' world positions; isolines are made in the
// face's body frame and then transformed by the given transformation. The entities made
// (vertices, edges, wire bodies) are new, free and owned by the caller.
#pragma once

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

// How the second curve meets the first at an intersection, on either side of the point.
enum curve_curve_rel {
    cur_cur_unknown = 0,   // no information (an end of a bounded curve)
    cur_cur_normal = 1,    // crossing
    cur_cur_tangent = 2,   // touching
    cur_cur_coin = 3       // running together (an overlap starts or ends here)
};

// One intersection of two curves; records are chained through next, in order along the first
// curve. Parameters are those of the edges' curves.
class curve_curve_int : public ACIS_OBJECT {
public:
    curve_curve_int(curve_curve_int* next, const SPAposition& point, double param1, double param2)
        : next(next), int_point(point), param1(param1), param2(param2) {}
    curve_curve_int* next;
    SPAposition int_point;
    double param1;
    double param2;
    curve_curve_rel low_rel = cur_cur_unknown;
    curve_curve_rel high_rel = cur_cur_unknown;
};
// Frees a chain of records.
void delete_curve_curve_ints(curve_curve_int*& list);

// Intersections of the two edges' curves: bounded, within the edges; otherwise of the whole
// curves (lines unbounded). Null when they do not meet.
outcome api_intersect_curves(EDGE* e1, EDGE* e2, logical bounded, curve_curve_int*& inters,
                             AcisOptions* ao = nullptr);
// The bounded form.
outcome api_inter_ed_ed(EDGE* e1, EDGE* e2, curve_curve_int*& inters, AcisOptions* ao = nullptr);

// Where the edge meets the face: a new VERTEX per point and a new EDGE per piece of the edge that
// lies in the face, appended to the list in order along the edge.
outcome api_edfa_int(EDGE* edge, FACE* face, ENTITY_LIST*& inters, AcisOptions* ao = nullptr);

// The intersection of two faces as a new wire body (null when the faces do not meet).
outcome api_fafa_int(FACE* f1, FACE* f2, BODY*& wire_body, AcisOptions* ao = nullptr);

// Iso-parameter lines of a face, trimmed to the face (one edge per piece inside it), transformed
// by t: api_face_u_iso at constant u (running in v), api_face_v_iso at constant v.
outcome api_face_u_iso(double u, FACE* face, const SPAtransf& t, ENTITY_LIST& edges, AcisOptions* ao = nullptr);
outcome api_face_v_iso(double v, FACE* face, const SPAtransf& t, ENTITY_LIST& edges, AcisOptions* ao = nullptr);
// nu lines of constant u and nv lines of constant v, evenly inside the face's parameter range
// (u_i = u0 + (i + 1/2) (u1 - u0) / nu), constant u first.
outcome api_face_nu_nv_isolines(int nu, int nv, FACE* face, const SPAtransf& t, ENTITY_LIST& edges,
                                AcisOptions* ao = nullptr);
