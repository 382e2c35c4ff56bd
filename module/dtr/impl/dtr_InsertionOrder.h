#pragma once
// The order in which the triangulation inserts a class of points: a biased randomised insertion
// order (each point joins one of a few rounds, the later rounds about twice as large as the one
// before) with the points of each round sorted along a Hilbert curve over their bounding box.
// Consecutive points are near each other, so a walk that starts at the previous point is short,
// and the randomised rounds keep the expected number of flips linear. The seed is fixed: the same
// points in the same input order always give the same order.

#include <vector>

class dtr_InsertionOrder {
public:
    // Positions 0 .. n-1 of the given coordinates (xs and ys of equal length) in insertion order.
    static std::vector<int> Order(const std::vector<double>& xs, const std::vector<double>& ys);

    // The position of (x, y) along a Hilbert curve of order 16 over the unit square (x and y are
    // clamped into [0, 1]).
    static unsigned long long HilbertKey(double x, double y);
};
