// Covering wires and circuits with faces.
#include <algorithm>
#include <unordered_set>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <Bnd_Box.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/api_bracket.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/build_occ.h"
#include "kernel/geom/tolerances.h"

using namespace build_occ;

namespace {

// Replaces the body's contents by its present shapes without `skip` plus the new faces; gives
// the face entities that are new.
void add_faces_to_body(occ_body_converter& conv, BODY* body, const std::vector<WIRE*>& covered, const std::vector<TopoDS_Face>& faces,
                       ENTITY_LIST& new_faces) {
    // The faces are noted before the rebuild, because new ones are found afterwards by comparing
    // entity pointers with this set.
    std::vector<FACE*> before;
    faces_of_body(body, before);
    std::unordered_set<FACE*> old(before.begin(), before.end());
    // Wires that stay must come through as body wires.
    hoist_shell_wires(body, covered);
    // Taken after the hoisting, so the body is converted with its remaining wires in their new
    // place. A body with neither lumps nor wires, such as the fresh one from
    // api_cover_planar_wires, is not converted and adds nothing.
    std::vector<TopoDS_Shape> tops;
    if (body->lump() || body->wire()) top_shapes(conv.to_shape(body), tops);
    BRep_Builder bb;
    TopoDS_Compound comp;
    bb.MakeCompound(comp);
    for (const TopoDS_Shape& s : tops) {
        bool drop = false;
        // A covered wire is left out because its face now carries its edges. The match is by
        // IsSame, so `conv` must give the same shape for a wire here as it gives inside the body's
        // shape. Only top-level shapes are compared.
        for (WIRE* w : covered)
            if (s.IsSame(conv.to_shape(w))) drop = true;
        if (!drop) bb.Add(comp, s);
    }
    for (const TopoDS_Face& f : faces) bb.Add(comp, f);
    occ_result_builder rb(conv);
    // A null history is passed: the old shapes go into the compound as they are, with no algorithm
    // in between that changes them.
    rb.apply(body, comp, Handle(BRepTools_History)());
    unlink_lost_wires(body);
    std::vector<FACE*> after;
    faces_of_body(body, after);
    for (FACE* f : after)
        if (!old.count(f)) new_faces.add(f);
}

// The absolute value serves the size ordering in api_cover_planar_wires, where the way a face is
// turned must not matter.
double face_area(const TopoDS_Face& f) {
    GProp_GProps p;
    BRepGProp::SurfaceProperties(f, p);
    return std::fabs(p.Mass());
}

}  // namespace

// Covers one wire inside the body that owns it, directly or through a shell; a free wire first
// gets a new body. `face` is null from the start and is set only when the whole operation
// succeeds.
outcome api_cover_wire(WIRE* wire, const surface* surf, FACE*& face, AcisOptions* ao) {
    (void)ao;
    face = nullptr;
    FACE* made = nullptr;
    API_BEGIN
        check_live(wire);
        BODY* body = wire->body();
        // A shell-owned wire may have no direct body pointer, so the owner is looked up through
        // the topology.
        if (!body && wire->shell()) body = get_owning_body(wire);
        if (!body) {
            // A free wire: give it a body to live in.
            body = new BODY(wire);
            wire->set_body(body);
        }
        occ_body_converter conv;
        TopoDS_Shape ws = conv.to_shape(wire);
        if (ws.IsNull() || ws.ShapeType() != TopAbs_WIRE) sys_error(kernel_err::WRONG_TYPE, wire);
        TopoDS_Face f = cover_wire_shape(TopoDS::Wire(ws), surf);
        ENTITY_LIST faces;
        add_faces_to_body(conv, body, {wire}, {f}, faces);
        // One wire must add exactly one face; none or several means the rebuild did not give the
        // cover asked for.
        if (faces.iteration_count() != 1) sys_error(build_err::COVER_FAILED);
        made = static_cast<FACE*>(faces.first());
    API_END
    if (result.ok()) face = made;
    return result;
}

// Covers every wire of the body, using the same surface for all when one is given. All the faces
// are made before the body is changed, so a wire that cannot be covered raises its error while the
// body still has its old contents. `new_faces` is added to only on success.
outcome api_cover_wires(BODY* body, const surface* surf, ENTITY_LIST& new_faces, AcisOptions* ao) {
    (void)ao;
    ENTITY_LIST made;
    API_BEGIN
        check_live(body);
        std::vector<WIRE*> wires;
        wires_of_body(body, wires);
        if (wires.empty()) sys_error(kernel_err::WRONG_TYPE, body);
        occ_body_converter conv;
        std::vector<TopoDS_Face> faces;
        for (WIRE* w : wires) {
            TopoDS_Shape ws = conv.to_shape(w);
            if (ws.IsNull() || ws.ShapeType() != TopAbs_WIRE) sys_error(kernel_err::WRONG_TYPE, w);
            faces.push_back(cover_wire_shape(TopoDS::Wire(ws), surf));
        }
        add_faces_to_body(conv, body, wires, faces, made);
    API_END
    if (result.ok()) new_faces.add(made);
    return result;
}

// Makes planar faces from the closed wires of several bodies and adds them to one sheet body,
// which is created when the caller passes null. With `nested`, wires lying inside others become
// holes. Input bodies that cannot be covered go to `uncovered` and do not stop the rest. Both
// outputs are written only on success.
outcome api_cover_planar_wires(ENTITY_LIST& wire_bodies, BODY*& sheet_body, ENTITY_LIST& uncovered, logical nested,
                               AcisOptions* ao) {
    (void)ao;
    BODY* out = sheet_body;
    ENTITY_LIST left;
    API_BEGIN
        occ_body_converter conv;
        // Planar faces of every closed planar wire, largest first.
        struct cand {
            TopoDS_Wire wire;
            TopoDS_Face face;
            double area;
        };
        std::vector<cand> cands;
        for (ENTITY* e : wire_bodies) {
            check_live(e);
            if (!is_BODY(e)) sys_error(kernel_err::WRONG_TYPE, e);
            std::vector<WIRE*> ws;
            wires_of_body(static_cast<BODY*>(e), ws);
            // A body without wires counts as uncovered, like one with an unsuitable wire.
            bool ok = !ws.empty();
            std::vector<cand> here;
            for (WIRE* w : ws) {
                TopoDS_Wire tw = TopoDS::Wire(conv.to_shape(w));
                TopoDS_Vertex v1, v2;
                TopExp::Vertices(tw, v1, v2);
                BRepBuilderAPI_MakeFace mf(tw, Standard_True);
                // Closed here means that both ends are one shared vertex, which is stricter than
                // the distance test in cover_wire_shape. The maker was told to accept planes only,
                // so it is not done for a wire that is not flat.
                if (v1.IsNull() || !v1.IsSame(v2) || !mf.IsDone()) {
                    ok = false;
                    // One unsuitable wire rejects the whole body: the candidates gathered in
                    // `here` are dropped, so a body is either covered completely or listed as
                    // uncovered.
                    break;
                }
                here.push_back({tw, mf.Face(), face_area(mf.Face())});
            }
            if (!ok) {
                left.add(e);
                continue;
            }
            cands.insert(cands.end(), here.begin(), here.end());
        }
        // Largest first means an enclosing wire has its entry before the wires inside it look for
        // a host. Equal areas keep their input order.
        std::stable_sort(cands.begin(), cands.end(), [](const cand& a, const cand& b) { return a.area > b.area; });
        // Nesting: a wire inside a face of the same plane becomes a hole of it (depth 1); a wire
        // inside a hole starts a new face.
        struct outer {
            TopoDS_Face plain;   // the outer wire's own face, for classification
            std::vector<TopoDS_Wire> holes;
            std::vector<TopoDS_Face> holeFaces;  // each hole's own planar face, made once
            std::vector<Bnd_Box> holeBoxes;      // and its box: a point outside it is not in the hole
            TopoDS_Wire wire;
            Handle(Geom_Surface) surf;
        };
        std::vector<outer> outers;
        // Take four concentric squares of area 100, 64, 36 and 16 with `nested` set. 100 starts a
        // face and 64 becomes its hole. 36 lies in that hole, so it starts a second face, and 16
        // becomes the hole of that one.
        for (const cand& c : cands) {
            int host = -1;
            if (nested) {
                TopoDS_Vertex v1, v2;
                TopExp::Vertices(c.wire, v1, v2);
                // A single vertex stands for the whole wire in the tests below, which relies on
                // the wires not crossing each other.
                const gp_Pnt p = BRep_Tool::Pnt(v1);
                // Walking backwards tries the smallest faces first, so the innermost possible host
                // is found before the larger ones around it.
                for (int i = static_cast<int>(outers.size()) - 1; i >= 0 && host < 0; --i) {
                    Handle(Geom_Plane) pa = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(outers[i].plain));
                    Handle(Geom_Plane) pb = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(c.face));
                    if (pa.IsNull() || pb.IsNull()) continue;
                    // Axes pointing opposite ways still count as parallel, so wires drawn in
                    // opposite senses can nest. The distance test then rules out parallel planes
                    // at another height.
                    if (!pa->Pln().Axis().IsParallel(pb->Pln().Axis(), kernel_tol::angle) || pa->Pln().Distance(p) > kernel_tol::linear) continue;
                    BRepClass_FaceClassifier in(outers[i].plain, p, kernel_tol::linear);
                    // A vertex on the boundary gives ON, not IN, and this face is then passed over
                    // as host.
                    if (in.State() != TopAbs_IN) continue;
                    bool in_hole = false;
                    for (std::size_t k = 0; k < outers[i].holeFaces.size() && !in_hole; ++k)
                        if (!outers[i].holeBoxes[k].IsOut(p) &&
                            BRepClass_FaceClassifier(outers[i].holeFaces[k], p, kernel_tol::linear).State() == TopAbs_IN)
                            in_hole = true;
                    // Being inside a hole rules out this face but does not end the search; a
                    // larger face further down the list may still be the host.
                    if (!in_hole) host = i;
                }
            }
            if (host >= 0) {
                outers[host].holes.push_back(c.wire);
                outers[host].holeFaces.push_back(c.face);
                Bnd_Box box;
                BRepBndLib::Add(c.face, box);
                // The margin keeps the box from rejecting a point that the classifier, working
                // with the same tolerance, could still accept.
                box.Enlarge(kernel_tol::linear);
                outers[host].holeBoxes.push_back(box);
            } else {
                outers.push_back({c.face, {}, {}, {}, c.wire, BRep_Tool::Surface(c.face)});
            }
        }
        std::vector<TopoDS_Face> faces;
        for (const outer& o : outers) {
            TopoDS_Face base = o.plain;
            if (!o.holes.empty()) {
                // (A face copy made by the maker is only "done" once a wire has been added.)
                BRepBuilderAPI_MakeFace mf(o.plain);
                // A hole runs against its face's outer wire: one that runs with it (its own
                // planar face faces the same way) is reversed, one drawn the other way already
                // is taken as it is.
                Handle(Geom_Plane) outerPlane = Handle(Geom_Plane)::DownCast(o.surf);
                for (std::size_t k = 0; k < o.holes.size(); ++k) {
                    const TopoDS_Wire& h = o.holes[k];
                    const TopoDS_Face& hf = o.holeFaces[k];
                    // Stays true when either plane is unavailable, so the hole is then reversed.
                    bool along = true;
                    if (!outerPlane.IsNull()) {
                        Handle(Geom_Plane) hp = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(hf));
                        if (!hp.IsNull()) {
                            gp_Dir dh = hp->Pln().Axis().Direction(), dout = outerPlane->Pln().Axis().Direction();
                            // The axis belongs to the plane, not the face: a reversed face looks
                            // the other way, so its direction is turned before comparing.
                            if (hf.Orientation() == TopAbs_REVERSED) dh.Reverse();
                            if (o.plain.Orientation() == TopAbs_REVERSED) dout.Reverse();
                            along = dh.Dot(dout) > 0.0;
                        }
                    }
                    // With both normals along +Z the dot product is 1, so the hole's wire is
                    // reversed; with the hole's normal along -Z it is -1 and the wire is used as
                    // drawn.
                    mf.Add(along ? TopoDS::Wire(h.Reversed()) : h);
                }
                if (!mf.IsDone()) sys_error(build_err::COVER_FAILED);
                base = mf.Face();
            }
            // Runs after the holes are in, so that the fixer sees all the wires of the face
            // together. Faces without holes pass through it too.
            Handle(ShapeFix_Face) fix = new ShapeFix_Face(base);
            fix->FixOrientationMode() = 1;
            fix->Perform();
            TopoDS_Face f = fix->Face();
            check_valid(f, build_err::COVER_FAILED);
            faces.push_back(f);
        }
        // Raised when there was nothing to work on, as with an empty input list. If every body was
        // uncovered the call goes on without faces, so that the caller still gets the `uncovered`
        // list.
        if (faces.empty() && left.iteration_count() == 0) sys_error(build_err::COVER_FAILED);
        if (!out) out = new BODY();
        else check_live(out);
        ENTITY_LIST made;
        // No covered wires are named, since the wires came from the input bodies: all the
        // top-level shapes of the sheet body stay.
        add_faces_to_body(conv, out, {}, faces, made);
    API_END
    if (result.ok()) {
        sheet_body = out;
        uncovered.add(left);
    }
    return result;
}

// Each circuit becomes a new body with one face, apart from the body its edges came from. The
// faces are gathered in `made` and reach `new_faces` only when every circuit has succeeded.
outcome api_cover_circuits(int num_circuits, ENTITY_LIST* circuits[], const surface* surf, ENTITY_LIST& new_faces,
                           AcisOptions* ao) {
    (void)ao;
    ENTITY_LIST made;
    API_BEGIN
        if (num_circuits < 1 || !circuits) sys_error(kernel_err::BAD_ARGUMENT);
        for (int i = 0; i < num_circuits; ++i) {
            if (!circuits[i]) sys_error(kernel_err::BAD_ARGUMENT);
            std::vector<EDGE*> edges;
            for (ENTITY* e : *circuits[i]) {
                // A coedge's direction is dropped here; wire_of_edges joins the edges by their end
                // positions. An empty circuit is refused there as a bad argument.
                if (is_COEDGE(e)) e = static_cast<COEDGE*>(e)->edge();
                if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
                edges.push_back(static_cast<EDGE*>(e));
            }
            occ_body_converter conv;
            TopoDS_Wire w = wire_of_edges(conv, edges);
            TopoDS_Face f = cover_wire_shape(w, surf);
            BODY* b = occ_body_from_shape(f);
            std::vector<FACE*> fs;
            faces_of_body(b, fs);
            // The new body must hold exactly the one face made from the circuit, since just the
            // first is handed back.
            if (fs.size() != 1) sys_error(build_err::COVER_FAILED);
            made.add(fs.front());
        }
    API_END
    if (result.ok()) new_faces.add(made);
    return result;
}
