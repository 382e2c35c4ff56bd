// Faces split along the lines where their solid touches itself away from their edges.
#include "kernel/ops_local/touching_lines.h"

#include <cmath>
#include <vector>

#include <BOPAlgo_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "kernel/helpers/ops_occ.h"

namespace {

// Whether the face holds the edge INTERNAL while another face of the solid is bounded by it.
bool TouchingLine(const TopoDS_Edge& e, const TopoDS_Face& face,
                  const TopTools_IndexedDataMapOfShapeListOfShape& faces_of) {
    if (e.Orientation() != TopAbs_INTERNAL || BRep_Tool::Degenerated(e) || !faces_of.Contains(e)) return false;
    for (TopTools_ListIteratorOfListOfShape it(faces_of.FindFromKey(e)); it.More(); it.Next()) {
        if (it.Value().IsSame(face)) continue;
        for (TopExp_Explorer x(it.Value(), TopAbs_EDGE); x.More(); x.Next())
            if (x.Current().IsSame(e) &&
                (x.Current().Orientation() == TopAbs_FORWARD || x.Current().Orientation() == TopAbs_REVERSED))
                return true;
    }
    return false;
}

// The touching lines of the face (its forward use), and the vertices of its other edges.
struct FaceLines {
    std::vector<TopoDS_Edge> lines;
    TopTools_IndexedMapOfShape bounding;  // vertices of the edges that bound the face
    TopTools_IndexedDataMapOfShapeListOfShape line_ends;  // vertex -> the lines ending there
};

FaceLines LinesOf(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& faces_of) {
    FaceLines out;
    for (TopoDS_Iterator wi(face); wi.More(); wi.Next()) {
        if (wi.Value().ShapeType() != TopAbs_WIRE) continue;
        for (TopoDS_Iterator ei(wi.Value()); ei.More(); ei.Next()) {
            if (ei.Value().ShapeType() != TopAbs_EDGE) continue;
            const TopoDS_Edge& e = TopoDS::Edge(ei.Value());
            if (TouchingLine(e, face, faces_of)) out.lines.push_back(e);
            else if (e.Orientation() != TopAbs_INTERNAL && e.Orientation() != TopAbs_EXTERNAL)
                TopExp::MapShapes(e, TopAbs_VERTEX, out.bounding);
        }
    }
    for (const TopoDS_Edge& e : out.lines)
        for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next()) {
            if (!out.line_ends.Contains(vx.Current())) out.line_ends.Add(vx.Current(), TopTools_ListOfShape());
            out.line_ends.ChangeFromKey(vx.Current()).Append(e);
        }
    return out;
}

// The parameter along the ray (a unit line in the face's parameters, 0 to `length`) where it
// first meets an edge of the face other than `own`; negative when it meets one at its start (its
// start is on the face's boundary already) or none.
double FirstMeeting(const Handle(Geom2d_Line)& ray, double length, const TopoDS_Face& face, const TopoDS_Edge& own) {
    const Handle(Geom2d_TrimmedCurve) span = new Geom2d_TrimmedCurve(ray, 0.0, length);
    const double at_start = 1e-6 * length;
    double first = -1.0;
    for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(x.Current());
        if (e.IsSame(own) || BRep_Tool::Degenerated(e)) continue;
        double f = 0.0, l = 0.0;
        const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, face, f, l);
        if (c.IsNull() || !(l > f)) continue;
        Geom2dAPI_InterCurveCurve meet(span, new Geom2d_TrimmedCurve(c, f, l), Precision::PConfusion());
        std::vector<double> ts;
        for (int i = 1; i <= meet.NbPoints(); ++i) ts.push_back(meet.Intersector().Point(i).ParamOnFirst());
        for (int i = 1; i <= meet.Intersector().NbSegments(); ++i) {
            const IntRes2d_IntersectionSegment& s = meet.Intersector().Segment(i);
            if (s.HasFirstPoint()) ts.push_back(s.FirstPoint().ParamOnFirst());
            if (s.HasLastPoint()) ts.push_back(s.LastPoint().ParamOnFirst());
        }
        for (double t : ts) {
            if (t <= at_start) return -1.0;
            if (first < 0.0 || t < first) first = t;
        }
    }
    return first;
}

// The edges that carry each line of the face on from its ends inside the face, straight on in the
// face's parameters, to the first edge of the face they meet, into `rays`.
void RaysOf(const TopoDS_Face& face, const FaceLines& lines, TopTools_ListOfShape& rays) {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const double length = std::hypot(u1 - u0, v1 - v0);
    if (!(length > 0.0)) return;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    for (const TopoDS_Edge& e : lines.lines) {
        double f = 0.0, l = 0.0;
        const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, face, f, l);
        if (c.IsNull()) continue;
        for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next()) {
            const TopoDS_Vertex& v = TopoDS::Vertex(vx.Current());
            // An end on the face's boundary, or where lines meet, divides the face already.
            if (lines.bounding.Contains(v) || lines.line_ends.FindFromKey(v).Extent() != 1) continue;
            const double t = BRep_Tool::Parameter(v, e, face);
            gp_Pnt2d p;
            gp_Vec2d d;
            c->D1(t, p, d);
            if (d.Magnitude() <= gp::Resolution()) continue;
            if (std::fabs(t - f) < std::fabs(t - l)) d.Reverse();
            const Handle(Geom2d_Line) ray = new Geom2d_Line(p, gp_Dir2d(d));
            const double end = FirstMeeting(ray, length, face, e);
            if (!(end > 0.0)) continue;
            const gp_Pnt2d at = ray->Value(end);
            const TopoDS_Vertex far = BRepBuilderAPI_MakeVertex(surface->Value(at.X(), at.Y()));
            BRepBuilderAPI_MakeEdge make(ray, surface, TopoDS::Vertex(v.Oriented(TopAbs_FORWARD)), far, 0.0, end);
            if (!make.IsDone()) continue;
            TopoDS_Edge made = make.Edge();
            BRepLib::BuildCurves3d(made);
            rays.Append(made);
        }
    }
}

int TouchingLineCount(const TopoDS_Shape& solid) {
    TopTools_IndexedDataMapOfShapeListOfShape faces_of;
    TopExp::MapShapesAndAncestors(solid, TopAbs_EDGE, TopAbs_FACE, faces_of);
    int n = 0;
    for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next())
        n += static_cast<int>(LinesOf(TopoDS::Face(fx.Current().Oriented(TopAbs_FORWARD)), faces_of).lines.size());
    return n;
}

}  // namespace

TopoDS_Shape split_at_touching_lines(const TopoDS_Shape& solid, int* split, double* volume) {
    if (split) *split = 0;
    if (solid.IsNull()) return solid;
    try {
        TopTools_IndexedDataMapOfShapeListOfShape faces_of;
        TopExp::MapShapesAndAncestors(solid, TopAbs_EDGE, TopAbs_FACE, faces_of);
        TopTools_ListOfShape rays;
        int faces = 0;
        for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) {
            const TopoDS_Face face = TopoDS::Face(fx.Current().Oriented(TopAbs_FORWARD));
            const FaceLines lines = LinesOf(face, faces_of);
            if (lines.lines.empty()) continue;
            ++faces;
            RaysOf(face, lines, rays);
        }
        if (faces == 0) return solid;
        // The rays split the faces they lie in; a line that runs from edge to edge of its face
        // (or from a ray's end to another's) divides it with no ray of its own.
        BOPAlgo_Splitter splitter;
        TopTools_ListOfShape objects;
        objects.Append(solid);
        splitter.SetArguments(objects);
        splitter.SetTools(rays);
        splitter.SetRunParallel(Standard_False);
        splitter.SetNonDestructive(Standard_True);
        splitter.Perform();
        if (splitter.HasErrors()) return solid;
        TopoDS_Shape made;
        int solids = 0;
        for (TopExp_Explorer sx(splitter.Shape(), TopAbs_SOLID); sx.More(); sx.Next(), ++solids) made = sx.Current();
        // The volumes are the costly part of the check on a solid of many round faces: each is
        // measured once, the solid's not at all when the caller brings it.
        const double before = volume && *volume > 0.0 ? *volume : ops_occ::volume(solid);
        if (volume) *volume = before;
        if (solids != 1 || !ops_occ::valid(made) || TouchingLineCount(made) != 0) return solid;
        const double after = ops_occ::volume(made);
        if (!(std::fabs(after - before) <= 1e-6 * std::fabs(before))) return solid;
        if (split) *split = faces;
        if (volume) *volume = after;
        return made;
    } catch (const Standard_Failure&) {
        return solid;
    }
}
