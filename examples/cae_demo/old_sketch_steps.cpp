#include "old_sketch_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

void PrintEnds(const char* when, const ske_Line& a, const ske_Line& b) {
    std::printf("  %s: line %u (%g, %g)-(%g, %g), line %u (%g, %g)-(%g, %g)\n", when, a.GetID(), a.Start().X(),
                a.Start().Y(), a.End().X(), a.End().Y(), b.GetID(), b.Start().X(), b.Start().Y(), b.End().X(),
                b.End().Y());
}

// The length of the geometry's kernel edge (mode 0), or -1 without an edge.
double EdgeLength(const ske_Geom& g) {
    ske_Geom::EdgeHolder edge(g.MakeEdge(0));
    double length = -1.0;
    if (edge) cax_Edge_GetLength(edge.get(), &length);
    return length;
}

// What the curve itself says its length is: the distance, 2 pi r, or r times the swept angle.
double OwnLength(const ske_Geom& g, const char*& kind) {
    if (g.DynTypeId() == ske_Circle::TypeId()) {
        kind = "circle";
        return 2.0 * std::numbers::pi * static_cast<const ske_Circle&>(g).Radius();
    }
    if (g.DynTypeId() == ske_Arc::TypeId()) {
        const auto& arc = static_cast<const ske_Arc&>(g);
        kind = "arc";
        return arc.Radius() * arc.SubtendedAngle();
    }
    kind = "line";
    return static_cast<const ske_Line&>(g).GetLength();
}

// Prints the dimension's label and text point; true when it was made with the expected label.
bool ReportDimension(const ske_Sketch& s, int id, const char* what, const char* expected) {
    ske_Dim* dim = nullptr;
    for (int i = 0; i < s.NmrDimensions() && id; ++i)
        if (static_cast<int>(s.DimAt(i)->GetID()) == id) dim = s.DimAt(i);
    if (!dim) {
        std::printf("  %s: not measured\n", what);
        return false;
    }
    const atr_String label = dim->ValueText(s.GetDimensionPrecision());
    const gsl_Point& t = dim->TextPoint();
    std::printf("  %-22s %2u: label \"%s\", text at (%g, %g)\n", what, dim->GetID(), label.c_str(), t.X(), t.Y());
    return std::string(label.c_str()) == expected;
}

// Dimensions the plate: the length of its upper side, the height of its right side, the radius of
// the hole and the angle at its lower right corner; then counts its interesting points by kind.
bool DimensionPlate(ske_Sketch& s, const std::vector<ske_SkVertex*>& vertices, const std::vector<ske_Line*>& lines,
                    ske_Circle* hole) {
    const std::size_t n = vertices.size();
    // The upper side runs from the last corner to the one before it; the right side and the
    // lower right corner are where x is largest (the first corner of each, by table order).
    std::size_t right = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (vertices[i]->Coords().X() > vertices[right]->Coords().X()) right = i;
    ske_SkVertex* upperLeft = vertices[n - 1];
    ske_SkVertex* lowerRight = vertices[right];
    ske_SkVertex* upperRight = vertices[(right + 1) % n];
    const double length = std::fabs(upperRight->Coords().X() - upperLeft->Coords().X());
    const double height = std::fabs(upperRight->Coords().Y() - lowerRight->Coords().Y());
    const auto whole = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
    const gsl_Point above((upperLeft->Coords().X() + upperRight->Coords().X()) / 2, upperRight->Coords().Y() + 5, 0);
    const gsl_Point beside(lowerRight->Coords().X() + 5, (lowerRight->Coords().Y() + upperRight->Coords().Y()) / 2, 0);
    const gsl_Point& c = hole->Center();
    const double r = hole->Radius() + 3.0;
    const gsl_Point outside(c.X() + r * std::cos(std::numbers::pi / 4), c.Y() + r * std::sin(std::numbers::pi / 4), 0);
    const gsl_Point inCorner(lowerRight->Coords().X() - 3, lowerRight->Coords().Y() + 3, 0);
    ske_Line* bottom = lines[(right + n - 1) % n];  // ends at the lower right corner
    ske_Line* side = lines[right];                   // starts there
    const auto id = [](const auto* entity) { return static_cast<int>(entity->GetID()); };
    bool ok = ReportDimension(s, s.CreateDimHor(id(upperLeft), id(upperRight), above), "horizontal (length)",
                              whole(length).c_str());
    ok = ReportDimension(s, s.CreateDimVer(id(lowerRight), id(upperRight), beside), "vertical (width)",
                         whole(height).c_str()) &&
         ok;
    ok = ReportDimension(s, s.CreateDimRad(id(hole), outside), "radial (hole)", "R 2.50") && ok;
    ok = ReportDimension(s, s.CreateDimAng(id(bottom), id(side), inCorner), "angular (corner)", "90\xC2\xBA") && ok;

    s.SetIPCalculationsOn(true);
    s.RecalculateIPs();
    int kinds[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 1; i <= s.NmrInterestingPoints(); ++i) {
        gsl_Point p, second;
        int kind = 0, id = 0;
        ske_Geom* a = nullptr;
        ske_Geom* b = nullptr;
        if (s.GetInterestingPoint(i, p, kind, second, id, a, b) && kind >= 0 && kind < 6) ++kinds[kind];
    }
    std::printf("  interesting points in mode 1: %d (end points %d, middles %d, intersections %d, extensions %d)\n",
                s.NmrInterestingPoints(), kinds[END_POINT], kinds[MID_POINT], kinds[INTERSECTION_POINT],
                kinds[EXTENSION_POINT]);
    std::printf("  every dimension measured with its label: %s\n", ok ? "yes" : "no");
    return ok && s.NmrInterestingPoints() > 0;
}

// Rounds the upper corner of the right notch with a blend of radius 2 and prints the blend and the
// trimmed lines; then marks for undo, deletes the hole, and undoes the deletion.
bool RoundAndUndo(ske_Sketch& s, const std::vector<ske_Line*>& lines, int circleId) {
    // The corner where the upper side meets the notch's right side: the end of one line, the start
    // of the next.
    std::size_t k = 0;
    while (k < lines.size() && !(lines[k]->End() == gsl_Point(92, 20, 0))) ++k;
    if (k == lines.size()) return false;
    ske_Line* a = lines[k];
    ske_Line* b = lines[(k + 1) % lines.size()];
    const int id = s.CreateBlendArc(static_cast<int>(a->GetID()), static_cast<int>(b->GetID()), gsl_Point(92, 20, 0),
                                    gsl_Point(92, 20, 0), 2.0, FOREGROUND);
    const auto* blend = id ? static_cast<const ske_Arc*>(s.GetGeom(id)) : nullptr;
    if (!blend) {
        std::printf("  the corner at (92, 20) could not be rounded\n");
        return false;
    }
    std::printf("  corner (92, 20) rounded by blend %d of radius %g about (%g, %g), %s\n", id, blend->Radius(),
                blend->Center().X(), blend->Center().Y(), blend->ClockWise() ? "clockwise" : "counter-clockwise");
    PrintEnds("the trimmed lines", *a, *b);
    const bool blended = blend->Center() == gsl_Point(94, 18, 0) && a->End() == gsl_Point(94, 20, 0) &&
                         b->Start() == gsl_Point(92, 18, 0);

    s.SetUndoMark();
    const auto counts = [&s](const char* when) {
        std::printf("  %s: %d visible geometries, %d visible vertices\n", when, s.NmrVisibleGeoms(),
                    s.NmrVisibleVertices());
    };
    counts("at the undo mark");
    const int geoms = s.NmrVisibleGeoms();
    s.Delete(circleId);
    counts("after deleting the hole");
    const bool deleted = s.GetGeom(circleId)->GetDrawType() == DOOMED && s.NmrVisibleGeoms() == geoms - 1;
    const bool undone = s.Undo();
    counts("after the undo");
    const bool back = undone && s.GetGeom(circleId)->GetDrawType() == FOREGROUND && s.NmrVisibleGeoms() == geoms;
    std::printf("  the hole is back: %s\n", back ? "yes" : "no");
    return blended && deleted && back;
}

// Dimensions the hole's centre horizontally from the corner and gives the dimension a new value by
// moving the hole; prints the centre and the label before and after.
bool MoveHoleByDimension(ske_Sketch& s, const ske_SkVertex& corner, int circleId) {
    const auto* circle = static_cast<const ske_Circle*>(s.GetGeom(circleId));
    if (!circle || !circle->GetHandle1st()) return false;
    const int centre = static_cast<int>(circle->GetHandle1st()->GetID());
    const gsl_Point text((corner.Coords().X() + circle->Center().X()) / 2, corner.Coords().Y() - 6, 0);
    const int dimId = s.CreateDimHor(static_cast<int>(corner.GetID()), centre, text);
    const ske_Dim* dim = dimId ? s.GetDim(dimId) : nullptr;
    if (!dim) return false;
    const auto show = [&](const char* when) {
        std::printf("  %s: hole centre (%g, %g), dimension %d label \"%s\"\n", when, circle->Center().X(),
                    circle->Center().Y(), dimId, dim->ValueText(s.GetDimensionPrecision()).c_str());
    };
    show("dimensioned from the corner");
    s.GroupClear();
    s.GroupAddVertex(centre);
    double value = 0.0, value2 = 0.0;
    bool sideA = false, sideB = false;
    const bool valid = s.GroupValidateDimension(dimId, value, value2, sideA, sideB);
    const double wanted = value + 2.0;
    const bool moved = valid && s.GroupMoveToDimension(dimId, wanted, value2, true);
    s.GroupClear();
    show("after the new value");
    const bool ok = moved && std::fabs(dim->Value() - wanted) < 1e-9;
    std::printf("  the hole moved to the new value %g: %s\n", wanted, ok ? "yes" : "no");
    return ok;
}

// In a sketch of its own: two crossing lines broken at their crossing, then one of the four pieces
// trimmed away, with the visible geometry count after each step.
bool BreakAndTrim() {
    const gsl_Matrix placement;
    ske_Sketch s(&placement, 100.0, -1.0);
    const int a = s.CreateLine(gsl_Point(0, 0, 0), gsl_Point(20, 0, 0), FOREGROUND, 0);
    const int b = s.CreateLine(gsl_Point(10, -10, 0), gsl_Point(10, 10, 0), FOREGROUND, 0);
    std::printf("  two crossing lines: %d visible geometries\n", s.NmrVisibleGeoms());
    const int broken = s.BreakCurve(a, b, gsl_Point(5, 0, 0), gsl_Point(10, 5, 0));
    const int afterBreak = s.NmrVisibleGeoms();
    std::printf("  broken at their crossing (%d): %d visible geometries\n", broken, afterBreak);
    // The upper piece of the second line, picked at (10, 7), goes: nothing crosses it any more.
    int upper = 0;
    for (int i = 0; i < s.NmrGeoms() && !upper; ++i) {
        const ske_Geom* g = s.GeomAt(i);
        if (g->GetDrawType() != DOOMED && g->Start().X() == 10 && g->End().X() == 10 &&
            std::min(g->Start().Y(), g->End().Y()) >= 0 - 1e-9 && std::max(g->Start().Y(), g->End().Y()) > 1)
            upper = static_cast<int>(g->GetID());
    }
    const int trimmed = upper ? s.TrimCurve(upper, gsl_Point(10, 7, 0)) : 0;
    std::printf("  the upper piece trimmed (%d): %d visible geometries\n", trimmed, s.NmrVisibleGeoms());
    return broken == 1 && afterBreak == 4 && trimmed == 1 && s.NmrVisibleGeoms() == 3;
}

}  // namespace

bool RunPlateSketch(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                    double holeRadius) {
    const std::size_t n = corners.size();
    if (n < 3) return false;
    const gsl_Matrix placement;
    auto sketch = std::make_unique<ske_Sketch>(&placement, 100.0, -1.0);
    sketch->SetID(1);

    // One line per side; consecutive sides share their corner vertex, found by the creation.
    std::vector<ske_Line*> lines;
    for (std::size_t i = 0; i < n; ++i) {
        const gsl_Point a(corners[i].first, corners[i].second, 0.0);
        const gsl_Point b(corners[(i + 1) % n].first, corners[(i + 1) % n].second, 0.0);
        const int id = sketch->CreateLine(a, b, FOREGROUND, 0);
        if (!id) return false;
        lines.push_back(static_cast<ske_Line*>(sketch->GetGeomForEdit(id)));
    }
    std::vector<ske_SkVertex*> vertices;
    for (const ske_Line* line : lines) vertices.push_back(line->GetHandle1st());

    std::printf("old sketch of a plate outline: grid size %g on a sheet of %g, %d lines, %d vertices\n",
                sketch->GetGridSize(), sketch->GetSheetSize(), sketch->NmrGeoms(), sketch->NmrVertices());
    std::string vertexIds, lineIds;
    for (const ske_SkVertex* v : vertices) vertexIds.append(1, ' ').append(std::to_string(v->GetID()));
    for (const ske_Line* l : lines) lineIds.append(1, ' ').append(std::to_string(l->GetID()));
    std::printf("  vertex ids:%s\n  line ids:%s\n", vertexIds.c_str(), lineIds.c_str());

    // The first corner ends the last side and starts the first one.
    ske_SkVertex* corner = vertices[0];
    ske_Line* before = lines[n - 1];
    ske_Line* after = lines[0];
    PrintEnds("before moving the first corner", *before, *after);
    const double x = corner->Coords().X() - 1.0, y = corner->Coords().Y() - 1.0;
    corner->PointPtr()->Set(x, y, 0.0);
    const bool regenerated = before->Regenerate() && after->Regenerate();
    PrintEnds("after moving it by (-1, -1)", *before, *after);
    const bool followed = regenerated && before->End().X() == x && before->End().Y() == y && after->Start().X() == x &&
                          after->Start().Y() == y;
    std::printf("  both lines follow the corner: %s\n", followed ? "yes" : "no");

    // The round hole and an arc beside it; then every geometry as a kernel edge.
    const int circleId = sketch->CreateCircle(gsl_Point(hole.first, hole.second, 0.0),
                                              gsl_Point(hole.first + holeRadius, hole.second, 0.0), FOREGROUND);
    const int arcId = sketch->CreateArcSE(gsl_Point(72, 16, 0), gsl_Point(76, 16, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    if (!circleId || !arcId) return false;
    auto* circle = static_cast<ske_Circle*>(sketch->GetGeomForEdit(circleId));
    const auto* arc = static_cast<const ske_Arc*>(sketch->GetGeom(arcId));
    std::printf("  the hole: circle %u about (%g, %g), radius %g; arc %u from (72, 16) to (76, 16), %s, "
                "centre (%g, %g), radius %g\n",
                circle->GetID(), circle->Center().X(), circle->Center().Y(), circle->Radius(), arc->GetID(),
                arc->ClockWise() ? "clockwise" : "counter-clockwise", arc->Center().X(), arc->Center().Y(),
                arc->Radius());
    bool lengthsAgree = true;
    for (int i = 0; i < sketch->NmrGeoms(); ++i) {
        const ske_Geom& g = *sketch->GeomAt(i);
        const char* kind = "";
        const double own = OwnLength(g, kind);
        const double edge = EdgeLength(g);
        const bool agree = std::fabs(edge - own) <= 1e-9 * std::max(1.0, own);
        lengthsAgree = lengthsAgree && agree;
        std::printf("  %-6s %2u: edge length %.9f, its own %.9f%s\n", kind, g.GetID(), edge, own,
                    agree ? "" : "  DIFFERENT");
    }
    std::printf("  every edge as long as its curve: %s\n", lengthsAgree ? "yes" : "no");
    const bool dimensioned = DimensionPlate(*sketch, vertices, lines, circle);
    const bool rounded = RoundAndUndo(*sketch, lines, circleId);
    const bool holeMoved = MoveHoleByDimension(*sketch, *corner, circleId);
    const bool cut = BreakAndTrim();
    return followed && lengthsAgree && dimensioned && rounded && holeMoved && cut;
}
