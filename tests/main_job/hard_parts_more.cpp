// The second set of hard parts: a coil spring, a spur gear, a threaded bottle, a spoked wheel,
// revolved bodies with poles and cusps on the axis, faces tangent along G1 edges, a sphere with
// holes through its poles and seam, a rational spline face of high degree, a sheet-metal bracket,
// two solids overlapping in one file, an arc of a thin wall on a block, a lead whose own faces
// cross, a can with a narrow round of revolution, a block with a tolerant corner, a thin box wall
// whose chamfered rim is narrower than its corners' chords sag, a plate with a tolerant corner, a
// row of thin pins, a fine wire, a thin floor, a block seated with tapered corners, a stepped lid,
// the engine's sample exhaust, a block with a small ball and a thin pin beside it, a prism of
// a circle's segment thinner than the sag the seeds allow and a disc capacitor of two sphere caps.
#include <cmath>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include "fixtures/crossing_lead.h"
#include "hard_parts_build.h"

namespace hard_parts {

namespace {

TopoDS_Edge Arc(const gp_Pnt& a, const gp_Pnt& mid, const gp_Pnt& b) {
    GC_MakeArcOfCircle arc(a, mid, b);
    if (!arc.IsDone()) throw Failed{"arc failed"};
    return BRepBuilderAPI_MakeEdge(arc.Value());
}

TopoDS_Shape Cylinder(const gp_Pnt& base, const gp_Dir& axis, double r, double h) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), r, h).Shape();
}

TopoDS_Shape Prism(const TopoDS_Wire& w, const gp_Vec& v) {
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(w, true).Face(), v).Shape();
}

// --- a coil spring: a circle swept along a helix, its ends ground flat

TopoDS_Shape CoilSpring() {
    const double coilR = 10.0, wireR = 1.5, pitch = 5.0;
    const TopoDS_Wire circle =
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(coilR, 0, 0), gp::DY()), wireR)));
    const TopoDS_Shape coil = HelicalSweep(circle, coilR, 0.0, pitch, 4.0);
    return CutAll(coil, {BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, -10), gp_Pnt(20, 20, 1.5)).Shape(),
                         BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, 4 * pitch - 1.5), gp_Pnt(20, 20, 30)).Shape()});
}

// --- a spur gear: involute flanks as splines, root and tip arcs, extruded, with a bore and a
// keyway

TopoDS_Shape SpurGear() {
    const int teeth = 14;
    const double m = 2.0, pressure = 20.0 * kPi / 180.0;
    const double rp = 0.5 * m * teeth, rb = rp * std::cos(pressure), ra = rp + m, rf = rp - 1.25 * m;
    auto inv = [](double a) { return std::tan(a) - a; };
    // The flank's angle from the tooth's middle at the radius r (the flank runs radially below
    // the base circle).
    auto flankAngle = [&](double r) {
        const double a = std::acos(std::min(1.0, rb / std::max(r, rb)));
        return kPi / (2.0 * teeth) + inv(pressure) - inv(a);
    };
    auto at = [](double r, double angle) { return gp_Pnt(r * std::cos(angle), r * std::sin(angle), 0.0); };
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < teeth; ++i) {
        const double c = 2.0 * kPi * i / teeth, next = 2.0 * kPi * (i + 1) / teeth;
        std::vector<gp_Pnt> lower, upper;
        const int n = 8;
        for (int k = 0; k <= n; ++k) {
            const double r = (k == 0) ? rf : rb + (ra - rb) * (k - 1) / (n - 1);
            lower.push_back(at(r, c - flankAngle(r)));
            upper.push_back(at(r, c + flankAngle(r)));
        }
        std::vector<gp_Pnt> upperDown(upper.rbegin(), upper.rend());
        wire.Add(BRepBuilderAPI_MakeEdge(Interpolated(lower)));
        wire.Add(Arc(lower.back(), at(ra, c), upper.back()));
        wire.Add(BRepBuilderAPI_MakeEdge(Interpolated(upperDown)));
        const double from = c + flankAngle(rf), to = next - flankAngle(rf);
        wire.Add(Arc(upper.front(), at(rf, 0.5 * (from + to)), at(rf, to)));
        if (!wire.IsDone()) throw Failed{"gear profile not joined"};
    }
    const TopoDS_Shape blank = Prism(wire.Wire(), gp_Vec(0, 0, 8.0));
    return CutAll(blank, {Cylinder(gp_Pnt(0, 0, -1), gp::DZ(), 4.0, 10.0),
                          BRepPrimAPI_MakeBox(gp_Pnt(-1.0, 0, -1), gp_Pnt(1.0, 5.0, 9)).Shape()});
}

// --- a bottle: a rounded body and a neck, shelled open at the neck, a thread wound on the neck

TopoDS_Shape Bottle() {
    const double bodyR = 15.0, bodyH = 45.0, neckR = 6.0, neckH = 10.0;
    TopoDS_Shape body = Cylinder(gp::Origin(), gp::DZ(), bodyR, bodyH);
    BRepFilletAPI_MakeFillet round(body);
    for (const TopoDS_Edge& e : EdgesWhere(body, [](const TopoDS_Edge&) { return true; })) round.Add(4.0, e);
    round.Build();
    if (!round.IsDone()) throw Failed{"bottle round failed"};
    const TopoDS_Shape closed = Fuse(round.Shape(), Cylinder(gp_Pnt(0, 0, bodyH - 1.0), gp::DZ(), neckR, neckH + 1.0));
    const TopoDS_Shape shell = Hollowed(closed, bodyH + neckH, 1.0);
    // The thread stands on the neck's outside, its root within the wall.
    const double pitch = 2.5, z0 = bodyH + 2.5, half = 0.35 * pitch;
    const TopoDS_Wire profile = PolyWire({gp_Pnt(neckR - 0.3, 0, z0 - half), gp_Pnt(neckR + 0.9, 0, z0 - 0.1),
                                          gp_Pnt(neckR + 0.9, 0, z0 + 0.1), gp_Pnt(neckR - 0.3, 0, z0 + half)},
                                         true);
    return Fuse(shell, HelicalSweep(profile, neckR, z0, pitch, 2.0));
}

// --- a wheel: a hub and a rim joined by spokes, rounded where the spokes meet the rim

TopoDS_Shape SpokedWheel() {
    const double rimOut = 40.0, rimIn = 35.0, width = 10.0;
    const TopoDS_Shape rim = CutAll(Cylinder(gp_Pnt(0, 0, -width / 2), gp::DZ(), rimOut, width),
                                    {Cylinder(gp_Pnt(0, 0, -width), gp::DZ(), rimIn, 2 * width)});
    const TopoDS_Shape hub = CutAll(Cylinder(gp_Pnt(0, 0, -width / 2), gp::DZ(), 9.0, width),
                                    {Cylinder(gp_Pnt(0, 0, -width), gp::DZ(), 3.0, 2 * width)});
    std::vector<TopoDS_Shape> spokes;
    for (int i = 0; i < 5; ++i) {
        const double a = 2.0 * kPi * i / 5;
        const gp_Dir d(std::cos(a), std::sin(a), 0.0);
        spokes.push_back(Cylinder(gp_Pnt(0, 0, 0).Translated(gp_Vec(d) * 7.0), d, 2.5, rimIn - 5.0));
    }
    BRepAlgoAPI_Fuse joined(FuseAll(hub, spokes), rim);
    if (!joined.IsDone() || joined.HasErrors()) throw Failed{"rim fuse failed"};
    BRepFilletAPI_MakeFillet fillet(joined.Shape());
    for (TopTools_ListIteratorOfListOfShape it(joined.SectionEdges()); it.More(); it.Next())
        fillet.Add(1.5, TopoDS::Edge(it.Value()));
    fillet.Build();
    if (!fillet.IsDone()) throw Failed{"spoke fillet failed"};
    return fillet.Shape();
}

// --- revolved bodies whose profile meets the axis at both ends: at a right angle (poles as on
// a sphere) or along it (cusps)

TopoDS_Shape Revolved(const std::vector<gp_Pnt>& profile) {
    BRepBuilderAPI_MakeWire w;
    w.Add(BRepBuilderAPI_MakeEdge(Interpolated(profile)));
    w.Add(BRepBuilderAPI_MakeEdge(profile.back(), profile.front()));
    if (!w.IsDone()) throw Failed{"profile not closed"};
    return BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(w.Wire(), true).Face(), gp_Ax1(gp::Origin(), gp::DZ())).Shape();
}

TopoDS_Shape RevolvedPoles() {
    std::vector<gp_Pnt> pts;
    // A half-ellipse-like run, its ends square to the axis, with a waist between.
    for (int k = 0; k <= 12; ++k) {
        const double t = kPi * k / 12, x = (12.0 - 3.0 * std::sin(2 * t) * std::sin(2 * t)) * std::sin(t);
        pts.emplace_back(std::abs(x) < 1e-12 ? 0.0 : x, 0.0, -18.0 * std::cos(t));
    }
    return Revolved(pts);
}

TopoDS_Shape RevolvedCusps() {
    std::vector<gp_Pnt> pts;
    // x = 9 sin^2: the profile leaves and meets the axis along it.
    for (int k = 0; k <= 16; ++k) {
        const double t = kPi * k / 16, s = std::sin(t);
        pts.emplace_back(k == 0 || k == 16 ? 0.0 : 9.0 * s * s, 0.0, 30.0 * k / 16);
    }
    return Revolved(pts);
}

// --- faces tangent along their edges: a plate with a rounded edge and a slot through it of two
// half cylinders tangent to two planes

TopoDS_Shape TangentSlot() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(60, 30, 8)).Shape();
    BRepFilletAPI_MakeFillet round(plate);
    for (const TopoDS_Edge& e : EdgesWhere(plate, [](const TopoDS_Edge& e) {
             const gp_Pnt m = Mid(e);
             return std::abs(m.Z() - 8) < 1e-6 && std::abs(m.X() - 30) < 1e-6;
         }))
        round.Add(3.0, e);
    round.Build();
    if (!round.IsDone()) throw Failed{"plate round failed"};
    const double r = 4.0, x0 = 18.0, x1 = 42.0, y = 15.0;
    BRepBuilderAPI_MakeWire slot;
    slot.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, y - r, -1), gp_Pnt(x1, y - r, -1)));
    slot.Add(Arc(gp_Pnt(x1, y - r, -1), gp_Pnt(x1 + r, y, -1), gp_Pnt(x1, y + r, -1)));
    slot.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, y + r, -1), gp_Pnt(x0, y + r, -1)));
    slot.Add(Arc(gp_Pnt(x0, y + r, -1), gp_Pnt(x0 - r, y, -1), gp_Pnt(x0, y - r, -1)));
    if (!slot.IsDone()) throw Failed{"slot not closed"};
    return CutAll(round.Shape(), {Prism(slot.Wire(), gp_Vec(0, 0, 10))});
}

// --- a sphere with a hole through both poles and one across its seam

TopoDS_Shape SphereHoles() {
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp::Origin(), 20.0).Shape();
    return CutAll(ball, {Cylinder(gp_Pnt(0, 0, -25), gp::DZ(), 4.0, 50.0), Cylinder(gp_Pnt(8, 0, 0), gp::DX(), 3.0, 20.0)});
}

// --- a rational spline face of degree 9, its weights far from 1, extruded down to a slab

TopoDS_Shape NurbsPatch() {
    const int n = 12, degree = 9;
    TColgp_Array2OfPnt poles(1, n, 1, n);
    TColStd_Array2OfReal weights(1, n, 1, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double x = 40.0 * (i - 1) / (n - 1), y = 40.0 * (j - 1) / (n - 1);
            poles(i, j) = gp_Pnt(x, y, 4.0 * std::sin(0.15 * x) * std::cos(0.12 * y));
            weights(i, j) = ((i + j) % 2) ? 6.0 : 0.15;
        }
    }
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    knots(1) = 0.0, knots(2) = 0.4, knots(3) = 0.7, knots(4) = 1.0;
    mults(1) = degree + 1, mults(2) = 1, mults(3) = 1, mults(4) = degree + 1;
    Handle(Geom_BSplineSurface) s =
        new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, degree, degree);
    const TopoDS_Face top = BRepBuilderAPI_MakeFace(s, 1e-7);
    return BRepPrimAPI_MakePrism(top, gp_Vec(0, 0, -8.0)).Shape();
}

// --- a sheet-metal bracket: two flanges a thickness thick joined by a bend whose inner radius is
// the thickness, a hole in each flange

TopoDS_Shape SheetBracket() {
    const double t = 1.0, ri = t, ro = 2.0 * t, length = 20.0, height = 25.0, depth = 20.0;
    const double c = std::cos(kPi / 4);
    BRepBuilderAPI_MakeWire w;
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(-length, 0, 0), gp_Pnt(0, 0, 0)));
    w.Add(Arc(gp_Pnt(0, 0, 0), gp_Pnt(ro * c, 0, ro - ro * c), gp_Pnt(ro, 0, ro)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(ro, 0, ro), gp_Pnt(ro, 0, height)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(ro, 0, height), gp_Pnt(ri, 0, height)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(ri, 0, height), gp_Pnt(ri, 0, ro)));
    w.Add(Arc(gp_Pnt(ri, 0, ro), gp_Pnt(ri * c, 0, ro - ri * c), gp_Pnt(0, 0, t)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, t), gp_Pnt(-length, 0, t)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(-length, 0, t), gp_Pnt(-length, 0, 0)));
    if (!w.IsDone()) throw Failed{"bracket profile not closed"};
    const TopoDS_Shape bent = Prism(w.Wire(), gp_Vec(0, depth, 0));
    return CutAll(bent, {Cylinder(gp_Pnt(-10, depth / 2, -1), gp::DZ(), 3.0, 3.0),
                         Cylinder(gp_Pnt(0, depth / 2, 15), gp::DX(), 3.0, 3.0)});
}

// --- a block bored through just under its top: the bore's wall a sixth of the size below the
// top plane, which faces the bore's fine sides across that gap

TopoDS_Shape BoreUnderLid() {
    return CutAll(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape(),
                  {Cylinder(gp_Pnt(-1, 10, 5.4), gp::DX(), 4.0, 32.0)});
}

// --- two solids overlapping in one file: a block and a cylinder standing into it

TopoDS_Shape Interfering() {
    return Compound({BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(),
                     Cylinder(gp_Pnt(10, 10, 5), gp::DZ(), 5.0, 15.0)});
}

// --- a pin with a band a hundredth of its radius proud, the band's seam a radian round from the
// pin's: each end of the band is an annulus whose circles lie closer than their chords sag

TopoDS_Shape ShoulderedPin() {
    const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 1.0, 5.0).Shape();
    const gp_Dir turned(std::cos(1.0), std::sin(1.0), 0.0);
    const TopoDS_Shape band = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 1.5), gp::DZ(), turned), 1.01, 1.0).Shape();
    return Fuse(pin, band);
}

// --- a sector of a ring, a thirtieth of its outer radius inside, its outer foot rounded: the
// sector's ends are four-sided faces whose arcs differ in length 27 times

TopoDS_Shape RoundedSector() {
    const double outer = 8.0, inner = 0.3, height = 2.0;
    const TopoDS_Shape slice =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), outer, height, 30.0 * M_PI / 180.0).Shape();
    const TopoDS_Shape ring = CutAll(slice, {Cylinder(gp_Pnt(0, 0, -1), gp::DZ(), inner, height + 2.0)});
    BRepFilletAPI_MakeFillet round(ring);
    for (const TopoDS_Edge& e : EdgesWhere(ring, [&](const TopoDS_Edge& e) {
             const gp_Pnt m = Mid(e);
             return std::fabs(m.Z()) < 1e-6 && std::fabs(std::hypot(m.X(), m.Y()) - outer) < 1e-3;
         }))
        round.Add(0.4, e);
    round.Build();
    if (!round.IsDone()) throw Failed{"sector round failed"};
    return round.Shape();
}

// --- a block with an arc of a wall 3.6 thick standing on it, at the element size 17.4: the
// wall's curved sides span 0.78 radians of radii 25 and 21.4, one seed span along each edge

TopoDS_Shape ArcWall() {
    const TopoDS_Shape outer = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60, 60, 20), gp::DZ()), 25.0, 20.0, 0.78).Shape();
    const TopoDS_Shape inner = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60, 60, 19), gp::DZ()), 21.4, 22.0).Shape();
    return Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(120, 120, 20)).Shape(), CutAll(outer, {inner}));
}

// --- a lead bent tighter than its radius, sewn from its faces: the bend's surface runs through
// its own axis and the straights pass into each other, as component models' leads do

TopoDS_Shape CrossingLead() {
    const TopoDS_Shape lead = crossing_lead::Lead(0.7, 0.625, 5.0);
    if (lead.IsNull()) throw Failed{"lead not sewn"};
    return lead;
}

// --- a wire of radius 0.003 standing 3 proud of a block, at the element size 2.3: on the
// Delaunay road its wall is split along its seam into two half cylinders whose straight sides
// stand a diameter apart; whole, on the other roads, its turn is shorter than the smallest size,
// and its sides along it are held to that size rather than to a share of the turn

TopoDS_Shape ThinWire() {
    return Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 10, 4)).Shape(), Cylinder(gp_Pnt(10, 5, 3), gp::DZ(), 0.003, 4.0));
}

// --- a row of pins of radius 0.3 standing 8 proud of a block, as a connector's contacts:
// on the Delaunay road each pin's wall is split along its seam into narrow strips two seed
// spans round and many sizes long

TopoDS_Shape PinRow() {
    std::vector<TopoDS_Shape> pins;
    for (int i = 0; i < 4; ++i) pins.push_back(Cylinder(gp_Pnt(5.0 + 10.0 * i, 6.0, 3.0), gp::DZ(), 0.3, 9.0));
    return FuseAll(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 12, 4)).Shape(), pins);
}

// --- a block with a ball and a pin of their own beside it, each far thinner than the element
// size (8.7 from the box, the smallest size 0.87): the ball's one face has no edges but its seam
// and poles, the pin's wall none round its turn but its end circles, so nothing on their edges
// holds their insides to their bends

TopoDS_Shape SmallRounds() {
    return Compound({BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(60, 60, 20)).Shape(),
                     BRepPrimAPI_MakeSphere(gp_Pnt(30, 70, 10), 1.5).Shape(),
                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 80, 10), gp::DX()), 1.5, 40.0).Shape()});
}

// --- a segment prism: a quarter circle of radius 0.1 and its chord, drawn out 2.2 (a sliver a
// connector model carries beside its body); at the element size 1.19 both its long faces are
// meshed on the nodes of their edges alone, the arc's one node at each end the only node off
// the chord's plane

TopoDS_Shape SegmentPrism() {
    const double r = 0.1, length = 2.2;
    const gp_Pnt a(r, 0, 0), b(0, 0, r), mid(r * std::sqrt(0.5), 0, r * std::sqrt(0.5));
    const TopoDS_Wire d = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, mid, b).Value()),
                                                  BRepBuilderAPI_MakeEdge(b, a));
    return Prism(d, gp_Vec(0, length, 0));
}

// --- a disc capacitor: a lens of two sphere caps (radius 7.025) meeting at a rim of radius 4, two
// leads of radius 0.25 entering it from below; the leads split the rim so that each cap reads as
// four-sided (two short sides where the leads come in, a short arc and a long one between), its
// opposite sides just within the ratio that makes a mapped face of it; the spheres' poles at the
// caps' middles, their axes across the disc

TopoDS_Shape DiscCapacitor() {
    const double sphere = 7.025, rim = 4.0, offset = std::sqrt(sphere * sphere - rim * rim);
    const double latitude = std::asin(offset / sphere);
    const gp_Pnt centre(2.5, 0, 4.1);
    // Each cap a sphere's segment above the rim's latitude, its pole at the cap's middle.
    auto cap = [&](double side) {
        return BRepPrimAPI_MakeSphere(gp_Ax2(gp_Pnt(centre.X(), -side * offset, centre.Z()), side * gp::DY()), sphere,
                                      latitude, kPi / 2.0)
            .Shape();
    };
    return FuseAll(Fuse(cap(1.0), cap(-1.0)),
                   {BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -2), gp::DZ()), 0.25, 5.0).Shape(),
                    BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 0, -2), gp::DZ()), 0.25, 5.0).Shape()});
}

// --- a resistor's body: a rod of radius 2.5 whose ends are rounded by a quarter of a tube of
// radius 1.25, each round a torus strip between two circles and narrower than the element size

TopoDS_Shape RoundedRod() {
    const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 2.5, 15.0).Shape();
    BRepFilletAPI_MakeFillet fillet(rod);
    for (TopExp_Explorer e(rod, TopAbs_EDGE); e.More(); e.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(e.Current()));
        if (c.GetType() == GeomAbs_Circle) fillet.Add(1.25, TopoDS::Edge(e.Current()));
    }
    fillet.Build();
    if (!fillet.IsDone()) throw Failed{"rod's rounds failed"};
    return fillet.Shape();
}

// --- a torus 2.8 m across, of a tube 0.8 m thick: a part measured in metres (millimetres in the
// file), whose measures must hold to the same share of themselves as a small part's

TopoDS_Shape LargeTorus() { return BRepPrimAPI_MakeTorus(gp_Ax2(gp::Origin(), gp::DZ()), 1000.0, 400.0).Shape(); }

// --- a can of radius 4.25 whose top edge is rounded by a quarter arc of radius 0.235 given as a
// spline, so that the round is a surface of revolution; at the element size 2.5 the round is
// far narrower than the seeds' spacing along its circles and turns a quarter turn across

TopoDS_Shape RoundedCan() {
    const double radius = 4.25, height = 3.0, round = 0.235;
    const gp_Pnt centre(radius - round, 0, height - round);
    const double c = std::cos(kPi / 4.0) * round;
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(radius, 0, height - round), gp_Pnt(centre.X() + c, 0, centre.Z() + c),
                           gp_Pnt(radius - round, 0, height))
            .Value();
    BRepBuilderAPI_MakeWire w;
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(radius, 0, 0)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(radius, 0, 0), gp_Pnt(radius, 0, height - round)));
    w.Add(BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(arc)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(radius - round, 0, height), gp_Pnt(0, 0, height)));
    w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, height), gp_Pnt(0, 0, 0)));
    if (!w.IsDone()) throw Failed{"can profile not closed"};
    return BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(w.Wire(), true).Face(), gp_Ax1(gp::Origin(), gp::DZ())).Shape();
}

// --- a block one of whose corners stands 0.003 off the ends of its three edges' lines, inside
// the vertex's tolerance (as a model exported with tolerant edges keeps it): at the element
// size 1, three times as far as a face's boundary node was taken to stand at its vertex

TopoDS_Shape TolerantCorner() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 2)).Shape();
    for (TopExp_Explorer v(box, TopAbs_VERTEX); v.More(); v.Next()) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(v.Current());
        if (BRep_Tool::Pnt(vertex).Distance(gp_Pnt(10, 10, 2)) > 1e-9) continue;
        BRep_Builder().UpdateVertex(vertex, gp_Pnt(10.003, 10, 2), 0.005);
        return box;
    }
    throw Failed{"corner not found"};
}

// --- a box 14 by 8 by 20 with its upright edges rounded to 1, hollowed to walls 0.05 thick open
// at its top, the rim's outer edges chamfered 0.02: at the element size 2.6 the rim is a plane
// ring narrower than its corners' chords sag, so seeds made finer on one of its loops alone
// (the surface's crossing mend) cross the other

TopoDS_Shape ChamferedThinRim() {
    constexpr double kL = 14.0, kW = 8.0, kH = 20.0, kR = 1.0, kWall = 0.05;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(kL, kW, kH).Shape();
    BRepFilletAPI_MakeFillet round(box);
    for (const TopoDS_Edge& e : EdgesWhere(box, [](const TopoDS_Edge& e) {
             BRepAdaptor_Curve c(e);
             return std::abs(c.Value(c.FirstParameter()).Z() - c.Value(c.LastParameter()).Z()) > 1e-6;
         }))
        round.Add(kR, e);
    round.Build();
    if (!round.IsDone()) throw Failed{"rounds failed"};
    const TopoDS_Shape shell = Hollowed(round.Shape(), kH, kWall);
    // The rim's outer edges: on the top, within half a wall of the box's sides (or of its rounds).
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(shell, TopAbs_EDGE, TopAbs_FACE, faces);
    BRepFilletAPI_MakeChamfer chamfer(shell);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(faces.FindKey(i));
        BRepAdaptor_Curve c(e);
        const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter()), m = Mid(e);
        if (std::abs(a.Z() - kH) > 1e-7 || std::abs(b.Z() - kH) > 1e-7) continue;
        const double dx = std::min(m.X(), kL - m.X()), dy = std::min(m.Y(), kW - m.Y());
        const bool outer = std::min(dx, dy) < kWall / 2 || (dx < kR && dy < kR && std::hypot(kR - dx, kR - dy) > kR - kWall / 2);
        if (!outer) continue;
        for (const TopoDS_Shape& f : faces.FindFromIndex(i)) {
            chamfer.Add(0.02, 0.02, e, TopoDS::Face(f));
            break;
        }
    }
    chamfer.Build();
    if (!chamfer.IsDone()) throw Failed{"chamfer failed"};
    return chamfer.Shape();
}

// --- a plate 10 by 10 by 2 whose corner vertex stands 0.0019 off its edges' ends, its tolerance
// 0.002 (as an export leaves a vertex where a line meets an arc): at the element size 1 the
// edges' seeds end further from the vertex than a boundary node may stand from its seed

TopoDS_Shape TolerantPlateCorner() {
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(10.0, 10.0, 2.0).Shape();
    BRep_Builder builder;
    for (TopExp_Explorer x(plate, TopAbs_VERTEX); x.More(); x.Next()) {
        const TopoDS_Vertex& v = TopoDS::Vertex(x.Current());
        if (BRep_Tool::Pnt(v).Distance(gp_Pnt(10.0, 10.0, 2.0)) > 1e-9) continue;
        builder.UpdateVertex(v, gp_Pnt(10.0 - 0.0019, 10.0, 2.0), 0.002);
        return plate;
    }
    throw Failed{"the corner was not found"};
}

// --- a fine wire of radius 0.004 standing 8 proud of a block, as a filament inside a component:
// its wall is a hundredth of the element size round

TopoDS_Shape FineWire() {
    return Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 12, 4)).Shape(),
                Cylinder(gp_Pnt(20.0, 6.0, 3.0), gp::DZ(), 0.004, 9.0));
}

// --- a block 20 by 20 by 14 bored 2 round from a floor 4 up, a pin 1.9 round standing in the
// bore from its floor to 0.2 under the top, and a slot under the floor whose ceiling the bore's
// circle and the pin's cross (as a screw in a terminal's clamp): at the element size 3.2 the gap
// round the pin is a thirtieth of the size, narrower than the chords of the circles' short arcs
// over the slot seeded at the part's sag

TopoDS_Shape PinInBore() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), gp_Pnt(10, 10, 14)).Shape();
    const TopoDS_Shape bored = CutAll(block, {Cylinder(gp_Pnt(0, 0, 4), gp::DZ(), 2.0, 11.0),
                                              BRepPrimAPI_MakeBox(gp_Pnt(-1.4, -10.5, 1.3), gp_Pnt(1.4, -1.8, 4)).Shape()});
    return Fuse(bored, Cylinder(gp_Pnt(0, 0, 4), gp::DZ(), 1.9, 9.8));
}

// A block with a pocket down to a floor 0.15 thick (a twentieth of the size): the tetrahedra
// filling the floor stand 0.15 high whatever the sides of its two faces.
TopoDS_Shape ThinFloor() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), gp_Pnt(10, 10, 10)).Shape();
    return CutAll(block, {BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0.15), gp_Pnt(5, 5, 11)).Shape()});
}

// Open CASCADE's own sample exhaust (shipped with the engine's sample data): a flange plate under
// a body whose corners are rounded by ellipse arcs where the plate's are rounded by circle arcs.
// The two solids' shared plane is cut into crescents whose ends, where an ellipse arc leaves a
// circle arc nearly tangent, are thinner than the chords of the edges' seeds sag: a face's seeds
// on one side stand beyond the chord between two seeds on the other.
TopoDS_Shape SampleExhaust() {
    static const char* const kFile = "/usr/share/opencascade/data/occ/MODERN_Exhaust_1.brep";
    TopoDS_Shape shape;
    BRep_Builder builder;
    if (!BRepTools::Read(shape, kFile, builder)) throw Failed{std::string("the engine's sample ") + kFile + " cannot be read"};
    return shape;
}

// A square block 20 wide seated with a round 10.25 in radius from a floor 2.5 up, as a
// capacitor's base takes its can: its four corners stand as posts whose flat outer sides the
// round meets at sharp edges, 12.7 degrees apart, the posts thinning to nothing along the sides.
TopoDS_Shape TaperedCorners() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), gp_Pnt(10, 10, 5)).Shape();
    return CutAll(block, {Cylinder(gp_Pnt(0, 0, 2.5), gp::DZ(), 10.25, 3.0)});
}

// A box 30 wide open below under a lid 0.15 thick (a twentieth of the element size, 3), a pad
// 0.06 high on the lid (a display's glass): the pad's short sides seed the lid's top finer
// than the lid's thickness asks.
TopoDS_Shape SteppedLid() {
    const TopoDS_Shape box = CutAll(BRepPrimAPI_MakeBox(gp_Pnt(-15, -15, 0), gp_Pnt(15, 15, 6)).Shape(),
                                    {BRepPrimAPI_MakeBox(gp_Pnt(-12, -12, -1), gp_Pnt(12, 12, 5.85)).Shape()});
    return Fuse(box, BRepPrimAPI_MakeBox(gp_Pnt(-8, -8, 6), gp_Pnt(8, 8, 6.06)).Shape());
}

}  // namespace

const std::vector<Builder>& MoreBuilders() {
    static const std::vector<Builder> all = {
        {"thin_wire", ThinWire},
        {"coil_spring", CoilSpring},     {"spur_gear", SpurGear},         {"bottle", Bottle},
        {"spoked_wheel", SpokedWheel},   {"revolved_poles", RevolvedPoles}, {"revolved_cusps", RevolvedCusps},
        {"tangent_slot", TangentSlot},   {"sphere_holes", SphereHoles},   {"nurbs_patch", NurbsPatch},
        {"sheet_bracket", SheetBracket}, {"interfering", Interfering},   {"shouldered_pin", ShoulderedPin},
        {"rounded_sector", RoundedSector}, {"arc_wall", ArcWall}, {"bore_under_lid", BoreUnderLid}, {"crossing_lead", CrossingLead},
        {"pin_row", PinRow}, {"rounded_can", RoundedCan}, {"tolerant_corner", TolerantCorner},
        {"chamfered_thin_rim", ChamferedThinRim}, {"tolerant_plate_corner", TolerantPlateCorner},
        {"fine_wire", FineWire}, {"pin_in_bore", PinInBore}, {"thin_floor", ThinFloor},
        {"sample_exhaust", SampleExhaust}, {"tapered_corners", TaperedCorners}, {"stepped_lid", SteppedLid},
        {"small_rounds", SmallRounds}, {"segment_prism", SegmentPrism}, {"disc_capacitor", DiscCapacitor},
        {"rounded_rod", RoundedRod}, {"large_torus", LargeTorus},
    };
    return all;
}

}  // namespace hard_parts
