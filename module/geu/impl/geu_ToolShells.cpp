/*
 * Builds large sheet bodies that extend a plane or a face's surface far enough to span a given
 * box. Reach turns the box and a point on the surface into a length, which sizes the planar disk,
 * the cylinder or the cone; a sphere is built whole and needs no box. Intermediate and failed
 * tools are deleted here, and the caller owns the tool returned. Null means no shell could be
 * made.
 */
#include "geu/impl/geu_ToolShells.h"

#include <cmath>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "gml/impl/gml_Types.h"

namespace {

// The tool when it is OK; otherwise it is deleted and null returned.
gml_ToolGeometry* KeepIfOk(gml_ToolGeometry* tool) {
    // Takes over the tool: after the call a pointer that was not returned must not be used. Null
    // is accepted, since deleting null does nothing.
    if (tool && tool->OK()) return tool;
    delete tool;
    return nullptr;
}

// A disk of radius r about the point in the plane of the unit normal n.
gml_ToolGeometry* Disk(const gsl_Point& point, const gsl_Vector& n, double r) {
    // The arc starts at distance r from the centre, in the plane of n. n must have unit length, as
    // nothing here normalises it.
    const gsl_Point start = point + n.AnyOrthogonalUnit() * r;
    gml_ToolGeometry* wire = KeepIfOk(gml_Construct::WireArcFromCenter(start, point, n, 360.0));
    if (!wire) return nullptr;
    gml_ToolGeometry* sheet = gml_Construct::ShellCoverWire(wire, nullptr);
    // The wire is only a means to the sheet and is freed whether or not the cover worked.
    delete wire;
    return KeepIfOk(sheet);
}

// 1.1 times half the box's diagonal plus the point's distance from the centre.
double Reach(const gsl_BBox& box, const gsl_Point& centre, const gsl_Point& point) {
    // A box with diagonal 10 whose centre is 3 from the point gives 1.1 * 5 + 3 = 8.5. No point of
    // the box is further than 5 + 3 = 8 away, so the tenth is margin.
    return 1.1 * (0.5 * box.Size()) + gsl_Vector(point, centre).Length();
}

}  // namespace

gml_ToolGeometry* geu_MakeInfPlanarShellPointNormal(const gsl_BBox& box, gsl_Matrix transform, const gsl_Point& point,
                                                    const gsl_Vector& normal) {
    const gsl_Vector n = normal.NormalizedCopy();
    // Only the centre is transformed; the size is used as it stands, which suits transforms that
    // keep lengths.
    const gsl_Point centre = transform.Transform(box.Center());
    return Disk(point, n, Reach(box, centre, point));
}

gml_ToolGeometry* geu_MakeShellFromExtendedFace(const gsl_BBox& box, const gml_FaceGI* face, const gsl_Matrix* first,
                                                const gsl_Matrix* second) {
    if (!face) return nullptr;
    try {
        const int kind = face->Type();
        if (kind == 3) {
            gsl_Point centre;
            double radius = 0.0;
            if (!face->GetSphereSurfaceData(centre, radius) || radius == 0.0) return nullptr;
            // A negative radius is accepted and used by its size; only zero is refused above.
            radius = std::fabs(radius);
            return KeepIfOk(gml_Construct::ShellSpherical(centre, gsl_Vector(1, 0, 0), gsl_Vector(0, 0, 1), radius,
                                                          -180.0, 180.0, 0.0, 360.0));
        }
        if (kind != 1 && kind != 2) return nullptr;
        gsl_Point centre = box.Center();
        if (first) centre = first->Transform(centre);
        // The centre goes through first and then through the inverse of second; the order matters.
        // An identity second is skipped, as it would change nothing.
        if (second && !second->IsIdentity()) centre = second->InverseRigidTransform().Transform(centre);
        if (kind == 1) {
            gsl_Point centroid;
            gsl_Vector normal;
            face->GetCentroidAndNormal(centroid, normal, 1e-6);
            return Disk(centroid, normal, Reach(box, centre, centroid));
        }
        gsl_Point root;
        gsl_Vector axis, major;
        double ratio = 1.0, sine = 0.0, cosine = 1.0;
        if (!face->GetConeSurfaceData(root, axis, major, ratio, sine, cosine)) return nullptr;
        const double tol = gsl_Util::GetTolerance();
        // The slope below divides by the cosine, so a value near zero is refused.
        if (std::fabs(cosine) < tol) return nullptr;
        const double r = Reach(box, centre, root);
        const gsl_Vector unitAxis = axis.NormalizedCopy();
        double height = 0.0;
        if (std::fabs(sine) < tol) {
            // No slope means a cylinder: the root moves back by r and the height is 2r, so r = 10
            // covers -10 to 10 along the axis.
            root = root - unitAxis * r;
            height = 2.0 * r;
        } else {
            const double t = sine / cosine;
            const double d = t > 0.0 ? 1.0 : -1.0;
            // h is the distance from the root to the apex, positive for either sign of t. With
            // major length 2, t = 0.5 and r = 10, d is 1 and h is 4.
            const double h = d * major.Length() / t;
            root = root + unitAxis * (d * r);
            // Moves the base to the wide side and scales its radius to match: 10 / 4 + 1 = 3.5
            // turns 2 into 7, which is 2 + 10 * 0.5.
            major = major * (r / h + 1.0);
            // Runs back from the moved root towards the apex and stops short of it. In the example
            // the height is -(10 + 3.6) = -13.6, ending 3.6 beyond the old root with the apex at
            // 4, where the radius is still 0.2.
            height = -d * (r + 0.9 * h);
        }
        return KeepIfOk(
            gml_Construct::ShellConical(root, axis, major, ratio, sine, cosine, 0.0, 360.0, height));
    } catch (gml_NotFoundException) {
        // Only this exception becomes a null result; others pass on to the caller.
        return nullptr;
    }
}
