/*
 * Draws a rectangle on the block's x = 10 face, solves it under geometric constraints, drags it
 * and then fixes its size by dimensions, checking and printing each result. RunSketchSteps reads
 * the corners from the body and builds displaced vertices, lines and constraints in one sketch.
 * DimensionSketch goes on with that same sketch, its vertices and its fixed axis, so it must run
 * after the drag: its width and height take up the two degrees of freedom the drag needs.
 * Throughout, an entity is added to the sketch first and passed to AddToDcm second, and
 * constraints come after the geometry they tie.
 */
#include "sketch_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"
#include "../part_mesh/face_sketch.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr double kSide = 10.0;  // the face sketched on: x = 10

// The corners of the face at x = kSide, in the face's (y, z) coordinates, counter-clockwise.
std::vector<gsl_Point> SideFaceCorners(BODY* block) {
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    for (ENTITY* f : faces) {
        ENTITY_LIST vertices;
        api_get_vertices(f, vertices);
        std::vector<gsl_Point> corners;
        bool onSide = vertices.count() == 4;
        for (ENTITY* e : vertices) {
            const SPAposition& p = static_cast<VERTEX*>(e)->geometry()->coords();
            onSide = onSide && std::fabs(p.x() - kSide) < 1e-9;
            corners.emplace_back(p.y(), p.z(), 0.0);
        }
        // Past this test there are exactly four corners, which the division by 4 below relies on.
        if (!onSide) continue;
        double cy = 0, cz = 0;
        for (const gsl_Point& c : corners) cy += c.X() / 4, cz += c.Y() / 4;
        // Sorting by angle about the centre also settles which corner comes first. For a face from
        // -10 to 10 the angles are -135, -45, 45 and 135 degrees, so the order is (-10, -10), (10,
        // -10), (10, 10), (-10, 10). Callers depend on side 0-1 being horizontal and side 1-2
        // vertical.
        std::sort(corners.begin(), corners.end(), [&](const gsl_Point& a, const gsl_Point& b) {
            return std::atan2(a.Y() - cz, a.X() - cy) < std::atan2(b.Y() - cz, b.X() - cy);
        });
        return corners;
    }
    return {};
}

// The centre of the block's hole (the point of its axis nearest the block's centre), in model
// coordinates; false when the block has no cylindrical face.
bool HoleCentre(BODY* block, SPAposition& centre) {
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    for (ENTITY* f : faces) {
        const SURFACE* surface = static_cast<FACE*>(f)->geometry();
        // The kernel stores a cylinder as a cone surface, so this test finds the hole's wall.
        if (!surface || !is_CONE(surface)) continue;
        const cone& c = static_cast<const CONE*>(surface)->def();
        const SPAposition base = c.base_centre();
        const SPAunit_vector axis = c.base().normal();
        // Foot of the perpendicular from the origin onto the axis; it needs a unit axis, but
        // either direction will do. With base (0, 0, -10) and axis (0, 0, 1) the dot product is
        // -10, t is 10 and the centre is (0, 0, 0).
        const double t = -((base - SPAposition(0, 0, 0)) % axis);
        centre = base + t * axis;
        return true;
    }
    return false;
}

// Both vectors pair the corner with a neighbour in the same order, so this is the angle between
// the two sides, in radians.
double CornerAngle(const skc_Vertex* before, const skc_Vertex* corner, const skc_Vertex* after) {
    return gsl_Vector(corner->Coords(), before->Coords()).AngleWith(gsl_Vector(corner->Coords(), after->Coords()));
}

skc_Vertex* Vertex(skc_Sketch& s, const gsl_Point& p) {
    auto* v = new skc_Vertex(p);
    s.AddVertex(v);
    v->AddToDcm(s);
    return v;
}

// The result is that of AddToDcm alone.
bool Constrain(skc_Sketch& s, skc_Constraint* c) {
    s.AddConstraint(c);
    return c->AddToDcm(s);
}

void PrintSides(const char* title, const std::array<skc_Vertex*, 4>& v) {
    std::printf("%s:", title);
    for (int i = 0; i < 4; ++i) {
        const gsl_Point& a = v[i]->Coords();
        const gsl_Point& b = v[(i + 1) % 4]->Coords();
        std::printf(" (%.4f, %.4f)-(%.4f, %.4f) %.4f%s", a.X(), a.Y(), b.X(), b.Y(), a.GetDistance(b),
                    i < 3 ? "," : "");
    }
    std::printf("\n");
}

// The face's sides as a horizontal and a vertical dimension, and the hole as a circle about a
// centre fixed at the hole's centre with a radius dimension; then the width changed.
bool DimensionSketch(skc_Sketch& s, const std::array<skc_Vertex*, 4>& v, const std::vector<gsl_Point>& face,
                     BODY* block, skc_ConstructionLine* axis) {
    SPAposition hole;
    if (!HoleCentre(block, hole)) {
        std::printf("sketch: the block has no hole\n");
        return false;
    }
    gsl_Point centre(hole.x(), hole.y(), hole.z());
    // Model to sketch coordinates. The hole's centre lies off the sketch plane, so its Z is
    // dropped next: model (0, 0, 0) becomes (0, 0, -10) and then (0, 0, 0).
    centre.Transform(s.GetInverseTransform());
    centre.SetZ(0.0);
    const double width = face[0].GetDistance(face[1]), height = face[1].GetDistance(face[2]);
    auto* w = new skc_DimHor(*v[0], *v[1], gsl_Point(0, face[0].Y() - 3, 0), false);
    auto* h = new skc_DimVer(*v[1], *v[2], gsl_Point(face[1].X() + 3, 0, 0), false);
    bool built = s.AddDimension(w) && w->AddToDcm(s) && s.AddDimension(h) && h->AddToDcm(s);
    // The values come from the face, not from the corners as they now stand, so the solve has to
    // undo the drag and bring the rectangle back onto the face.
    w->SetValue(width);
    h->SetValue(height);

    skc_Vertex* c = Vertex(s, centre);
    // A rough start, about 4.01 from the centre and 0.3 above it, so that the solve has to move it
    // to radius 5 and onto the axis.
    skc_Vertex* start = Vertex(s, centre + gsl_Vector(4.0, 0.3, 0.0));
    auto* circle = new skc_Circle(*c, *start);
    built = s.AddGeom(circle) && built;
    c->AddOwner(circle->GetID(), circle);
    start->AddOwner(circle->GetID(), circle);
    circle->AddToDcm(s);
    // The circle's part leaves nothing free: centre 2, start 2 and circle 3 make 7 unknowns;
    // fixing takes 2, concentric 2, start on circle 1, start on axis 1 and the radius 1.
    built = Constrain(s, new skc_Constraint(c, skc_ConstraintType::FIXED)) && built;
    for (auto [entity, type] : {std::pair<skc_Vertex*, skc_ConstraintType>{c, skc_ConstraintType::CONCENTRIC},
                                {start, skc_ConstraintType::COINCIDENT}}) {
        auto* k = new skc_Constraint(entity, circle, type);
        k->SetInternal(true);
        built = Constrain(s, k) && built;
    }
    // The start vertex on the horizontal axis through the centre: nothing left to turn.
    built = Constrain(s, new skc_Constraint(start, axis, skc_ConstraintType::COINCIDENT)) && built;
    auto* r = new skc_DimRad(*circle, centre + gsl_Vector(5.0, 5.0, 0.0), skc_DimRadDimType::RADIUS, false);
    built = s.AddDimension(r) && r->AddToDcm(s) && built;
    r->SetValue(5.0);

    const bool solved = built && s.Evaluate(skc_FullEvaluation) && !s.IsOverdefined();
    // Starting at -1 keeps a count that was not filled in from passing as the 0 required below.
    int freedom = -1, redundant = -1, over = -1;
    s.GetDegreesofFreedom(freedom, redundant, over);
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, v[i]->Coords().GetDistance(face[static_cast<std::size_t>(i)]));
    const int precision = s.DisplayOptions()._dimensionPrecision;
    std::printf("sketch: dimensioned %s, %s and the hole %s about (%.4f, %.4f): Evaluate %s, %d degrees of freedom "
                "left\n",
                w->GetLabelText(s, precision, false).c_str(), h->GetLabelText(s, precision, false).c_str(),
                r->GetLabelText(s, precision, false).c_str(), centre.X(), centre.Y(), solved ? "succeeded" : "FAILED",
                freedom);
    std::printf("sketch: largest distance of a solved corner from the face's corner %.1e (%s 1e-9)\n", worst,
                worst <= 1e-9 ? "within" : "NOT within");

    // A copy, because the next Evaluate may move the vertex it is compared with.
    const gsl_Point circleStart = start->Coords();
    w->SetValue(width + 5.0);
    const bool widened = s.Evaluate(skc_FullEvaluation);
    PrintSides("sketch: width set to 25", v);
    // The hole shares no constraint with the rectangle's sides, so a wider rectangle must leave
    // its centre, start vertex and radius alone.
    const bool unmoved = c->Coords().IsOn(centre, 1e-12) && start->Coords().IsOn(circleStart, 1e-9) &&
                         std::fabs(circle->Radius() - 5.0) < 1e-9;
    std::printf("sketch: %s, %s; the hole %s (radius %.4f)\n", widened ? "Evaluate succeeded" : "Evaluate FAILED",
                w->GetLabelText(s, precision, false).c_str(), unmoved ? "unmoved" : "MOVED", circle->Radius());
    return solved && freedom == 0 && worst <= 1e-9 && widened && unmoved &&
           std::fabs(v[1]->Coords().GetDistance(v[0]->Coords()) - (width + 5.0)) < 1e-9;
}

}  // namespace

bool RunSketchSteps(cax_BODY block) {
    const FaceSketchFacts face = SketchLargestPlanarFace(block);
    std::printf("face sketch: %s\n", face.Summary().c_str());
    // Only remembered here; the rest runs whatever the outcome, and the last line joins it in.
    const bool faceSketched = face.Matches();
    const std::vector<gsl_Point> read = SideFaceCorners(block.body);
    if (read.size() != 4) {
        std::printf("sketch: no square side face at x = %.0f\n", kSide);
        return false;
    }
    // Sketch (u, v) on the face: model (kSide, u, v).
    const double placement[16] = {0, 0, 1, kSide, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    // The rows give model x = 10 + w, y = u, z = v, so the sketch's normal is the model's x axis
    // and sketch (-10, -10) is model (10, -10, -10).
    const gsl_Matrix onFace(placement);
    auto sketch = std::make_unique<skc_Sketch>(&onFace);
    skc_Sketch& s = *sketch;

    // A fixed horizontal construction line, the rectangle's corners moved by up to 0.5.
    auto* axis = new skc_ConstructionLine(gsl_Point(0, 0, 0), gsl_Point(20, 0, 0));
    s.AddGeom(axis);
    axis->AddToDcm(s);
    bool built = Constrain(s, new skc_Constraint(axis, skc_ConstraintType::FIXED));
    std::array<skc_Vertex*, 4> v{};
    // The first corner stays on the face's corner (it is fixed there); the others are moved.
    for (int i = 0; i < 4; ++i) {
        // Each coordinate shifts by at most 0.35, so a corner moves by less than 0.35 times the
        // root of 2, about 0.495. Corner 1 at (10, -10) goes to about (10.302, -10.338).
        const double shift = i == 0 ? 0.0 : 0.35;
        const gsl_Point moved(read[i].X() + shift * std::sin(1.7 * i + 0.4),
                              read[i].Y() + shift * std::cos(2.3 * i + 1.1), 0.0);
        v[i] = Vertex(s, moved);
    }
    std::array<skc_Line*, 4> l{};
    for (int i = 0; i < 4; ++i) {
        l[i] = new skc_Line(*v[i], *v[(i + 1) % 4]);
        s.AddGeom(l[i]);
        v[i]->AddOwner(l[i]->GetID(), l[i]);
        v[(i + 1) % 4]->AddOwner(l[i]->GetID(), l[i]);
        l[i]->AddToDcm(s);
    }
    for (int i = 0; i < 4; ++i) {
        for (skc_Vertex* end : {v[i], v[(i + 1) % 4]}) {
            // Sharing a vertex object is not relied on to hold a line's end in the solve; these
            // eight constraints tie the ends to the lines.
            auto* c = new skc_Constraint(end, l[i], skc_ConstraintType::COINCIDENT);
            c->SetInternal(true);
            // Constrain stands left of the && so that it is called even after an earlier failure.
            built = Constrain(s, c) && built;
        }
    }
    for (int i = 0; i < 4; ++i)
        built = Constrain(s, new skc_Constraint(l[i], l[(i + 1) % 4], skc_ConstraintType::PERPENDICULAR)) && built;
    built = Constrain(s, new skc_Constraint(v[0], skc_ConstraintType::FIXED)) && built;
    // Side 0 is the horizontal one by the corner order. Freedom now: 8 for the vertices and 8 for
    // the lines, less 8 coincidences, 3 independent right angles, 2 for the fixed corner and 1 for
    // this, leaves 2, the width and the height.
    built = Constrain(s, new skc_Constraint(l[0], axis, skc_ConstraintType::PARALLEL)) && built;
    PrintSides("sketch: corners read from the face, moved", v);

    int freedom = -1, redundant = -1, over = -1;
    s.GetDegreesofFreedom(freedom, redundant, over);
    std::printf("sketch: %d vertices, %d curves, %d constraints; %d degrees of freedom left\n", s.NmrVertices(),
                s.NmrGeoms(true), s.NmrConstraints(true), freedom);
    const bool solved = built && s.Evaluate(skc_FullEvaluation) && !s.IsOverdefined();
    s.GetDegreesofFreedom(freedom, redundant, over);
    std::printf("sketch: after the solve %d degrees of freedom left, %d redundant relations (one of the four right "
                "angles), %d over-defining\n",
                freedom, redundant, over);
    double worst = 0.0;
    // (i + 3) % 4 is the corner before i without going negative: for i = 0 it is 3.
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::fabs(CornerAngle(v[(i + 3) % 4], v[i], v[(i + 1) % 4]) - M_PI / 2));
    std::printf("sketch: Evaluate %s, every corner at 90 degrees within %.1e rad (%s 1e-9)\n",
                solved ? "succeeded" : "FAILED", worst, worst <= 1e-9 ? "within" : "NOT within");
    PrintSides("sketch: solved sides", v);

    const gsl_Point before = v[2]->Coords();
    // Corner 2 is opposite the fixed corner, so both free sizes act on it; a move of (1, 0) should
    // change the width only and leave dy at zero.
    const bool dragged = s.DynamicEvaluate({v[2]->GetID()}, skc_Vertex::TypeId(), {gsl_Vector(1, 0, 0)});
    const double dx = v[2]->Coords().X() - before.X(), dy = v[2]->Coords().Y() - before.Y();
    std::printf("sketch: corner %d dragged by (1, 0): %s, moved by (%.6f, %.6f)\n", v[2]->GetID(),
                dragged ? "succeeded" : "FAILED", dx, dy);
    PrintSides("sketch: sides after the drag", v);
    // The freedom tested is the count taken after the solve, before the drag.
    const bool rectangle =
        solved && worst <= 1e-9 && freedom == 2 && dragged && std::fabs(dx - 1.0) < 1e-6 && std::fabs(dy) < 1e-6;
    // DimensionSketch is called first so that it runs and prints even when the rectangle or the
    // face sketch failed.
    return DimensionSketch(s, v, read, block.body, axis) && rectangle && faceSketched;
}
