// Point classification: a point against a face, and against any entity.
#include "kernel/query/query_api.h"

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/face_point.h"
#include "kernel/query/query_occ.h"

using namespace query_occ;

// Converts the face to an engine shape, moves it by the optional transform t and classifies pos
// against the result, so pos is read in the space t maps into. The parameters without names have
// no effect on the answer.
outcome api_point_in_face(const SPAposition& pos, FACE* face, const SPAtransf* t, point_face_containment& cont,
                          const SPApar_pos*, logical, int, AcisOptions*) {
    API_NOP_BEGIN
        check_live(face);
        occ_body_converter conv;
        TopoDS_Shape f = transformed(conv.to_shape(face, false), t);
        cont = ops_occ::guarded([&] { return classify_in_face(TopoDS::Face(f), occ_pnt(pos)); }, kernel_err::API_FAILED, face);
    API_NOP_END
    return result;
}

// Accepts a point inside the face or on its boundary, and leaves uv untouched whenever it returns
// FALSE. It passes no transform, so pos has to be in the face's own space.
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
        // A coedge is measured as its edge, so it reaches the edge branch below, where end points
        // count as boundary.
        if (is_COEDGE(e) && static_cast<COEDGE*>(e)->edge()) e = static_cast<COEDGE*>(e)->edge();
        TopoDS_Shape s = world_shape(conv, e);
        point_entity_rel r = point_outside_entity;
        ops_occ::guarded([&] {
            if (is_BODY(e) || is_LUMP(e)) {
                bool solid = false;
                // Stops at the first solid that holds the point inside. A boundary hit does not
                // stop the search, because a later solid may still contain the point, and a later
                // solid that misses it does not undo the hit.
                for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More() && r != point_inside_entity; ex.Next()) {
                    solid = true;
                    BRepClass3d_SolidClassifier sc(ex.Current(), p, tol);
                    if (sc.State() == TopAbs_IN) r = point_inside_entity;
                    else if (sc.State() == TopAbs_ON) r = point_boundary_entity;
                }
                if (!solid || r == point_outside_entity) {
                    // Sheets and wires: on them is on the boundary.
                    TopoDS_Shape rest = s;
                    // With at least one solid present, outside is final here; the distance test
                    // serves only shapes that have none.
                    if (solid) return 0;
                    if (distance(rest, vertex_at(pos), e).d <= tol) r = point_boundary_entity;
                }
                return 0;
            }
            // A point plainly inside a face is inside, without the distance search and the
            // projection again.
            face_foot ff;
            // A false answer means undecided, not outside, so the full distance and classification
            // still follow.
            if (is_FACE(e) && s.ShapeType() == TopAbs_FACE && plainly_inside_face(TopoDS::Face(s), p, tol, ff)) {
                r = point_inside_entity;
                return 0;
            }
            const double d = distance(s, vertex_at(pos), e).d;
            if (d > tol) return 0;
            if (is_FACE(e)) {
                point_face_containment c = classify_in_face(TopoDS::Face(s), p);
                // The point is already within tol of the face here, so an unknown classification
                // counts as inside.
                r = c == point_boundary_face ? point_boundary_entity
                                             : (c == point_outside_face ? point_outside_entity : point_inside_entity);
            } else if (is_EDGE(e)) {
                TopoDS_Vertex v1, v2;
                TopExp::Vertices(TopoDS::Edge(s), v1, v2);
                // A closed edge has the same vertex at both ends and therefore no boundary: a
                // point at the start of a full circle is inside, while one at the end of an open
                // arc is on the boundary.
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
