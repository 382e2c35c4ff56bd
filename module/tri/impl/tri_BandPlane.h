#pragma once
// The unrolled plane of a band closed round its surface: x the arc length round the turn (the
// mean of the circles across the band), y the arc length across at that place round it, both
// from tables of the surface's points. A band whose parameters run at uneven speeds keeps its
// lengths both ways, and one whose width across changes round the turn (a bend whose section
// reaches past its axis, pinched to a point where the section crosses it) keeps that width:
// the plane's band narrows where the face does, to nothing at a pinch.
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "tri/impl/tri_FaceTurn.h"

class tri_BandPlane {
public:
    // The tables; false with the reason when the band has no length round its turn.
    bool Build(const tri_FaceTurn& band, std::string& why);

    // The plane's length of one turn.
    double Turn() const { return m_X.back(); }
    // x (in [0, Turn())) at the share t of the turn from the band's origin (any real: taken
    // round the turn).
    double XAt(double t) const;
    // y at the share t of the turn and the parameter b across.
    double YAt(double t, double b) const;
    // The band's width across at the plane's x (any real: taken round the turn).
    double WidthAt(double x) const;
    // The face's point at the plane's x (any real: taken round the turn) and y (held to the
    // band's width there).
    gsl_Point ToFace(double x, double y) const;

private:
    // The step round the turn before x and the share of the way past it.
    int StepAt(double x, double& f) const;
    // Chords round the turn and across it; the length round is the mean of kCircles circles
    // evenly across (the meshes follow the band's scale to its last bit: these are the steps
    // the bands of the shared parts were meshed at).
    static constexpr int kRound = 64, kAcross = 256, kCircles = 9;
    static_assert(kAcross % (kCircles - 1) == 0, "the circles stand on steps across");
    double Column(int i, int j) const { return m_A[static_cast<std::size_t>(i) * (kAcross + 1) + static_cast<std::size_t>(j)]; }

    tri_FaceTurn m_Band;
    std::vector<double> m_X;  // at each step round the turn
    std::vector<double> m_A;  // the arc length across, by step round and step across
};
