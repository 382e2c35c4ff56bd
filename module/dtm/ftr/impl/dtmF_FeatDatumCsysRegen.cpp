// The regeneration of a datum coordinate system: one routine per creation method. Each
// regenerates its references first (the first that fails ends it) and builds the record;
// Regenerate writes it into the part's datum store.
#include <cmath>
#include <ostream>
#include <string>

#include "app/aio/aio_Streams.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_LineRelations.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"

namespace {
bool Debugging() { return typ_DebugFlags::GetDebugFlags(587) > 1; }
void Debug(const std::string& text) {
    if (Debugging()) aio_cerr << text << '\n';
}
void DebugFrame(const gsl_Point& o, const gsl_Vector& x, const gsl_Vector& y, const gsl_Vector& z) {
    if (!Debugging()) return;
    aio_cerr << "Origin of Csys:: " << o << '\n' << "Coordinate Axes : " << x << ' ' << y << ' ' << z << '\n';
}

// The parameter u along line 1 (p0 + u d0) of the point where both lines meet when projected
// onto the coordinate plane of axes a and b; the denominator is the plane's two-dimensional
// cross product of the directions.
double PlaneParameter(const gsl_Vector& delta, const gsl_Vector& d0, const gsl_Vector& d1, int a, int b,
                      double& denominator) {
    const double da[3] = {d0.StoredX(), d0.StoredY(), d0.StoredZ()};
    const double db[3] = {d1.StoredX(), d1.StoredY(), d1.StoredZ()};
    const double dl[3] = {delta.StoredX(), delta.StoredY(), delta.StoredZ()};
    denominator = da[a] * db[b] - da[b] * db[a];
    const double numerator = dl[a] * db[b] - dl[b] * db[a];
    if (Debugging()) aio_cerr << "Numerator : " << numerator << '\n' << "Denominator : " << denominator << '\n';
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}
}  // namespace

bool dtmF_FeatDatumCsys::Regenerate(ftr_FeatureList* list, bool) {
    ftr_FeatureList* own = GetFeatureList() ? GetFeatureList() : list;
    std::unique_ptr<dtu_DatumCsys> record;
    bool ok = false;
    switch (m_Type) {
        case DTMCSYS_DEFAULT: ok = RegenerateDefault(record); break;
        case DTMCSYS_3_VTX:
        case DTMCSYS_3_VTX_Y:
        case DTMCSYS_3_VTX_Z: ok = RegenerateFromThreeVertices(own, record); break;
        case DTMCSYS_ONE_VTX: ok = RegenerateFromOneVertex(own, record); break;
        case DTMCSYS_TWO_EDGES: ok = RegenerateFromTwoEdges(own, record); break;
        default: Debug("- Error - dtmF_FeatDatumCsys::Regenerate - invalid type"); break;
    }
    if (ok) {
        ftr_EvaluatedDatum* store = PartDatumStore(list);
        ok = record && store && store->AddCsysDatum(*record) == 0;
    }
    return SetOutcome(ok);
}

bool dtmF_FeatDatumCsys::RegenerateDefault(std::unique_ptr<dtu_DatumCsys>& out) {
    const gsl_Point o(0, 0, 0);
    const gsl_Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    out = std::make_unique<dtu_DatumCsys>(GetID(), dtmF_kPartInstance, o, x, y, z, m_CsysType);
    DebugFrame(o, x, y, z);
    return true;
}

bool dtmF_FeatDatumCsys::RegenerateFromThreeVertices(const ftr_FeatureList* list, std::unique_ptr<dtu_DatumCsys>& out) {
    for (const auto& d : m_Dots)
        if (d && !d->Regenerate(list)) return false;
    for (const auto& l : m_Lines)
        if (l && !l->Regenerate(list)) return false;
    // The three points are the construction's: origin, a point on the first axis, a point in
    // the plane of the first two.
    if (!m_Dots[0] || !m_Dots[1] || !m_Dots[2]) return false;
    const gsl_Point& a = m_Dots[0]->GetPoint();
    const gsl_Point& b = m_Dots[1]->GetPoint();
    const gsl_Point& c = m_Dots[2]->GetPoint();
    dtu_DatumCsys* made = m_Type == DTMCSYS_3_VTX_Y   ? dtu_CreateCsysY(GetID(), dtmF_kPartInstance, a, b, c, m_CsysType)
                          : m_Type == DTMCSYS_3_VTX_Z ? dtu_CreateCsysZ(GetID(), dtmF_kPartInstance, a, b, c, m_CsysType)
                                                      : dtu_CreateCsys(GetID(), dtmF_kPartInstance, a, b, c, m_CsysType);
    out.reset(made);
    return made != nullptr;
}

bool dtmF_FeatDatumCsys::RegenerateFromOneVertex(ftr_FeatureList* list, std::unique_ptr<dtu_DatumCsys>& out) {
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(list)) {
        Debug("dtmF_FeatDatumCsys::RegenerateFromOneVertex - vert failed.");
        return false;
    }
    const gsl_Point p = m_Dots[0]->GetPoint();
    if (Debugging()) aio_cerr << "pnt1:: " << p << '\n';
    if (!list) return false;
    // The parent system as it is now, placed by the instance that holds it.
    const ftr_EvaluatedDatum* store = ftr_GetEvalDatum(m_InstId, list->GetEvaluatedRep());
    const auto* parent = store ? dynamic_cast<const dtu_DatumCsys*>(store->GetDatum(m_CsysId)) : nullptr;
    if (!parent) return false;
    dtu_DatumCsys placed(*parent);
    placed.TransformData(GetTransform(m_InstId));
    gsl_Point o;
    gsl_Vector x, y, z;
    placed.Geometry(o, x, y, z);
    out = std::make_unique<dtu_DatumCsys>(GetID(), dtmF_kPartInstance, p, x, y, z, m_CsysType);
    DebugFrame(p, x, y, z);
    return true;
}

bool dtmF_FeatDatumCsys::RegenerateFromTwoEdges(const ftr_FeatureList* list, std::unique_ptr<dtu_DatumCsys>& out) {
    for (int i = 0; i < 2; ++i)
        if (!m_Lines[i] || !m_Lines[i]->Regenerate(list)) {
            Debug("dtmF_FeatDatumCsys::RegenerateFromTwoEdges - edge" + std::to_string(i) + " failed.");
            return false;
        }
    if (gsl_LinesAreParallel(*m_Lines[0], *m_Lines[1]) || gsl_LinesAreSkew(*m_Lines[0], *m_Lines[1])) return false;
    const double tol = gsl_Util::GetTolerance();
    const gsl_Point p0 = m_Lines[0]->PointOn();
    const gsl_Point p1 = m_Lines[1]->PointOn();
    const gsl_Vector d0 = m_Lines[0]->DirectionForDatum();
    const gsl_Vector d1 = m_Lines[1]->DirectionForDatum();
    const gsl_Point zero(0, 0, 0);
    // M is the normal of the plane through the global origin and line 2; line 1 meets it where
    // it meets line 2.
    const gsl_Vector m = gsl_Vector(zero, p1).Cross(d1);
    const double numerator = -m.Dot(gsl_Vector(zero, p0));
    double denominator = m.Dot(d0);
    if (Debugging()) aio_cerr << "dot1 and dot2 are " << numerator << '\t' << denominator << '\n';
    double u = std::fabs(denominator) < tol ? 0.0 : numerator / denominator;
    if (std::fabs(denominator) < tol) {
        // Line 1 lies in that plane: solve the meeting point in a coordinate plane instead.
        const gsl_Vector delta(p0, p1);
        Debug("Solving in XY-ftr_Plane...");
        u = PlaneParameter(delta, d0, d1, 0, 1, denominator);
        if (std::fabs(denominator) < tol) {
            Debug(" All vectors are in XY-plane");
            Debug("Solving in YZ-ftr_Plane...");
            u = PlaneParameter(delta, d0, d1, 1, 2, denominator);
        }
        if (std::fabs(denominator) < tol) {
            Debug("Solving in XZ-ftr_Plane...");
            u = PlaneParameter(delta, d0, d1, 0, 2, denominator);
        }
        if (std::fabs(denominator) < tol) {
            Debug("Error - dtmF_FeatDatumCsys::RegenerateFrom2Edges - failed to calculate parameter");
            return false;
        }
    }
    if (Debugging()) aio_cerr << "Parameter u = " << u << '\n';
    const gsl_Point origin = p0 + d0 * u;
    gsl_Vector x(origin, p0);
    if (tol > x.W()) x = gsl_Vector(origin, p0 + d0);
    const gsl_Vector z = x.Cross(d1);
    if (tol > z.W()) {
        Debug("Error - dtmF_FeatDatumCsys::RegenerateFrom2Edges - failed to compute Z-axis.");
        return false;
    }
    const gsl_Vector y = z.Cross(x);
    out = std::make_unique<dtu_DatumCsys>(GetID(), dtmF_kPartInstance, origin, x, y, z, m_CsysType);
    DebugFrame(origin, x, y, z);
    return true;
}
