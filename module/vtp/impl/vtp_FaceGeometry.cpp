// The virtual face's geometry: its surface kind and parameter space, the clearance and clash with
// another face, its measures and the evaluations, each through its children.
#include "vtp/impl/vtp_Face.h"

#include <algorithm>
#include <limits>

#include "app/cow/cow_List.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

// Passed with the line number to vtp_ThrowFailure by the sanity checks below.
constexpr const char* kSource = "module/vtp/impl/vtp_Face";

// Box area estimate of a face: the product of the two largest extents of its box.
double BoxAreaEstimate(const gml_FaceGI* face) {
    // Serves only to rank children by size in GetCentroidAndNormal; it is not a measured area. An
    // empty box counts as 0, so such a child never displaces an earlier one there.
    const gsl_BBox box = face->GetBBox();
    if (box.IsEmpty()) return 0.0;
    double e[3] = {box.Max().X() - box.Min().X(), box.Max().Y() - box.Min().Y(), box.Max().Z() - box.Min().Z()};
    // Ascending order puts the smallest extent in e[0], which is dropped. Extents of 10, 2 and 5
    // become 2, 5, 10 and give 50. A planar face lying square to an axis has one zero extent and
    // still gets a useful figure.
    std::sort(e, e + 3);
    return e[1] * e[2];
}

}  // namespace

// --- surface kind and parameter space

int vtp_Face::GetSplineSurfType() const {
    // A composite face of type 6 answers 0 without asking the base class.
    if (IsComposite() && m_SurfaceType == 6) return 0;
    return gml_FaceGI::GetSplineSurfType();
}

bool vtp_Face::ParamPeriodU(double& period) const {
    // Types 6 and 1 report no period and leave the output as the caller set it. Type 1 is the kind
    // GetPlaneSurfaceData accepts.
    if (m_SurfaceType == 6 || m_SurfaceType == 1) return false;
    return gml_FaceGI::ParamPeriodU(period);
}

bool vtp_Face::ParamPeriodV(double& period) const {
    if (m_SurfaceType == 6 || m_SurfaceType == 1) return false;
    return gml_FaceGI::ParamPeriodV(period);
}

bool vtp_Face::ClosedInU() const {
    // The base class answers for every type but 6. For type 6, one closed child is enough to call
    // the whole face closed in this direction.
    if (m_SurfaceType != 6) return gml_FaceGI::ClosedInU();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->ClosedInU(); });
}

bool vtp_Face::ClosedInV() const {
    if (m_SurfaceType != 6) return gml_FaceGI::ClosedInV();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->ClosedInV(); });
}

bool vtp_Face::HasUSeam() const {
    // The choice here depends on Single(), not on the surface type as in ClosedInU, so a composite
    // face of another type also asks its children.
    if (Single()) return gml_FaceGI::HasUSeam();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->HasUSeam(); });
}

bool vtp_Face::HasVSeam() const {
    if (Single()) return gml_FaceGI::HasVSeam();
    return std::any_of(m_Children.begin(), m_Children.end(), [](const gml_FaceGI* c) { return c->HasVSeam(); });
}

bool vtp_Face::HasSingularity() const {
    return std::any_of(m_Children.begin(), m_Children.end(),
                       [](const gml_FaceGI* c) { return c->HasSingularity(); });
}

bool vtp_Face::HasSingularity(bool* uLow, bool* uHigh, bool* vLow, bool* vHigh) const {
    RefuseType6(__LINE__);
    return gml_FaceGI::HasSingularity(uLow, uHigh, vLow, vHigh);
}

// The type test comes first, so a face of type 6 answers false for any parameter and the base
// class is not called.
bool vtp_Face::IsSingularInU(double u) const { return m_SurfaceType != 6 && gml_FaceGI::IsSingularInU(u); }
bool vtp_Face::IsSingularInV(double v) const { return m_SurfaceType != 6 && gml_FaceGI::IsSingularInV(v); }

// The point comes from the first child alone, so there must be at least one child.
gsl_Point vtp_Face::GetInteriorPoint(bool report) const { return m_Children.at(0)->GetInteriorPoint(report); }

void vtp_Face::VirtualTopoFtrListOwner(bool& owner, bool& other) const {
    // Both answers are cleared first, so a single face reports false for both whatever the caller
    // passed in.
    owner = false;
    other = false;
    if (Single()) return;
    for (const gml_FaceGI* child : m_Children) {
        bool a = false, b = false;
        gml_VirtTopoFtrListOwner(child, true, a, b);
        owner = owner || a;
        other = other || b;
        // Neither flag can go back to false, so once both are set the remaining children cannot
        // change the result.
        if (owner && other) return;
    }
}

// --- clearance and clash with another face

bool vtp_Face::Clearance(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there, double& distance) const {
    // The base class handles only a single face against a non-virtual one. If either side needs
    // its children, the work goes through ClearanceByChildren.
    if (Single() && !other.IsVirtual()) return gml_FaceGI::Clearance(other, here, there, distance);
    return ClearanceByChildren(other, here, there, distance);
}

bool vtp_Face::ClearanceByChildren(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there,
                                   double& distance) const {
    // Any distance counts, as it does between real faces.
    double best = std::numeric_limits<double>::max();
    gsl_Point bestHere, bestThere;
    for (const gml_FaceGI* child : m_Children) {
        gsl_Point onOther, onChild;
        // Each child starts from the caller's distance, because that output is not written until
        // the loop is over.
        double d = distance;
        // The call is turned round, with the other face asking about the child, so the first point
        // returned lies on the other face and the second on the child. If the other face is
        // virtual, this lets it go through its own children in turn. On equal distances the
        // earlier child is kept.
        if (other.Clearance(*child, onOther, onChild, d) && d < best) {
            best = d;
            bestThere = onOther;
            bestHere = onChild;
        }
    }
    // The starting value still stands when no child gave a clearance; all three outputs are then
    // left untouched.
    if (best == std::numeric_limits<double>::max()) return false;
    here = bestHere;
    there = bestThere;
    distance = best;
    return true;
}

// On the path through the children the return value is true whether or not a clash was found. The
// result is in clash, which keeps the caller's value unless some child interpenetrates, so set it
// before calling.
bool vtp_Face::Clash(const gml_FaceGI& other, int& clash) const {
    if (Single() && !other.IsVirtual()) return gml_FaceGI::Clash(other, clash);
    // The kernel's class of interpenetrating faces decides; other classes leave the code alone.
    for (const gml_FaceGI* child : m_Children) {
        int c = 0;
        if (other.Clash(*child, c) && c == kClashInterpenetrating) {
            clash = c;
            break;
        }
    }
    return true;
}
bool vtp_Face::CommonSurface(const gml_FaceGI& other) const {
    // If either face is of type 6 the answer is false, without any comparison of the surfaces.
    if (m_SurfaceType == 6 || other.Type() == 6) return false;
    return gml_FaceGI::CommonSurface(other);
}

// --- measures and evaluation

void vtp_Face::GetCentroidAndNormal(gsl_Point& centroid, gsl_Vector& normal, double tol) const {
    // The answer is that of the child with the largest box estimate, not an average over the
    // children. The strict comparison below keeps the earlier child on a tie.
    const gml_FaceGI* widest = m_Children.at(0);
    double widestArea = BoxAreaEstimate(widest);
    for (int i = 1; i < m_Children.length(); ++i) {
        const double a = BoxAreaEstimate(m_Children.at(i));
        if (a > widestArea) {
            widest = m_Children.at(i);
            widestArea = a;
        }
    }
    widest->GetCentroidAndNormal(centroid, normal, tol);
}

// The tolerance is handed to each child unchanged; it is not divided among them.
double vtp_Face::GetArea(double tol) const {
    double sum = 0.0;
    for (const gml_FaceGI* child : m_Children) sum += child->GetArea(tol);
    return sum;
}

double vtp_Face::GetFacetsArea() const {
    double sum = 0.0;
    for (const gml_FaceGI* child : m_Children) sum += child->GetFacetsArea();
    return sum;
}

void vtp_Face::EvaluatePositionAtUV(gsl_Point& point, double u, double v) const {
    RefuseType6(__LINE__);
    gml_FaceGI::EvaluatePositionAtUV(point, u, v);
}

void vtp_Face::EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2, gsl_Vector& d1,
                                      gsl_Vector& d2) const {
    if (Single()) return m_Children.at(0)->EvalPrincipalCurvature(point, k1, k2, d1, d2);
    gsl_Point foot;
    // The -1.0 makes the search use its default tolerance, as it does for any value not above
    // zero. Closeness is measured to the children's surfaces, which may run on past the face
    // edges. The search also updates the cached child index that all virtual faces share, even
    // though this method is const.
    const gml_FaceGI* child = GetChildSurfaceClosestToPoint(point, foot, -1.0);
    // The curvature is taken at the foot, the projection on the chosen child's surface, since the
    // given point may lie off it.
    child->EvalPrincipalCurvature(foot, k1, k2, d1, d2);
}

void vtp_Face::EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2) const {
    if (Single()) return m_Children.at(0)->EvalPrincipalCurvature(point, k1, k2);
    gsl_Point foot;
    const gml_FaceGI* child = GetChildSurfaceClosestToPoint(point, foot, -1.0);
    child->EvalPrincipalCurvature(foot, k1, k2);
}

// A plain mean in which each child counts equally, whatever its area. Children with (2, 0) and (4,
// 1) give k1 = 3 and k2 = 0.5. The return value is the product of the means, 1.5, not the mean of
// the products, which would be 2.
double vtp_Face::MeanPrincipalCurvatures(double& k1, double& k2) const {
    double s1 = 0.0, s2 = 0.0;
    for (const gml_FaceGI* child : m_Children) {
        double a = 0.0, b = 0.0;
        child->MeanPrincipalCurvatures(a, b);
        s1 += a;
        s2 += b;
    }
    // The division needs at least one child.
    const double n = static_cast<double>(m_Children.length());
    k1 = s1 / n;
    k2 = s2 / n;
    return k1 * k2;
}

bool vtp_Face::EvaluateDerivs(gsl_Vector**& first, gsl_Vector**& second, bool wantSecond, double u,
                              double v) const {
    RefuseType6(__LINE__);
    return gml_FaceGI::EvaluateDerivs(first, second, wantSecond, u, v);
}

void vtp_Face::EvaluateNormalAtUV(gsl_Vector& normal, double u, double v) const {
    RefuseType6(__LINE__);
    gml_FaceGI::EvaluateNormalAtUV(normal, u, v);
}

int vtp_Face::EvaluateNormalChkAtUV(gsl_Vector& normal, double u, double v) const {
    RefuseType6(__LINE__);
    // The base's answer stands: 0 where the surface has no normal.
    return gml_FaceGI::EvaluateNormalChkAtUV(normal, u, v);
}

int vtp_Face::EvaluateNormal(gsl_Vector& normal, const gsl_Point& point) const {
    if (Single()) return m_Children.at(0)->EvaluateNormal(normal, point);
    gsl_Point foot;
    const gml_FaceGI* child = GetChildSurfaceClosestToPoint(point, foot, -1.0);
    // The child's return code is passed on; 0 means there is no normal at the foot.
    return child->EvaluateNormal(normal, foot);
}

void vtp_Face::EvaluateParameters(gsl_Point& uv, const gsl_Point& point) const {
    RefuseType6(__LINE__);
    gml_FaceGI::EvaluateParameters(uv, point);
}

void vtp_Face::ParameterRangeUV(double& uLow, double& uHigh, double& vLow, double& vHigh) const {
    RefuseType6(__LINE__);
    gml_FaceGI::ParameterRangeUV(uLow, uHigh, vLow, vHigh);
}

void vtp_Face::SurfParamRange(double& uLow, double& uHigh, double& vLow, double& vHigh) const {
    RefuseType6(__LINE__);
    gml_FaceGI::SurfParamRange(uLow, uHigh, vLow, vHigh);
}

bool vtp_Face::Aligned() const {
    if (Single()) return gml_FaceGI::Aligned();
    const bool first = m_Children.at(0)->Aligned();
    // One answer can stand for a composite face only if its children agree, so a child that
    // differs from the first raises a sanity failure instead of being outvoted.
    for (int i = 1; i < m_Children.length(); ++i)
        if (m_Children.at(i)->Aligned() != first) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return first;
}

bool vtp_Face::GetConeSurfaceData(gsl_Point& centre, gsl_Vector& axis, gsl_Vector& major, double& ratio, double& sine,
                                  double& cosine) const {
    // Asking for the data of another surface kind is treated as a caller's error and raises a
    // failure, not a false return. Check the type before calling; the sphere, plane and torus
    // getters below follow the same rule with types 3, 1 and 4.
    if (m_SurfaceType != 2) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetConeSurfaceData(centre, axis, major, ratio, sine, cosine);
}

bool vtp_Face::GetSphereSurfaceData(gsl_Point& centre, double& radius) const {
    if (m_SurfaceType != 3) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetSphereSurfaceData(centre, radius);
}

bool vtp_Face::GetPlaneSurfaceData(gsl_Point& root, gsl_Vector& normal) const {
    if (m_SurfaceType != 1) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetPlaneSurfaceData(root, normal);
}

bool vtp_Face::GetTorusSurfaceData(gsl_Point& centre, gsl_Vector& axis, double& major, double& minor) const {
    if (m_SurfaceType != 4) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    return gml_FaceGI::GetTorusSurfaceData(centre, axis, major, minor);
}
