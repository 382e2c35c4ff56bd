#include "hard_parts.h"
#include "hard_parts_build.h"

#include <cmath>
#include <functional>
#include <utility>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <Approx_ParametrizationType.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GC_MakeCircle.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeAnalysis_ShapeTolerance.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Solid.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Trsf.hxx>

namespace hard_parts {

namespace {

TopoDS_Shape Checked(const TopoDS_Shape& s, const char* what) {
    if (s.IsNull()) throw Failed{std::string(what) + ": no shape"};
    return s;
}

}  // namespace

TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Fuse f(a, b);
    if (!f.IsDone() || f.HasErrors()) throw Failed{"fuse failed"};
    return f.Shape();
}

// The boolean of `a` with every tool at once: one operation for a pattern of many.
template <class Boolean>
TopoDS_Shape WithAll(const TopoDS_Shape& a, const std::vector<TopoDS_Shape>& tools, const char* what) {
    TopTools_ListOfShape args, list;
    args.Append(a);
    for (const TopoDS_Shape& t : tools) list.Append(t);
    Boolean op;
    op.SetArguments(args);
    op.SetTools(list);
    op.Build();
    if (!op.IsDone() || op.HasErrors()) throw Failed{std::string(what) + " failed"};
    return op.Shape();
}

TopoDS_Shape CutAll(const TopoDS_Shape& a, const std::vector<TopoDS_Shape>& tools) {
    return WithAll<BRepAlgoAPI_Cut>(a, tools, "pattern cut");
}

TopoDS_Shape FuseAll(const TopoDS_Shape& a, const std::vector<TopoDS_Shape>& tools) {
    return WithAll<BRepAlgoAPI_Fuse>(a, tools, "pattern fuse");
}

TopoDS_Shape Moved(const TopoDS_Shape& s, const gp_Trsf& t) { return BRepBuilderAPI_Transform(s, t, true).Shape(); }

TopoDS_Shape Rotated(const TopoDS_Shape& s, const gp_Ax1& axis, double angle) {
    gp_Trsf t;
    t.SetRotation(axis, angle);
    return Moved(s, t);
}

Handle(Geom_BSplineCurve) Interpolated(const std::vector<gp_Pnt>& pts, bool periodic) {
    Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) arr->SetValue(static_cast<int>(i) + 1, pts[i]);
    GeomAPI_Interpolate interp(arr, periodic, 1e-7);
    interp.Perform();
    if (!interp.IsDone()) throw Failed{"interpolation failed"};
    return interp.Curve();
}

TopoDS_Wire PolyWire(const std::vector<gp_Pnt>& pts, bool close) {
    BRepBuilderAPI_MakePolygon poly;
    for (const gp_Pnt& p : pts) poly.Add(p);
    if (close) poly.Close();
    return poly.Wire();
}

std::vector<TopoDS_Edge> EdgesWhere(const TopoDS_Shape& s, const std::function<bool(const TopoDS_Edge&)>& keep) {
    std::vector<TopoDS_Edge> out;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(s, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(edges(i));
        if (!BRep_Tool::Degenerated(e) && keep(e)) out.push_back(e);
    }
    return out;
}

gp_Pnt Mid(const TopoDS_Edge& e) {
    BRepAdaptor_Curve c(e);
    return c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
}

TopoDS_Shape HelicalSweep(const TopoDS_Wire& profile, double radius, double z0, double pitch, double turns) {
    Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DZ()), radius);
    Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0.0, z0), gp_Dir2d(2.0 * kPi, pitch));
    const double run = turns * std::sqrt(4.0 * kPi * kPi + pitch * pitch);
    TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, cyl, 0.0, run);
    BRepLib::BuildCurves3d(helix);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix);
    BRepOffsetAPI_MakePipeShell sweep(spine);
    sweep.SetMode(gp::DZ());
    sweep.Add(profile);
    sweep.Build();
    if (!sweep.IsDone()) throw Failed{"helical sweep failed"};
    if (!sweep.MakeSolid()) throw Failed{"helical sweep not solid"};
    return sweep.Shape();
}

namespace {

// --- a screw: a chamfered hex head and a shank with a helical thread swept along it

TopoDS_Shape Screw() {
    const double flats = 13.0, headH = 5.0, shankR = 3.5, length = 26.0;
    // The head: a hexagonal prism cut by a solid of revolution with a cone at each end.
    std::vector<gp_Pnt> hex;
    const double circum = 0.5 * flats / std::cos(kPi / 6.0);
    for (int i = 0; i < 6; ++i) hex.emplace_back(circum * std::cos(i * kPi / 3.0), circum * std::sin(i * kPi / 3.0), -headH);
    TopoDS_Face hexFace = BRepBuilderAPI_MakeFace(PolyWire(hex, true), true);
    TopoDS_Shape prism = BRepPrimAPI_MakePrism(hexFace, gp_Vec(0, 0, headH)).Shape();
    const std::vector<gp_Pnt> turn = {gp_Pnt(0, 0, -headH),           gp_Pnt(6.1, 0, -headH),
                                      gp_Pnt(circum + 0.2, 0, -3.6), gp_Pnt(circum + 0.2, 0, -1.4),
                                      gp_Pnt(6.1, 0, 0),              gp_Pnt(0, 0, 0)};
    TopoDS_Face turnFace = BRepBuilderAPI_MakeFace(PolyWire(turn, true), true);
    TopoDS_Shape round = BRepPrimAPI_MakeRevol(turnFace, gp_Ax1(gp::Origin(), gp::DZ())).Shape();
    TopoDS_Shape head = BRepAlgoAPI_Common(prism, round).Shape();
    // The shank, its end chamfered.
    TopoDS_Shape shank = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -0.5), gp::DZ()), shankR, length + 0.5).Shape();
    // The thread: a triangle in a plane through the axis swept along a helix, its inner side
    // within the shank so that the fuse meets it in a volume.
    const double pitch = 1.5, rootR = 3.2, tipR = 4.1, z0 = 4.0;
    const double half = 0.42 * pitch;
    TopoDS_Wire profile = PolyWire({gp_Pnt(rootR - 0.1, 0, z0 - half), gp_Pnt(tipR, 0, z0 - 0.05),
                                    gp_Pnt(tipR, 0, z0 + 0.05), gp_Pnt(rootR - 0.1, 0, z0 + half)},
                                   true);
    return Fuse(Fuse(head, shank), HelicalSweep(profile, rootR, z0, pitch, 8));
}

// --- a cooking pot: a revolved spline wall with a pole at the bottom, a swept tube handle and a
// lid with a knob (a separate solid resting on the rim)

TopoDS_Shape PotBody() {
    Handle(Geom_BSplineCurve) outer = Interpolated({gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 1.0), gp_Pnt(35, 0, 5.0),
                                                    gp_Pnt(40, 0, 15.0), gp_Pnt(41.2, 0, 30.0), gp_Pnt(42, 0, 45.0)});
    Handle(Geom_BSplineCurve) inner = Interpolated({gp_Pnt(40, 0, 45.0), gp_Pnt(39.2, 0, 30.0), gp_Pnt(38, 0, 16.0),
                                                    gp_Pnt(33, 0, 7.0), gp_Pnt(19, 0, 3.2), gp_Pnt(0, 0, 2.5)});
    BRepBuilderAPI_MakeWire w;
    w.Add(BRepBuilderAPI_MakeEdge(outer));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(42, 0, 45.0), gp_Pnt(40, 0, 45.0)));
    w.Add(BRepBuilderAPI_MakeEdge(inner));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 2.5), gp_Pnt(0, 0, 0)));
    if (!w.IsDone()) throw Failed{"pot profile not closed"};
    TopoDS_Face face = BRepBuilderAPI_MakeFace(w.Wire(), true);
    TopoDS_Shape pot = BRepPrimAPI_MakeRevol(face, gp_Ax1(gp::Origin(), gp::DZ())).Shape();
    // The handle: a circle swept along a spline from the wall out and back, its ends within the
    // wall.
    Handle(Geom_BSplineCurve) path = Interpolated({gp_Pnt(40.4, 0, 36.0), gp_Pnt(50, 0, 38.0), gp_Pnt(58, 0, 30.0),
                                                   gp_Pnt(52, 0, 19.0), gp_Pnt(40.2, 0, 16.5)});
    TopoDS_Wire spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(path));
    gp_Pnt p0;
    gp_Vec t0;
    path->D1(path->FirstParameter(), p0, t0);
    TopoDS_Wire circle =
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(p0, gp_Dir(t0)), 2.2)));
    BRepOffsetAPI_MakePipe pipe(spine, BRepBuilderAPI_MakeFace(circle, true));
    if (!pipe.IsDone()) throw Failed{"handle sweep failed"};
    return Fuse(pot, pipe.Shape());
}

TopoDS_Shape PotLid() {
    Handle(Geom_BSplineCurve) dome = Interpolated(
        {gp_Pnt(43, 0, 45.0), gp_Pnt(35, 0, 47.5), gp_Pnt(20, 0, 50.5), gp_Pnt(0, 0, 52.0)});
    BRepBuilderAPI_MakeWire w;
    w.Add(BRepBuilderAPI_MakeEdge(dome));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 52.0), gp_Pnt(0, 0, 45.0)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 45.0), gp_Pnt(43, 0, 45.0)));
    TopoDS_Face face = BRepBuilderAPI_MakeFace(w.Wire(), true);
    TopoDS_Shape lid = BRepPrimAPI_MakeRevol(face, gp_Ax1(gp::Origin(), gp::DZ())).Shape();
    // The knob: a stem and a ball whose top is a pole.
    TopoDS_Shape stem = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 50.0), gp::DZ()), 2.0, 6.0).Shape();
    TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 57.5), 3.5).Shape();
    return Fuse(lid, Fuse(stem, ball));
}

}  // namespace

TopoDS_Shape Compound(const std::vector<TopoDS_Shape>& parts) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (const TopoDS_Shape& p : parts) {
        for (TopExp_Explorer x(p, TopAbs_SOLID); x.More(); x.Next()) b.Add(c, x.Current());
    }
    return c;
}

namespace {

TopoDS_Shape Pot() { return Compound({PotBody(), PotLid()}); }

// --- a pump housing: a cylinder closed by a cone through its apex and a sphere cap through its
// pole, an outlet bent up by a torus elbow, an inlet and a bracket meeting the curved wall,
// fillets of varying radius and fillet corners, holes into the wall; the inlet's junction with
// the wall rounded or left sharp

TopoDS_Shape Pump(bool roundInlet) {
    TopoDS_Shape body = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 30.0, 60.0).Shape();
    TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, -25.0), gp::DZ()), 0.0, 30.0, 25.0).Shape();
    const double capR = 40.0, capZ = 60.0 - std::sqrt(capR * capR - 30.0 * 30.0);
    TopoDS_Shape cap =
        BRepPrimAPI_MakeSphere(gp_Ax2(gp_Pnt(0, 0, capZ), gp::DZ()), capR, std::asin((60.0 - capZ) / capR), kPi / 2).Shape();
    TopoDS_Shape housing = Fuse(Fuse(body, cone), cap);
    // The outlet: a pipe out of the wall, bent up by a quarter torus, ending in a flange.
    TopoDS_Shape out = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 30), gp::DX()), 8.0, 25.0).Shape();
    BRepAlgoAPI_Fuse joined(housing, out);
    if (!joined.IsDone() || joined.HasErrors()) throw Failed{"outlet fuse failed"};
    TopoDS_Shape shape = joined.Shape();
    // Its junction with the wall rounded by a radius that varies along it.
    {
        BRepFilletAPI_MakeFillet fillet(shape);
        int added = 0;
        for (TopTools_ListIteratorOfListOfShape it(joined.SectionEdges()); it.More(); it.Next()) {
            TColgp_Array1OfPnt2d law(1, 3);
            law(1) = gp_Pnt2d(0.0, 2.0);
            law(2) = gp_Pnt2d(0.5, 4.5);
            law(3) = gp_Pnt2d(1.0, 2.0);
            fillet.Add(law, TopoDS::Edge(it.Value()));
            ++added;
        }
        if (added) {
            fillet.Build();
            if (!fillet.IsDone()) throw Failed{"variable fillet failed"};
            shape = fillet.Shape();
        }
    }
    TopoDS_Shape elbow = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(45, 0, 45), -gp::DY(), -gp::DZ()), 15.0, 8.0, kPi / 2).Shape();
    TopoDS_Shape riser = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60, 0, 45), gp::DZ()), 8.0, 22.0).Shape();
    TopoDS_Shape flange = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60, 0, 64), gp::DZ()), 14.0, 3.0).Shape();
    shape = Fuse(shape, Fuse(Fuse(elbow, riser), flange));
    // The inlet, across the wall low down.
    TopoDS_Shape in = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, -45, 12), gp::DY()), 6.0, 30.0).Shape();
    BRepAlgoAPI_Fuse inlet(shape, in);
    if (!inlet.IsDone() || inlet.HasErrors()) throw Failed{"inlet fuse failed"};
    shape = inlet.Shape();
    if (roundInlet) {
        BRepFilletAPI_MakeFillet fillet(shape);
        for (TopTools_ListIteratorOfListOfShape it(inlet.SectionEdges()); it.More(); it.Next())
            fillet.Add(2.0, TopoDS::Edge(it.Value()));
        fillet.Build();
        if (!fillet.IsDone()) throw Failed{"inlet fillet failed"};
        shape = fillet.Shape();
    }
    // A bracket on the far side, its outer edges rounded: three rounds meet at each top corner.
    TopoDS_Shape bracket = BRepPrimAPI_MakeBox(gp_Pnt(-40, -12, 20), gp_Pnt(-26, 12, 44)).Shape();
    {
        BRepFilletAPI_MakeFillet fillet(bracket);
        for (const TopoDS_Edge& e : EdgesWhere(bracket, [](const TopoDS_Edge& e) {
                 const gp_Pnt m = Mid(e);
                 return std::abs(m.X() + 40) < 1e-6 || (std::abs(m.Z() - 44) < 1e-6 && std::abs(std::abs(m.Y()) - 12) < 1e-6);
             }))
            fillet.Add(3.0, e);
        fillet.Build();
        if (!fillet.IsDone()) throw Failed{"bracket fillet failed"};
        bracket = fillet.Shape();
    }
    shape = Fuse(shape, bracket);
    // Bolt holes through the flange and a blind hole into the curved wall.
    std::vector<TopoDS_Shape> holes;
    for (int i = 0; i < 4; ++i) {
        const double a = i * kPi / 2 + kPi / 4;
        holes.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60 + 11 * std::cos(a), 11 * std::sin(a), 62), gp::DZ()), 1.5, 7.0).Shape());
    }
    holes.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 18, 50), gp::DY()), 3.0, 20.0).Shape());
    holes.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-45, 0, 32), gp::DX()), 2.5, 15.0).Shape());
    return CutAll(shape, holes);
}

// --- spline faces of poor parameterisation

// A loft whose sections stand at equal steps of its parameter but crowd at the bottom (2 and 4
// apart there, 10 and 24 further up): the side's parameter runs over twenty times faster at the
// top than at the bottom. The sections narrow little where they crowd, so the side's one span
// through them stays a sound wall (no loop passes through itself, the height rises all the way).
TopoDS_Shape UnevenLoft() {
    BRepOffsetAPI_ThruSections loft(true, false);
    auto circle = [](double r, double z) {
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ()), r))).Wire();
    };
    for (const auto& [r, z] : {std::pair{10.0, 0.0}, {9.8, 2.0}, {9.4, 6.0}, {8.5, 16.0}, {5.0, 40.0}}) loft.AddWire(circle(r, z));
    loft.CheckCompatibility(true);
    loft.SetParType(Approx_IsoParametric);
    loft.Build();
    if (!loft.IsDone()) throw Failed{"loft failed"};
    return loft.Shape();
}

// A loft through sections crowded at one end and far apart at the other, a circle, an ellipse and
// a circle within 0.6 of height: the side's one span across them overshoots them so far that its
// section loops pass through themselves and come out wound the other way, four times up the side.
// The kernel's checks pass it, but its surface turns inside out.
TopoDS_Shape TurnedLoft() {
    BRepOffsetAPI_ThruSections loft(true, false);
    auto circle = [](double r, double z) {
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ()), r))).Wire();
    };
    loft.AddWire(circle(10.0, 0.0));
    loft.AddWire(BRepBuilderAPI_MakeWire(
                     BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(0, 0, 0.3), gp::DZ()), 12.0, 8.0)))
                     .Wire());
    loft.AddWire(circle(9.0, 0.6));
    std::vector<gp_Pnt> wavy;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12, r = 7.0 + (i % 2 ? 1.5 : -1.0);
        wavy.emplace_back(r * std::cos(a), r * std::sin(a), 25.0);
    }
    loft.AddWire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(Interpolated(wavy, true))).Wire());
    loft.AddWire(circle(5.0, 40.0));
    loft.CheckCompatibility(true);
    loft.Build();
    if (!loft.IsDone()) throw Failed{"loft failed"};
    return loft.Shape();
}

// A loft closed by a point: its spline side has an edge shrunk to that point.
TopoDS_Shape LoftToPoint() {
    BRepOffsetAPI_ThruSections loft(true, false);
    std::vector<gp_Pnt> squarish;
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * kPi * i / 8, r = (i % 2) ? 12.0 : 10.0;
        squarish.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    loft.AddWire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(Interpolated(squarish, true))).Wire());
    loft.AddWire(BRepBuilderAPI_MakeWire(
                     BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(1, 0, 10), gp::DZ()), 7.0)))
                     .Wire());
    loft.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(3, 2, 18)));
    loft.Build();
    if (!loft.IsDone()) throw Failed{"loft to a point failed"};
    return loft.Shape();
}

// A body whose side is one periodic spline face, its poles pushed in and out, closed by two
// planar caps.
TopoDS_Shape PeriodicSpline() {
    Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DZ()), 10.0);
    Handle(Geom_RectangularTrimmedSurface) trimmed = new Geom_RectangularTrimmedSurface(cyl, 0.0, 2 * kPi, 0.0, 20.0);
    Handle(Geom_BSplineSurface) bs = GeomConvert::SurfaceToBSplineSurface(trimmed);
    bs->IncreaseDegree(bs->UDegree(), 3);
    bs->InsertVKnot(10.0, 1, 1e-9);
    bs->SetUPeriodic();
    for (int i = 1; i <= bs->NbUPoles(); ++i) {
        gp_Pnt p = bs->Pole(i, 3);
        const double k = (i % 2) ? 1.25 : 0.85;
        bs->SetPole(i, 3, gp_Pnt(p.X() * k, p.Y() * k, p.Z()));
    }
    TopoDS_Face side = BRepBuilderAPI_MakeFace(bs, 1e-7);
    BRepBuilderAPI_Sewing sew(1e-6);
    sew.Add(side);
    for (const double v : {0.0, 20.0}) {
        Handle(Geom_Curve) iso = bs->VIso(v);
        TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(iso));
        sew.Add(BRepBuilderAPI_MakeFace(w, true));
    }
    sew.Perform();
    TopoDS_Shell shell;
    for (TopExp_Explorer x(sew.SewedShape(), TopAbs_SHELL); x.More(); x.Next()) shell = TopoDS::Shell(x.Current());
    if (shell.IsNull()) throw Failed{"periodic spline body not sewn"};
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(shell);
    ShapeFix_Solid fix(solid);
    fix.Perform();
    return fix.Solid();
}

// --- faces of many short edges

// Round bosses standing on a lying cylinder and a square boss on a sphere.
TopoDS_Shape Bosses() {
    TopoDS_Shape drum = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-30, 0, 0), gp::DX()), 20.0, 60.0).Shape();
    std::vector<TopoDS_Shape> bosses;
    for (int i = 0; i < 6; ++i) {
        const double a = 0.35 * i - 0.9, x = -24 + 9.5 * i;
        const gp_Dir d(0, std::sin(a), std::cos(a));
        bosses.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0, 0).Translated(gp_Vec(d) * 15.0), d), 1.0 + 0.6 * i, 8.0).Shape());
    }
    TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, -24), 12.0).Shape();
    bosses.push_back(ball);
    bosses.push_back(BRepPrimAPI_MakeBox(gp_Pnt(-3, -3, -42), gp_Pnt(3, 3, -30)).Shape());
    return FuseAll(drum, bosses);
}

// The smallest of those: a sphere standing in a lying cylinder, a square boss through its pole.
TopoDS_Shape PoleBoss() {
    TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, -24), 12.0).Shape();
    TopoDS_Shape boss = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, -42), gp_Pnt(2, 2, -30)).Shape();
    TopoDS_Shape drum = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-30, 0, 0), gp::DX()), 20.0, 60.0).Shape();
    return Fuse(drum, Fuse(ball, boss));
}

// A knurl-like grip: straight V grooves round a cylinder crossed by ring grooves.
TopoDS_Shape Knurl() {
    const double r = 10.0, len = 20.0;
    TopoDS_Shape grip = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), r, len).Shape();
    std::vector<TopoDS_Shape> grooves;
    TopoDS_Face v = BRepBuilderAPI_MakeFace(
        PolyWire({gp_Pnt(r - 0.5, 0, -1), gp_Pnt(r + 1, -0.6, -1), gp_Pnt(r + 1, 0.6, -1)}, true), true);
    TopoDS_Shape groove = BRepPrimAPI_MakePrism(v, gp_Vec(0, 0, len + 2)).Shape();
    const int n = 30;
    for (int i = 0; i < n; ++i) grooves.push_back(Rotated(groove, gp_Ax1(gp::Origin(), gp::DZ()), 2 * kPi * i / n));
    for (int k = 1; k <= 4; ++k) {
        const double z = 4.0 * k;
        TopoDS_Face ring = BRepBuilderAPI_MakeFace(
            PolyWire({gp_Pnt(r - 0.4, 0, z), gp_Pnt(r + 1, 0, z - 0.7), gp_Pnt(r + 1, 0, z + 0.7)}, true), true);
        grooves.push_back(BRepPrimAPI_MakeRevol(ring, gp_Ax1(gp::Origin(), gp::DZ())).Shape());
    }
    return CutAll(grip, grooves);
}

// --- several solids in one file: stacked boxes sharing a face, a cylinder on one of them, a
// block sharing part of a face and a block apart

TopoDS_Shape Assembly() {
    return Compound({BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(),
                     BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 10), gp_Pnt(20, 20, 20)).Shape(),
                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 20), gp::DZ()), 5.0, 10.0).Shape(),
                     BRepPrimAPI_MakeBox(gp_Pnt(20, 5, 0), gp_Pnt(30, 15, 8)).Shape(),
                     BRepPrimAPI_MakeBox(gp_Pnt(40, 0, 0), gp_Pnt(50, 10, 10)).Shape()});
}

// --- a box hollowed from the top and a lid resting on its rim, a solid of its own: the lid closes
// the hollow, which is no cell's and must stay empty. Flat faces only: the tetrahedra's volume is
// the part's to rounding.
TopoDS_Shape LiddedBox() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape hollow = BRepPrimAPI_MakeBox(gp_Pnt(3, 3, 2), gp_Pnt(17, 17, 10)).Shape();
    return Compound({CutAll(box, {hollow}), BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 10), gp_Pnt(20, 20, 12)).Shape()});
}

// --- thin walls: a rounded box hollowed to a wall a fiftieth of its size, open at the top

}  // namespace

TopoDS_Shape Hollowed(const TopoDS_Shape& body, double top, double wall) {
    TopTools_ListOfShape open;
    for (TopExp_Explorer x(body, TopAbs_FACE); x.More(); x.Next()) {
        TopExp_Explorer v(x.Current(), TopAbs_VERTEX);
        bool atTop = v.More();
        for (; v.More(); v.Next()) atTop = atTop && std::abs(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).Z() - top) < 1e-6;
        Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(x.Current()));
        if (atTop && s->DynamicType() == STANDARD_TYPE(Geom_Plane)) open.Append(x.Current());
    }
    if (open.IsEmpty()) throw Failed{"the open face was not found"};
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidByJoin(body, open, -wall, 1e-6);
    thick.Build();
    if (!thick.IsDone()) throw Failed{"the shell failed"};
    return thick.Shape();
}

namespace {

// The rim is left sharp: shelled open at a face its rounds run into tangentially, the engine
// leaves the tray closed, the inner face of the top on the outer's plane a wall away from its
// edges.
TopoDS_Shape ThinTray() {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(100.0, 60.0, 40.0).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    for (const TopoDS_Edge& e : EdgesWhere(box, [](const TopoDS_Edge& e) { return Mid(e).Z() < 40.0 - 1e-6; }))
        fillet.Add(8.0, e);
    fillet.Build();
    if (!fillet.IsDone()) throw Failed{"tray fillet failed"};
    return Hollowed(fillet.Shape(), 40.0, 2.0);
}

// A cup of a cylinder on a half sphere, hollowed to a wall of 1.5 at the size 75.
TopoDS_Shape ThinCup() {
    TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 25.0, 50.0).Shape();
    TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Ax2(gp::Origin(), gp::DZ()), 25.0, -kPi / 2, 0.0).Shape();
    return Hollowed(Fuse(cyl, ball), 50.0, 1.5);
}

// --- a component model: a moulded body with leads bent down to a seating plane, each lead a
// thin strip swept along a path with two bends and sunk into the body

TopoDS_Shape GullWing() {
    TopoDS_Shape body = BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0.6), gp_Pnt(5, 5, 2.1)).Shape();
    {
        BRepFilletAPI_MakeFillet round(body);
        for (const TopoDS_Edge& e : EdgesWhere(body, [](const TopoDS_Edge& e) { return std::abs(Mid(e).Z() - 2.1) < 1e-6; }))
            round.Add(0.3, e);
        round.Build();
        if (!round.IsDone()) throw Failed{"body round failed"};
        body = round.Shape();
    }
    // The lead's path in the plane y = 0, from inside the body out, down and out along the seat.
    const double t = 0.15, w = 0.3, bend = 0.25;
    Handle(Geom_BSplineCurve) path = Interpolated({gp_Pnt(4.4, 0, 1.2), gp_Pnt(5.3, 0, 1.2), gp_Pnt(5.6, 0, 0.95),
                                                   gp_Pnt(5.75, 0, 0.4), gp_Pnt(6.0, 0, bend * 0.3),
                                                   gp_Pnt(6.4, 0, 0.075), gp_Pnt(7.0, 0, 0.075)});
    gp_Pnt p0;
    gp_Vec t0;
    path->D1(path->FirstParameter(), p0, t0);
    gp_Ax2 frame(p0, gp_Dir(t0), gp::DY());
    std::vector<gp_Pnt> rect;
    for (const auto& [u, v] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}})
        rect.push_back(gp_Pnt(gp_XYZ(p0.XYZ()) + gp_Vec(frame.XDirection()).XYZ() * (u * w) + gp_Vec(frame.YDirection()).XYZ() * (v * t)));
    BRepOffsetAPI_MakePipe pipe(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(path)),
                                BRepBuilderAPI_MakeFace(PolyWire(rect, true), true));
    if (!pipe.IsDone()) throw Failed{"lead sweep failed"};
    const TopoDS_Shape lead = pipe.Shape();
    std::vector<TopoDS_Shape> leads;
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < 4; ++k) {
            gp_Trsf shift;
            shift.SetTranslation(gp_Vec(0, -3.0 + 2.0 * k, 0));
            leads.push_back(Rotated(Moved(lead, shift), gp_Ax1(gp::Origin(), gp::DZ()), side * kPi / 2));
        }
    }
    return FuseAll(body, leads);
}

// A block whose top steps up by half the point tolerance, the lower top made of two faces: the
// strip between the tops has one side of two edges, the other of one.
TopoDS_Shape SplitStrip() {
    const double step = 5e-7;
    return FuseAll(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(),
                   {BRepPrimAPI_MakeBox(gp_Pnt(0, 20, 0), gp_Pnt(20, 40, 10)).Shape(),
                    BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), gp_Pnt(40, 40, 10 + step)).Shape()});
}

const std::vector<Builder>& FirstBuilders() {
    static const std::vector<Builder> all = {
        {"screw", Screw},           {"pot", Pot},           {"pump", [] { return Pump(true); }}, {"housing", [] { return Pump(false); }},       {"uneven_loft", UnevenLoft},
        {"turned_loft", TurnedLoft},
        {"loft_to_point", LoftToPoint}, {"periodic_spline", PeriodicSpline}, {"bosses", Bosses}, {"pole_boss", PoleBoss},
        {"knurl", Knurl},           {"assembly", Assembly}, {"lidded_box", LiddedBox}, {"thin_tray", ThinTray}, {"thin_cup", ThinCup},
        {"gull_wing", GullWing},    {"split_strip", SplitStrip},
    };
    return all;
}

// Both sets, the first before the second.
const std::vector<Builder>& Builders() {
    static const std::vector<Builder> all = [] {
        std::vector<Builder> both = FirstBuilders();
        both.insert(both.end(), MoreBuilders().begin(), MoreBuilders().end());
        return both;
    }();
    return all;
}

}  // namespace

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& b : Builders()) names.push_back(b.first);
    return names;
}

Written Write(const std::string& name, const std::filesystem::path& folder) {
    Written w{name, ""};
    for (const auto& [n, build] : Builders()) {
        if (n != name) continue;
        try {
            TopoDS_Shape shape = Checked(build(), name.c_str());
            if (!BRepCheck_Analyzer(shape).IsValid()) {
                ShapeFix_Shape fix(shape);
                fix.Perform();
                shape = fix.Shape();
                if (!BRepCheck_Analyzer(shape).IsValid()) return {name, "the built shape is not valid"};
                // A fix that passes the check only by widening tolerances hides a face off its
                // edges: refused.
                const double widest = ShapeAnalysis_ShapeTolerance().Tolerance(shape, 1);
                if (widest > 1e-3) return {name, "made valid only by tolerances of " + std::to_string(widest)};
            }
            // The writer's progress report is noise in a test's output: its printers are set
            // aside while it runs.
            const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
            const Message_SequenceOfPrinters printers = messenger->Printers();
            messenger->ChangePrinters().Clear();
            STEPControl_Writer writer;
            const bool transferred = writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone;
            const std::filesystem::path file = folder / (name + ".step");
            const bool written = transferred && writer.Write(file.c_str()) == IFSelect_RetDone;
            messenger->ChangePrinters() = printers;
            if (!transferred) return {name, "not transferred to STEP"};
            if (!written) return {name, "not written: " + file.string()};
        } catch (const Failed& f) {
            w.error = f.why;
        } catch (const Standard_Failure& f) {
            w.error = std::string("the engine failed: ") + f.GetMessageString();
        }
        return w;
    }
    return {name, "no such part"};
}

Soundness Check(const std::string& name, bool crossings) {
    Soundness out;
    for (const auto& [n, build] : Builders()) {
        if (n != name) continue;
        try {
            const TopoDS_Shape shape = Checked(build(), name.c_str());
            out.valid = BRepCheck_Analyzer(shape).IsValid();
            if (crossings) {
                BOPAlgo_ArgumentAnalyzer analyzer;
                analyzer.SetShape1(shape);
                analyzer.SelfInterMode() = true;
                analyzer.Perform();
                out.selfCrossing = analyzer.HasFaulty();
            }
            constexpr int kSteps = 120;
            for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
                const TopoDS_Face& face = TopoDS::Face(e.Current());
                const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
                if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_BSplineSurface)) continue;
                double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
                BRepTools::UVBounds(face, u0, u1, v0, v1);
                std::vector<gp_Vec> normals((kSteps + 1) * (kSteps + 1));
                double slow[2] = {1e300, 1e300}, fast[2] = {0.0, 0.0};
                for (int i = 0; i <= kSteps; ++i)
                    for (int j = 0; j <= kSteps; ++j) {
                        gp_Pnt p;
                        gp_Vec du, dv;
                        surface->D1(u0 + (u1 - u0) * i / kSteps, v0 + (v1 - v0) * j / kSteps, p, du, dv);
                        normals[static_cast<std::size_t>(i * (kSteps + 1) + j)] = du.Crossed(dv);
                        const double speed[2] = {du.Magnitude(), dv.Magnitude()};
                        for (int k = 0; k < 2; ++k) slow[k] = std::min(slow[k], speed[k]), fast[k] = std::max(fast[k], speed[k]);
                    }
                for (int k = 0; k < 2; ++k)
                    if (slow[k] > 0.0) out.speedRatio = std::max(out.speedRatio, fast[k] / slow[k]);
                auto at = [&](int i, int j) -> const gp_Vec& { return normals[static_cast<std::size_t>(i * (kSteps + 1) + j)]; };
                for (int i = 0; i <= kSteps; ++i)
                    for (int j = 0; j <= kSteps; ++j) {
                        if (i < kSteps && at(i, j).Dot(at(i + 1, j)) < 0.0) ++out.turned;
                        if (j < kSteps && at(i, j).Dot(at(i, j + 1)) < 0.0) ++out.turned;
                    }
            }
        } catch (const Failed& f) {
            out.error = f.why;
        } catch (const Standard_Failure& f) {
            out.error = std::string("the engine failed: ") + f.GetMessageString();
        }
        return out;
    }
    out.error = "no such part";
    return out;
}

}  // namespace hard_parts
