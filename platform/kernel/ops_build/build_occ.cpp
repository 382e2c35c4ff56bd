/*
 * Turns body, wire and edge entities into Open CASCADE wires, puts faces on those wires, and keeps
 * a body's wire lists consistent around a rebuild. An entity goes through wire_of, or a list of
 * edges through wire_of_edges, to a TopoDS_Wire, from which cover_wire_shape makes a checked face.
 * The wire lists are handled in two steps around the result builder: hoist_shell_wires runs before
 * it and unlink_lost_wires after it. Nothing is remembered between calls here; conversions go
 * through the converter that the caller passes in. The shape makers report failure by raising a
 * kernel error, not by returning a null shape.
 */
#include "kernel/ops_build/build_occ.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/geom/tolerances.h"

namespace build_occ {

// Body-owned wires win over shell-owned ones, which are searched in lump and then shell order. A
// null body is accepted and gives null, so wire_of needs a single test.
WIRE* first_wire(BODY* b) {
    if (!b) return nullptr;
    if (b->wire()) return b->wire();
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            if (s->wire()) return s->wire();
    return nullptr;
}

// Lists the body's own wires first, then those of its shells in lump order, and appends to `out`
// without clearing it. Unlike first_wire it needs a non-null body.
void wires_of_body(BODY* b, std::vector<WIRE*>& out) {
    for (WIRE* w = b->wire(); w; w = w->next()) out.push_back(w);
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (WIRE* w = s->wire(); w; w = w->next()) out.push_back(w);
}

// Splits each shell's wire chain into kept and moved wires, then appends the moved ones to the end
// of the body's chain in the order they were met. With shell wires A, B, C and B in `except`, the
// shell keeps B alone and the body's list gains A, then C.
void hoist_shell_wires(BODY* b, const std::vector<WIRE*>& except) {
    std::vector<WIRE*> moved;
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next()) {
            WIRE* keep_first = nullptr;
            WIRE* keep_last = nullptr;
            for (WIRE* w = s->wire(); w;) {
                WIRE* next = w->next();
                if (std::find(except.begin(), except.end(), w) != except.end()) {
                    // Linking a kept wire straight to the previous kept one takes the moved wires
                    // between them out of the shell's chain.
                    if (keep_last) keep_last->set_next(w);
                    else keep_first = w;
                    keep_last = w;
                } else {
                    moved.push_back(w);
                }
                w = next;
            }
            // The last kept wire may still point at a moved one, which would then be reachable
            // from both the shell and the body.
            if (keep_last) keep_last->set_next(nullptr);
            if (s->wire() != keep_first) s->set_wire(keep_first);
        }
    if (moved.empty()) return;
    WIRE* last = b->wire();
    while (last && last->next()) last = last->next();
    for (WIRE* w : moved) {
        // The old link must go before the wire is appended: it can lead back to a wire that stays
        // in the shell.
        w->set_next(nullptr);
        w->set_body(b);
        if (last) last->set_next(w);
        else b->set_wire(w);
        last = w;
    }
}

namespace {
// Relinks the chain over its deleted wires and returns the first live one, or null when none is
// left. For A, B (deleted), C it sets A's next to C. It reads the links of deleted wires, so it
// must run while those objects still exist.
WIRE* live_chain(WIRE* w) {
    WIRE* first = nullptr;
    WIRE* last = nullptr;
    for (; w; w = w->next()) {
        if (w->is_deleted()) continue;
        if (last) {
            if (last->next() != w) last->set_next(w);
        } else {
            first = w;
        }
        last = w;
    }
    // Deleted wires at the end of the chain are not passed over by a later live one, so the tail
    // is cut here.
    if (last && last->next()) last->set_next(nullptr);
    return first;
}
}  // namespace

// The list heads need their own update, because live_chain changes links between wires but not the
// owner's pointer to the first one. A list whose wires are all deleted becomes null.
void unlink_lost_wires(BODY* b) {
    WIRE* bw = live_chain(b->wire());
    if (b->wire() != bw) b->set_wire(bw);
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next()) {
            WIRE* sw = live_chain(s->wire());
            if (s->wire() != sw) s->set_wire(sw);
        }
}

namespace {
// Gives the start, middle and end points of the edge. False means there is no 3D curve to sample,
// and match_history then leaves the edge unmatched.
bool edge_sample(const TopoDS_Edge& e, gp_Pnt& a, gp_Pnt& m, gp_Pnt& b) {
    if (BRep_Tool::Degenerated(e)) return false;
    double f, l;
    Handle(Geom_Curve) h = BRep_Tool::Curve(e, f, l);
    if (h.IsNull()) return false;
    TopLoc_Location loc = e.Location();
    a = h->Value(f).Transformed(loc.Transformation());
    m = h->Value(0.5 * (f + l)).Transformed(loc.Transformation());
    b = h->Value(l).Transformed(loc.Transformation());
    return true;
}
// A face whose computed area is not positive gives no sample, so match_history records nothing for
// it.
bool face_sample(const TopoDS_Face& f, gp_Pnt& c, double& area) {
    GProp_GProps p;
    BRepGProp::SurfaceProperties(f, p);
    c = p.CentreOfMass();
    area = p.Mass();
    return area > 0.0;
}
}  // namespace

// Compares every unmatched old shape with the new ones of its kind and records the first that fits
// within the linear tolerance. Each kind is a nested loop, so the cost grows with the product of
// the two counts. The index maps count from 1 and hold each shared shape once.
Handle(BRepTools_History) match_history(const TopoDS_Shape& before, const TopoDS_Shape& after) {
    Handle(BRepTools_History) h = new BRepTools_History();
    const double tol = kernel_tol::linear;
    TopTools_IndexedMapOfShape bv, av, be, ae, bf, af;
    TopExp::MapShapes(before, TopAbs_VERTEX, bv);
    TopExp::MapShapes(after, TopAbs_VERTEX, av);
    TopExp::MapShapes(before, TopAbs_EDGE, be);
    TopExp::MapShapes(after, TopAbs_EDGE, ae);
    TopExp::MapShapes(before, TopAbs_FACE, bf);
    TopExp::MapShapes(after, TopAbs_FACE, af);
    for (int i = 1; i <= bv.Extent(); ++i) {
        // A shape present on both sides (same underlying shape and location, whatever its
        // orientation) needs no entry in the history. The same test opens the edge and face loops.
        if (av.Contains(bv(i))) continue;
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(bv(i)));
        for (int k = 1; k <= av.Extent(); ++k)
            if (BRep_Tool::Pnt(TopoDS::Vertex(av(k))).Distance(p) < tol) {
                h->AddModified(bv(i), av(k));
                break;
            }
    }
    for (int i = 1; i <= be.Extent(); ++i) {
        if (ae.Contains(be(i))) continue;
        gp_Pnt a, m, b;
        if (!edge_sample(TopoDS::Edge(be(i)), a, m, b)) continue;
        for (int k = 1; k <= ae.Extent(); ++k) {
            gp_Pnt a2, m2, b2;
            if (!edge_sample(TopoDS::Edge(ae(k)), a2, m2, b2) || m.Distance(m2) > tol) continue;
            // The ends may match in either order, since the new edge can run the other way. The
            // middle point, tested before, tells apart edges with common ends: two half circles of
            // radius 5 on the same ends have middles 10 apart.
            if ((a.Distance(a2) < tol && b.Distance(b2) < tol) || (a.Distance(b2) < tol && b.Distance(a2) < tol)) {
                h->AddModified(be(i), ae(k));
                break;
            }
        }
    }
    for (int i = 1; i <= bf.Extent(); ++i) {
        if (af.Contains(bf(i))) continue;
        gp_Pnt c;
        double ar;
        if (!face_sample(TopoDS::Face(bf(i)), c, ar)) continue;
        for (int k = 1; k <= af.Extent(); ++k) {
            gp_Pnt c2;
            double ar2;
            // The area tolerance grows with the face: an area of 400 may differ by 400 times the
            // linear tolerance, while areas below 1 use the plain tolerance.
            if (face_sample(TopoDS::Face(af(k)), c2, ar2) && c.Distance(c2) < tol &&
                std::fabs(ar - ar2) < tol * std::max(1.0, ar)) {
                h->AddModified(bf(i), af(k));
                break;
            }
        }
    }
    return h;
}

void faces_of_body(BODY* b, std::vector<FACE*>& out) {
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
}

// Joins the edges by the position of their ends within the linear tolerance, and raises an error
// unless they form a single wire. An empty list is a bad argument.
TopoDS_Wire wire_of_edges(occ_body_converter& conv, const std::vector<EDGE*>& edges) {
    if (edges.empty()) sys_error(kernel_err::BAD_ARGUMENT);
    Handle(TopTools_HSequenceOfShape) seq = new TopTools_HSequenceOfShape();
    for (EDGE* e : edges) {
        check_live(e);
        seq->Append(conv.to_edge(e));
    }
    if (edges.size() == 1) return BRepBuilderAPI_MakeWire(TopoDS::Edge(seq->Value(1))).Wire();
    Handle(TopTools_HSequenceOfShape) wires;
    // Standard_False lets edges join when their end vertices merely coincide; with True they would
    // have to share the same vertex.
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(seq, kernel_tol::linear, Standard_False, wires);
    // Two separate loops, or a chain with a gap wider than the tolerance, come out as several
    // wires and are refused.
    if (wires.IsNull() || wires->Length() != 1) sys_error(build_err::NOT_CONNECTED);
    return TopoDS::Wire(wires->Value(1));
}

// Narrows the entity step by step: a body is replaced by its first wire and a coedge by its edge,
// and the later tests then handle the result. The order of the tests therefore matters.
TopoDS_Wire wire_of(occ_body_converter& conv, ENTITY* ent) {
    check_live(ent);
    return guarded(kernel_err::NOT_SUPPORTED, [&]() -> TopoDS_Wire {
        if (is_BODY(ent)) {
            WIRE* w = first_wire(static_cast<BODY*>(ent));
            if (!w) sys_error(kernel_err::WRONG_TYPE, ent);
            ent = w;
        }
        if (is_WIRE(ent)) {
            TopoDS_Shape s = conv.to_shape(ent);
            if (s.ShapeType() != TopAbs_WIRE) sys_error(kernel_err::WRONG_TYPE, ent);
            return TopoDS::Wire(s);
        }
        if (is_COEDGE(ent)) ent = static_cast<COEDGE*>(ent)->edge();
        if (is_EDGE(ent)) return BRepBuilderAPI_MakeWire(conv.to_edge(static_cast<EDGE*>(ent))).Wire();
        sys_error(kernel_err::WRONG_TYPE, ent);
    });
}

namespace {

// Pcurves, tolerances and orientation of a face made on a given surface.
TopoDS_Face fix_face(const TopoDS_Face& f) {
    Handle(ShapeFix_Face) fix = new ShapeFix_Face(f);
    // Mode 1 forces the orientation fix to run instead of leaving the choice to the fixer's
    // default.
    fix->FixOrientationMode() = 1;
    fix->Perform();
    TopoDS_Face out = fix->Face();
    // Runs last so that edges which have a pcurve but no 3D curve after the fix get one.
    BRepLib::BuildCurves3d(out);
    return out;
}

// A face of the surface bounded by the wire, whose edges keep their curves (pcurves are made by
// projection onto the surface). The wire's turning sense in the surface's parameters is not
// known beforehand: when the orientation fix cannot tell it (a wire along the rim of a bounded
// surface, such as a spline fitted over the wire's own extent) and the face comes out inside
// out, the wire is taken the other way round.
// On a periodic surface both senses are valid (a loop that does not go round the surface bounds
// the patch inside it or everything else of the band), and the orientation fix leaves the sense
// it was given: a face whose area comes out negative is inside out, and is taken the other way
// round too.
TopoDS_Face face_on_surface(const Handle(Geom_Surface)& s, const TopoDS_Wire& w) {
    // The sign is kept on purpose: a negative area is how an inside-out face is recognised below.
    auto area = [](const TopoDS_Face& f) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f, props);
        return props.Mass();
    };
    BRepBuilderAPI_MakeFace mf(s, w, Standard_True);
    if (!mf.IsDone()) sys_error(build_err::COVER_FAILED);
    TopoDS_Face face = fix_face(mf.Face());
    const bool valid = BRepCheck_Analyzer(face).IsValid();
    if (valid && area(face) >= 0.0) return face;
    BRepBuilderAPI_MakeFace turned(s, TopoDS::Wire(w.Reversed()), Standard_True);
    // When the turned wire gives no valid face, the first one is returned even if it is invalid
    // itself; the check at the end of cover_wire_shape then raises the error.
    if (!turned.IsDone()) return face;
    TopoDS_Face other = fix_face(turned.Face());
    if (!BRepCheck_Analyzer(other).IsValid()) return face;
    // If the first face was invalid, the valid turned one wins whatever its area. If the first was
    // valid but negative, the turned one must have a positive area to replace it.
    return !valid || area(other) > 0.0 ? other : face;
}

}  // namespace

// Tries the given surface if there is one. Without it, a plane is tried first and a filling
// surface fitted to the edges when the wire is not planar. Whatever face results is checked once
// at the end.
TopoDS_Face cover_wire_shape(const TopoDS_Wire& w, const surface* surf) {
    return guarded(build_err::COVER_FAILED, [&]() -> TopoDS_Face {
        {
            // The ends must meet (wires converted from our model carry no closed flag).
            TopoDS_Vertex v1, v2;
            TopExp::Vertices(w, v1, v2);
            // Two distinct end vertices are accepted when they lie within the linear tolerance of
            // each other; a missing vertex counts as open.
            if (v1.IsNull() || v2.IsNull() || !v1.IsSame(v2)) {
                if (v1.IsNull() || v2.IsNull() || BRep_Tool::Pnt(v1).Distance(BRep_Tool::Pnt(v2)) > kernel_tol::linear)
                    sys_error(build_err::NOT_CLOSED);
            }
        }
        TopoDS_Face face;
        if (surf) {
            Handle(Geom_Surface) h = occ_surface(*surf);
            if (h.IsNull()) sys_error(build_err::COVER_FAILED);
            face = face_on_surface(h, w);
        } else {
            BRepBuilderAPI_MakeFace mf(w, Standard_True);
            if (mf.IsDone()) {
                face = mf.Face();
            } else {
                // Every edge is a boundary constraint with C0, meaning the surface has to meet the
                // edge but no tangency is asked for.
                BRepFill_Filling fill;
                for (BRepTools_WireExplorer we(w); we.More(); we.Next())
                    fill.Add(we.Current(), GeomAbs_C0, Standard_True);
                fill.Build();
                if (!fill.IsDone()) sys_error(build_err::COVER_FAILED);
                Handle(Geom_Surface) h = BRep_Tool::Surface(fill.Face());
                // The face is rebuilt on the filling's surface with the original wire, so that its
                // boundary uses the caller's edges and not the ones the filling made.
                BRepBuilderAPI_MakeFace mf2(h, w, Standard_True);
                if (!mf2.IsDone()) sys_error(build_err::COVER_FAILED);
                face = fix_face(mf2.Face());
                // The filling surface passes near the wire's edges, not always within their
                // tolerance: then the filling's own face (bounded by edges made on it) is taken.
                if (!BRepCheck_Analyzer(face).IsValid()) face = fill.Face();
            }
        }
        check_valid(face, build_err::COVER_FAILED);
        return face;
    });
}

// The null test comes first so that a null shape raises the same code and never reaches the
// analyzer.
void check_valid(const TopoDS_Shape& s, err_mess_type code) {
    if (s.IsNull()) sys_error(code);
    BRepCheck_Analyzer an(s);
    if (!an.IsValid()) sys_error(code);
}

// The explorer follows the edges by their connection, which gives api_make_ewire its chain in
// order. Degenerated edges have no 3D curve to make an entity from and are left out; a wire with
// nothing else raises DEGENERATE.
BODY* wire_body_from_shape(const TopoDS_Wire& w) {
    std::vector<EDGE*> edges;
    for (BRepTools_WireExplorer we(w); we.More(); we.Next()) {
        TopoDS_Edge e = we.Current();
        if (BRep_Tool::Degenerated(e)) continue;
        EDGE* ed = occ_make_edge(e);
        edges.push_back(ed);
    }
    if (edges.empty()) sys_error(kernel_err::DEGENERATE);
    BODY* body = nullptr;
    check_outcome(api_make_ewire(static_cast<int>(edges.size()), edges.data(), body));
    return body;
}

// Opens one level only: a compound inside the compound is given out whole. A shape that is not a
// compound is its own single top shape.
void top_shapes(const TopoDS_Shape& body_shape, std::vector<TopoDS_Shape>& out) {
    if (body_shape.ShapeType() != TopAbs_COMPOUND) {
        out.push_back(body_shape);
        return;
    }
    for (TopoDS_Iterator it(body_shape); it.More(); it.Next()) out.push_back(it.Value());
}

}  // namespace build_occ
