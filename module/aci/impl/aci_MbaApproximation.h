#pragma once
// Multilevel B-spline approximation of scattered heights over the unit square.
//
// Each level fits the current residuals with a uniform bicubic B-spline lattice twice as fine
// as the previous one; the coarser lattice is carried into the finer one by exact subdivision,
// so the result is one bicubic B-spline with one control lattice. A lattice of size n = m + 3
// spans [0, m] x [0, m] in lattice units with coefficient indices -1 .. m + 1 (array index =
// lattice index + 1); sizes run 4, 5, 7, 11, 19, 35 for levels 1 to 6.

#include <vector>

#include "aci/impl/aci_DynArray.h"
#include "app/mem/mem_AllocationOperators.h"

class aci_MbaLattice : public mem_AllocationOperators {
public:
    aci_MbaLattice(int nu, int nv);
    virtual ~aci_MbaLattice();

    int Degree() const { return 3; }
    int SizeU() const { return m_nu; }
    int SizeV() const { return m_nv; }
    // Entry (i, j) of the coefficients, array indices 0 .. n - 1.
    double Coefficient(int i, int j) const { return m_coef[static_cast<std::size_t>(i) * m_nu + j]; }
    void SetCoefficient(int i, int j, double v) { m_coef[static_cast<std::size_t>(i) * m_nu + j] = v; }
    // Adds an increment array of the lattice's size (row-major, like the coefficients).
    void Add(const std::vector<double>& increment);
    // Maps size m + 3 to 2m + 3; the lattice then describes the same function at doubled
    // coordinates.
    void Refine();
    // The lattice's value at (x, y) in lattice units.
    double Evaluate(double x, double y) const;
    // Knots -3 .. n in each direction and control points ((i - 1) h, (j - 1) h, coefficient),
    // h = 1 / (n - 3): x and y of the surface follow the normalised coordinates.
    void MakeControlPoints();
    const aci_DynArray<double>& KnotsU() const { return m_knotsU; }
    const aci_DynArray<double>& KnotsV() const { return m_knotsV; }
    // nu nv triples, entry (i, j) at i nu + j (empty before MakeControlPoints).
    const std::vector<double>& ControlPoints() const { return m_ctrl; }

    // Grid index of a point: i, j the lattice index of its 4 x 4 block's first row and column,
    // s, t the fractions; weights w(a, b) = Ba(s) Bb(t), a outer.
    struct Stencil {
        int i, j;
        double w[16];
        double w2;   // sum of squared weights
    };
    Stencil StencilAt(double x, double y) const;

private:
    int m_nu;
    int m_nv;
    std::vector<double> m_coef;
    aci_DynArray<double> m_knotsU;
    aci_DynArray<double> m_knotsV;
    std::vector<double> m_ctrl;
};

class aci_MbaApproximation : public mem_AllocationOperators {
public:
    // points: pointCount triples x, y, z with x, y in the unit square; borrowed and consumed
    // (z becomes the residual, x and y are scaled by 2 at every refinement).
    aci_MbaApproximation(int pointCount, double* points, int levels);
    virtual ~aci_MbaApproximation();

    // Runs the levels until the largest residual is within the tolerance or the level limit is
    // reached; returns 0. The milestone function sees code 9 with the level number per level and
    // code 0 at the end.
    int Run(double tolerance);

    double Error() const { return m_error; }
    int LevelsRun() const { return m_levelsRun; }
    const aci_MbaLattice& Lattice() const { return *m_lattice; }

private:
    void ApproximateLevel();

    int m_levels;
    int m_count;
    double m_error;
    int m_levelsRun;
    aci_MbaLattice* m_lattice;
    double* m_points;
};
