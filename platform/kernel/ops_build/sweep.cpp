// Sweeping profiles along paths, vectors and axes.
#include <cmath>

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Law_Linear.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>

#include "kernel/api_bracket.h"
#include "kernel/journal.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/build_occ.h"
#include "kernel/geom/tolerances.h"

using namespace build_occ;

namespace {

// What is swept: the shapes (wires or faces) and the body that holds them when swept in place.
struct profile_t {
    std::vector<TopoDS_Shape> shapes;
    BODY* body = nullptr;    // swept in place when set
};

// Turns the entity into shapes and decides whether the sweep may change its body. `body` is set
// only when the profile is a whole body, or the single face or wire that makes one up; otherwise
// it stays null and run_sweep makes a new body. The shapes come from `conv`, which run_sweep later
// hands to the result builder, so the same converter must be used throughout.
profile_t profile_of(occ_body_converter& conv, ENTITY* ent, const sweep_options& o) {
    check_live(ent);
    profile_t p;
    if (is_BODY(ent)) {
        BODY* b = static_cast<BODY*>(ent);
        std::vector<FACE*> fs;
        faces_of_body(b, fs);
        std::vector<WIRE*> ws;
        wires_of_body(b, ws);
        // The body is converted as a whole before shape_of looks up its faces, so the faces share
        // their edges as they do in the body.
        conv.to_shape(b);
        for (FACE* f : fs) p.shapes.push_back(conv.shape_of(f));
        for (WIRE* w : ws) p.shapes.push_back(conv.to_shape(w));
        if (p.shapes.empty()) sys_error(kernel_err::WRONG_TYPE, ent);
        p.body = b;
    } else if (is_FACE(ent)) {
        FACE* f = static_cast<FACE*>(ent);
        BODY* b = get_owning_body(f);
        std::vector<FACE*> fs;
        if (b) faces_of_body(b, fs);
        // A face is swept in place only when it is the body's one face and the body has no wire.
        // Sweeping one side of a block therefore gives a separate body and leaves the block as it
        // is.
        if (b && fs.size() == 1 && !b->wire()) {
            conv.to_shape(b);
            p.shapes.push_back(conv.shape_of(f));
            p.body = b;
        } else {
            p.shapes.push_back(conv.to_face(f));
        }
    } else if (is_WIRE(ent)) {
        WIRE* w = static_cast<WIRE*>(ent);
        BODY* b = get_owning_body(w);
        std::vector<WIRE*> ws;
        if (b) wires_of_body(b, ws);
        std::vector<FACE*> fs;
        if (b) faces_of_body(b, fs);
        // The same rule for a wire: it must be the body's only wire, with no faces beside it, to
        // be swept in place.
        if (b && ws.size() == 1 && fs.empty()) {
            conv.to_shape(b);
            p.shapes.push_back(conv.to_shape(w));
            p.body = b;
        } else {
            p.shapes.push_back(conv.to_shape(w));
        }
    } else if (is_EDGE(ent) || is_COEDGE(ent)) {
        p.shapes.push_back(wire_of(conv, ent));
    } else {
        sys_error(kernel_err::WRONG_TYPE, ent);
    }
    // With the body cleared, run_sweep takes its make_body branch and the profile's own body is
    // not rebuilt.
    if (o.get_keep_profile()) p.body = nullptr;
    // A closed planar wire swept as a solid is swept as its face.
    if (o.get_solid())
        for (TopoDS_Shape& s : p.shapes)
            if (s.ShapeType() == TopAbs_WIRE) {
                // A wire counts as closed when its first and last vertex are the same one; two
                // distinct vertices at the same position do not qualify.
                TopoDS_Vertex v1, v2;
                TopExp::Vertices(TopoDS::Wire(s), v1, v2);
                if (!v1.IsNull() && v1.IsSame(v2)) {
                    // Standard_True accepts planar wires only. A closed wire that is not planar
                    // leaves mf not done and goes on as a wire.
                    BRepBuilderAPI_MakeFace mf(TopoDS::Wire(s), Standard_True);
                    if (mf.IsDone()) s = mf.Face();
                }
            }
    return p;
}

// Mean distance of the profile's vertices from a point (the size a draft angle acts on).
double profile_radius(const TopoDS_Shape& s, const gp_Pnt& c) {
    // Returns 0 when no edge has a 3D curve; sweep_along refuses such a radius before dividing by
    // it.
    double sum = 0.0;
    int n = 0;
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
        double f, l;
        Handle(Geom_Curve) h = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
        if (h.IsNull()) continue;
        // Eight points are taken along each edge at equal parameter steps, from the first
        // parameter up to 7/8 of the range. A circle of radius 5 centred on c thus gives 5,
        // although it may have a single vertex.
        for (int i = 0; i < 8; ++i) {
            sum += h->Value(f + (l - f) * i / 8.0).Distance(c);
            ++n;
        }
    }
    return n ? sum / n : 0.0;
}

// A curve around the spine that turns by `twist` about it over its length (turning uniformly
// with arc length against frames carried along the spine without rotation); the profile's
// orientation follows it.
TopoDS_Wire twist_guide(const TopoDS_Wire& spine, const TopoDS_Shape& prof, double twist) {
    BRepAdaptor_CompCurve cc(spine);
    const double t0 = cc.FirstParameter(), t1 = cc.LastParameter();
    // 129 samples make 128 steps, equal in parameter but not in length. That is why `len` adds up
    // the chords: the twist is spread by length, not by sample index.
    const int n = 129;
    std::vector<gp_Pnt> p(n);
    std::vector<gp_Vec> tan(n);
    std::vector<double> len(n, 0.0);
    for (int i = 0; i < n; ++i) {
        gp_Pnt q;
        gp_Vec d;
        cc.D1(t0 + (t1 - t0) * i / (n - 1), q, d);
        // A vanishing derivative has no direction, and normalising it would raise an Open CASCADE
        // exception instead of this error.
        if (d.Magnitude() < kernel_tol::rounding) sys_error(kernel_err::DEGENERATE);
        p[i] = q;
        tan[i] = d.Normalized();
        if (i) len[i] = len[i - 1] + p[i].Distance(p[i - 1]);
    }
    // First normal: toward the profile when it lies off the spine, else any perpendicular.
    GProp_GProps gp;
    BRepGProp::LinearProperties(prof, gp);
    gp_Vec nrm(p[0], gp.CentreOfMass());
    nrm -= tan[0] * nrm.Dot(tan[0]);
    if (nrm.Magnitude() < kernel_tol::angle) {
        // The axis crossed with the tangent must not be nearly parallel to it. Z serves unless the
        // tangent lies within about 26 degrees of Z (cosine 0.9), where X is used.
        nrm = tan[0].Crossed(std::fabs(tan[0].Z()) < 0.9 ? gp_Vec(0, 0, 1) : gp_Vec(1, 0, 0));
    }
    nrm.Normalize();
    // The guide keeps at least one unit away from the spine, so the direction from spine to guide
    // stays well defined for a tiny profile too.
    const double r = std::max(1.0, profile_radius(prof, p[0]));
    TColgp_Array1OfPnt pts(1, n);
    for (int i = 0; i < n; ++i) {
        if (i) {
            // The previous normal is projected onto the plane perpendicular to the new tangent.
            // This carries the frame along without turning it about the spine, so the twist added
            // below is the only rotation. Each step builds on the last, so the samples must be
            // handled in order.
            nrm -= tan[i] * nrm.Dot(tan[i]);
            nrm.Normalize();
        }
        const gp_Vec b = tan[i].Crossed(nrm);
        // The angle grows with the length covered: for a twist of 90 degrees, a sample halfway
        // along the spine gets 45 degrees, and the last sample gets the full twist.
        const double a = twist * len[i] / len[n - 1];
        pts.SetValue(i + 1, p[i].Translated(r * (std::cos(a) * nrm + std::sin(a) * b)));
    }
    // The samples are approximated by one C2 curve of degree 3 to 8, within the linear tolerance.
    GeomAPI_PointsToBSpline fit(pts, 3, 8, GeomAbs_C2, kernel_tol::linear);
    if (!fit.IsDone()) sys_error(build_err::SWEEP_FAILED);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(fit.Curve()).Edge()).Wire();
}

// `last` is the algorithm's shape at the far end of the sweep (see end_cap).
TopoDS_Shape sweep_along(const TopoDS_Shape& prof, const TopoDS_Wire& spine, const sweep_options& o,
                         TopoDS_Shape& last) {
    const bool is_face = prof.ShapeType() == TopAbs_FACE;
    const bool plain = o.get_draft_angle() == 0.0 && o.get_twist_angle() == 0.0;
    // A face without draft or twist goes to MakePipe, which takes the face as it is, holes
    // included. Everything else goes to MakePipeShell, which works on wires.
    if (plain && is_face) {
        BRepOffsetAPI_MakePipe mp(spine, prof, GeomFill_IsCorrectedFrenet);
        mp.Build();
        if (!mp.IsDone()) sys_error(build_err::SWEEP_FAILED);
        last = mp.LastShape();
        return mp.Shape();
    }
    // Wire profiles (and drafted faces through their outer wire).
    TopoDS_Wire w = is_face ? BRepTools::OuterWire(TopoDS::Face(prof)) : TopoDS::Wire(prof);
    // Only the outer wire is carried on from here, so a hole would silently disappear. A face with
    // one hole has two wires and is refused.
    if (is_face) {
        int nw = 0;
        for (TopExp_Explorer ex(prof, TopAbs_WIRE); ex.More(); ex.Next()) ++nw;
        if (nw > 1) sys_error(kernel_err::NOT_SUPPORTED);   // drafted faces with holes
    }
    BRepOffsetAPI_MakePipeShell ps(spine);
    // With a twist, the guide from twist_guide sets the orientation, matched to the spine by arc
    // length (Standard_True). NoContact means that the guide only steers the profile and does not
    // stretch it to touch.
    if (o.get_twist_angle() != 0.0)
        ps.SetMode(twist_guide(spine, w, o.get_twist_angle()), Standard_True, BRepFill_NoContact);
    else
        ps.SetMode(Standard_False);   // corrected Frenet
    ps.SetTransitionMode(o.get_miter() == 2 ? BRepBuilderAPI_RoundCorner : BRepBuilderAPI_RightCorner);
    if (o.get_draft_angle() != 0.0) {
        BRepAdaptor_CompCurve cc(spine);
        const double len = GCPnts_AbscissaPoint::Length(cc);
        const gp_Pnt start = cc.Value(cc.FirstParameter());
        const double r = profile_radius(w, start);
        if (r <= kernel_tol::angle) sys_error(kernel_err::DEGENERATE);
        // The draft becomes a scale that runs from 1 to end_scale. With r = 10, a length of 20 and
        // a tangent of 0.25, the end scale is (10 + 5) / 10 = 1.5. With a tangent of -0.5 it is 0:
        // the profile has shrunk to a point, and the next line refuses that.
        const double end_scale = (r + len * std::tan(o.get_draft_angle())) / r;
        if (end_scale <= kernel_tol::linear) sys_error(build_err::SWEEP_FAILED);
        Handle(Law_Linear) lw = new Law_Linear();
        lw->Set(cc.FirstParameter(), 1.0, cc.LastParameter(), end_scale);
        ps.SetLaw(w, lw, Standard_False, Standard_False);
    } else {
        // Both flags are false here and in SetLaw above: the profile stays where it was given,
        // neither moved onto the spine nor turned perpendicular to it.
        ps.Add(w, Standard_False, Standard_False);
    }
    ps.Build();
    if (!ps.IsDone()) sys_error(build_err::SWEEP_FAILED);
    // MakeSolid needs the built shell, so it comes after Build. It is tried on closed wires only;
    // an open profile stays a shell even when a solid is asked for.
    if (is_face || o.get_solid()) {
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(w, v1, v2);
        if (!v1.IsNull() && v1.IsSame(v2) && !ps.MakeSolid()) sys_error(build_err::SWEEP_FAILED);
    }
    last = ps.LastShape();
    return ps.Shape();
}

// The face of the swept shape that closes its far end: the algorithm's last shape when that is
// one of its faces, else the face bounded by exactly the last shape's edges; null when there is
// none (an open sweep, a full revolution).
TopoDS_Shape end_cap(const TopoDS_Shape& swept, const TopoDS_Shape& last) {
    if (last.IsNull()) return TopoDS_Shape();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(swept, TopAbs_FACE, faces);
    // The map compares shapes without their orientation, so the lookup returns the face as the
    // swept shape holds it, not as the algorithm reported it.
    if (last.ShapeType() == TopAbs_FACE) return faces.Contains(last) ? faces.FindKey(faces.FindIndex(last)) : TopoDS_Shape();
    TopTools_IndexedMapOfShape rim;
    for (TopExp_Explorer ex(last, TopAbs_EDGE); ex.More(); ex.Next())
        if (!BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) rim.Add(ex.Current());
    // An empty rim would otherwise match a face that has only degenerated edges.
    if (rim.IsEmpty()) return TopoDS_Shape();
    for (int i = 1; i <= faces.Extent(); ++i) {
        TopTools_IndexedMapOfShape own;
        for (TopExp_Explorer ex(faces(i), TopAbs_EDGE); ex.More(); ex.Next())
            if (!BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) own.Add(ex.Current());
        // Equal counts plus every rim edge found means that the two edge sets are the same. On a
        // prism over a rectangle, a side face shares just one of the four rim edges, so only the
        // far face matches.
        bool same = own.Extent() == rim.Extent();
        for (int k = 1; same && k <= rim.Extent(); ++k) same = own.Contains(rim(k));
        if (same) return faces(i);
    }
    return TopoDS_Shape();
}

}  // namespace

namespace {

enum class sweep_kind { path, vector, revolve };

// `kind` decides which fields are read: `path` for a path, `vec` for a vector, `axis` and `angle`
// for a revolution. With `by_distance`, `vec` is ignored and worked out for each face from
// `distance`.
struct sweep_spec {
    sweep_kind kind = sweep_kind::path;
    ENTITY* path = nullptr;
    gp_Vec vec;
    gp_Ax1 axis;
    double angle = 0.0;
    bool by_distance = false;
    double distance = 0.0;
};

// The common route of the four api_sweep_with_options overloads: convert the profile, sweep each
// shape into one compound, check it, then match old and new topology and write the result back.
// new_body stays null on failure and also when the profile's own body was swept in place.
outcome run_sweep(ENTITY* profile, const sweep_spec& spec, sweep_options* opts, BODY*& new_body) {
    new_body = nullptr;
    // Holds the new body until the outcome is known, so that a failed call does not hand out a
    // pointer.
    BODY* made = nullptr;
    API_BEGIN
        const sweep_options o = opts ? *opts : sweep_options();
        occ_body_converter conv;
        profile_t p = profile_of(conv, profile, o);
        TopoDS_Wire spine;
        if (spec.kind == sweep_kind::path) {
            if (spec.path == profile) sys_error(kernel_err::BAD_ARGUMENT);
            // The path gets its own converter, so `conv`, which the result builder starts from,
            // has met the profile only.
            occ_body_converter pconv;
            spine = wire_of(pconv, spec.path);
        }
        BRep_Builder bb;
        TopoDS_Compound comp;
        bb.MakeCompound(comp);
        // Each face profile and the cap at the far end of its sweep.
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> caps;
        guarded(build_err::SWEEP_FAILED, [&] {
            for (const TopoDS_Shape& s : p.shapes) {
                TopoDS_Shape r;
                TopoDS_Shape last;
                gp_Vec vec = spec.vec;
                if (spec.by_distance) {
                    // A closed planar wire passes this test when a solid is asked for, since
                    // profile_of has already replaced it by a face.
                    if (s.ShapeType() != TopAbs_FACE) sys_error(kernel_err::WRONG_TYPE, profile);
                    Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(s)));
                    if (pl.IsNull()) sys_error(build_err::NOT_PLANAR);
                    gp_Dir n = pl->Pln().Axis().Direction();
                    // The plane's axis ignores the face's orientation. For a reversed face on a
                    // plane with axis +Z, a distance of 5 gives the vector (0, 0, -5).
                    if (s.Orientation() == TopAbs_REVERSED) n.Reverse();
                    vec = gp_Vec(n) * spec.distance;
                }
                if (spec.kind == sweep_kind::revolve) {
                    if (o.get_draft_angle() != 0.0 || o.get_twist_angle() != 0.0) sys_error(kernel_err::NOT_SUPPORTED);
                    BRepPrimAPI_MakeRevol mr(s, spec.axis, spec.angle, Standard_True);
                    if (!mr.IsDone()) sys_error(build_err::SWEEP_FAILED);
                    r = mr.Shape();
                    last = mr.LastShape();
                } else if (spec.kind == sweep_kind::vector && o.get_draft_angle() == 0.0 && o.get_twist_angle() == 0.0) {
                    if (vec.Magnitude() < kernel_tol::angle) sys_error(kernel_err::DEGENERATE);
                    BRepPrimAPI_MakePrism mp(s, vec, Standard_True);
                    if (!mp.IsDone()) sys_error(build_err::SWEEP_FAILED);
                    r = mp.Shape();
                    last = mp.LastShape();
                } else {
                    TopoDS_Wire sp = spine;
                    if (spec.kind == sweep_kind::vector) {
                        if (vec.Magnitude() < kernel_tol::angle) sys_error(kernel_err::DEGENERATE);
                        TopoDS_Vertex v1, v2;
                        TopExp::Vertices(s.ShapeType() == TopAbs_FACE ? BRepTools::OuterWire(TopoDS::Face(s))
                                                                      : TopoDS::Wire(s), v1, v2);
                        // A straight spine through the profile's centre of mass.
                        GProp_GProps gp;
                        BRepGProp::LinearProperties(s, gp);
                        const gp_Pnt c = gp.CentreOfMass();
                        // Draft and twist act about the spine, so a spine through the middle of
                        // the outline lets the profile grow or turn about its centre rather than
                        // about a corner.
                        sp = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c, c.Translated(vec)).Edge()).Wire();
                    }
                    r = sweep_along(s, sp, o, last);
                }
                if (r.IsNull()) sys_error(build_err::SWEEP_FAILED);
                if (s.ShapeType() == TopAbs_FACE) {
                    const TopoDS_Shape cap = end_cap(r, last);
                    // Without a cap, as after a full revolution, the face keeps whatever
                    // match_history finds for it.
                    if (!cap.IsNull()) caps.emplace_back(s, cap);
                }
                bb.Add(comp, r);
            }
        });
        // The check comes before the result builder runs, while the profile's body still has its
        // old topology.
        check_valid(comp, build_err::SWEEP_FAILED);
        // The profile's edges and vertices reappear at the start of the sweep: they keep their
        // entities there. A swept face travels with the sweep: the face (and what it carries)
        // becomes the cap at the far end, and the start is closed by a new face on the profile's
        // edges.
        TopoDS_Compound before;
        bb.MakeCompound(before);
        for (const TopoDS_Shape& s : p.shapes) bb.Add(before, s);
        Handle(BRepTools_History) hist = match_history(before, comp);
        // This must follow match_history, whose own match for the face it overrides, and come
        // before the builder reads the history.
        for (const auto& [face, cap] : caps) hist->ReplaceModified(face, cap);
        occ_result_builder rb(conv);
        if (p.body) {
            rb.apply(p.body, comp, hist);
            unlink_lost_wires(p.body);
            if (o.get_two_sided()) check_outcome(api_body_to_2d(p.body));
        } else {
            made = rb.make_body(comp, hist);
            if (o.get_two_sided()) check_outcome(api_body_to_2d(made));
        }
    API_END
    if (result.ok()) new_body = made;
    return result;
}

}  // namespace

outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, sweep_options* opts, BODY*& new_body, AcisOptions* ao) {
    journal_call(ao, "api_sweep_with_options", {profile, path}, "path");
    sweep_spec s;
    s.kind = sweep_kind::path;
    s.path = path;
    if (!path) {
        new_body = nullptr;
        return outcome(kernel_err::NULL_ENTITY);
    }
    return run_sweep(profile, s, opts, new_body);
}

// A zero vector is not tested here; run_sweep refuses it as DEGENERATE.
outcome api_sweep_with_options(ENTITY* profile, const SPAvector& vec, sweep_options* opts, BODY*& new_body,
                               AcisOptions*) {
    sweep_spec s;
    s.kind = sweep_kind::vector;
    s.vec = occ_vec(vec);
    return run_sweep(profile, s, opts, new_body);
}

// Each planar face moves along its own normal, so the faces of one profile may go different ways.
// A negative distance sweeps against the normal.
outcome api_sweep_with_options(ENTITY* profile, double distance, sweep_options* opts, BODY*& new_body,
                               AcisOptions*) {
    sweep_spec s;
    s.kind = sweep_kind::vector;
    s.by_distance = true;
    s.distance = distance;
    return run_sweep(profile, s, opts, new_body);
}

outcome api_sweep_with_options(ENTITY* profile, const SPAposition& axis_root, const SPAvector& axis_dir,
                               double angle, sweep_options* opts, BODY*& new_body, AcisOptions*) {
    // Negative angles are allowed, up to a full turn either way: 6.28 radians passes and 7 does
    // not. The zero axis is refused here because no direction can be made from it.
    if (axis_dir.is_zero() || angle == 0.0 || std::fabs(angle) > 2 * M_PI + kernel_tol::angle) {
        new_body = nullptr;
        return outcome(kernel_err::BAD_ARGUMENT);
    }
    sweep_spec s;
    s.kind = sweep_kind::revolve;
    s.axis = gp_Ax1(occ_pnt(axis_root), occ_dir(axis_dir));
    s.angle = angle;
    return run_sweep(profile, s, opts, new_body);
}

// --- chains
outcome api_wire_to_chain(WIRE* wire, ENTITY_LIST& coedges, AcisOptions*) {
    // Coedges are gathered here first and appended only on success, so a failed call leaves the
    // caller's list as it was.
    ENTITY_LIST got;
    API_NOP_BEGIN
        check_live(wire);
        COEDGE* first = wire->coedge();
        if (!first) sys_error(kernel_err::BAD_TOPOLOGY, wire);
        // An open chain: walk back to its start.
        COEDGE* c = first;
        // The walk stops at a coedge whose previous is null, itself or `first`. In an open chain
        // A, B, C entered at B it ends at A; in a ring entered at A it ends at B, and the next
        // step returns to A. The guard ends a walk that loops without meeting `first`.
        for (int guard = 0; c->previous() && c->previous() != c && c->previous() != first && guard < 1000000; ++guard)
            c = c->previous();
        if (c->previous() == first && c != first) c = first;   // a ring: start at the wire's coedge
        COEDGE* start = c;
        do {
            got.add(c);
            COEDGE* n = c->next();
            // An open chain ends with a next that is null or the coedge itself. The contains test
            // below also stops a chain that runs back into its middle.
            if (!n || n == c) break;
            c = n;
        } while (c != start && !got.contains(c));
    API_NOP_END
    if (result.ok()) coedges.add(got);
    return result;
}

// Only the body's first wire is turned into a chain.
outcome api_wire_to_chain(BODY* wire_body, ENTITY_LIST& coedges, AcisOptions* ao) {
    if (!wire_body || wire_body->is_deleted()) return outcome(kernel_err::NULL_ENTITY);
    WIRE* w = first_wire(wire_body);
    if (!w) return outcome(kernel_err::WRONG_TYPE);
    return api_wire_to_chain(w, coedges, ao);
}

// The coedges serve to find the body, and all must belong to the same one; the body as a whole is
// then the profile.
outcome api_sw_chain_vec(ENTITY_LIST& coedges, const SPAvector& vec, double draft_angle, int gap_type,
                         AcisOptions* ao) {
    ENTITY* first = coedges.iteration_count() ? coedges[0] : nullptr;
    for (int i = 0; !first && i < coedges.count(); ++i) first = coedges[i];
    if (!is_COEDGE(first)) return outcome(kernel_err::WRONG_TYPE);
    BODY* body = get_owning_body(first);
    if (!body) return outcome(kernel_err::BAD_TOPOLOGY);
    for (ENTITY* e : coedges)
        if (!is_COEDGE(e) || get_owning_body(e) != body) return outcome(kernel_err::BAD_ARGUMENT);
    sweep_options o;
    // Without the solid option a closed outline is not turned into a face, so the sweep gives side
    // faces without caps.
    o.set_solid(FALSE);
    o.set_draft_angle(draft_angle);
    o.set_miter(gap_type == 0 ? 2 : 1);
    BODY* nb = nullptr;
    return api_sweep_with_options(body, vec, &o, nb, ao);
}
