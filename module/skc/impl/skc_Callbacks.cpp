/*
 * Lets the 2D solver read and change the sketch through a table of plain callback functions. The
 * solver hands back untyped pointers, which the functions turn into entities, relations or
 * parameters; some answer geometry, kinds and values, others store moved geometry, new values and
 * statuses. These pointers must have been given to the solver as the base types skc_Entity,
 * skc_Relation and skc_Parameter, because they are cast straight back to those. Registration reads
 * the solver's current table, overwrites the slots served here and hands it back. The automatic
 * search slots pass through a shared set of hooks, which gives them a target only while a run has
 * installed its own.
 */
#include "skc/impl/skc_Callbacks.h"

#include "app/gsl/gsl_Matrix.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Vertex.h"

// The same slot numbers that skc_FillFrustumFunctions assigns, in ascending order. A slot added or
// dropped there needs the same change here, including the array size.
const int skc_kFrustumSlots[37] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 14, 15, 16, 19, 25, 27, 28, 29,
                                   30, 32, 46, 48, 52, 53, 54, 58, 61, 62, 65, 70, 72, 74, 78, 79, 80, 84};

skc_AutoSearchHooks& skc_AutoSearch() {
    // One set for the whole process, returned by reference so that a run can swap its entries and
    // later put them back.
    static skc_AutoSearchHooks hooks;
    return hooks;
}

namespace {

skc_Entity* Entity(void* p) { return static_cast<skc_Entity*>(p); }
// Gives null for an entity that is not a curve, such as a vertex. The callers then leave their
// output untouched or answer 0.
skc_Geom* Curve(void* p) { return dynamic_cast<skc_Geom*>(Entity(p)); }
skc_Relation* Relation(void* p) { return static_cast<skc_Relation*>(p); }
skc_Parameter* Parameter(void* p) { return static_cast<skc_Parameter*>(p); }

void Write(double out[2], const gsl_Point& p) {
    out[0] = p.X();
    out[1] = p.Y();
}

// --- geometry
int Kind(void* entity) {
    // Lines and construction lines share a kind, as do arcs, circles and construction circles,
    // since the solver sees an arc as a full circle. A class without a case here is presented as a
    // point.
    switch (Entity(entity)->DynTypeId()) {
        case 0x3520005u:  // line
        case 0x3520011u:  // construction line
            return 1;
        case 0x3520008u:  // arc
        case 0x352000Cu:  // circle
        case 0x3520012u:  // construction circle
            return 2;
        case 0x352000Du: return 3;  // ellipse
        case 0x3520015u: return 5;  // spline (a NURBS curve answers as a point: it is added as a spline)
        default: return 0;
    }
}

void VertexPoint(double out[2], void* entity) {
    if (auto* v = dynamic_cast<skc_Vertex*>(Entity(entity))) Write(out, v->Coords());
}

void MidPoint(double out[2], void* entity) { Write(out, Entity(entity)->GetMidPoint()); }

void Direction(double out[2], void* entity) {
    if (skc_Geom* c = Curve(entity)) {
        const gsl_Vector d = c->GetDirection();
        out[0] = d.StoredX();
        out[1] = d.StoredY();
    }
}

void Centre(double out[2], void* entity) {
    gsl_Point c;
    // Writes only when the curve reports a centre; otherwise the solver's buffer keeps what it
    // held.
    if (skc_Geom* g = Curve(entity); g && g->SolverCentre(c)) Write(out, c);
}

double Radius(void* entity) {
    skc_Geom* g = Curve(entity);
    return g ? g->SolverRadius() : 0.0;
}

void MajorAxis(double out[2], void* entity) {
    gsl_Vector axis;
    if (skc_Geom* g = Curve(entity); g && g->SolverMajorAxis(axis)) {
        out[0] = axis.GetX();
        out[1] = axis.GetY();
    }
}

double MajorRadius(void* entity) {
    skc_Geom* g = Curve(entity);
    return g ? g->SolverMajorRadius() : 0.0;
}

double MinorRadius(void* entity) {
    skc_Geom* g = Curve(entity);
    return g ? g->SolverMinorRadius() : 0.0;
}

void Transform(double t[9], void* entity) {
    // Widens the solver's planar transform to a 4 by 4 matrix that leaves z alone. Read in rows of
    // four, t[0], t[1], t[3] and t[4] form the planar part and t[2] and t[5] the shift. With 1, 0,
    // 5, 0, 1, 7 as the first six numbers, a point moves by 5 in x and 7 in y. The last three
    // numbers are not used.
    double m[16] = {t[0], t[1], 0.0, t[2], t[3], t[4], 0.0, t[5], 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    Entity(entity)->ApplyTransform(gsl_Matrix(m));
}

void SetRadius(double value, void* entity) {
    if (skc_Geom* g = Curve(entity)) g->SetSolverRadius(value);
}

void SetMajor(double value, void* entity) {
    if (skc_Geom* g = Curve(entity)) g->SetSolverMajorRadius(value);
}

void SetMinor(double value, void* entity) {
    if (skc_Geom* g = Curve(entity)) g->SetSolverMinorRadius(value);
}

int GeometryStatus(void*, int code, void* entity) {
    skc_Status status = skc_Status::UD;
    // Codes 1, 2 and 10 become WD, codes 3 and 5 to 9 become OD, and the rest, 4 among them, stay
    // UD. The status is stored in the entity and also returned.
    if (code == 1 || code == 2 || code == 10)
        status = skc_Status::WD;
    else if (code == 3 || (code >= 5 && code <= 9))
        status = skc_Status::OD;
    Entity(entity)->SetStatus(status);
    return static_cast<int>(status);
}

int SplineKind() { return 0x3520016; }

void SplineMoved(void* spline) {
    // The callback brings no geometry with it; the curve fetches its new shape from the solver
    // itself.
    if (skc_Geom* g = Curve(spline)) g->UpdateFromSolverData();
}

void Nothing() {}

// --- relations
int RelationKind(void* relation) {
    skc_Relation* r = Relation(relation);
    if (auto* c = dynamic_cast<skc_Constraint*>(r)) {
        // Constraint types without a solver counterpart come back negative and are reported as 0,
        // like a relation that is neither a constraint nor a dimension.
        const int kind = skc_Constraint::SolverKind(c->GetType());
        return kind < 0 ? 0 : kind;
    }
    if (auto* d = dynamic_cast<skc_Dim*>(r)) return d->SolverKind();
    return 0;
}

double RelationValue(void* relation) {
    auto* d = dynamic_cast<skc_Dim*>(Relation(relation));
    return d ? d->SolverValue() : 0.0;
}

int Zero() { return 0; }

int FixedDirection(void* relation, double out[2]) {
    auto* d = dynamic_cast<skc_Dim*>(Relation(relation));
    return d && d->FixedDirection(out) ? 1 : 0;
}

int RelationStatus(void*, int code, void* relation) {
    // The same codes read differently here than for geometry: code 2 makes an entity WD but a
    // relation INVALID, while code 9 makes an entity OD and leaves a relation VALID.
    const bool invalid = (code >= 1 && code <= 8) || code == 10;
    const skc_RelationStatus status = invalid ? skc_RelationStatus::INVALID : skc_RelationStatus::VALID;
    Relation(relation)->SetStatus(status);
    return static_cast<int>(status);
}

// Any entity other than the first counts as the second, without a check, so callers must pass one
// of the constraint's own two.
int HelpIndex(skc_Constraint* c, void* entity) { return c->GetEntity1() == Entity(entity) ? 0 : 1; }

double GetHelp(void* relation, void* entity) {
    auto* c = dynamic_cast<skc_Constraint*>(Relation(relation));
    return c ? c->GetHelp(HelpIndex(c, entity)) : skc_Constraint::kNoHelp;
}

void SetHelp(double value, void* relation, void* entity) {
    if (auto* c = dynamic_cast<skc_Constraint*>(Relation(relation))) c->SetHelp(HelpIndex(c, entity), value);
}

// --- parameters
double ParameterValue(void* parameter) { return Parameter(parameter)->CurrentValue(); }

void SetParameterValue(double value, void* parameter) { Parameter(parameter)->SetValueFromSolver(value); }

// A parameter counts as dependent when its equation names at least one variable.
int ParameterDependent(void* parameter) { return Parameter(parameter)->GetVarNames().IsEmpty() ? 0 : 1; }

// The answer is 0 on success and 1 on failure, the reverse of FixedDirection, where 1 means that a
// direction was given.
int ParameterResidual(void* parameter, double* out) { return Parameter(parameter)->EquationResidual(*out) ? 0 : 1; }

int ParameterStatus(void*, int code, void* parameter) {
    // Unlike geometry, a parameter is never reported as UD: code 4 gives WD here.
    const bool over = code == 3 || (code >= 5 && code <= 9);
    const skc_Status status = over ? skc_Status::OD : skc_Status::WD;
    Parameter(parameter)->SetStatus(status);
    return static_cast<int>(status);
}

// --- automatic search
double AutoWeight(int kind, double value, void* e1, void* e2) {
    // The hook is empty unless a run has set it. The answer is then a refusal, -1.0, and the three
    // functions below likewise report that nothing was made.
    auto* hook = skc_AutoSearch().weight;
    return hook ? hook(kind, value, e1, e2) : -1.0;
}

int AutoDimension(int kind, double value, void*, void*, void* e1, void* e2) {
    auto* hook = skc_AutoSearch().addDimension;
    return hook ? hook(kind, value, e1, e2) : -1;
}

int AutoChain(int kind, int count, void*, void** entities) {
    auto* hook = skc_AutoSearch().addChain;
    return hook ? hook(kind, count, entities) : 0;
}

int AutoPair(int kind, void*, void*, void* e1, void* e2, void*, void*, double help1, double help2) {
    auto* hook = skc_AutoSearch().addPair;
    return hook ? hook(kind, e1, e2, help1, help2) : 0;
}

// The callers name the expected function type explicitly, so a callback with the wrong signature
// fails to compile before the cast erases its type. Passing the function without that type would
// lose this check.
template <class F>
DCM_fn Slot(F f) {
    return reinterpret_cast<DCM_fn>(f);
}

}  // namespace

void skc_RegisterFrustumFunctions(DCM_system system) {
    DCM_frustum_functions table{};
    // Fetching the current table first keeps the solver's entries in the slots that are not filled
    // here; registering a blank table would wipe them.
    DCM_enquire_frustum_functions(system, &table);
    skc_FillFrustumFunctions(table);
    DCM_register_frustum_functions(system, &table);
}

void skc_FillFrustumFunctions(DCM_frustum_functions& table) {
    DCM_fn* s = table.slot;
    s[0] = Slot<DCM_g_kind_fn>(Kind);
    s[1] = Slot<DCM_g_point_fn>(VertexPoint);
    s[2] = Slot<DCM_g_point_fn>(MidPoint);
    s[3] = Slot<DCM_g_point_fn>(Direction);
    s[4] = Slot<DCM_g_point_fn>(Centre);
    s[5] = Slot<DCM_g_double_fn>(Radius);
    s[6] = Slot<DCM_g_point_fn>(Centre);
    s[7] = Slot<DCM_g_point_fn>(MajorAxis);
    s[8] = Slot<DCM_g_double_fn>(MajorRadius);
    s[9] = Slot<DCM_g_double_fn>(MinorRadius);
    s[13] = Slot<DCM_d_kind_fn>(RelationKind);
    s[14] = Slot<DCM_d_value_fn>(RelationValue);
    s[15] = Slot<int (*)()>(Zero);
    s[16] = Slot<void (*)()>(Nothing);
    s[19] = Slot<DCM_d_direction_fn>(FixedDirection);
    s[25] = Slot<DCM_g_transform_fn>(Transform);
    s[27] = Slot<DCM_g_set_double_fn>(SetRadius);
    s[28] = Slot<DCM_g_set_double_fn>(SetMajor);
    s[29] = Slot<DCM_g_set_double_fn>(SetMinor);
    s[30] = Slot<DCM_status_fn>(GeometryStatus);
    s[32] = Slot<DCM_status_fn>(RelationStatus);
    s[46] = Slot<DCM_help_get_fn>(GetHelp);
    s[48] = Slot<DCM_help_set_fn>(SetHelp);
    s[52] = Slot<int (*)()>(SplineKind);
    s[53] = Slot<DCM_spline_moved_fn>(SplineMoved);
    s[54] = Slot<void (*)()>(Nothing);
    s[58] = Slot<DCM_p_value_fn>(ParameterValue);
    s[61] = Slot<DCM_p_set_fn>(SetParameterValue);
    s[62] = Slot<DCM_p_flag_fn>(ParameterDependent);
    s[65] = Slot<DCM_p_residual_fn>(ParameterResidual);
    s[70] = Slot<DCM_status_fn>(ParameterStatus);
    s[72] = Slot<DCM_auto_weight_fn>(AutoWeight);
    s[74] = Slot<DCM_auto_dimension_fn>(AutoDimension);
    s[78] = Slot<DCM_auto_chain_fn>(AutoChain);
    s[79] = Slot<DCM_auto_pair_fn>(AutoPair);
    s[80] = Slot<void (*)()>(Nothing);
    s[84] = Slot<int (*)()>(Zero);
}
