#pragma once
// The 2-D geometric constraint solver: dimension systems of geometry, dimension, variable,
// equation and help-parameter nodes, solved by damped Gauss-Newton per independent component.
// This header is all a caller includes: plain functions over opaque nodes and the table of
// callbacks through which the solver reads and moves the caller's geometry. It holds no state
// of its own and pulls in no numerical library.
//
// The solver never holds the caller's geometry: it asks for it through the callback table
// when it needs it and hands results back through it. Every node carries the caller's own
// object ("entity", "relation", "parameter") and the callbacks receive that object back.
//
// Refusal: a null system, a node of another system, an erased node, a relation kind the solver
// does not know or a geometry pairing it cannot solve gives a null node (adds), 3 (evaluations),
// a failure outcome (drags) or -1 (other calls), and changes nothing.
//
// Geometry kinds (callback slot 0): 0 point (x, y), 1 line (direction angle and offset of the
// line from a point it passed through), 2 circle (centre and radius), 3 ellipse (centre, axis angle, major and
// minor radius), 5 spline (its control points; added only through DCM_add_spline_g, never
// asked through slot 0).
//
// Relation kinds (callback slot 13): 0 distance (directed along the direction slot 19 writes
// when it answers 1), 1 angle (radians, counter-clockwise from the first line to the second),
// 2 concentric, 3 radius, 4 parallel, 5 perpendicular, 6 coincident, 7 tangent, 9 symmetric
// (the third geometry is the mirror line), 10 major radius, 11 minor radius, 12 equal radius,
// 13 equal distance (four points: |p1 p2| = |p3 p4|), 14 midpoint (the third point midway
// between the first two), 18 normal (a line through a circle's or ellipse's centre). Any other
// kind is refused when the dimension is added. Distances, angles and tangency keep the side,
// sense and kind (external or internal) the geometry has when the relation is first solved.
//
// Status codes handed to the callbacks:
//   geometry (slot 30): 0 under-defined, 1 well-defined, 2 fixed, 3 over-defined (its component
//                       has no solution: inconsistent relations). A component whose parameter
//                       equation was refused is left as it was: no move and no status but the
//                       parameter's.
//   relation (slot 32): 0 satisfied, 9 redundant and consistent (depends on relations added
//                       before it and holds), 1 redundant and inconsistent (depends on relations
//                       added before it and does not hold: the relation added last of a
//                       dependent set), 2 not solved (its component has no solution).
//   variable (slot 70): 0 solved or given, 3 over-defined (its equation was refused or has no
//                       solution).
//
// Evaluation results (DCM_evaluate, DCM_evaluate_mode, DCM_re_evaluate_mode): 0 everything
// solved; 1 solved, with over-defined parts reported through the statuses; 3 failure: a
// callback threw or answered a value that is not finite, a numerical breakdown, or (mode 3)
// an over-definition. On 3 no move, write or status callback was made and the solver's state
// is what it was before the call; DCM_undo_evaluation (system, 1) restores the state from
// before the last evaluation or drag in every case.
//
// Mode codes (the last argument of the evaluations and the drag):
//   0 minimum movement: every unknown weighs the same; the solution is the nearest one.
//   1 listed first: the listed nodes (the ones the caller moved) weigh a thousand times more,
//     so that the rest of their components adapts to them.
//   2 listed pinned: the listed nodes are held where the caller put them; when their components
//     then have no solution they are solved as in mode 1.
//   3 strict: as mode 1, but an inconsistent relation or a component without solution makes the
//     evaluation fail (3).
//
// Threads: a system is used by one thread at a time. Callbacks may call DCM_value,
// DCM_enquire_spline and DCM_status_g while a solve runs, and the search callbacks (72, 74, 78,
// 79) the adds, DCM_parameter_node and DCM_fix_p while a search runs; nodes added then take
// part in the next evaluation.

#include <cstddef>

extern "C" {

struct DCM_system_t;
struct DCM_node_t;
using DCM_system = DCM_system_t*;
using DCM_node = DCM_node_t*;

// The callback table: 87 slots of function pointers. Only the slots listed here are called,
// each through the type named for it; every other slot keeps its default and is never called.
constexpr int DCM_FRUSTUM_SLOTS = 87;
using DCM_fn = void (*)();
struct DCM_frustum_functions {
    DCM_fn slot[DCM_FRUSTUM_SLOTS];
};

// Geometry.
using DCM_g_kind_fn = int (*)(void* entity);                          // 0
using DCM_g_point_fn = void (*)(double out[2], void* entity);         // 1, 2, 3, 4, 6, 7
using DCM_g_double_fn = double (*)(void* entity);                     // 5, 8, 9
using DCM_g_transform_fn = void (*)(double t[9], void* entity);       // 25
using DCM_g_set_double_fn = void (*)(double value, void* entity);     // 27, 28, 29
using DCM_status_fn = int (*)(void* ignored, int code, void* object); // 30, 32, 70
using DCM_spline_moved_fn = void (*)(void* spline);                   // 53
// Relations.
using DCM_d_kind_fn = int (*)(void* relation);                        // 13
using DCM_d_value_fn = double (*)(void* relation);                    // 14
using DCM_d_direction_fn = int (*)(void* relation, double out[2]);    // 19
using DCM_help_get_fn = double (*)(void* relation, void* entity);     // 46
using DCM_help_set_fn = void (*)(double value, void* relation, void* entity); // 48
// Parameters.
using DCM_p_value_fn = double (*)(void* parameter);                   // 58
using DCM_p_set_fn = void (*)(double value, void* parameter);         // 61
using DCM_p_flag_fn = int (*)(void* parameter);                       // 62
using DCM_p_residual_fn = int (*)(void* parameter, double* out);      // 65
// Automatic search.
using DCM_auto_weight_fn = double (*)(int kind, double value, void* e1, void* e2);     // 72
using DCM_auto_dimension_fn = int (*)(int kind, double value, void*, void*, void* e1,
                                      void* e2);                                        // 74
using DCM_auto_chain_fn = int (*)(int kind, int count, void*, void** entities);         // 78
using DCM_auto_pair_fn = int (*)(int kind, void*, void*, void* e1, void* e2, void*, void*,
                                 double help1, double help2);                           // 79

enum {
    DCM_SLOT_KIND = 0, DCM_SLOT_POINT = 1, DCM_SLOT_LINE_POINT = 2, DCM_SLOT_LINE_DIRECTION = 3,
    DCM_SLOT_CIRCLE_CENTRE = 4, DCM_SLOT_RADIUS = 5, DCM_SLOT_ELLIPSE_CENTRE = 6,
    DCM_SLOT_ELLIPSE_AXIS = 7, DCM_SLOT_MAJOR = 8, DCM_SLOT_MINOR = 9, DCM_SLOT_D_KIND = 13,
    DCM_SLOT_D_VALUE = 14, DCM_SLOT_D_DIRECTION = 19, DCM_SLOT_TRANSFORM = 25,
    DCM_SLOT_SET_RADIUS = 27, DCM_SLOT_SET_MAJOR = 28, DCM_SLOT_SET_MINOR = 29,
    DCM_SLOT_G_STATUS = 30, DCM_SLOT_D_STATUS = 32, DCM_SLOT_HELP_GET = 46,
    DCM_SLOT_HELP_SET = 48, DCM_SLOT_SPLINE_MOVED = 53, DCM_SLOT_P_VALUE = 58,
    DCM_SLOT_P_SET = 61, DCM_SLOT_P_DEPENDENT = 62, DCM_SLOT_P_RESIDUAL = 65,
    DCM_SLOT_P_STATUS = 70, DCM_SLOT_AUTO_WEIGHT = 72, DCM_SLOT_AUTO_DIMENSION = 74,
    DCM_SLOT_AUTO_CHAIN = 78, DCM_SLOT_AUTO_PAIR = 79
};

// A spline as handed over and read back. `mask` says which fields are given (add) or asked
// (enquire); the caller supplies the arrays of the fields it asks for, large enough.
enum {
    DCM_SPLINE_KIND = 1,      // `kind`: 2, a spline given by its control points
    DCM_SPLINE_PERIODIC = 2,  // `periodic`
    DCM_SPLINE_RATIONAL = 4,  // `rational`
    DCM_SPLINE_DEGREE = 64,   // `degree`
    DCM_SPLINE_KNOTS = 128,   // `knots`: degree + count + 1 doubles
    DCM_SPLINE_COUNT = 256,   // `count`: the number of control points
    DCM_SPLINE_POINTS = 1024, // `points`: x and y of each control point in turn
    DCM_SPLINE_WEIGHTS = 2048 // `weights`: one per control point (rational splines)
};
struct DCM_spline_record {
    int mask = 0;
    int kind = 0;
    int periodic = 0;
    int rational = 0;
    int degree = 0;
    double* knots = nullptr;
    int count = 0;
    double* points = nullptr;
    double* weights = nullptr;
};

// Systems. `linear` is the linear tolerance, `size` the size of the model (angles are compared
// with linear / size). Deleting a system frees every node of it.
DCM_system DCM_dimension_system2(double linear, double size);
void DCM_delete_dimension_system(DCM_system system);
int DCM_enquire_frustum_functions(DCM_system system, DCM_frustum_functions* table);
int DCM_register_frustum_functions(DCM_system system, const DCM_frustum_functions* table);

// Nodes.
DCM_node DCM_add_g(DCM_system system, void* entity);
DCM_node DCM_add_spline_g(DCM_system system, void* spline, const DCM_spline_record* record,
                          int* out);
DCM_node DCM_add_d(DCM_system system, void* relation, DCM_node g1, DCM_node g2);
DCM_node DCM_add_d3(DCM_system system, void* relation, DCM_node g1, DCM_node g2, DCM_node g3);
DCM_node DCM_add_d4(DCM_system system, void* relation, DCM_node g1, DCM_node g2, DCM_node g3,
                    DCM_node g4);
DCM_node DCM_add_r(DCM_system system, void* dimension, DCM_node g);
DCM_node DCM_add_v(DCM_system system, void* parameter);
DCM_node DCM_add_vd(DCM_system system, void* parameter, DCM_node d);
DCM_node DCM_add_vr(DCM_system system, void* parameter, DCM_node d);
DCM_node DCM_add_e(DCM_system system, void* parameter);
DCM_node DCM_add_e_pointer_value(DCM_system system, void* parameter, double value);
int DCM_add_v_to_e(DCM_system system, int flags, DCM_node e, DCM_node v);
int DCM_add_v_to_e_value(DCM_system system, double coefficient, DCM_node e, DCM_node v);
DCM_node DCM_parameter_node(DCM_system system, int flags, DCM_node g, DCM_node d);

// Erasing. Erasing geometry also erases the relations and help parameters that use it.
int DCM_erase_g(DCM_system system, DCM_node g);
int DCM_erase_d(DCM_system system, DCM_node d);
int DCM_erase_v(DCM_system system, DCM_node v);
int DCM_erase_e(DCM_system system, DCM_node e);

// Fixing. DCM_status_g answers 1 for fixed geometry, 0 for free, -1 for a refused node.
int DCM_status_g(DCM_system system, DCM_node g);
int DCM_fix(DCM_system system, DCM_node g);
int DCM_fix_p(DCM_system system, DCM_node p);

// Evaluation.
int DCM_evaluate(DCM_system system);
int DCM_evaluate_mode(DCM_system system, int count, DCM_node* nodes, int mode);
int DCM_re_evaluate_mode(DCM_system system, int count, DCM_node* nodes, int flags, int mode);
int DCM_dynamic_evaluateg(DCM_system system, int count, DCM_node* nodes,
                          const double* transforms, int flags, int* steps, int* outcome,
                          int reserved, int mode);
int DCM_undo_evaluation(DCM_system system, int steps);
int DCM_reset(DCM_system system, int flags);

// Queries. DCM_constraint_balance fills: the degrees of freedom left; the relations that are
// redundant and consistent; the relations that are over-defining (inconsistent or unsolved).
int DCM_constraint_balance(DCM_system system, int* freedom, int* redundant, int* overdefined);
double DCM_value(DCM_system system, DCM_node v);
int DCM_enquire_spline(DCM_system system, DCM_node g, DCM_spline_record* record);

// Automatic search. Options: 20 lets the constraint search propose relations that tie chains of
// geometry; 8 makes the searches skip geometry already well-defined; 9 clears both.
int DCM_set_option(DCM_system system, int option);
int DCM_autoconstrain(DCM_system system, double linear, double angular, int mask, int r0,
                      int r1, DCM_node* nodes, int count, int z0, int z1, int z2, int z3,
                      int z4, int z5, int z6, int z7);
int DCM_add_autodimension_mask(DCM_system system, int kind1, int kind2, int dimension_kind,
                               int flags, int count, DCM_node* nodes, int z0, int z1, int z2);
int DCM_autodimension(DCM_system system);

} // extern "C"
