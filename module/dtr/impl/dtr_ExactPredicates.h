#pragma once
// Exact signs of the two geometric predicates of the triangulation, on double coordinates taken
// as exact values: a floating-point filter decides when its error bound allows, and an exact
// expansion of the determinant decides otherwise. So collinear and cocircular points (grids,
// points on a circle, very small or very large faces) get the true sign, never a rounded one.

class dtr_ExactPredicates {
public:
    // +1 when (a, b, c) turn counter-clockwise (c left of a->b), -1 when
    // clockwise, 0 when exactly collinear.
    static int Orient(double ax, double ay, double bx, double by, double cx, double cy);

    // Sign of the in-circle determinant with rows (x, y, x^2 + y^2, 1) for a, b, c, d: for a
    // counter-clockwise a, b, c, +1 when d lies strictly inside their circle, 0 on it, -1 outside.
    static int InCircle(double ax, double ay, double bx, double by, double cx, double cy,
                        double dx, double dy);
};
