/*
 * Builds sheet and wire bodies through the modelling kernel and wraps them in new gml_ToolGeometry
 * objects. The shell, arc and split constructors convert their input to kernel form, let the
 * kernel fill a body handle that starts null, and leave it to ToolOf to turn status and body into
 * a tool or null. Covering and the Boolean work on a copy of an input body, so a refusal is undone
 * by deleting the copy.
 */
#include "gml/impl/gml_Construct.h"

#include <algorithm>
#include <cmath>

#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxWire.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_ToolGeometry.h"

namespace {

// Lengths up to this count as zero when an arc's radius and normal are checked.
constexpr double kTiny = 1e-10;

// The body of a successful constructor as a new tool; a failed one deletes what it made.
gml_ToolGeometry* ToolOf(int status, cax_BODY body) {
    // Both tests are needed: a zero status with a null body is a failure too, and a failed call
    // may still have left a body that has to go.
    if (status != 0 || !body.body) {
        cax_Modeling_Delete(&body);
        return nullptr;
    }
    // From here the tool holds the body, so the local handle must not be used to delete it.
    return new gml_ToolGeometry(body);
}

}  // namespace

gml_ToolGeometry* gml_Construct::ShellConical(const gsl_Point& root, const gsl_Vector& axis,
                                              const gsl_Vector& majorAxis, double ratio, double sine, double cosine,
                                              double startAngle, double endAngle, double height) {
    // The kernel takes pointers to its own structures, so the arguments are converted into locals
    // that last until the call returns.
    cax_Point p = GslToCax(root);
    cax_Vector a = GslToCax(axis);
    cax_Vector m = GslToCax(majorAxis);
    cax_BODY body{nullptr};
    const int status =
        cax_Shell_MakeConeShell(&p, &a, &m, ratio, sine, cosine, startAngle, endAngle, height, &body);
    return ToolOf(status, body);
}

gml_ToolGeometry* gml_Construct::ShellSpherical(const gsl_Point& centre, const gsl_Vector& originDir,
                                                const gsl_Vector& poleDir, double radius, double angle1,
                                                double angle2, double angle3, double angle4) {
    cax_Point c = GslToCax(centre);
    cax_Vector o = GslToCax(originDir);
    cax_Vector p = GslToCax(poleDir);
    // Callers ask for the whole sphere with the latitude limits -180 and 180: the latitude runs
    // from pole to pole, so the limits are taken within [-90, 90].
    const double lat1 = std::clamp(angle1, -90.0, 90.0);
    // Limits of -180 and 180 become -90 and 90, and 30 and 120 become 30 and 90. The longitudes
    // angle3 and angle4 are passed on as given.
    const double lat2 = std::clamp(angle2, -90.0, 90.0);
    cax_BODY body{nullptr};
    const int status = cax_Shell_MakeSphereShell(&c, &o, &p, radius, lat1, lat2, angle3, angle4, &body);
    return ToolOf(status, body);
}

gml_ToolGeometry* gml_Construct::WireArcFromCenter(const gsl_Point& start, const gsl_Point& centre,
                                                   const gsl_Vector& normal, double angle) {
    cax_Point c = GslToCax(centre);
    cax_Point s = GslToCax(start);
    // A normal of almost no length is refused as well, since it fixes no plane for the arc.
    cax_Vector n = GslToCax(normal);
    // A start on the centre gives no circle.
    if (std::hypot(s.x - c.x, s.y - c.y, s.z - c.z) <= kTiny || std::hypot(n.x, n.y, n.z) <= kTiny) return nullptr;
    cax_BODY body{nullptr};
    const int status = cax_Wire_MakeArcCenteredAtPoint(&c, &s, &n, angle, &body);
    return ToolOf(status, body);
}

gml_ToolGeometry* gml_Construct::ShellCoverWire(gml_ToolGeometry* wire, const gml_FaceGI* /*face*/) {
    if (!wire || !wire->OK()) return nullptr;
    cax_BODY body = wire->GetCaxBody();
    cax_ENTITY entity = CaxEntity(body);
    // Starts as open, so a wire is covered only when the query succeeds and sets this to 0.
    int open = 1;
    if (cax_Wire_IsOpen(&entity, &open) != 0 || open) return nullptr;
    // Cover a copy, so that a refused covering leaves the wire as it was.
    cax_BODY sheet{nullptr};
    // The copy's status is not looked at; a sheet handle still null afterwards is the sign of
    // failure.
    cax_Body_Copy(&body, 0, 0, 0, &sheet);
    if (!sheet.body) return nullptr;
    if (cax_Wire_CoverWires(&sheet) != 0 || !sheet.body) {
        cax_Modeling_Delete(&sheet);
        return nullptr;
    }
    // The wire tool lets go of its body before that body is deleted, or it would be left pointing
    // at a deleted one. The local handle still names the body for the delete.
    wire->SetCaxBody(cax_BODY{nullptr});
    cax_Modeling_Delete(&body);
    return new gml_ToolGeometry(sheet);
}

gml_ToolGeometry* gml_Construct::ShellSplitBetweenPoints(const gml_GeometricModel* model, const gml_FaceGI* face,
                                                         const gsl_Point& p1, const gsl_Point& p2) {
    if (!model || !face) return nullptr;
    // A null face handle means the face has no usable kernel entity, and the kernel is then not
    // called. The model is only checked for null.
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    if (!f.face) return nullptr;
    cax_Point a = GslToCax(p1);
    cax_Point b = GslToCax(p2);
    cax_BODY body{nullptr};
    const int status = cax_Shell_SplitShellLineBy2Points(&f, &a, &b, nullptr, &body);
    return ToolOf(status, body);
}

gml_ToolGeometry* gml_Construct::ShellSplit2Edges(const gml_GeometricModel* model, const gml_FaceGI* face,
                                                  const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, double t1,
                                                  double t2) {
    if (!model || !face || !c1 || !c2) return nullptr;
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    cax_COEDGE a = CaxCoedgeFromEntity(c1->CaxRepresentation().entity);
    cax_COEDGE b = CaxCoedgeFromEntity(c2->CaxRepresentation().entity);
    // All three handles must be there before the kernel is asked; one missing coedge is enough to
    // give null.
    if (!f.face || !a.coedge || !b.coedge) return nullptr;
    cax_BODY body{nullptr};
    const int status = cax_Shell_SplitShellCurveBy2EdgePoints(&f, &a, &b, t1, t2, nullptr, &body);
    return ToolOf(status, body);
}

bool gml_Construct::Boolean(cax_BODY* tool, gml_ToolGeometry& blank, cax_BoolOp operation, bool regularised,
                            bool cleanUp) {
    // A tool and blank sharing one body are refused, as the blank would otherwise be combined with
    // a copy of itself.
    if (!tool || !tool->body || !blank.OK() || tool->body == blank.GetCaxBody().body) return false;
    cax_BODY copy{nullptr};
    cax_Body_Copy(tool, 0, 0, 0, &copy);
    if (!copy.body) return false;
    // A local handle that the kernel may redirect; comparing it with the blank's own afterwards
    // shows whether the result moved to another body.
    cax_BODY target = blank.GetCaxBody();
    int valid = 0;
    const int status =
        cax_Modeling_Boolean(&copy, &target, operation, regularised ? 1 : 0, 0, cleanUp ? 1 : 0, &valid);
    if (status != 0) {
        cax_Modeling_Delete(&copy);
        return false;
    }
    // The kernel may hand back the result in another body than the blank's.
    if (target.body != blank.GetCaxBody().body) blank.SetCaxBody(target);
    // A copy whose handle is still set after success was left over by the kernel and has no other
    // owner.
    if (copy.body) cax_Modeling_Delete(&copy);
    return true;
}
