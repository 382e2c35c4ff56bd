#pragma once
// Fairing of a bicubic B-spline control net with uniform unit-spaced knots.
//
// aci_CtrlPtsInOutCalc marks every control point that touches or lies outside a closed boundary
// polygon as fixed (1) and the points strictly inside it as free (0). aci_SplineSurfFairer then
// measures, at every interior knot, the jumps of the third derivatives across the knot lines and
// repeatedly replaces the 3 x 3 control points around the worst free knot by a fixed linear
// combination of them and their neighbours, until the total measure has fallen below 5 % of its
// first value, risen above 105 % of it, no free knot has a positive measure, or the iteration
// limit is reached.
//
// Nets are nu x nv positions, row-major with row length nv: P(i, j) is entry i nv + j. Neither
// class calls the kernel; both only read the arrays they are given.

#include <vector>

#include "aci/impl/aci_DynArray.h"
#include "app/mem/mem_AllocationOperators.h"
#include "kernel/geom/spa_values.h"

class aci_CtrlPtsInOutCalc : public mem_AllocationOperators {
public:
    // boundaryPoints: boundaryCount triples x, y, z (only x and y are read), a closed polygon in
    // order whose closing segment is implied. Net and boundary stay the caller's.
    aci_CtrlPtsInOutCalc(int nu, int nv, const SPAposition* net, int boundaryCount, const double* boundaryPoints);
    virtual ~aci_CtrlPtsInOutCalc();

    // Clears the list and fills it with nu nv entries: 1 fixed, 0 free.
    void Compute(aci_DynArray<int>& status) const;

private:
    struct Grid;
    void MarkCell(aci_DynArray<int>& status, int a, int b) const;
    void WalkSegment(aci_DynArray<int>& status, const Grid& g, double x0, double y0, double x1, double y1) const;
    bool SegmentMeetsCell(int a, int b, double x0, double y0, double x1, double y1) const;

    int m_nu;
    int m_nv;
    const SPAposition* m_net;
    int m_boundaryCount;
    const double* m_boundary;
};

class aci_SplineSurfFairer : public mem_AllocationOperators {
public:
    // Copies the net; knots and status stay the caller's and must outlive the fairer.
    aci_SplineSurfFairer(int nu, int nv, const SPAposition* net, const aci_DynArray<double>& knotsU,
                         const aci_DynArray<double>& knotsV, const aci_DynArray<int>& status,
                         unsigned iterationLimit);
    virtual ~aci_SplineSurfFairer();

    // 0 when each knot count is the control-point count plus 4 and above 8 (at least five
    // control points each way), 1 otherwise.
    int CheckInput() const;
    // Runs the fairing (only after CheckInput returned 0); returns 0.
    int Fair();

    // The faired net (nu nv positions), handed over to the caller.
    std::vector<SPAposition> TakeWorkingNet() { return std::move(m_working); }
    const std::vector<SPAposition>& WorkingNet() const { return m_working; }

    double InitialMeasure() const { return m_e0; }
    double Measure() const { return m_e; }
    unsigned Iterations() const { return m_iterations; }
    // Interior knot (i, j), knot-array indices 4 .. n - 5: its stored local value and status.
    double LocalValue(int i, int j) const;
    int KnotStatus(int i, int j) const;
    // The local value of interior knot (i, j) for the net.
    double LocalValueOf(const std::vector<SPAposition>& net, int i, int j) const;

private:
    const SPAposition& At(const std::vector<SPAposition>& net, int i, int j) const { return net[i * m_nv + j]; }
    int InteriorIndex(int i, int j) const { return (i - 4) * (m_nkv - 8) + (j - 4); }
    void BlockUpdate(int i, int j);
    void WriteNet(const char* name, const std::vector<SPAposition>& net) const;
    void WriteLocalValues(const char* name) const;
    void WriteKnotPictures() const;

    int m_nu;
    int m_nv;
    std::vector<SPAposition> m_committed;
    std::vector<SPAposition> m_working;
    const aci_DynArray<int>& m_status;
    unsigned m_nku;
    unsigned m_nkv;
    std::vector<int> m_knotStatus;
    std::vector<double> m_local;
    double m_scratch[7][7];
    double m_e0;
    double m_e;
    unsigned m_limit;
    unsigned m_iterations;
};
