// Face-face intersections, clearance and clash of faces, and the same-curve test of edges.
#include "kernel/query/query_api.h"

#include <vector>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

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

// An edge lies on the shared boundary of two faces when its middle is this close to it: looser
// than the engine's confusion, since the two faces' edges come from separate conversions.
constexpr double kSharedEdgeGap = 1e-5;
// True when two faces that meet (within SPAresabs) meet other than along the boundary they share.
bool faces_meeting_cross(const TopoDS_Face& a, const TopoDS_Face& b, ENTITY* e) {
    return ops_occ::guarded([&] {
        BRepAlgoAPI_Section sec(a, b);
        if (!sec.IsDone()) return false;
        // Shared boundary: the edges and vertices both faces hold.
        TopTools_IndexedMapOfShape ea, eb;
        // The maps match shapes by underlying geometry and location and ignore orientation, so an
        // edge is found as shared although the two faces run it in opposite directions. Both faces
        // should come from one converter, since equal geometry built twice does not match.
        TopExp::MapShapes(a, TopAbs_EDGE, ea);
        TopExp::MapShapes(b, TopAbs_EDGE, eb);
        BRep_Builder bb;
        TopoDS_Compound shared;
        bb.MakeCompound(shared);
        bool any_shared = false;
        for (int i = 1; i <= ea.Extent(); ++i)
            if (eb.Contains(ea(i))) {
                bb.Add(shared, ea(i));
                any_shared = true;
            }
        // Vertices are gathered as well as edges, so faces that share just a corner also have a
        // shared boundary to measure against.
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
            // One sample stands for the whole section edge, at the middle of its parameter range:
            // f = 0 and l = 4 give the point at 2.
            const gp_Pnt mid = c->Value(0.5 * (f + l));
            if (!any_shared) return true;
            // A section edge whose middle lies off the shared boundary is a real crossing, and one
            // is enough to decide.
            if (distance(shared, BRepBuilderAPI_MakeVertex(mid).Vertex(), e).d > kSharedEdgeGap) return true;
        }
        // Point contact counts as meeting only when the faces share nothing; with a shared edge or
        // corner, section vertices alone prove no crossing.
        if (!any_shared) {
            // Contact in points only.
            for (TopExp_Explorer ex(sec.Shape(), TopAbs_VERTEX); ex.More(); ex.Next()) return true;
        }
        return false;
    }, kernel_err::API_FAILED, e);
}

// True when two faces meet other than along the boundary they share.
bool faces_cross(const TopoDS_Face& a, const TopoDS_Face& b, ENTITY* e) {
    // The distance runs first so that the section is computed only for faces that actually meet.
    return distance(a, b, e).d <= SPAresabs && faces_meeting_cross(a, b, e);
}
}  // namespace

// Returns the crossing faces as two parallel lists: entry i of faces1 meets entry i of faces2.
// Pairs are held back until the bracket has ended well, so a failed call adds nothing to either
// list.
outcome api_check_entity_ff_ints(ENTITY* ent, ENTITY_LIST& faces1, ENTITY_LIST& faces2, AcisOptions*) {
    std::vector<std::pair<ENTITY*, ENTITY*>> pairs;
    API_NOP_BEGIN
        check_live(ent);
        // A single converter serves every face, which lets neighbours be recognised as sharing
        // edges and vertices.
        occ_body_converter conv;
        auto faces = sub_entities_of(conv, ent, TopAbs_FACE);
        std::vector<SPAbox> boxes;
        for (auto& f : faces) boxes.push_back(ops_occ::guarded([&] { return box_of(f.second, false); }, kernel_err::API_FAILED, f.first));
        // Starting j after i tests each pair once and no face against itself: four faces give six
        // pairs at most.
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                // Faces whose boxes are apart cannot meet, so the costly distance and section are
                // skipped.
                if (!(boxes[i].overlaps(boxes[j]))) continue;
                if (faces_cross(TopoDS::Face(faces[i].second), TopoDS::Face(faces[j].second), faces[i].first))
                    pairs.emplace_back(faces[i].first, faces[j].first);
            }
    API_NOP_END
    if (result.ok())
        for (auto& p : pairs) {
            // The lists must stay in step, so a face that crosses two others is entered twice:
            // pairs (A, B) and (A, C) give A, A and B, C.
            faces1.add(p.first, false);
            faces2.add(p.second, false);
        }
    return result;
}

// Runs the pairwise check above and spreads its result over the outputs; faces, report and
// insanities may each be null. found is reset first, so it is FALSE after a failed check as well.
outcome api_check_entity_ff_ints(ENTITY* ent, ENTITY_LIST* faces, logical& found, FILE* report,
                                 insanity_list* insanities, AcisOptions* ao) {
    found = FALSE;
    ENTITY_LIST a, b;
    outcome result = api_check_entity_ff_ints(ent, a, b, ao);
    if (!result.ok()) return result;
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

// Gives the nearest points p1 on f1 and p2 on f2 and the distance between them. The comparison is
// strict: a distance of exactly 2.0 with a clearance of 2.0 is not too close.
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
        too_close = r.d < clearance;
    API_NOP_END
    return result;
}

// Sets clash to 0 for faces farther apart than SPAresabs, 1 for faces that only touch along what
// they share, and 2 for faces that cross or meet elsewhere.
outcome api_clash_faces(FACE* f1, FACE* f2, int& clash, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Face a = TopoDS::Face(world_shape(conv, f1));
        TopoDS_Face b = TopoDS::Face(world_shape(conv, f2));
        // The distance once: two faces apart do not clash, and those that meet cross or touch.
        if (distance(a, b, f1).d > SPAresabs) clash = 0;
        else clash = faces_meeting_cross(a, b, f1) ? 2 : 1;
    API_NOP_END
    return result;
}

// Compares the curves under two edges by sampling the first and projecting onto the second, and
// demands the same direction of travel, so one curve run in opposite ways gives FALSE. Overlap is
// not required: pieces 0 to 1 and 5 to 6 of one unbounded line pass.
logical same_edge_curves(EDGE* e1, EDGE* e2, double tol) {
    if (!e1 || !e2 || !e1->geometry() || !e2->geometry()) return FALSE;
    const SPAinterval r = e1->param_range();
    const curve& c1 = e1->geometry()->equation();
    const curve& c2 = e2->geometry()->equation();
    const double sgn1 = e1->sense() == REVERSED ? -1.0 : 1.0;
    const double sgn2 = e2->sense() == REVERSED ? -1.0 : 1.0;
    for (int i = 0; i <= 8; ++i) {
        // Nine evenly spaced samples include both ends. Edge parameters are negated to reach the
        // curve of a reversed edge: for a range of 0 to 8, i = 2 gives 2 on a forward edge and -2
        // on a reversed one.
        const double t = sgn1 * (r.start_pt() + (r.end_pt() - r.start_pt()) * i / 8.0);
        const SPAposition p = c1.eval_position(t);
        SPAposition foot;
        SPAunit_vector tan2;
        double t2 = 0.0;
        c2.point_perp(p, foot, tan2, nullptr, &t2);
        if ((foot - p).len() > tol) return FALSE;
        const SPAvector d1 = c1.eval_deriv(t) * sgn1;
        // Both tangents are turned into their edge's direction by the signs, so a negative dot
        // product means the edges run against each other at this sample.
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
