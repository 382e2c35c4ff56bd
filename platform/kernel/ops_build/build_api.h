#pragma once
// Construction operations of the kernel layer on Open CASCADE: covering wires with faces,
// building and offsetting wires, helices, curve trimming, splitting and filleting, spline edges
// and faces, sweeping and lofting. Every api_ function runs in an API bracket: on failure it
// returns a failed outcome, leaves the model as it was and its outputs null or empty.

#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/law.h"
#include "kernel/ops_build/skin_interface.h"
#include "kernel/ops_build/skin_options.h"
#include "kernel/ops_build/sweep_options.h"

// Error numbers of the construction operations (kernel numbers, API module).
namespace build_err {
constexpr err_mess_type NOT_PLANAR = 1101;        // wire or curve not planar
constexpr err_mess_type NOT_CLOSED = 1102;        // wire not closed where it must be
constexpr err_mess_type COVER_FAILED = 1103;      // no face could be made on the wire
constexpr err_mess_type NO_INTERSECTION = 1104;   // curves (or the trim point) do not meet
constexpr err_mess_type SWEEP_FAILED = 1105;
constexpr err_mess_type SKIN_FAILED = 1106;
constexpr err_mess_type OFFSET_FAILED = 1107;
constexpr err_mess_type FILLET_FAILED = 1108;
constexpr err_mess_type NOT_CONNECTED = 1109;     // wire edges do not form a chain
constexpr err_mess_type SKIN_GAPS = 1110;         // warning: G1-discontinuous sections
constexpr err_mess_type SKIN_NO_SOLID = 1111;     // warning: no solid could be made
}  // namespace build_err
// The text of a construction error or warning number ("" when not one of them).
const char* build_err_text(err_mess_type number);

// Warnings the last construction operation raised (cleared at the start of each operation that
// can raise them: the skinning and lofting builds).
void get_warnings(std::vector<err_mess_type>& warnings);
void clear_warnings();

// --- covering
// Covers the closed wire with a face on the surface (null: a plane when the wire is planar,
// otherwise a smooth filling surface). The wire's edges become the face's outer loop; the face
// joins the wire's body (a new shell of its own) and the wire leaves it.
outcome api_cover_wire(WIRE* wire, const surface* surf, FACE*& face, AcisOptions* ao = nullptr);
// Covers every wire of the body as api_cover_wire; the new faces are added to new_faces.
outcome api_cover_wires(BODY* body, const surface* surf, ENTITY_LIST& new_faces, AcisOptions* ao = nullptr);
// Covers planar closed wires (of the wire bodies in the list) with planar faces of a sheet body:
// sheet_body when given (faces are added to it), otherwise a new one. nested: wires lying inside
// another wire of the same plane become holes of that wire's face. Wire bodies left uncovered
// (not planar, not closed) are listed in uncovered. The given wire bodies are not changed.
outcome api_cover_planar_wires(ENTITY_LIST& wire_bodies, BODY*& sheet_body, ENTITY_LIST& uncovered,
                               logical nested = TRUE, AcisOptions* ao = nullptr);
// Covers each circuit (a list of edges forming one closed chain) with a face on the surface
// (null: chosen as api_cover_wire does) in a new sheet body each; the faces go to new_faces. The
// circuits' edges are not changed.
outcome api_cover_circuits(int num_circuits, ENTITY_LIST* circuits[], const surface* surf,
                           ENTITY_LIST& new_faces, AcisOptions* ao = nullptr);

// --- wires
// A wire body through the points: segment i runs from pts[i] to pts[i + 1] (closed: the last
// back to pts[0]) along curves[i] (the points are placed on it) or a straight line where the
// curve is null (curves may be null altogether). With in_body the wire is added to that body
// (to the wires of its first shell; held by the body itself when it has no shell).
outcome api_build_wire(BODY* in_body, logical closed, int num_pts, const SPAposition pts[],
                       curve* const curves[], BODY*& body, AcisOptions* ao = nullptr);
// Gap filling of planar offsets.
enum sg_gap_type { sg_arc = 0, sg_corner = 1, sg_natural = 2 };
// Offsets the planar wire body in its plane by the (constant) distance law: positive distances
// move to the left of the wire's direction seen from the normal. A closed wire gives a closed
// offset; gaps at corners are filled by arcs (sg_arc) or by extending the neighbours (sg_corner,
// sg_natural). The twist law must be null or zero. The new wire body goes to offset_wire.
outcome api_offset_planar_wire(BODY* wire_body, law* dist_law, law* twist_law, const SPAunit_vector& normal,
                               BODY*& offset_wire, sg_gap_type gap_type = sg_arc, logical trim = TRUE,
                               logical zero_length = FALSE, AcisOptions* ao = nullptr);
outcome api_offset_planar_wire(BODY* wire_body, double distance, const SPAunit_vector& normal, BODY*& offset_wire,
                               sg_gap_type gap_type = sg_arc, AcisOptions* ao = nullptr);
// Helix edge about the axis through axis_point along axis_dir, starting at start_pos: right
// handed (counter-clockwise about the axis while rising) or not, rising thread_distance per
// turn, through rotation_angle radians (num_helix_angles, helix_angles, helix_heights and the
// transition arrays describe further helices and are not used: one helix is made). The helix is
// made as a straight line in the parameter plane of the cylinder through start_pos; the edge's
// curve is the B-spline of that line on the cylinder, within 1e-7 of the exact helix.
outcome api_edge_spring(const SPAposition& axis_point, const SPAunit_vector& axis_dir, const SPAposition& start_pos,
                        logical right_handed, int helix_count, double thread_distance, double rotation_angle,
                        EDGE*& edge, AcisOptions* ao = nullptr);
// Removes wire vertices between two edges on one straight or one circle (the edges are joined)
// and zero-length edges.
outcome api_clean_wire(BODY* wire_body, AcisOptions* ao = nullptr);
// The coedges of the body's (first) wire in chain order.
outcome api_wire_to_chain(BODY* wire_body, ENTITY_LIST& coedges, AcisOptions* ao = nullptr);
outcome api_wire_to_chain(WIRE* wire, ENTITY_LIST& coedges, AcisOptions* ao = nullptr);
// Sweeps the chain of coedges (of one wire body) along the vector: the wire body becomes the
// swept sheet. draft_angle (radians) leans the sides outward; gap_type as for offsets.
outcome api_sw_chain_vec(ENTITY_LIST& coedges, const SPAvector& vec, double draft_angle, int gap_type,
                         AcisOptions* ao = nullptr);

// --- edges and curves
// A free edge on a copy of the curve over the range (an empty range: the curve's own, which
// must be bounded).
outcome api_make_edge_from_curve(const curve* crv, EDGE*& edge, const SPAinterval* range = nullptr,
                                 AcisOptions* ao = nullptr);
// The curve over the range projected onto the surface (a new curve, caller owns it). A line or
// circle may come back as the whole curve: projected_range receives the part of the new curve
// that is the projection of the range (increasing; past one period on a periodic curve when the
// projection closes), to bound an edge made from it.
outcome api_project_curve_to_surface(const curve& crv, const SPAinterval& range, const surface& surf,
                                     curve*& projected, AcisOptions* ao = nullptr);
outcome api_project_curve_to_surface(const curve& crv, const SPAinterval& range, const surface& surf,
                                     curve*& projected, SPAinterval* projected_range, AcisOptions* ao = nullptr);
// A cubic spline edge through the points: with start and end directions when given (non-zero),
// periodic when closed and the first and last point coincide.
outcome api_curve_spline(int num_pts, const SPAposition pts[], const SPAunit_vector* start_dir,
                         const SPAunit_vector* end_dir, EDGE*& edge, logical approx_ok = TRUE,
                         logical periodic = FALSE, AcisOptions* ao = nullptr);
// A spline edge on the same points as the edge (new edge, new vertices).
outcome api_edge_to_spline(EDGE* edge, EDGE*& spline_edge, AcisOptions* ao = nullptr);
// A face on a B-spline surface from control points (u rows of v points), weights (rational only),
// knots with multiplicities (full clamped vectors: count = points + degree + 1, or without the two
// outermost knots: points + degree - 1). Not rational: weights may be null.
outcome api_mk_fa_spl_ctrlpts(int degree_u, logical rational_u, int form_u, int pole_u, int num_ctrlpts_u,
                              int degree_v, logical rational_v, int form_v, int pole_v, int num_ctrlpts_v,
                              const SPAposition ctrlpts[], const double weights[], double point_tol,
                              int num_knots_u, const double knots_u[], int num_knots_v, const double knots_v[],
                              double knot_tol, FACE*& face, AcisOptions* ao = nullptr);

// An entity picked by a ray (the root point is near the wanted place on the entity).
class entity_with_ray {
public:
    entity_with_ray() = default;
    entity_with_ray(ENTITY* ent, const SPAposition& root, const SPAunit_vector& dir)
        : ent_(ent), root_(root), dir_(dir) {}
    ENTITY* entity() const { return ent_; }
    const SPAposition& root_point() const { return root_; }
    const SPAunit_vector& direction() const { return dir_; }

private:
    ENTITY* ent_ = nullptr;
    SPAposition root_;
    SPAunit_vector dir_ = SPAunit_vector(0, 0, 1);
};

// Trims (or extends a straight) the picked edge at trim_pt, or where it meets the trimming
// edge (nearest to that pick), keeping the side of the pick. The edge is changed in place.
outcome api_trim_curve(const entity_with_ray& crv, const SPAposition* trim_pt, const entity_with_ray* trimming,
                       AcisOptions* ao = nullptr);
// Trims both picked edges at their intersection nearest to the picks, keeping the picked sides.
outcome api_trim_2curves(const entity_with_ray& crv1, const entity_with_ray& crv2, AcisOptions* ao = nullptr);
// Splits the free edge at the position (projected onto it) and where the splitting edge crosses
// it. The edge keeps the first piece; pieces lists every piece in order along the edge (the
// edge itself first). Split points at the edge's ends are ignored.
outcome api_split_curve(EDGE* edge, const SPAposition* split_pt, EDGE* splitter, ENTITY_LIST& pieces,
                        AcisOptions* ao = nullptr);
// A circular fillet edge of the radius between two coplanar edges on the picked sides; with
// trim1 / trim2 the edges are trimmed back to the fillet's ends.
outcome api_curve_fillet(const entity_with_ray& crv1, const entity_with_ray& crv2, double radius, logical trim1,
                         logical trim2, EDGE*& fillet, AcisOptions* ao = nullptr);

// --- sweeping
// Sweeps the profile (a wire body, a wire, an edge, a face of a body or a free face) along the
// path (an edge, a coedge, a wire or a wire body), along a vector, by a distance along a planar
// profile's normal, or about an axis by an angle in radians (revolve). A profile that belongs to
// a body is swept in place: that body becomes the swept body and new_body is null; otherwise (or
// with keep_profile) the swept body is new_body. Attributes of profile entities that survive
// stay on them.
outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, sweep_options* opts, BODY*& new_body,
                               AcisOptions* ao = nullptr);
outcome api_sweep_with_options(ENTITY* profile, const SPAvector& vec, sweep_options* opts, BODY*& new_body,
                               AcisOptions* ao = nullptr);
outcome api_sweep_with_options(ENTITY* profile, double distance, sweep_options* opts, BODY*& new_body,
                               AcisOptions* ao = nullptr);
outcome api_sweep_with_options(ENTITY* profile, const SPAposition& axis_root, const SPAvector& axis_dir,
                               double angle, sweep_options* opts, BODY*& new_body, AcisOptions* ao = nullptr);

// --- skinning and lofting
// Skinning through section wire bodies (each with one simple wire, open or closed; all open or
// all closed). The second form sets end conditions: the surface leaves the first section at
// draft_start (radians, from the section's plane normal) with magnitude mag_start, and likewise
// at the end; the normals may be zero (the section planes' normals are taken).
outcome api_create_si(int num_wires, BODY* wires[], AcisSkinningInterface*& obj, skin_options* opts,
                      AcisOptions* ao = nullptr);
outcome api_create_si(int num_wires, BODY* wires[], AcisSkinningInterface*& obj, skin_options* opts,
                      double draft_start, double draft_end, double mag_start, double mag_end,
                      const SPAvector& normal_start, const SPAvector& normal_end, AcisOptions* ao = nullptr);
// Lofting through coedge sections with tangent factors and laws.
outcome api_create_li(int num_sections, Loft_Connected_Coedge_List sections[], AcisLoftingInterface*& obj,
                      skin_options* opts, AcisOptions* ao = nullptr);
// A mapping curve: one point per section (on it) that the loft joins.
outcome api_add_mapping_curve_sli(AcisSLInterface* obj, int num_points, const SPAposition points[],
                                  AcisOptions* ao = nullptr);
// Run sections start..end (0, 0: all) in the first section's direction.
outcome api_align_wires_sli(AcisSLInterface* obj, int start, int end, AcisOptions* ao = nullptr);
// Rotates the start points of closed sections start..end (0, 0: all) to the least twist.
outcome api_minimize_twist_wires_sli(AcisSLInterface* obj, int start, int end, AcisOptions* ao = nullptr);
// Splits sections so that all have the same number of edges (start..end; 0, 0: all).
outcome api_breakup_wires_sli(AcisSLInterface* obj, int start, int end, AcisOptions* ao = nullptr);
// A scale for the tangent factors: the mean distance between neighbouring sections.
outcome api_estimate_tangent_factor_scale_li(AcisLoftingInterface* obj, double& scale, AcisOptions* ao = nullptr);
// One factor per section.
outcome api_set_tangent_factors_li(AcisLoftingInterface* obj, const double factors[], AcisOptions* ao = nullptr);
// A guide: an edge that touches every section; the loft follows it.
outcome api_add_guide_curve_si(AcisSkinningInterface* obj, EDGE* guide, AcisOptions* ao = nullptr);
// Builds the lofted body (a solid when the options ask for one and the sections are closed).
outcome api_build_body_sli(AcisSLInterface* obj, BODY*& body, AcisOptions* ao = nullptr);
// The section edges and the edges joining the sections' vertices (free edges), into edges.
outcome api_build_edges_sli(AcisSLInterface* obj, ENTITY_LIST& edges, AcisOptions* ao = nullptr);
// Frees the interface and sets obj to null.
outcome api_delete_sli(AcisSLInterface*& obj, AcisOptions* ao = nullptr);
template <class T>
outcome api_delete_sli(T*& obj, AcisOptions* ao = nullptr) {
    AcisSLInterface* base = obj;
    outcome r = api_delete_sli(base, ao);
    obj = nullptr;
    return r;
}
