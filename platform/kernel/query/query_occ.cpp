// Helpers shared by the query files (see query_occ.h).
#include "kernel/query/query_occ.h"
#include "kernel/query/torus_box.h"

#include <algorithm>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/index_threads.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_pcurve_range.h"

namespace query_occ {

TopoDS_Shape world_shape(occ_body_converter& conv, ENTITY* e) {
    check_live(e);
    if (is_COEDGE(e) && static_cast<COEDGE*>(e)->edge()) e = static_cast<COEDGE*>(e)->edge();
    if (is_APOINT(e)) return BRepBuilderAPI_MakeVertex(occ_pnt(static_cast<APOINT*>(e)->coords())).Vertex();
    const TopoDS_Shape s = conv.to_shape(e, true);
    // Wires held by shells (wire bodies) are not part of the converted solid or sheet: the
    // queries measure them too.
    std::vector<WIRE*> wires;
    auto shellWires = [&](SHELL* sh) {
        for (WIRE* w = sh->wire(); w; w = w->next()) wires.push_back(w);
    };
    if (is_BODY(e)) {
        for (LUMP* l = static_cast<BODY*>(e)->lump(); l; l = l->next())
            for (SHELL* sh = l->shell(); sh; sh = sh->next()) shellWires(sh);
    } else if (is_LUMP(e)) {
        for (SHELL* sh = static_cast<LUMP*>(e)->shell(); sh; sh = sh->next()) shellWires(sh);
    } else if (is_SHELL(e)) {
        shellWires(static_cast<SHELL*>(e));
    }
    if (wires.empty()) return s;
    BRep_Builder bb;
    TopoDS_Compound co;
    bb.MakeCompound(co);
    bb.Add(co, s);
    for (WIRE* w : wires) bb.Add(co, conv.to_shape(w, true));
    return co;
}

TopoDS_Shape transformed(const TopoDS_Shape& s, const SPAtransf* t) {
    if (!t || t->identity()) return s;
    BRepBuilderAPI_Transform xf(s, occ_trsf(*t), Standard_True);
    if (!xf.IsDone()) sys_error(kernel_err::NOT_SUPPORTED);
    occ_keep_pcurve_ranges(s, xf);
    return xf.Shape();
}

// The engine's optimal box, but faces on tori boxed in closed form (torus_box.h): the same box
// to well within the tolerances, at a small part of the cost.
SPAbox box_of(const TopoDS_Shape& s, bool tight) {
    Bnd_Box b;
    const Standard_Boolean useTol = tight ? Standard_False : Standard_True;
    bool torus = false;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More() && !torus; ex.Next())
        torus = BRepAdaptor_Surface(TopoDS::Face(ex.Current()), Standard_False).GetType() == GeomAbs_Torus;
    if (!torus) {
        BRepBndLib::AddOptimal(s, b, Standard_False, useTol);
    } else {
        // As the engine goes: the faces, the edges outside faces, the vertices outside edges.
        for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
            const TopoDS_Face& f = TopoDS::Face(ex.Current());
            if (!add_torus_face_box(f, useTol, b)) BRepBndLib::AddOptimal(f, b, Standard_False, useTol);
        }
        for (TopExp_Explorer ex(s, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next())
            BRepBndLib::AddOptimal(ex.Current(), b, Standard_False, useTol);
        for (TopExp_Explorer ex(s, TopAbs_VERTEX, TopAbs_EDGE); ex.More(); ex.Next())
            BRepBndLib::AddOptimal(ex.Current(), b, Standard_False, useTol);
    }
    if (b.IsVoid()) return SPAbox();
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    return SPAbox(SPAposition(x0, y0, z0), SPAposition(x1, y1, z1));
}

void solid_volume_props(const TopoDS_Shape& solid, int threads, GProp_GProps& props) {
    // As the engine goes: the properties about the solid's placed origin, each face's share
    // taken about the mean of the solid's vertices (each as often as the explorer meets it).
    gp_Pnt origin(0, 0, 0);
    origin.Transform(solid.Location());
    gp_XYZ mean(0, 0, 0);
    int vertices = 0;
    for (TopExp_Explorer ex(solid, TopAbs_VERTEX); ex.More(); ex.Next(), ++vertices)
        mean += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer ex(solid, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& f = TopoDS::Face(ex.Current());
        TopLoc_Location at;
        // The engine integrates what it can of a face without a surface (its triangulation):
        // such a solid is its own call's.
        if (BRep_Tool::Surface(f, at).IsNull() || vertices == 0) {
            BRepGProp::VolumeProperties(solid, props);
            return;
        }
        if (f.Orientation() == TopAbs_FORWARD || f.Orientation() == TopAbs_REVERSED) faces.push_back(f);
    }
    const gp_Pnt about(mean / vertices);
    std::vector<BRepGProp_Vinert> shares(faces.size());
    std::vector<char> failed(faces.size(), 0);
    for_each_index_on_threads(faces.size(), threads, [&](std::size_t i) {
        try {
            BRepGProp_Face face;
            BRepGProp_Domain domain;
            shares[i].SetLocation(about);
            face.Load(faces[i]);
            if (faces[i].NbChildren() == 0) {
                shares[i].Perform(face);
            } else {
                domain.Init(faces[i]);
                shares[i].Perform(face, domain);
            }
        } catch (...) {
            failed[i] = 1;
        }
    });
    // A face the engine failed on fails the solid as the engine's own call does.
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) {
        BRepGProp::VolumeProperties(solid, props);
        return;
    }
    props = GProp_GProps(origin);
    for (const BRepGProp_Vinert& share : shares) props.Add(share);
}

dist_result distance(const TopoDS_Shape& a, const TopoDS_Shape& b, ENTITY* e) {
    return ops_occ::guarded([&] {
        BRepExtrema_DistShapeShape ds(a, b);
        if (!ds.IsDone() || ds.NbSolution() < 1) sys_error(kernel_err::API_FAILED, e);
        dist_result r;
        r.d = ds.Value();
        r.p1 = ds.PointOnShape1(1);
        r.p2 = ds.PointOnShape2(1);
        return r;
    }, kernel_err::API_FAILED, e);
}

TopoDS_Shape vertex_at(const SPAposition& p) { return BRepBuilderAPI_MakeVertex(occ_pnt(p)).Vertex(); }

point_face_containment classify_in_face(const TopoDS_Face& f, const gp_Pnt& p) {
    BRepClass_FaceClassifier fc(f, p, SPAresabs);
    switch (fc.State()) {
        case TopAbs_IN: return point_inside_face;
        case TopAbs_ON: return point_boundary_face;
        case TopAbs_OUT: return point_outside_face;
        default: return point_unknown_face;
    }
}

// Faces, edges and vertices a ray may hit in an entity.
void ray_targets(occ_body_converter& conv, ENTITY* e, std::vector<std::pair<ENTITY*, TopoDS_Shape>>& out) {
    check_live(e);
    if (is_FACE(e) || is_EDGE(e) || is_VERTEX(e)) {
        out.emplace_back(e, conv.to_shape(e, true));
        return;
    }
    if (is_COEDGE(e) && static_cast<COEDGE*>(e)->edge()) {
        ray_targets(conv, static_cast<COEDGE*>(e)->edge(), out);
        return;
    }
    ENTITY_LIST l;
    api_get_faces(e, l);
    if (l.iteration_count() == 0) {
        api_get_edges(e, l);
        api_get_vertices(e, l);
    }
    for (ENTITY* s : l) ray_targets(conv, s, out);
}

std::vector<std::pair<ENTITY*, TopoDS_Shape>> sub_entities_of(occ_body_converter& conv, ENTITY* ent,
                                                               TopAbs_ShapeEnum kind) {
    TopoDS_Shape s = conv.to_shape(ent, true);
    std::vector<std::pair<ENTITY*, TopoDS_Shape>> out;
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, kind, m);
    for (int i = 1; i <= m.Extent(); ++i)
        if (ENTITY* e = conv.entity_of(m(i))) out.emplace_back(e, m(i));
    return out;
}

// The free edges of the lumps of an entity that are meant to be solids: edges that only one face
// of the lump uses, in lumps of single-sided faces (a lump of a lone single-sided face is a
// sheet, in a body of its own or beside others, as sheets united are; single-sided faces of
// any other lump bound a solid).
std::vector<EDGE*> open_shell_edges(ENTITY* ent) {
    std::vector<EDGE*> out;
    ENTITY_LIST lumps;
    api_get_lumps(ent, lumps);
    if (is_LUMP(ent)) lumps.add(ent);
    for (ENTITY* le : lumps) {
        ENTITY_LIST faces;
        api_get_faces(le, faces);
        if (faces.iteration_count() < 2) continue;
        bool solid = true;
        for (ENTITY* f : faces)
            if (static_cast<FACE*>(f)->sides() != SINGLE_SIDED) solid = false;
        if (!solid) continue;
        ENTITY_LIST edges;
        api_get_edges(le, edges);
        for (ENTITY* e : edges) {
            EDGE* ed = static_cast<EDGE*>(e);
            if (!ed->geometry()) continue;   // point edges (apex, pole)
            int uses = 0;
            COEDGE* c0 = ed->coedge();
            for (COEDGE* c = c0; c;) {
                if (c->loop()) ++uses;
                c = c->partner();
                if (c == c0) break;
            }
            if (uses == 1) out.push_back(ed);
        }
    }
    return out;
}

// Pointer structure checks of our own model (rings, owners, geometry).

}  // namespace query_occ
