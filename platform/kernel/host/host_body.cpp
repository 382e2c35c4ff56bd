#include "kernel/host/host_body.h"

#include <algorithm>
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec2d.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"
#include "kernel/cells/ct_api.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_pcurve_range.h"
#include "kernel/occ/occ_volumes.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

// The body of several volumes: each a body of its own, united without regularising in one
// general fuse of them all, so that volumes sharing a face become 3-D cells of one lump on either
// side of it and a volume read twice (a file holding the same solid as a solid and as a shell)
// becomes one cell.
BODY* cells_body(const occ_volumes& v) {
    auto body_of = [](const TopoDS_Shape& s) { return ops_occ::guarded([&] { return occ_body_from_shape(s); }); };
    std::vector<BODY*> bodies;
    for (const TopoDS_Shape& s : v.solids) bodies.push_back(body_of(s));
    if (v.any_rest) bodies.push_back(body_of(v.rest));
    check_outcome(api_nonreg_unite_all(bodies));
    return bodies.front();
}

// The one volume sewn from loose faces, and what closed nothing beside it.
TopoDS_Shape sewn_shape(const occ_volumes& v) {
    if (!v.any_rest) return v.solids.front();
    BRep_Builder bb;
    TopoDS_Compound out;
    bb.MakeCompound(out);
    bb.Add(out, v.solids.front());
    bb.Add(out, v.rest);
    return out;
}

// The host's shape with TShapes and geometry of its own. The body's faces, edges and vertices
// keep the shapes they were made from and hand them to the engine as operands, and the engine
// changes operands in place (the face unification after a Boolean rewrites p-curves of the
// faces it keeps, even when the Boolean is then refused): nothing done to the body may reach
// the host's shape.
// The copy is not only a guard: it stores on every edge the p-curve of each planar face it
// bounds, which a shape just read leaves for the engine to project anew at every query. Without
// the copy (tried for a part read for the body alone) the part job's model stage, its check and
// its faces' inner points, took twice as long as the copy saved.
TopoDS_Shape own_copy(const TopoDS_Shape& shape) {
    BRepBuilderAPI_Copy dup(shape, Standard_True, Standard_False);
    if (!dup.IsDone()) sys_error(kernel_err::API_FAILED);
    occ_keep_pcurve_ranges(shape, dup);
    return dup.Shape();
}

// A seam read with both its p-curves on the same side of a closed surface's cut (a reader that
// projects the seam's curve onto a spline surface closed but not periodic finds the same p-curve
// twice): the face's loop does not close in its parameters, and the engine's check refuses it
// though the solid is sound. One of the two is moved across the cut, by the surface's extent,
// where that makes the face pass the engine's check; a face it does not mend is left as read.
void mend_one_sided_seams(const TopoDS_Shape& shape) {
    BRep_Builder bb;
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face face = TopoDS::Face(fx.Current());
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (surface.IsNull()) continue;
        double u0, u1, v0, v1;
        surface->Bounds(u0, u1, v0, v1);
        // Only a seam whose two p-curves coincide is looked at, and the engine's check (costly
        // on a part of many faces) only runs on a face that has one.
        bool checked = false;
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(ex.Current());
            if (edge.Orientation() != TopAbs_FORWARD || !BRep_Tool::IsClosed(edge, face)) continue;
            double a, b;
            const Handle(Geom2d_Curve) cf = BRep_Tool::CurveOnSurface(edge, face, a, b);
            const Handle(Geom2d_Curve) cr = BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Reversed()), face, a, b);
            if (cf.IsNull() || cr.IsNull()) continue;
            const gp_Pnt2d m = cf->Value(0.5 * (a + b));
            if (m.Distance(cr->Value(0.5 * (a + b))) > Precision::PConfusion()) continue;
            if (!checked && BRepCheck_Analyzer(face).IsValid()) break;
            checked = true;
            const double tol = BRep_Tool::Tolerance(edge);
            const bool sameParameter = BRep_Tool::SameParameter(edge);
            // The cut closes within what the seam's vertices allow (a spline closed by fitting).
            double allowed = tol;
            for (TopExp_Explorer vx(edge, TopAbs_VERTEX); vx.More(); vx.Next())
                allowed = std::max(allowed, BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())));
            bool mended = false;
            for (const gp_Vec2d across : {gp_Vec2d(u1 - u0, 0.0), gp_Vec2d(0.0, v1 - v0)}) {
                if (mended || Precision::IsInfinite(across.Magnitude()) || across.Magnitude() <= 0.0) continue;
                const gp_Pnt2d far = m.Translated(across);
                if (surface->Value(m.X(), m.Y()).Distance(surface->Value(far.X(), far.Y())) > 2.0 * allowed) continue;
                for (const double sign : {1.0, -1.0})
                    for (const bool moveForward : {true, false}) {
                        if (mended) break;
                        Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(cf->Copy());
                        moved->Translate(sign * across);
                        bb.UpdateEdge(edge, moveForward ? moved : cf, moveForward ? cf : moved, face, tol);
                        bb.Range(edge, face, a, b);
                        // The edge's tolerance then takes how far the moved side lies from it.
                        bb.SameParameter(edge, Standard_False);
                        BRepLib::SameParameter(edge, tol, Standard_True);
                        mended = BRepCheck_Analyzer(face).IsValid();
                    }
            }
            if (mended) break;
            bb.UpdateEdge(edge, cf, cr, face, tol);
            bb.Range(edge, face, a, b);
            Handle(BRep_TEdge)::DownCast(edge.TShape())->Tolerance(tol);
            bb.SameParameter(edge, sameParameter);
        }
    }
}

}  // namespace

outcome api_body_from_host_shape(const TopoDS_Shape& shape, BODY*& body) {
    body = nullptr;
    BODY* made = nullptr;
    API_BEGIN
        if (shape.IsNull()) sys_error(kernel_err::NULL_ENTITY);
        if (!TopExp_Explorer(shape, TopAbs_FACE).More() && !TopExp_Explorer(shape, TopAbs_EDGE).More())
            sys_error(kernel_err::BAD_ARGUMENT);
        const TopoDS_Shape own = ops_occ::guarded([&] { return own_copy(shape); });
        ops_occ::guarded([&] { mend_one_sided_seams(own); });
        const occ_volumes v = ops_occ::guarded([&] { return occ_volumes_of(own); });
        // One volume or none: the shape as it is, faces and all; but a volume only the sewing of
        // its loose faces or open shells closes is that volume, with what closes nothing beside it.
        // No volume at all: the faces as the sheets they sew into, each edge where two faces meet
        // shared by both.
        if (v.solids.empty() && v.any_sheet) made = ops_occ::guarded([&] { return occ_body_from_shape(v.sheets); });
        else if (v.solids.size() <= 1 && v.sewn == 0) made = ops_occ::guarded([&] { return occ_body_from_shape(own); });
        else if (v.solids.size() == 1) made = ops_occ::guarded([&] { return occ_body_from_shape(sewn_shape(v)); });
        else made = cells_body(v);
        if (!made) sys_error(kernel_err::API_FAILED);
        // Faces that enclose nothing have no inside: each is a sheet face, outside on both sides.
        if (v.solids.empty() && v.any_sheet) check_outcome(api_body_to_2d(made));
    API_END
    if (result.ok()) body = made;
    return result;
}

int host_shape_volume_count(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return 0;
    try {
        return static_cast<int>(occ_volumes_of(shape).solids.size());
    } catch (const Standard_Failure&) {
        return 0;
    }
}
