#pragma once
// Stitching, gap tightening, geometry simplification and face merging, computed by Open CASCADE
// (sewing, shape fixing, same-domain unification) through the conversion module. Every function
// runs in an API bracket and leaves the model unchanged on failure.

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

// Stitch settings. The base class stitches precisely: only edges that coincide within the
// kernel's resolution (SPAresabs) are joined.
class stitch_options {
public:
    virtual ~stitch_options() = default;
    // The largest gap the stitch may close.
    virtual double max_stitch_tol() const;
    // Closed shells become solids with their material inside (1, the default) or keep the
    // orientation the faces give them (0).
    void set_fix_body_orientation(int on) { fix_orientation_ = on != 0; }
    logical get_fix_body_orientation() const { return fix_orientation_; }

private:
    bool fix_orientation_ = true;
};

// Edge-tolerant stitching: edges and vertices within the maximum stitch tolerance are joined
// (the joined edges carry the gap as their tolerance).
class edge_tolstitch_options : public stitch_options {
public:
    double max_stitch_tol() const override { return max_tol_; }
    // Default 1e-3 model units; a value not above zero restores the default.
    void set_max_stitch_tol(double tol) { max_tol_ = tol > 0.0 ? tol : 1e-3; }
    double get_max_stitch_tol() const { return max_tol_; }
    // Accepted for the callers' settings: stitching starts from the model as it is, so earlier
    // stitch attributes are always honoured (1) and coincident faces are kept apart (mode 2
    // reports no clash of its own).
    void set_scan_pre_existing_attribs(int on) { scan_ = on; }
    int get_scan_pre_existing_attribs() const { return scan_; }
    void set_stch_coincident_face_handling_mode(int mode) { coincident_mode_ = mode; }
    int get_stch_coincident_face_handling_mode() const { return coincident_mode_; }

private:
    double max_tol_ = 1e-3;
    int scan_ = 0;
    int coincident_mode_ = 0;
};

// Stitches the tool into the blank along coincident edges (precise); the tool is deleted. With
// split the result's disconnected pieces stay separate lumps (they always do).
outcome api_stitch(BODY* blank, BODY* tool, logical split = FALSE, AcisOptions* ao = nullptr);
// Stitches the given entities: bodies, faces (their bodies) or edges (their bodies). The first
// body receives the result; the other bodies are deleted. Every body the result consists of is
// put in output_bodies (one per connected piece); pieces that had to go into bodies of their own
// are also put in new_bodies. Null options: precise stitching.
outcome api_stitch(const ENTITY_LIST& to_be_stitched, ENTITY_LIST& output_bodies, ENTITY_LIST& new_bodies,
                   stitch_options* opts = nullptr, AcisOptions* ao = nullptr);
// Stitches the body along its own free edges. The listed edges must belong to the body; every
// free edge of the body is considered (the list does not narrow the stitch).
outcome api_stitch(BODY* body, const ENTITY_LIST& edges, stitch_options* opts = nullptr, AcisOptions* ao = nullptr);

// Closes the body's gaps up to the tolerance: free edges within it are joined and vertex and
// edge tolerances brought down to what the closed model needs.
outcome api_tighten_gaps(BODY* body, double tolerance, AcisOptions* ao = nullptr);

// Simplification settings: the tolerance within which a spline must match a plane or a line.
class simplify_options {
public:
    void set_simplification_tol(double tol) { tol_ = tol; }
    double get_simplification_tol() const { return tol_; }

private:
    double tol_ = 1e-6;
};
// Replaces spline surfaces that are planes and spline curves that are straight lines by the
// analytic forms (faces and edges keep their entities). The entity may be a body, lump, shell,
// face or edge.
outcome api_simplify_entity(ENTITY* ent, simplify_options* opts = nullptr, AcisOptions* ao = nullptr);

// Merges neighbouring faces that lie on one surface (and the edges that only split one curve).
// The number of faces removed goes to *merged when given.
outcome api_merge_faces(ENTITY* body, int* merged = nullptr, AcisOptions* ao = nullptr);
