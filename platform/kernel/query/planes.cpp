// Planes of planar faces and their properties.
#include "kernel/query/query_api.h"

#include <algorithm>
#include <cmath>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_occ.h"
#include "kernel/geom/tolerances.h"

using namespace query_occ;

namespace {
// The plane of a planar face (any surface type that is flat within the resolution).
bool face_plane(FACE* face, const TopoDS_Face& f, gp_Pln& pl) {
    // The surface is returned without the face's location, which is handed back separately and
    // must be applied to the plane found.
    TopLoc_Location loc;
    Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
    if (s.IsNull()) return false;
    // Tests the geometry and not the surface's type, so a flat spline face qualifies too.
    GeomLib_IsPlanarSurface ip(s, SPAresabs);
    if (!ip.IsPlanar()) return false;
    pl = ip.Plan().Transformed(loc.Transformation());
    // Outward: the face's own orientation.
    if (f.Orientation() == TopAbs_REVERSED) {
        gp_Ax3 ax = pl.Position();
        // Turns only the main direction round; the plane's location stays where it was.
        ax.ZReverse();
        pl = gp_Pln(ax);
    }
    (void)face;
    return true;
}

// The plane of a planar face and the face's area properties; WRONG_TYPE for a face that is not
// planar.
void planar_face_props(FACE* face, gp_Pln& pl, GProp_GProps& g) {
    occ_body_converter conv;
    TopoDS_Face f = TopoDS::Face(conv.to_shape(face, true));
    // An engine failure gives API_FAILED, while a clean answer of not planar gives WRONG_TYPE.
    if (!ops_occ::guarded([&] { return face_plane(face, f, pl); }, kernel_err::API_FAILED, face)) sys_error(kernel_err::WRONG_TYPE, face);
    // For surface properties the mass is the area, which both callers read from g.
    ops_occ::guarded([&] { return BRepGProp::SurfaceProperties(f, g, kernel_tol::integration); }, kernel_err::API_FAILED, face);
}
}  // namespace

outcome api_plane_of_face(FACE* face, SPAposition& root, SPAunit_vector& normal, AcisOptions*) {
    API_NOP_BEGIN
        check_live(face);
        gp_Pln pl;
        GProp_GProps g;
        planar_face_props(face, pl, g);
        // The root is the face's centroid; without a positive area there is no centroid to use,
        // and the plane's own origin stands in.
        root = spa_pos(g.Mass() > 0 ? g.CentreOfMass() : pl.Location());
        normal = spa_dir(pl.Axis().Direction());
    API_NOP_END
    return result;
}

outcome api_planar_face_pr(FACE* face, SPAposition& root, SPAunit_vector& normal, double& area, SPAposition& centroid,
                           double& moment_a, double& moment_b, AcisOptions*) {
    API_NOP_BEGIN
        check_live(face);
        gp_Pln pl;
        GProp_GProps g;
        planar_face_props(face, pl, g);
        const gp_Dir n = pl.Axis().Direction();
        // The principal moments whose axes lie in the plane (the third axis is the normal).
        GProp_PrincipalProps pp = g.PrincipalProperties();
        double m[3];
        pp.Moments(m[0], m[1], m[2]);
        const gp_Vec ax[3] = {pp.FirstAxisOfInertia(), pp.SecondAxisOfInertia(), pp.ThirdAxisOfInertia()};
        int normal_axis = 0;
        double best = -1.0;
        for (int i = 0; i < 3; ++i) {
            // An axis may point either way along the normal, so the absolute cosine is compared.
            // An axis of zero length scores 0.
            const double c = ax[i].Magnitude() > 0 ? std::fabs(gp_Vec(n).Dot(ax[i]) / ax[i].Magnitude()) : 0.0;
            if (c > best) {
                best = c;
                normal_axis = i;
            }
        }
        double in_plane[2];
        int k = 0;
        // Exactly one axis is skipped, which fills both places. A 2 by 1 rectangle has moments
        // 1/6, 2/3 and 5/6; the last belongs to the normal, leaving 1/6 and 2/3.
        for (int i = 0; i < 3; ++i)
            if (i != normal_axis) in_plane[k++] = m[i];
        // Unlike api_plane_of_face, the root here is the plane's own origin, as the centroid is
        // returned separately.
        root = spa_pos(pl.Location());
        normal = spa_dir(n);
        area = g.Mass();
        centroid = spa_pos(g.CentreOfMass());
        // The two moments are returned in order, so moment_a is never the larger.
        moment_a = std::min(in_plane[0], in_plane[1]);
        moment_b = std::max(in_plane[0], in_plane[1]);
    API_NOP_END
    return result;
}
