// Queries on the entity model through Open CASCADE (see query_api.h).
#include "kernel/query/query_api.h"
#include "kernel/options.h"

#include "kernel/box_cache.h"
#include "kernel/options.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepIntCurveSurface_Inter.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Precision.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Extrema_ExtCC.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"

namespace {

// Resolves an entity to the shape that the measuring queries work on. A coedge stands for its edge
// and an APOINT becomes a lone vertex. The result is the converted shape itself unless shells hold
// wires, in which case it is a compound. Callers that cast the result with TopoDS::Face therefore
// have to pass a face.
TopoDS_Shape world_shape(occ_body_converter& conv, ENTITY* e) {
    check_live(e);
    if (is_COEDGE(e) && static_cast<COEDGE*>(e)->edge()) e = static_cast<COEDGE*>(e)->edge();
    if (is_APOINT(e)) return BRepBuilderAPI_MakeVertex(occ_pnt(static_cast<APOINT*>(e)->coords())).Vertex();
    const TopoDS_Shape s = conv.to_shape(e, true);
    // Wires held by shells (wire bodies) are not part of the converted solid or sheet: the
    // queries measure them too.
    std::vector<WIRE*> wires;
    // A shell keeps its wires as a chain linked through next(), so the lambda follows the chain to
    // its end. A shell without wires adds nothing, which lets plain solids and sheets take the
    // early return below.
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
    // Without wires the converted shape goes back unwrapped, so its shape type stays that of the
    // entity. Wrapping it in every case would break callers that cast it or explore it by type.
    if (wires.empty()) return s;
    BRep_Builder bb;
    TopoDS_Compound co;
    bb.MakeCompound(co);
    bb.Add(co, s);
    for (WIRE* w : wires) bb.Add(co, conv.to_shape(w, true));
    return co;
}

// Moves a shape by an optional transform. A null or identity transform returns the shape as it is.
// Otherwise the geometry is copied, because of the Standard_True argument, so the source shape
// keeps its place.
TopoDS_Shape transformed(const TopoDS_Shape& s, const SPAtransf* t) {
    if (!t || t->identity()) return s;
    BRepBuilderAPI_Transform xf(s, occ_trsf(*t), Standard_True);
    if (!xf.IsDone()) sys_error(kernel_err::NOT_SUPPORTED);
    return xf.Shape();
}

// Computes the box from the exact geometry, as triangulation is switched off in AddOptimal. A
// tight box leaves the shape tolerances out and a loose one is widened by them, so a loose box may
// be slightly larger than the shape. A shape with nothing to bound gives a default SPAbox.
SPAbox box_of(const TopoDS_Shape& s, bool tight) {
    Bnd_Box b;
    BRepBndLib::AddOptimal(s, b, Standard_False, tight ? Standard_False : Standard_True);
    if (b.IsVoid()) return SPAbox();
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    return SPAbox(SPAposition(x0, y0, z0), SPAposition(x1, y1, z1));
}

// One closest pair: the distance d, with p1 on the first shape passed to distance() and p2 on the
// second.
struct dist_result {
    double d = 0.0;
    gp_Pnt p1, p2;
};

// Runs the minimum distance search between two shapes. When several pairs are equally close, only
// the first solution is returned, so the points are one valid choice and not a unique one. No
// solution at all is an error on e, never a distance of zero. The argument order decides which
// shape p1 lies on.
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

// Classifies a point against the trimmed region of a face, with SPAresabs as the width of the
// boundary band. States other than IN, ON and OUT become point_unknown_face, which each caller has
// to treat on its own.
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
    // Breaks an entity into the pieces a ray is tested against. Faces, edges and vertices are
    // targets themselves, and a coedge hands over to its edge. Larger entities are expanded into
    // their parts, and each part comes back through this function as a direct target.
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
    // Edges and vertices are taken only when the entity has no face at all. With faces present, a
    // hit on a border is reported as a hit on the face and not again for the edge and vertex below
    // it.
    if (l.iteration_count() == 0) {
        api_get_edges(e, l);
        api_get_vertices(e, l);
    }
    for (ENTITY* s : l) ray_targets(conv, s, out);
}

// Lists the sub-shapes of one kind together with the entities they came from. The indexed map
// holds a shape once even when several parents share it, and its indices run from 1 to Extent().
// Shapes that the converter links to no entity are left out, so the list may be shorter than the
// map.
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

}  // namespace

namespace {
// Declared here because the mass properties call it well before its definition. Unnamed namespace
// blocks in one translation unit are the same namespace, so this declaration and the later
// definition name one function.
std::vector<EDGE*> open_shell_edges(ENTITY* ent);
}  // namespace

// =============================================================================================
outcome api_body_mass_props(BODY* body, mass_props& props, const mass_props_options* opts, AcisOptions*) {
    API_NOP_BEGIN
        check_live(body);
        // Null options mean the defaults of mass_props_options. The requested accuracy then
        // selects the integration: above zero an adaptive one that returns an error estimate,
        // otherwise the plain Gauss one that returns none.
        const mass_props_options o = opts ? *opts : mass_props_options();
        const double eps = o.get_req_rel_accy();
        // A solid whose shell is open has no volume to give.
        if (o.get_one_sided_sheet_opt() == 0) {
            // The open shell test is skipped when one-sided sheets are allowed, as faces outside a
            // solid are then measured on purpose. Otherwise the first free edge goes into the
            // error so that the caller can locate the opening.
            std::vector<EDGE*> free_edges = open_shell_edges(body);
            if (!free_edges.empty()) sys_error(kernel_err::OPEN_SHELL, body, free_edges.front());
        }
        occ_body_converter conv;
        TopoDS_Shape s = conv.to_shape(body, true);
        mass_props r;
        ops_occ::guarded([&] {
            GProp_GProps g;
            double err = 0.0;
            bool any = false;
            // Each solid is integrated on its own and added to g, which weights the centre of mass
            // by volume. The error kept is the largest over the solids, not their sum: estimates
            // of 1e-5 and 3e-5 give 3e-5.
            for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
                GProp_GProps gs;
                // Without a requested accuracy: Gauss integration over the exact surfaces.
                if (eps > 0.0) err = std::max(err, std::fabs(BRepGProp::VolumeProperties(ex.Current(), gs, eps)));
                else BRepGProp::VolumeProperties(ex.Current(), gs);
                g.Add(gs);
                any = true;
            }
            if (o.get_one_sided_sheet_opt() != 0) {
                BRep_Builder bb;
                TopoDS_Compound sheets;
                bb.MakeCompound(sheets);
                bool has = false;
                // The third explorer argument skips faces that lie inside a solid, so faces
                // already counted through their solid are not counted twice. The remaining faces
                // are gathered in one compound and integrated together, since the volume comes
                // from the sum of the contributions of all the faces that bound it.
                for (TopExp_Explorer ex(s, TopAbs_FACE, TopAbs_SOLID); ex.More(); ex.Next()) {
                    bb.Add(sheets, ex.Current());
                    has = true;
                }
                if (has) {
                    GProp_GProps gs;
                    if (eps > 0.0) err = std::max(err, std::fabs(BRepGProp::VolumeProperties(sheets, gs, eps)));
                    else BRepGProp::VolumeProperties(sheets, gs);
                    g.Add(gs);
                    any = true;
                }
            }
            // An accuracy of -1 tells the caller that no error was estimated. It is set before the
            // early return below, so it is reported for a body without volume too.
            r.accy_ = eps > 0.0 ? err : -1.0;
            // With nothing integrated or a total of zero, the centre of mass and the inertia mean
            // nothing. The result then keeps the default values of mass_props apart from the
            // accuracy.
            if (!any || g.Mass() == 0.0) return 0;
            r.volume_ = g.Mass();
            // The level adds results step by step: 0 gives the volume, 1 adds the centroid, and 2
            // or more adds the inertia.
            if (o.get_level() >= 1) r.centroid_ = spa_pos(g.CentreOfMass());
            if (o.get_level() >= 2) {
                // Open CASCADE gives this matrix about the centre of mass. Its rows and columns
                // count from 1 and those of the tensor from 0, hence the shift by one.
                const gp_Mat m = g.MatrixOfInertia();
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) r.inertia_.set_element(i, j, m.Value(i + 1, j + 1));
            }
            return 0;
        }, kernel_err::API_FAILED, body);
        // The caller's props are written only after the integration has succeeded, so a failed
        // call leaves them as they were.
        props = r;
    API_NOP_END
    return result;
}

outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy, AcisOptions*) {
    API_NOP_BEGIN
        check_live(ent);
        // Only entities that can carry faces are accepted. An edge or a vertex raises WRONG_TYPE
        // and does not come back with an area of zero.
        if (!is_BODY(ent) && !is_LUMP(ent) && !is_SHELL(ent) && !is_FACE(ent) && !is_SUBSHELL(ent))
            sys_error(kernel_err::WRONG_TYPE, ent);
        occ_body_converter conv;
        TopoDS_Shape s = world_shape(conv, ent);
        // A request of zero or less falls back to a relative accuracy of 1e-6, because this
        // integration needs a positive target.
        const double eps = req_rel_accy > 0.0 ? req_rel_accy : 1e-6;
        double a = 0.0, err = -1.0;
        ops_occ::guarded([&] {
            GProp_GProps g;
            // The last argument makes the integration skip repeated shared faces, so a face that
            // occurs twice in the shape adds its area once. The return value is the estimated
            // relative error, which the caller gets as est_rel_accy.
            err = BRepGProp::SurfaceProperties(s, g, eps, Standard_True);
            a = g.Mass();
            return 0;
        }, kernel_err::API_FAILED, ent);
        area = a;
        est_rel_accy = err;
    API_NOP_END
    return result;
}

// =============================================================================================
SPAbox get_body_box(BODY* body, const SPAtransf* t, logical tight) {
    check_live(body);
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(body, true);
    SPAbox b = ops_occ::guarded([&] { return box_of(s, tight); }, kernel_err::API_FAILED, body);
    // The box is measured first and transformed afterwards. Under a rotation the result may be
    // larger than a box measured on the rotated body: it encloses the body but need not be tight.
    return t ? b * *t : b;
}

// Measures the face before applying t, and the box stored on the face is the one without t.
// Callers that pass different transforms therefore cannot disturb each other through the stored
// box.
SPAbox get_face_box(FACE* face, const SPAtransf* t, logical tight) {
    check_live(face);
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(face, false);
    SPAbox b = ops_occ::guarded([&] { return box_of(s, tight); }, kernel_err::API_FAILED, face);
    // Only the loose box is stored. A tight box leaves out the tolerances, so keeping it here
    // would hand later readers of the stored box a smaller one than the loose query gives.
    if (!tight) get_box_container(face).set_ver_box(b);
    return t ? b * *t : b;
}

SPAbox get_edge_box(EDGE* edge, const SPAtransf* t, logical tight) {
    check_live(edge);
    // An edge without a curve is a single point, such as an apex, so its box shrinks to the start
    // position and no conversion is needed.
    if (!edge->geometry()) {
        SPAbox b(edge->start_pos());
        return t ? b * *t : b;
    }
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(edge, false);
    SPAbox b = ops_occ::guarded([&] { return box_of(s, tight); }, kernel_err::API_FAILED, edge);
    return t ? b * *t : b;
}

outcome api_get_entity_box(const ENTITY_LIST& ents, SPAposition& min_pt, SPAposition& max_pt, AcisOptions*) {
    API_NOP_BEGIN
        SPAbox all;
        occ_body_converter conv;
        for (ENTITY* e : ents) {
            TopoDS_Shape s = world_shape(conv, e);
            // The boxes are loose ones, united over the whole list. One converter serves all the
            // entities of the call.
            all |= ops_occ::guarded([&] { return box_of(s, false); }, kernel_err::API_FAILED, e);
        }
        // An empty list, or entities that bound nothing, leave the union empty. That is an error,
        // because an empty box has no corners to return, and min_pt and max_pt stay unset.
        if (all.empty()) sys_error(kernel_err::BAD_ARGUMENT);
        min_pt = all.low();
        max_pt = all.high();
    API_NOP_END
    return result;
}

// =============================================================================================
outcome api_entity_point_distance(ENTITY* ent, const SPAposition& pos, SPAposition& closest, double& dist,
                                  AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape s = world_shape(conv, ent);
        // The entity goes in first, so p1 is the point on the entity and p2 is merely the query
        // position.
        dist_result r = distance(s, vertex_at(pos), ent);
        closest = spa_pos(r.p1);
        dist = r.d;
    API_NOP_END
    return result;
}

outcome api_entity_entity_distance(ENTITY* ent1, ENTITY* ent2, SPAposition& pos1, SPAposition& pos2, double& dist,
                                   AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape a = world_shape(conv, ent1);
        TopoDS_Shape b = world_shape(conv, ent2);
        dist_result r = distance(a, b, ent1);
        pos1 = spa_pos(r.p1);
        pos2 = spa_pos(r.p2);
        dist = r.d;
    API_NOP_END
    return result;
}

outcome api_entity_entity_touch(ENTITY* ent1, ENTITY* ent2, logical& touch, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape a = world_shape(conv, ent1);
        TopoDS_Shape b = world_shape(conv, ent2);
        // Touching means a gap of at most SPAresabs. Entities that cross or overlap count as
        // touching too, since their minimum distance is zero.
        touch = distance(a, b, ent1).d <= SPAresabs;
    API_NOP_END
    return result;
}

outcome api_find_cls_ptto_face(const SPAposition& pos, FACE* face, SPAposition& closest, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape f = world_shape(conv, face);
        // The face is the first shape, so p1 is the closest point on the trimmed face. It may lie
        // on the boundary when the foot on the untrimmed surface falls outside the face.
        closest = spa_pos(distance(f, vertex_at(pos), face).p1);
    API_NOP_END
    return result;
}

// =============================================================================================
outcome api_point_in_face(const SPAposition& pos, FACE* face, const SPAtransf* t, point_face_containment& cont,
                          const SPApar_pos*, logical, int, AcisOptions*) {
    API_NOP_BEGIN
        check_live(face);
        occ_body_converter conv;
        // The transform is applied to the face and not to the position, so pos is compared with
        // the face where t puts it. The unnamed parameters have no influence on the answer.
        TopoDS_Shape f = transformed(conv.to_shape(face, false), t);
        cont = ops_occ::guarded([&] { return classify_in_face(TopoDS::Face(f), occ_pnt(pos)); }, kernel_err::API_FAILED, face);
    API_NOP_END
    return result;
}

// Tests whether a position belongs to the face, boundary included, and if so gives its surface
// parameters. On FALSE the caller's uv is not written. A null face, a face without surface and a
// failed or undecided classification all give FALSE.
logical into_face(const SPAposition& pos, FACE* face, SPApar_pos& uv) {
    point_face_containment c = point_unknown_face;
    if (!face || !face->geometry() || !api_point_in_face(pos, face, nullptr, c).ok()) return FALSE;
    if (c != point_inside_face && c != point_boundary_face) return FALSE;
    uv = face->geometry()->equation().param(pos);
    return TRUE;
}

outcome api_ptent_rel(APOINT* point, ENTITY* ent, point_entity_rel& rel, AcisOptions*) {
    API_NOP_BEGIN
        check_live(point);
        check_live(ent);
        const SPAposition pos = point->coords();
        const gp_Pnt p = occ_pnt(pos);
        const double tol = SPAresabs;
        occ_body_converter conv;
        ENTITY* e = ent;
        // The coedge is replaced before the type tests below, so a point on a coedge is judged by
        // the edge branch with its end vertices.
        if (is_COEDGE(e) && static_cast<COEDGE*>(e)->edge()) e = static_cast<COEDGE*>(e)->edge();
        TopoDS_Shape s = world_shape(conv, e);
        point_entity_rel r = point_outside_entity;
        ops_occ::guarded([&] {
            if (is_BODY(e) || is_LUMP(e)) {
                bool solid = false;
                // A point inside one solid settles the question and ends the loop. A point on the
                // boundary does not, because a later solid of the same entity may still contain
                // it. If p is on solid A and inside solid B, the answer is inside.
                for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More() && r != point_inside_entity; ex.Next()) {
                    solid = true;
                    BRepClass3d_SolidClassifier sc(ex.Current(), p, tol);
                    if (sc.State() == TopAbs_IN) r = point_inside_entity;
                    else if (sc.State() == TopAbs_ON) r = point_boundary_entity;
                }
                if (!solid || r == point_outside_entity) {
                    // Sheets and wires: on them is on the boundary.
                    TopoDS_Shape rest = s;
                    if (solid) return 0;
                    if (distance(rest, vertex_at(pos), e).d <= tol) r = point_boundary_entity;
                }
                return 0;
            }
            // For everything below a lump the distance decides first: beyond the tolerance the
            // point is outside, and the type only matters for telling the interior from the
            // boundary.
            const double d = distance(s, vertex_at(pos), e).d;
            if (d > tol) return 0;
            if (is_FACE(e)) {
                // The classifier may still say outside for a point near a border, and that answer
                // is kept. An unknown state becomes inside, as the distance test has already
                // placed the point on the face.
                point_face_containment c = classify_in_face(TopoDS::Face(s), p);
                r = c == point_boundary_face ? point_boundary_entity
                                             : (c == point_outside_face ? point_outside_entity : point_inside_entity);
            } else if (is_EDGE(e)) {
                TopoDS_Vertex v1, v2;
                TopExp::Vertices(TopoDS::Edge(s), v1, v2);
                // Only an open edge has ends that count as boundary. On a closed edge both
                // vertices are the same, so a point there is inside the edge, like a point
                // anywhere else on a full circle.
                const bool at_end = !v1.IsSame(v2) && ((!v1.IsNull() && BRep_Tool::Pnt(v1).Distance(p) <= tol) ||
                                                       (!v2.IsNull() && BRep_Tool::Pnt(v2).Distance(p) <= tol));
                r = at_end ? point_boundary_entity : point_inside_entity;
            } else {
                r = point_inside_entity;
            }
            return 0;
        }, kernel_err::API_FAILED, e);
        rel = r;
    API_NOP_END
    return result;
}

// =============================================================================================
outcome api_ray_test_ents(const SPAposition& start, const SPAunit_vector& dir, double radius, int hits_wanted,
                          int n_ents, ENTITY* ents[], ENTITY_LIST& hits, std::vector<double>& ray_params,
                          AcisOptions*) {
    // Filled next to the hit list and handed to the caller only when the whole query succeeds, so
    // an error leaves ray_params unchanged.
    std::vector<double> params_out;
    API_NOP_BEGIN
        if (n_ents < 0 || (n_ents > 0 && !ents) || dir.is_zero() || radius < 0.0) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        std::vector<std::pair<ENTITY*, TopoDS_Shape>> targets;
        for (int i = 0; i < n_ents; ++i) ray_targets(conv, ents[i], targets);
        // The ray as a long segment: past every target.
        SPAbox all(start);
        for (auto& t : targets) all |= ops_occ::guarded([&] { return box_of(t.second, false); }, kernel_err::API_FAILED, t.first);
        // Every target lies within the diagonal of a box that also holds the start point, so twice
        // that length reaches past them all. The added 1 keeps the segment from being empty when
        // the box is a point. A diagonal of 5 and a radius of 1 give 2 * (5 + 1) + 1 = 13.
        const double len = 2.0 * (all.diagonal() + radius) + 1.0;
        const gp_Pnt p0 = occ_pnt(start);
        const gp_Dir d = occ_dir(dir);
        TopoDS_Edge ray = BRepBuilderAPI_MakeEdge(p0, p0.Translated(gp_Vec(d) * len)).Edge();
        std::vector<std::pair<double, ENTITY*>> found;
        for (auto& target : targets) {
            ENTITY* const ent = target.first;
            const TopoDS_Shape& shp = target.second;
            ops_occ::guarded([&] {
                if (shp.ShapeType() == TopAbs_FACE) {
                    BRepIntCurveSurface_Inter in;
                    double best = -1.0;
                    // The exact line is intersected with the face, and this line also runs
                    // backwards from the start, so W may be negative.
                    for (in.Init(shp, gp_Lin(p0, d), Precision::Confusion()); in.More(); in.Next()) {
                        const double w = in.W();
                        // Keeps the nearest crossing. One up to the radius behind the start still
                        // counts but is reported at 0: with a radius of 0.5, W = -0.3 gives 0 and
                        // W = -0.8 is ignored. The value -1 marks that nothing has been found yet.
                        if (w >= -radius && (best < 0.0 || w < best)) best = std::max(w, 0.0);
                    }
                    if (best >= 0.0) found.emplace_back(best, ent);
                    else {
                        // A grazing ray: within the radius of the face.
                        BRepExtrema_DistShapeShape ds(ray, shp);
                        if (ds.IsDone() && ds.NbSolution() > 0 && ds.Value() <= radius)
                            found.emplace_back(p0.Distance(ds.PointOnShape1(1)), ent);
                    }
                } else {
                    BRepExtrema_DistShapeShape ds(ray, shp);
                    // Edges and vertices have no area to pierce, so even a radius of zero needs
                    // some width. SPAresabs is the smallest one used.
                    if (ds.IsDone() && ds.NbSolution() > 0 && ds.Value() <= std::max(radius, SPAresabs))
                        found.emplace_back(p0.Distance(ds.PointOnShape1(1)), ent);
                }
                return 0;
            }, kernel_err::API_FAILED, ent);
        }
        // Sorting comes before the cut, so the hits that remain are the nearest ones. Equal
        // distances keep the order in which the targets were collected.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // A hits_wanted of zero or less means no limit.
        if (hits_wanted > 0 && static_cast<int>(found.size()) > hits_wanted) found.resize(hits_wanted);
        params_out.reserve(found.size());
        for (const auto& hit : found) {
            // The parameter and its entity are appended in the same step, so hit i of the list
            // goes with parameter i.
            params_out.push_back(hit.first);
            hits.add(hit.second, false);
        }
    API_NOP_END
    if (result.ok()) ray_params = std::move(params_out);
    return result;
}

// =============================================================================================
namespace {
// The plane of a planar face (any surface type that is flat within the resolution).
bool face_plane(FACE* face, const TopoDS_Face& f, gp_Pln& pl) {
    // BRep_Tool gives the surface without the face's location and the location separately. The
    // plane found must therefore be moved by loc, or it would sit in the wrong place for a moved
    // face. The function returns false for a face without surface or with a curved one, and pl is
    // then not set.
    TopLoc_Location loc;
    Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
    if (s.IsNull()) return false;
    GeomLib_IsPlanarSurface ip(s, SPAresabs);
    if (!ip.IsPlanar()) return false;
    pl = ip.Plan().Transformed(loc.Transformation());
    // Outward: the face's own orientation.
    if (f.Orientation() == TopAbs_REVERSED) {
        gp_Ax3 ax = pl.Position();
        ax.ZReverse();
        pl = gp_Pln(ax);
    }
    (void)face;
    return true;
}
}  // namespace

outcome api_plane_of_face(FACE* face, SPAposition& root, SPAunit_vector& normal, AcisOptions*) {
    API_NOP_BEGIN
        check_live(face);
        occ_body_converter conv;
        TopoDS_Face f = TopoDS::Face(conv.to_shape(face, true));
        gp_Pln pl;
        if (!ops_occ::guarded([&] { return face_plane(face, f, pl); }, kernel_err::API_FAILED, face)) sys_error(kernel_err::WRONG_TYPE, face);
        GProp_GProps g;
        ops_occ::guarded([&] { return BRepGProp::SurfaceProperties(f, g, 1e-6); }, kernel_err::API_FAILED, face);
        // The root is the centre of the face's area, which suits a point meant to represent the
        // face. A face whose measured area is not positive has no such centre, so the origin of
        // the plane is used.
        root = spa_pos(g.Mass() > 0 ? g.CentreOfMass() : pl.Location());
        normal = spa_dir(pl.Axis().Direction());
    API_NOP_END
    return result;
}

outcome api_planar_face_pr(FACE* face, SPAposition& root, SPAunit_vector& normal, double& area, SPAposition& centroid,
                           double& moment_a, double& moment_b, AcisOptions*) {
    API_NOP_BEGIN
        check_live(face);
        occ_body_converter conv;
        TopoDS_Face f = TopoDS::Face(conv.to_shape(face, true));
        gp_Pln pl;
        if (!ops_occ::guarded([&] { return face_plane(face, f, pl); }, kernel_err::API_FAILED, face)) sys_error(kernel_err::WRONG_TYPE, face);
        GProp_GProps g;
        ops_occ::guarded([&] { return BRepGProp::SurfaceProperties(f, g, 1e-6); }, kernel_err::API_FAILED, face);
        const gp_Dir n = pl.Axis().Direction();
        // The principal moments whose axes lie in the plane (the third axis is the normal).
        GProp_PrincipalProps pp = g.PrincipalProperties();
        double m[3];
        pp.Moments(m[0], m[1], m[2]);
        const gp_Vec ax[3] = {pp.FirstAxisOfInertia(), pp.SecondAxisOfInertia(), pp.ThirdAxisOfInertia()};
        // The principal axes come in no order that tells which one is the normal, so the axis best
        // aligned with n is looked up by its absolute cosine. The sign is ignored, as an axis may
        // point either way.
        int normal_axis = 0;
        double best = -1.0;
        for (int i = 0; i < 3; ++i) {
            const double c = ax[i].Magnitude() > 0 ? std::fabs(gp_Vec(n).Dot(ax[i]) / ax[i].Magnitude()) : 0.0;
            if (c > best) {
                best = c;
                normal_axis = i;
            }
        }
        // The two moments left over belong to axes in the plane. For a 2 by 4 rectangle the three
        // values are about 2.67, 10.67 and 13.33. The last belongs to the normal and is dropped,
        // so moment_a is 2.67 and moment_b is 10.67.
        double in_plane[2];
        int k = 0;
        for (int i = 0; i < 3; ++i)
            if (i != normal_axis) in_plane[k++] = m[i];
        // Here the root is the origin of the plane, as the centre of area has an output of its
        // own. It need not lie inside the face.
        root = spa_pos(pl.Location());
        normal = spa_dir(n);
        area = g.Mass();
        centroid = spa_pos(g.CentreOfMass());
        moment_a = std::min(in_plane[0], in_plane[1]);
        moment_b = std::max(in_plane[0], in_plane[1]);
    API_NOP_END
    return result;
}

// =============================================================================================
namespace {

// Turns a checker status into the words printed in the report. Statuses without a case of their
// own share the general text, so a new case is needed only where a more exact message helps.
const char* status_text(BRepCheck_Status s) {
    switch (s) {
        case BRepCheck_InvalidPointOnCurve: return "vertex off its edge's curve";
        case BRepCheck_InvalidPointOnCurveOnSurface: return "vertex off the edge's parameter curve";
        case BRepCheck_InvalidPointOnSurface: return "vertex off the face's surface";
        case BRepCheck_No3DCurve: return "edge without curve";
        case BRepCheck_InvalidCurveOnSurface: return "edge curve off the face's surface";
        case BRepCheck_InvalidCurveOnClosedSurface: return "seam edge off the surface";
        case BRepCheck_InvalidSameParameterFlag: return "edge and parameter curve disagree";
        case BRepCheck_FreeEdge: return "free edge";
        case BRepCheck_InvalidRange: return "bad edge parameter range";
        case BRepCheck_EmptyWire: return "empty loop";
        case BRepCheck_SelfIntersectingWire: return "loop crosses itself";
        case BRepCheck_NoSurface: return "face without surface";
        case BRepCheck_InvalidWire: return "bad loop";
        case BRepCheck_IntersectingWires: return "loops cross";
        case BRepCheck_InvalidImbricationOfWires: return "loops wrongly nested";
        case BRepCheck_NotClosed: return "open loop or shell";
        case BRepCheck_NotConnected: return "shell not connected";
        case BRepCheck_BadOrientation: return "bad orientation";
        case BRepCheck_BadOrientationOfSubshape: return "bad orientation of a sub-entity";
        case BRepCheck_UnorientableShape: return "unorientable shell";
        default: return "invalid geometry or topology";
    }
}

// Distance between an edge's curve ends and its vertices (only the given vertex when not null).
double ends_gap(EDGE* ed, VERTEX* only = nullptr) {
    // The edge must have a curve, since its geometry is used without a test; callers check this
    // first. Reversed edges run against their curve with negated parameters: a range of 2 to 5
    // means that the start is at curve parameter -2 and the end at -5.
    const curve& c = ed->geometry()->equation();
    const SPAinterval r = ed->param_range();
    if (r.empty()) return 0.0;
    double t0 = r.start_pt(), t1 = r.end_pt();
    if (ed->sense() == REVERSED) {
        t0 = -r.start_pt();
        t1 = -r.end_pt();
    }
    double gap = 0.0;
    // Comparing with both ends matters for a closed edge: its single vertex is start and end at
    // once, so both gaps are measured and the larger one is returned.
    if (!only || only == ed->start()) gap = std::max(gap, (c.eval_position(t0) - ed->start_pos()).len());
    if (!only || only == ed->end()) gap = std::max(gap, (c.eval_position(t1) - ed->end_pos()).len());
    return gap;
}

// The free edges of the lumps of an entity that are meant to be solids: edges that only one face
// of the lump uses, in lumps of single-sided faces (a body of a lone single-sided face is a
// sheet; faces of any other body that are single-sided bound a solid).
std::vector<EDGE*> open_shell_edges(ENTITY* ent) {
    std::vector<EDGE*> out;
    BODY* body = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
    if (body) {
        ENTITY_LIST all;
        api_get_faces(body, all);
        // A body with fewer than two faces is never treated as an open solid, whatever its face
        // says about sides. This early return is what lets a single-faced sheet pass.
        if (all.iteration_count() < 2) return out;
    }
    ENTITY_LIST lumps;
    api_get_lumps(ent, lumps);
    if (is_LUMP(ent)) lumps.add(ent);
    for (ENTITY* le : lumps) {
        ENTITY_LIST faces;
        api_get_faces(le, faces);
        if (faces.iteration_count() == 0) continue;
        bool solid = true;
        // One face that is not single-sided is enough to treat the whole lump as a sheet, whose
        // free border is normal.
        for (ENTITY* f : faces)
            if (static_cast<FACE*>(f)->sides() != SINGLE_SIDED) solid = false;
        if (!solid) continue;
        ENTITY_LIST edges;
        api_get_edges(le, edges);
        for (ENTITY* e : edges) {
            EDGE* ed = static_cast<EDGE*>(e);
            if (!ed->geometry()) continue;   // point edges (apex, pole)
            // Counts the coedges round the edge that belong to a loop, so coedges of wires do not
            // count. The walk ends at a null partner or when the ring closes. In a box with one of
            // its six faces missing, the four edges round the opening have one use each and the
            // other eight have two.
            int uses = 0;
            COEDGE* c0 = ed->coedge();
            for (COEDGE* c = c0; c;) {
                if (c->loop()) ++uses;
                c = c->partner();
                if (c == c0) break;
            }
            // Exactly one use marks a free edge. A seam that one face uses twice has two uses and
            // is not reported, nor is a pure wire edge with none.
            if (uses == 1) out.push_back(ed);
        }
    }
    return out;
}

// Pointer structure checks of our own model (rings, owners, geometry).
void check_structure(ENTITY* ent, ENTITY_LIST& bad, FILE* report) {
    // Tests the entity with everything below it using only the model's own pointers and curves.
    // This has to come before any conversion, which relies on a sound structure. Faults are
    // collected and the walk goes on, so one call can report several.
    ENTITY_LIST all;
    api_get_entities(ent, all, topo_filter::ALL_TOPOLOGY);
    all.add(ent);
    auto fail = [&](ENTITY* e, const char* what) {
        bad.add(e);
        if (report) std::fprintf(report, "%s: %s\n", e->type_name(), what);
    };
    for (ENTITY* e : all) {
        if (is_COEDGE(e)) {
            COEDGE* c = static_cast<COEDGE*>(e);
            if (!c->edge()) fail(c, "coedge without edge");
            // The ring must agree in both directions: the previous of a coedge's next has to be
            // the coedge itself. Otherwise a walk forwards and a walk backwards would visit
            // different coedges.
            if (c->next() && c->next()->previous() != c) fail(c, "coedge ring broken");
            if (c->loop() && c->next() == nullptr) fail(c, "open loop");
        } else if (is_FACE(e)) {
            if (!static_cast<FACE*>(e)->geometry()) fail(e, "face without surface");
        } else if (is_EDGE(e)) {
            EDGE* ed = static_cast<EDGE*>(e);
            // The order of these branches matters. Vertices are tested first because the later
            // ones use them, and an edge without curve is accepted only if it starts and ends at
            // the same vertex.
            if (!ed->start() || !ed->end()) fail(e, "edge without vertices");
            else if (!ed->geometry() && ed->start() != ed->end()) fail(e, "edge without curve");
            else if (ed->geometry()) {
                // The curve must end at the vertices (within the tolerances).
                const double gap = ends_gap(ed);
                // The largest of the edge's and the two vertices' tolerances applies, so a
                // tolerant vertex may sit off the curve by its own tolerance. With 0.01 on the
                // start vertex and 0.001 on the edge, a gap of 0.008 passes.
                const double allowed = std::max({ed->get_tolerance(), ed->start()->get_tolerance(),
                                                 ed->end()->get_tolerance(), SPAresabs});
                if (gap > allowed) {
                    fail(e, "vertex off its edge's curve");
                    // Measures each end separately so that only the vertex that is off joins the
                    // bad list along with the edge. These go in without fail(), so the report has
                    // one line for the gap.
                    if (ends_gap(ed, ed->start()) > allowed) bad.add(ed->start());
                    if (ends_gap(ed, ed->end()) > allowed) bad.add(ed->end());
                }
            }
        } else if (is_LOOP(e)) {
            if (!static_cast<LOOP*>(e)->start()) fail(e, "empty loop");
        }
    }
    // Only bodies and lumps can be meant as solids. A face or shell checked by itself may have
    // free edges without fault.
    if (is_BODY(ent) || is_LUMP(ent))
        for (EDGE* e : open_shell_edges(ent)) fail(e, "free edge: the solid's shell is open");
}

// Sorts checker statuses into three classes: self-intersection, topology and geometry. Whatever is
// not listed counts as geometry, so a topological status needs a case here to be classed as such.
int status_code(BRepCheck_Status s) {
    switch (s) {
        case BRepCheck_SelfIntersectingWire:
        case BRepCheck_IntersectingWires: return check_self_intersects;
        case BRepCheck_No3DCurve:
        case BRepCheck_NoSurface:
        case BRepCheck_EmptyWire:
        case BRepCheck_InvalidWire:
        case BRepCheck_NotClosed:
        case BRepCheck_NotConnected:
        case BRepCheck_BadOrientation:
        case BRepCheck_BadOrientationOfSubshape:
        case BRepCheck_UnorientableShape:
        case BRepCheck_InvalidImbricationOfWires: return check_bad_topology;
        default: return check_bad_geometry;
    }
}

void check_occ(occ_body_converter& conv, ENTITY* ent, const TopoDS_Shape& s, ENTITY_LIST& bad, FILE* report,
               check_status_list* statuses = nullptr) {
    // Runs the Open CASCADE checker and maps its findings back to entities. The valid case returns
    // at once with nothing added. For an invalid shape the optional status list is filled first
    // and then the list of faulty entities.
    BRepCheck_Analyzer an(s);
    if (an.IsValid()) return;
    if (statuses) {
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(s, all);
        for (int i = 1; i <= all.Extent(); ++i) {
            Handle(BRepCheck_Result) r = an.Result(all(i));
            if (r.IsNull()) continue;
            for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next())
                if (it.Value() != BRepCheck_NoError) statuses->add(status_code(it.Value()));
            // Some faults exist only in relation to a containing shape, such as a vertex that lies
            // off one of its edges. They are kept per context and not in the shape's own list, so
            // both lists have to be read.
            for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
                for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next())
                    if (it.Value() != BRepCheck_NoError) statuses->add(status_code(it.Value()));
        }
    }
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, m);
    bool listed = false;
    for (int i = 1; i <= m.Extent(); ++i) {
        Handle(BRepCheck_Result) r = an.Result(m(i));
        if (r.IsNull()) continue;
        // Holds the last fault found, not the gravest: the loops overwrite it, and the faults in
        // context are read after the shape's own. The report therefore has one line per faulty
        // shape even when it has several faults.
        BRepCheck_Status worst = BRepCheck_NoError;
        for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next())
            if (it.Value() != BRepCheck_NoError) worst = it.Value();
        for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
            for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next())
                if (it.Value() != BRepCheck_NoError) worst = it.Value();
        if (worst == BRepCheck_NoError) continue;
        // A shape without an entity of its own, for example one added during conversion, is
        // charged to the entity being checked, so its fault is not lost.
        ENTITY* e = conv.entity_of(m(i));
        if (!e) e = ent;
        bad.add(e);
        listed = true;
        if (report) std::fprintf(report, "%s: %s\n", e->type_name(), status_text(worst));
    }
    // The shape was judged invalid but no single sub-shape carried a fault. The whole entity is
    // then listed, since an empty bad list would read as a pass.
    if (!listed) {
        bad.add(ent);
        if (report) std::fprintf(report, "%s: invalid\n", ent->type_name());
    }
}

// Checks in two stages, structure first and then geometry. An entity that cannot be converted or
// checked at all raises CHECK_INSANE, which differs from a finished check that found faults.
void check_any(ENTITY* ent, ENTITY_LIST& bad, FILE* report, check_status_list* statuses = nullptr) {
    check_live(ent);
    ENTITY_LIST structural;
    check_structure(ent, structural, report);
    // Structural faults end the check, because converting a broken model could fail or mislead.
    // Whatever the fault was, the status list gets check_bad_topology, even for a vertex off its
    // curve.
    if (structural.iteration_count() > 0) {
        bad.add(structural);
        if (statuses) statuses->add(check_bad_topology);
        return;
    }
    occ_body_converter conv;
    TopoDS_Shape s;
    try {
        s = conv.to_shape(ent, false);
    } catch (const acis_exception&) {
        sys_error(kernel_err::CHECK_INSANE, ent);
    }
    try {
        check_occ(conv, ent, s, bad, report, statuses);
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::CHECK_INSANE, ent);
    }
}

// The gap between an edge's curve and its vertices and parameter curves.
double edge_gap(const TopoDS_Edge& e) {
    // Works on the converted edge and takes the largest of three gaps: between the 3D curve and
    // the parameter curves, and at each of the two vertices. An edge without a 3D curve skips the
    // vertex part.
    ShapeAnalysis_Edge sae;
    double gap = 0.0;
    double dev = 0.0;
    if (sae.CheckSameParameter(e, dev)) gap = std::max(gap, dev);
    else gap = std::max(gap, dev);
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(e, v1, v2);
    double f, l;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (!c.IsNull()) {
        if (!v1.IsNull()) gap = std::max(gap, c->Value(f).Distance(BRep_Tool::Pnt(v1)));
        if (!v2.IsNull()) gap = std::max(gap, c->Value(l).Distance(BRep_Tool::Pnt(v2)));
    }
    return gap;
}

}  // namespace

outcome api_check_entity(ENTITY* ent, ENTITY_LIST* insanes, FILE* report, AcisOptions*) {
    // Faults are gathered locally and passed on only after success, so an error in mid-check
    // leaves the caller's list untouched. Finding faults is not an error: the outcome is good and
    // the list tells the result.
    ENTITY_LIST bad;
    API_NOP_BEGIN
        const option_header* forced = find_option("check_raise_error");
        // A nonzero option makes a check on a body fail with that number as the error code, before
        // anything is examined. The pointer is tested here because check_live has not run yet.
        if (forced && forced->count() != 0 && ent && is_BODY(ent)) sys_error(forced->count(), ent);
        if (report) {
            const option_header* level = find_option("check_level");
            std::fprintf(report, "check level %d\n", level ? level->count() : 20);
        }
        check_any(ent, bad, report);
        if (report && bad.iteration_count() == 0) std::fprintf(report, "%s: checked, no problems\n", ent->type_name());
    API_NOP_END
    if (result.ok() && insanes) insanes->add(bad);
    return result;
}

// The stored ids are full message codes, so the module's own number has to be translated through
// message_code before the comparison.
bool insanity_list::exist(const message_module& module, int code) const {
    for (const insanity_data& d : items_)
        if (d.get_insane_id() == module.message_code(code)) return true;
    return false;
}

namespace {
// Distinct vertices of the body closer to each other than the resolution: each pair's second
// vertex (by x) is reported. Sorted by x, so only near neighbours along x are compared.
void find_coincident_vertices(ENTITY* ent, insanity_list& list) {
    // The search covers the whole owning body even when a face or edge was passed, because a
    // coincident partner may lie elsewhere in it. Only an entity without a body is searched by
    // itself.
    BODY* body = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
    ENTITY_LIST vertices;
    api_get_vertices(body ? static_cast<ENTITY*>(body) : ent, vertices);
    struct at {
        VERTEX* v;
        SPAposition p;
    };
    std::vector<at> pts;
    for (ENTITY* e : vertices) {
        VERTEX* v = static_cast<VERTEX*>(e);
        if (v && v->geometry()) pts.push_back({v, v->geometry()->coords()});
    }
    std::sort(pts.begin(), pts.end(), [](const at& l, const at& r) { return l.p.x() < r.p.x(); });
    const double res = SPAresabs;
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size() && pts[j].p.x() - pts[i].p.x() < res; ++j)
            if ((pts[j].p - pts[i].p).len() < res) list.add(pts[j].v, spaacis_insanity_errmod, 56);
}
}  // namespace

outcome api_check_entity(ENTITY* ent, insanity_list*& list, FILE* report, AcisOptions* ao) {
    // The list stays null when the check fails. On success the caller receives a list it owns,
    // which may be empty, so emptiness and not null means that no fault was found.
    list = nullptr;
    const option_header* output = find_option("check_output");
    // Switching the option off silences the printed report only. The faults are still collected
    // into the list.
    FILE* to = output && !output->on() ? nullptr : report;
    ENTITY_LIST bad;
    outcome result = api_check_entity(ent, &bad, to, ao);
    if (!result.ok()) return result;
    auto found = std::make_unique<insanity_list>();
    for (ENTITY* e : bad) found->add(e, spaacis_insanity_errmod, 1);
    const option_header* level = find_option("check_level");
    // The vertex comparison runs when the level is unset or at least 10. Lower levels skip this
    // pass over the body's vertices.
    if (!level || level->count() >= 10) find_coincident_vertices(ent, *found);
    list = found.release();
    return result;
}

namespace {
// The check of one face or edge: its faulty entities are added to insanes.
outcome check_one(ENTITY* ent, ENTITY_LIST& insanes) {
    // Collects into a local list first, so the caller's insanes grow only when the check ran to
    // its end.
    ENTITY_LIST bad;
    API_NOP_BEGIN
        check_live(ent);
        check_any(ent, bad, nullptr);
    API_NOP_END
    if (result.ok()) insanes.add(bad);
    return result;
}
}  // namespace

outcome api_check_face(FACE* face, ENTITY_LIST& insanes, AcisOptions*) { return check_one(face, insanes); }

outcome api_check_edge(EDGE* edge, ENTITY_LIST& insanes, AcisOptions*) { return check_one(edge, insanes); }

void check_status_list::add(int status) {
    // Each status is kept once, so the count is the number of different kinds of fault and not the
    // number of faulty shapes.
    if (!contains(status)) statuses_.push_back(status);
}

bool check_status_list::contains(int status) const {
    return std::find(statuses_.begin(), statuses_.end(), status) != statuses_.end();
}

namespace {
// Whether the edge's curve crosses itself: the curve is sampled into a polyline; pairs of
// non-neighbouring pieces that come close are measured on the curve itself.
bool curve_self_intersects(EDGE* edge) {
    // An edge without curve, or with an empty parameter range, cannot cross itself. The polyline
    // only narrows down the candidate pairs; the decision is made on the real curve.
    if (!edge->geometry()) return false;
    occ_body_converter conv;
    const TopoDS_Edge e = conv.to_edge(edge, false);
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (c.IsNull() || l - f <= 0.0) return false;
    const int n = 256;
    std::vector<gp_Pnt> p(n + 1);
    for (int i = 0; i <= n; ++i) p[static_cast<std::size_t>(i)] = c->Value(f + (l - f) * i / n);
    // The longest polyline piece sets the reach of the filter below. Pieces are unequal when the
    // curve's speed varies, and the longest one keeps the filter from dropping a pair that could
    // meet.
    double chord = 0.0;
    for (int i = 0; i < n; ++i) chord = std::max(chord, p[static_cast<std::size_t>(i)].Distance(p[static_cast<std::size_t>(i) + 1]));
    const bool closed = p.front().Distance(p.back()) <= SPAresabs;
    auto param = [&](int i) { return f + (l - f) * i / n; };
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (closed && i == 0 && j == n - 1) continue;   // the two ends of a closed curve meet
            // Pieces farther apart than two chords cannot meet.
            const gp_Pnt mi((p[i].XYZ() + p[i + 1].XYZ()) / 2), mj((p[j].XYZ() + p[j + 1].XYZ()) / 2);
            if (mi.Distance(mj) > 2.0 * chord) continue;
            // Restricts the search to the parameter ranges of the two pieces, so a hit belongs to
            // this pair and not to the trivial match of the curve with itself.
            GeomAPI_ExtremaCurveCurve ext(c, c, param(i), param(i + 1), param(j), param(j + 1));
            if (ext.NbExtrema() > 0 && ext.LowerDistance() <= 10 * SPAresabs) {
                double u = 0, v = 0;
                ext.LowerDistanceParameters(u, v);
                // Requires the two parameters to be more than one piece apart, so that points
                // which are merely close along the curve do not count. Over a range of 0 to 256 a
                // piece spans 1: parameters 10.4 and 200.7 are a crossing, while 11 and 12 are
                // not.
                if (std::fabs(u - v) > (l - f) / n) return true;
            }
        }
    return false;
}

outcome check_statuses(ENTITY* ent, check_status_list*& list) {
    // A null list after a good outcome means that no fault was found. If there are faults, the
    // caller receives a list it has to take ownership of.
    list = nullptr;
    auto found = std::make_unique<check_status_list>();
    API_NOP_BEGIN
        ENTITY_LIST bad;
        check_any(ent, bad, nullptr, found.get());
        // The general check does not cover an edge whose curve crosses itself, so edges get this
        // extra test. It comes second because check_any has by then verified that the entity is
        // live and usable.
        if (is_EDGE(ent) && ops_occ::guarded([&] { return curve_self_intersects(static_cast<EDGE*>(ent)); }, kernel_err::API_FAILED, ent))
            found->add(check_self_intersects);
        // Guarantees that a faulty entity never comes back with an empty status list, which the
        // last step would turn into null and thus into a pass.
        if (bad.iteration_count() > 0 && found->count() == 0) found->add(check_bad_geometry);
    API_NOP_END
    if (result.ok() && found->count() > 0) list = found.release();
    return result;
}
}  // namespace

outcome api_check_face(FACE* face, check_status_list*& list, AcisOptions*) { return check_statuses(face, list); }

outcome api_check_edge(EDGE* edge, check_status_list*& list, AcisOptions*) { return check_statuses(edge, list); }

outcome api_calculate_edge_tolerance(EDGE* edge, double& tol, AcisOptions*) {
    API_NOP_BEGIN
        check_live(edge);
        occ_body_converter conv;
        TopoDS_Edge e = conv.to_edge(edge, false);
        tol = ops_occ::guarded([&] { return edge_gap(e); }, kernel_err::API_FAILED, edge);
    API_NOP_END
    return result;
}

outcome api_calculate_vertex_tolerance(VERTEX* vertex, double& tol, AcisOptions*) {
    API_NOP_BEGIN
        check_live(vertex);
        // Takes the largest gap between this vertex and the ends of its edges, measured on the
        // model's own curves. Edges without curve add nothing, and a vertex that has only such
        // edges gives 0.
        ENTITY_LIST edges;
        api_q_edges_around_vertex(vertex, &edges);
        double gap = 0.0;
        for (ENTITY* e : edges) {
            EDGE* ed = static_cast<EDGE*>(e);
            if (ed->geometry()) gap = std::max(gap, ends_gap(ed, vertex));
        }
        tol = gap;
    API_NOP_END
    return result;
}

outcome api_check_edge_errors(const ENTITY_LIST& edges, ENTITY_LIST& bad_edges, double& worst, double tol,
                              AcisOptions*) {
    ENTITY_LIST bad;
    double w = 0.0;
    API_NOP_BEGIN
        for (ENTITY* e : edges) {
            if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
            EDGE* ed = static_cast<EDGE*>(e);
            if (!ed->geometry()) continue;
            double gap = 0.0;
            check_outcome(api_calculate_edge_tolerance(ed, gap));
            // A tol of zero or more applies to every edge alike. A negative one means that each
            // edge is judged by its own tolerance, with SPAresabs as the least. With a tol of -1
            // and an edge tolerance of 0.01, a gap of 0.005 is accepted.
            const double allowed = tol >= 0.0 ? tol : std::max(ed->get_tolerance(), SPAresabs);
            if (gap > allowed) bad.add(ed);
            // The worst gap covers every measured edge, including those within the limit, so it
            // can be above zero while no bad edge is listed.
            w = std::max(w, gap);
        }
    API_NOP_END
    if (result.ok()) {
        bad_edges.add(bad);
        worst = w;
    }
    return result;
}

outcome api_check_vertex_errors(const ENTITY_LIST& vertices, ENTITY_LIST& bad_vertices, double& worst, double tol,
                                AcisOptions*) {
    ENTITY_LIST bad;
    double w = 0.0;
    API_NOP_BEGIN
        for (ENTITY* e : vertices) {
            if (!is_VERTEX(e)) sys_error(kernel_err::WRONG_TYPE, e);
            VERTEX* v = static_cast<VERTEX*>(e);
            double gap = 0.0;
            check_outcome(api_calculate_vertex_tolerance(v, gap));
            // Works as for edges: a negative tol selects the vertex's own tolerance, but never
            // less than SPAresabs.
            const double allowed = tol >= 0.0 ? tol : std::max(v->get_tolerance(), SPAresabs);
            if (gap > allowed) bad.add(v);
            w = std::max(w, gap);
        }
    API_NOP_END
    if (result.ok()) {
        bad_vertices.add(bad);
        worst = w;
    }
    return result;
}

// =============================================================================================
namespace {
// Accepts a wire or a body, and any other type raises WRONG_TYPE. A body without wires gives an
// empty list, which the caller has to judge.
std::vector<WIRE*> wires_of(ENTITY* e) {
    std::vector<WIRE*> out;
    if (is_WIRE(e)) {
        out.push_back(static_cast<WIRE*>(e));
    } else if (is_BODY(e)) {
        ENTITY_LIST l;
        api_get_wires(e, l);
        for (ENTITY* w : l) out.push_back(static_cast<WIRE*>(w));
    } else {
        sys_error(kernel_err::WRONG_TYPE, e);
    }
    return out;
}

std::vector<COEDGE*> wire_chain(WIRE* w) { return coedge_chain(w->coedge()); }
}  // namespace

outcome api_closed_wire(ENTITY* wire_or_body, logical& closed, AcisOptions*) {
    API_NOP_BEGIN
        check_live(wire_or_body);
        std::vector<WIRE*> ws = wires_of(wire_or_body);
        if (ws.empty()) sys_error(kernel_err::WRONG_TYPE, wire_or_body);
        // A body counts as closed only if all of its wires are. One open or empty wire makes the
        // answer false, though the remaining wires are still visited.
        bool all = true;
        for (WIRE* w : ws) {
            std::vector<COEDGE*> cs = wire_chain(w);
            if (cs.empty()) {
                all = false;
                continue;
            }
            // A lone coedge points at itself at an open end as well as round a ring: only its
            // vertices tell.
            const bool ring = cs.size() > 1 && cs.back()->next() == cs.front();
            // The wire also counts as closed when the chain begins and ends at the same vertex, or
            // at two vertices in the same place. The vertices are tested for null first because
            // the positions are read from them.
            const bool meets = cs.front()->start() && cs.front()->start() == cs.back()->end();
            const bool touches = cs.front()->start() && cs.back()->end() &&
                                 same_point(cs.front()->start_pos(), cs.back()->end_pos());
            if (!(ring || meets || touches)) all = false;
        }
        closed = all;
    API_NOP_END
    return result;
}

namespace {
// True when two edges meet anywhere but at the shared point (null: they share none).
bool edges_meet(const TopoDS_Edge& a, const TopoDS_Edge& b, const gp_Pnt* shared, double tol) {
    double fa, la, fb, lb;
    Handle(Geom_Curve) ca = BRep_Tool::Curve(a, fa, la);
    Handle(Geom_Curve) cb = BRep_Tool::Curve(b, fb, lb);
    if (ca.IsNull() || cb.IsNull()) return false;
    // Points within ten tolerances of the shared point are ignored. Two edges that leave a common
    // vertex stay close together for a short way, and that must not count as a second meeting.
    auto away = [&](const gp_Pnt& p) { return !shared || p.Distance(*shared) > 10.0 * tol; };
    ShapeAnalysis_Curve sac;
    // Projects a point onto the piece of the curve between f and l. It lies on the edge only if
    // the projection is within the tolerance, so a point near the curve's extension beyond the
    // edge does not count.
    auto on = [&](const Handle(Geom_Curve)& c, double f, double l, const gp_Pnt& p) {
        gp_Pnt proj;
        double par;
        return sac.Project(c, p, tol, proj, par, f, l) <= tol;
    };
    // Ends of one lying on the other (touching ends, T-junctions).
    for (const gp_Pnt& p : {cb->Value(fb), cb->Value(lb)})
        if (away(p) && on(ca, fa, la, p)) return true;
    for (const gp_Pnt& p : {ca->Value(fa), ca->Value(la)})
        if (away(p) && on(cb, fb, lb, p)) return true;
    GeomAPI_ExtremaCurveCurve ex(ca, cb, fa, la, fb, lb);
    // Parallel curves keep a constant distance and have no single closest points, so this case
    // must be settled before the extrema are read one by one.
    if (ex.Extrema().IsDone() && ex.Extrema().IsParallel()) {
        // Parallel: they meet only by overlapping.
        for (int k = 1; k < 16; ++k) {
            const gp_Pnt p = cb->Value(fb + (lb - fb) * k / 16.0);
            if (away(p) && on(ca, fa, la, p)) return true;
        }
        return false;
    }
    for (int i = 1; i <= ex.NbExtrema(); ++i) {
        gp_Pnt p1, p2;
        ex.Points(i, p1, p2);
        if (p1.Distance(p2) <= tol && away(p1)) return true;
    }
    return false;
}
}  // namespace

outcome api_check_wire_self_inters(ENTITY* wire_or_body, AcisOptions*) {
    API_NOP_BEGIN
        check_live(wire_or_body);
        occ_body_converter conv;
        for (WIRE* w : wires_of(wire_or_body)) {
            std::vector<COEDGE*> cs = wire_chain(w);
            std::vector<TopoDS_Edge> es;
            // The edges are stored in step with the coedges, with a null shape in place of an edge
            // without curve. Leaving it out would shift the indices that the pair loop uses for
            // both lists.
            for (COEDGE* c : cs)
                es.push_back(c->edge() && c->edge()->geometry() ? conv.to_edge(c->edge(), true) : TopoDS_Edge());
            const std::size_t n = cs.size();
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) {
                    // A wire may run along the same edge twice. Such a pair coincides along its
                    // whole length and is skipped, as are pairs with an edge that has no curve.
                    if (es[i].IsNull() || es[j].IsNull() || es[i].IsSame(es[j])) continue;
                    // The points the two coedges share as chain neighbours.
                    std::vector<gp_Pnt> shared;
                    if (cs[i]->end() && cs[i]->end() == cs[j]->start()) shared.push_back(occ_pnt(cs[i]->end_pos()));
                    if (cs[j]->end() && cs[j]->end() == cs[i]->start()) shared.push_back(occ_pnt(cs[j]->end_pos()));
                    bool meet = false;
                    ops_occ::guarded([&] {
                        if (shared.empty()) meet = edges_meet(es[i], es[j], nullptr, SPAresabs);
                        else if (shared.size() == 1) meet = edges_meet(es[i], es[j], &shared[0], SPAresabs);
                        else {
                            // Two edges closing a ring share both ends: only overlaps count.
                            meet = edges_meet(es[i], es[j], &shared[0], SPAresabs) &&
                                   edges_meet(es[i], es[j], &shared[1], SPAresabs);
                        }
                        return 0;
                    }, kernel_err::API_FAILED, cs[i]->edge());
                    // The outcome itself is the answer: the first pair that meets raises
                    // EDGE_SELF_INTERSECT with both edges, and the remaining pairs are not
                    // examined.
                    if (meet) sys_error(kernel_err::EDGE_SELF_INTERSECT, cs[i]->edge(), cs[j]->edge());
                }
        }
    API_NOP_END
    return result;
}

namespace {
// How far the loop's own coedges wind round the face's surface in u and in v (in periods):
// sampled positions of each curve-bearing coedge, inverted on the surface and unwrapped.
void loop_winding(LOOP* loop, const surface& s, double& wu, double& wv) {
    // Adds up the small parameter steps along the loop, so full turns survive although the surface
    // parameters themselves wrap round. Seams and detours cancel out, because steps back are
    // subtracted. Directions without a period come out as 0.
    const double pu = s.param_period_u(), pv = s.param_period_v();
    double du = 0.0, dv = 0.0;
    bool first = true;
    SPApar_pos last;
    COEDGE* c = loop->start();
    // The counter bounds the walk in case the ring never returns to its start. A null next ends it
    // as well.
    for (int guard = 0; c && guard < 100000; ++guard) {
        const EDGE* e = c->edge();
        if (e && e->geometry()) {
            const curve& crv = e->geometry()->equation();
            SPAinterval r = e->param_range();
            // Edge parameters in the coedge's direction; curve parameters are negated on an edge
            // reversed on its curve.
            double a = r.start_pt(), b = r.end_pt();
            // Two reversals combine here. The coedge's sense swaps the ends of the edge's range,
            // and the edge's sense negates the parameter on the curve. A range of 2 to 5 with both
            // reversed runs along the curve from -5 to -2.
            if (c->sense() == REVERSED) std::swap(a, b);
            const double sign = e->sense() == REVERSED ? -1.0 : 1.0;
            constexpr int n = 16;
            for (int i = 0; i <= n; ++i) {
                const double t = sign * (a + (b - a) * i / n);
                // The previous position is passed as a hint for the next inversion. It carries
                // over from one coedge to the next, so the steps form one continuous path.
                const SPApar_pos uv = s.param(crv.eval_position(t), first ? nullptr : &last);
                if (!first) {
                    double eu = uv.u - last.u, ev = uv.v - last.v;
                    // Removes whole periods from the step, which is right as long as a real step
                    // is shorter than half a period. With a period of 6.28, going from 6.2 to 0.1
                    // looks like -6.1 and becomes 0.18.
                    if (pu > 0.0) eu -= pu * std::round(eu / pu);
                    if (pv > 0.0) ev -= pv * std::round(ev / pv);
                    du += eu;
                    dv += ev;
                }
                last = uv;
                first = false;
            }
        }
        c = c->next();
        if (c == loop->start()) break;
    }
    wu = pu > 0.0 ? std::fabs(du) / pu : 0.0;
    wv = pv > 0.0 ? std::fabs(dv) / pv : 0.0;
}

// The kind of a separation loop of the face (see loop_type).
loop_type separation_kind(LOOP* loop, FACE* face) {
    if (!face->geometry()) return loop_separation;
    const surface& s = face->geometry()->equation();
    const bool pu = s.periodic_u(), pv = s.periodic_v();
    // With one periodic direction the kind follows from the surface alone. Only a surface periodic
    // in both, such as a torus, needs the loop to be measured.
    if (pu && !pv) return loop_u_separation;
    if (pv && !pu) return loop_v_separation;
    if (!pu) return loop_separation;
    double wu = 0.0, wv = 0.0;
    loop_winding(loop, s, wu, wv);
    // Windings are close to whole numbers, so 0.5 separates going round from not going round. On a
    // torus, 1 in u and 0 in v give loop_u_separation, which is also the answer when neither
    // direction reaches 0.5.
    const bool round_u = wu > 0.5, round_v = wv > 0.5;
    if (round_u && round_v) return loop_uv_separation;
    if (round_v) return loop_v_separation;
    return loop_u_separation;
}
}  // namespace

outcome api_loop_type(LOOP* loop, loop_type& type, AcisOptions*) {
    API_NOP_BEGIN
        check_live(loop);
        FACE* face = loop->face();
        if (!face || !loop->start()) sys_error(kernel_err::BAD_TOPOLOGY, loop);
        occ_body_converter conv;
        TopoDS_Face f = conv.to_face(face, false);
        // The wire that holds the loop's first real edge.
        TopoDS_Shape edge_shape;
        // The face is converted before this lookup, as shape_of can then return the shape its edge
        // received. One edge with a curve is enough to recognise the loop's wire.
        for (COEDGE* c = loop->start(); c;) {
            if (c->edge() && c->edge()->geometry()) {
                edge_shape = conv.shape_of(c->edge());
                break;
            }
            c = c->next();
            if (c == loop->start()) break;
        }
        loop_type t = loop_unknown;
        if (edge_shape.IsNull()) {
            t = loop_separation;   // a point loop (apex, pole)
        } else {
            ops_occ::guarded([&] {
                TopoDS_Wire outer = BRepTools::OuterWire(f);
                for (TopExp_Explorer wx(f, TopAbs_WIRE); wx.More(); wx.Next()) {
                    bool holds = false, seam = false;
                    for (TopExp_Explorer ex(wx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
                        if (ex.Current().IsSame(edge_shape)) holds = true;
                        // A closed edge on the face that belongs to no entity is a seam added by
                        // the conversion. It joins separation loops into one wire, so finding it
                        // in the loop's wire means that the loop goes round the surface.
                        if (BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), f) && !conv.entity_of(ex.Current()))
                            seam = true;
                    }
                    if (!holds) continue;
                    if (seam) t = separation_kind(loop, face);
                    else t = wx.Current().IsSame(outer) ? loop_periphery : loop_hole;
                    // The loop's edge has been found, so the remaining wires cannot change the
                    // answer.
                    break;
                }
                return 0;
            }, kernel_err::API_FAILED, loop);
        }
        // The engine's face finds no wire of the loop when the face's separation loops carry
        // their vertices at different angles (no one seam runs through all of them): a loop that
        // goes round a period of the surface is a separation loop all the same.
        if (t == loop_unknown && !edge_shape.IsNull() && face->geometry()) {
            const surface& s = face->geometry()->equation();
            if (s.periodic_u() || s.periodic_v()) {
                double wu = 0.0, wv = 0.0;
                loop_winding(loop, s, wu, wv);
                // Any full turn in either direction is enough here. A loop that does not wind
                // keeps loop_unknown, because nothing shows whether it is a periphery or a hole.
                if (wu > 0.5 || wv > 0.5) t = separation_kind(loop, face);
            }
        }
        type = t;
    API_NOP_END
    return result;
}

outcome api_loop_external(LOOP* loop, logical& external, AcisOptions* ao) {
    loop_type t = loop_unknown;
    outcome r = api_loop_type(loop, t, ao);
    // The comparison relies on the order of the enumerators: every kind declared from
    // loop_separation onwards counts as external. A new kind has to be placed with that in mind.
    // On failure the caller's value is left alone.
    if (r.ok()) external = (t == loop_periphery || t >= loop_separation);
    return r;
}

// =============================================================================================
namespace {
// True when two faces meet other than along the boundary they share.
bool faces_cross(const TopoDS_Face& a, const TopoDS_Face& b, ENTITY* e) {
    return ops_occ::guarded([&] {
        // The distance test spares the costly section for faces that are apart. A section that
        // does not complete is also answered with false, so false means that no crossing was
        // shown.
        if (distance(a, b, e).d > SPAresabs) return false;
        BRepAlgoAPI_Section sec(a, b);
        if (!sec.IsDone()) return false;
        // Shared boundary: the edges and vertices both faces hold.
        TopTools_IndexedMapOfShape ea, eb;
        TopExp::MapShapes(a, TopAbs_EDGE, ea);
        TopExp::MapShapes(b, TopAbs_EDGE, eb);
        BRep_Builder bb;
        TopoDS_Compound shared;
        bb.MakeCompound(shared);
        bool any_shared = false;
        // The map finds shapes by identity and not by position. Two faces that merely lie edge to
        // edge on separate edges share nothing here, and their contact is reported as a meeting.
        for (int i = 1; i <= ea.Extent(); ++i)
            if (eb.Contains(ea(i))) {
                bb.Add(shared, ea(i));
                any_shared = true;
            }
        TopTools_IndexedMapOfShape va, vb;
        TopExp::MapShapes(a, TopAbs_VERTEX, va);
        TopExp::MapShapes(b, TopAbs_VERTEX, vb);
        for (int i = 1; i <= va.Extent(); ++i)
            if (vb.Contains(va(i))) {
                bb.Add(shared, va(i));
                any_shared = true;
            }
        for (TopExp_Explorer ex(sec.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
            double f, l;
            Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
            if (c.IsNull()) continue;
            // The midpoint stands for the whole section edge. If it lies within 1e-5 of a shared
            // edge or vertex, the section edge is taken as the common boundary; if not, the faces
            // meet somewhere else. With nothing shared, any section curve counts.
            const gp_Pnt mid = c->Value(0.5 * (f + l));
            if (!any_shared) return true;
            if (distance(shared, BRepBuilderAPI_MakeVertex(mid).Vertex(), e).d > 1e-5) return true;
        }
        // Faces that share a vertex or an edge are expected to touch in points, so single contact
        // points count only for faces with nothing in common.
        if (!any_shared) {
            // Contact in points only.
            for (TopExp_Explorer ex(sec.Shape(), TopAbs_VERTEX); ex.More(); ex.Next()) return true;
        }
        return false;
    }, kernel_err::API_FAILED, e);
}
}  // namespace

outcome api_check_entity_ff_ints(ENTITY* ent, ENTITY_LIST& faces1, ENTITY_LIST& faces2, AcisOptions*) {
    std::vector<std::pair<ENTITY*, ENTITY*>> pairs;
    API_NOP_BEGIN
        check_live(ent);
        occ_body_converter conv;
        auto faces = sub_entities_of(conv, ent, TopAbs_FACE);
        std::vector<SPAbox> boxes;
        // The boxes are computed once for each face and serve as a cheap filter for the pairs
        // below. They are loose ones, so faces that touch only within their tolerances are not
        // filtered out.
        for (auto& f : faces) boxes.push_back(ops_occ::guarded([&] { return box_of(f.second, false); }, kernel_err::API_FAILED, f.first));
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                if (!(boxes[i].overlaps(boxes[j]))) continue;
                if (faces_cross(TopoDS::Face(faces[i].second), TopoDS::Face(faces[j].second), faces[i].first))
                    pairs.emplace_back(faces[i].first, faces[j].first);
            }
    API_NOP_END
    if (result.ok())
        for (auto& p : pairs) {
            // Both lists grow together with the same flag, so entry i of one list and entry i of
            // the other form a pair. A face that crosses several others has to appear once for
            // each of them.
            faces1.add(p.first, false);
            faces2.add(p.second, false);
        }
    return result;
}

outcome api_check_entity_ff_ints(ENTITY* ent, ENTITY_LIST* faces, logical& found, FILE* report,
                                 insanity_list* insanities, AcisOptions* ao) {
    found = FALSE;
    ENTITY_LIST a, b;
    outcome result = api_check_entity_ff_ints(ent, a, b, ao);
    if (!result.ok()) return result;
    // Reads the two lists in step, relying on the pairing that the other overload sets up. A face
    // in several pairs is handed to the output lists once per pair.
    for (int i = 0; i < a.iteration_count(); ++i) {
        found = TRUE;
        if (report) std::fprintf(report, "face-face intersection: %s and %s\n", a[i]->type_name(), b[i]->type_name());
        for (ENTITY* f : {a[i], b[i]}) {
            if (faces) faces->add(f);
            if (insanities) insanities->add(f, spaacis_insanity_errmod, 1);
        }
    }
    return result;
}

outcome api_check_face_clearance(FACE* f1, FACE* f2, double clearance, double, SPAposition& p1, SPAposition& p2,
                                 double& dist, logical& too_close, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape a = world_shape(conv, f1);
        TopoDS_Shape b = world_shape(conv, f2);
        dist_result r = distance(a, b, f1);
        p1 = spa_pos(r.p1);
        p2 = spa_pos(r.p2);
        dist = r.d;
        // The comparison is strict: a distance equal to the required clearance is still
        // acceptable. With a clearance of 2, a distance of 2 is not too close and 1.9 is.
        too_close = r.d < clearance;
    API_NOP_END
    return result;
}

outcome api_clash_faces(FACE* f1, FACE* f2, int& clash, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Face a = TopoDS::Face(world_shape(conv, f1));
        TopoDS_Face b = TopoDS::Face(world_shape(conv, f2));
        // The result is 0 for faces apart, 1 for faces in contact where no crossing was found, and
        // 2 for faces that meet away from a shared boundary. Faces joined by a common edge
        // normally give 1.
        if (distance(a, b, f1).d > SPAresabs) clash = 0;
        else clash = faces_cross(a, b, f1) ? 2 : 1;
    API_NOP_END
    return result;
}

// Compares two edges by samples: nine points of the first must lie on the curve of the second and
// run the same way. The ends of the second are then tested the other way round. The parameter
// ranges themselves are not compared, so differently parametrised curves can still match.
logical same_edge_curves(EDGE* e1, EDGE* e2, double tol) {
    if (!e1 || !e2 || !e1->geometry() || !e2->geometry()) return FALSE;
    const SPAinterval r = e1->param_range();
    const curve& c1 = e1->geometry()->equation();
    const curve& c2 = e2->geometry()->equation();
    const double sgn1 = e1->sense() == REVERSED ? -1.0 : 1.0;
    const double sgn2 = e2->sense() == REVERSED ? -1.0 : 1.0;
    for (int i = 0; i <= 8; ++i) {
        // Steps through the edge's range in eighths and converts to the curve's parameter, which
        // is negated on a reversed edge. A range of 0 to 4 is sampled at 0, 0.5 and so on up to 4.
        const double t = sgn1 * (r.start_pt() + (r.end_pt() - r.start_pt()) * i / 8.0);
        const SPAposition p = c1.eval_position(t);
        SPAposition foot;
        SPAunit_vector tan2;
        double t2 = 0.0;
        c2.point_perp(p, foot, tan2, nullptr, &t2);
        if ((foot - p).len() > tol) return FALSE;
        const SPAvector d1 = c1.eval_deriv(t) * sgn1;
        // Both directions are turned into edge directions before they are compared, so the same
        // curve traversed the opposite way gives FALSE. A product of exactly zero, as with a
        // vanishing derivative, is let through.
        if ((d1 % tan2) * sgn2 < 0.0) return FALSE;
    }
    // Both ends of the second edge lie on the first.
    for (const SPAposition& p : {e2->start_pos(), e2->end_pos()}) {
        SPAposition foot;
        c1.point_perp(p, foot);
        if ((foot - p).len() > tol) return FALSE;
    }
    return TRUE;
}
