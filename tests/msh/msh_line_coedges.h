#pragma once
// Straight coedges with chosen parameter ranges for the poly-curve and mesher-edge tests: a
// coedge object of a host model that stands for no kernel entity and answers the chain queries
// itself (vertices, end points, parameter range and direction, evaluation, lengths). Seeds are
// hung on it as edge densities with given seed parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_MesException.h"
#include "fixtures/mes_reason.h"

namespace msh_test {

// The straight coedge from point a (parameter s, vertex sv) to point b (parameter t, vertex ev);
// the parameter is linear in the position and may run either way.
class LineCoedge : public gml_CoedgeGI {
public:
    LineCoedge(gml_GeometricModel& model, const gml_VertexGI* sv, const gml_VertexGI* ev, gsl_Point a, gsl_Point b,
               double s, double t)
        : gml_CoedgeGI(model, cax_ENTITY{nullptr}), m_Sv(sv), m_Ev(ev), m_A(a), m_B(b), m_S(s), m_T(t),
          m_Increasing(s < t) {}
    const gml_VertexGI* StartVertex() const override { return m_Sv; }
    const gml_VertexGI* EndVertex() const override { return m_Ev; }
    void StartPoint(gsl_Point& p) const override { p = m_A; }
    void EndPoint(gsl_Point& p) const override { p = m_B; }
    void ParameterRange(gsl_Point& r) const override { r = gsl_Point(m_S, m_T, 0); }
    bool IncreasingParameter() const override { return m_Increasing; }
    void SetIncreasing(bool increasing) { m_Increasing = increasing; }
    gml_CoedgeGI* NextOnEdge() const override { return nullptr; }
    double Chord() const { return m_A.GetDistance(m_B); }
    double EdgeLength() const override { return Chord(); }
    double EdgeLength(double a, double b) const override { return (b - a) / (m_T - m_S) * Chord(); }
    void EvaluatePosition(gsl_Point& p, double u) const override {
        const double f = (u - m_S) / (m_T - m_S);
        p = gsl_Point(m_A.X() + f * (m_B.X() - m_A.X()), m_A.Y() + f * (m_B.Y() - m_A.Y()),
                      m_A.Z() + f * (m_B.Z() - m_A.Z()));
    }
    double EvaluateParameter(const gsl_Point& p) const override {
        const double dx = m_B.X() - m_A.X(), dy = m_B.Y() - m_A.Y(), dz = m_B.Z() - m_A.Z();
        const double f = ((p.X() - m_A.X()) * dx + (p.Y() - m_A.Y()) * dy + (p.Z() - m_A.Z()) * dz) /
                         (dx * dx + dy * dy + dz * dz);
        return m_S + f * (m_T - m_S);
    }
    // Hangs a density with n elements at the given seed parameters (n + 1 of them, from the
    // low-parameter end) on the coedge.
    dns_EdgeDensity* Seed(std::initializer_list<double> params) {
        const int n = static_cast<int>(params.size()) - 1;
        auto* d = new dns_EdgeDensity(this, n);
        auto* p = static_cast<double*>(mem_Malloc(sizeof(double) * params.size()));
        int i = 0;
        for (double v : params) p[i++] = v;
        d->SetFixedSystemData(n, p);
        d->ApplyToEdge();
        return d;
    }
    // A density of n uniform elements over the parameter range.
    dns_EdgeDensity* SeedUniform(int n) {
        const double lo = std::fmin(m_S, m_T), hi = std::fmax(m_S, m_T);
        auto* d = new dns_EdgeDensity(this, n);
        auto* p = static_cast<double*>(mem_Malloc(sizeof(double) * static_cast<std::size_t>(n + 1)));
        for (int i = 0; i <= n; ++i) p[i] = lo + (hi - lo) * i / n;
        d->SetFixedSystemData(n, p);
        d->ApplyToEdge();
        return d;
    }

private:
    const gml_VertexGI* m_Sv;
    const gml_VertexGI* m_Ev;
    gsl_Point m_A, m_B;
    double m_S, m_T;
    bool m_Increasing;
};

// A host model with vertices and line coedges made on demand (all freed with the set).
class LineSet {
public:
    LineSet() {
        vtp_fixtures::Start();
        m_Host = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    }
    ~LineSet() {
        m_Coedges.clear();
        m_Vertices.clear();
    }
    const gml_VertexGI* Vertex() {
        m_Vertices.push_back(std::make_unique<gml_VertexGI>(*m_Host, cax_ENTITY{nullptr}));
        return m_Vertices.back().get();
    }
    LineCoedge* Line(const gml_VertexGI* sv, const gml_VertexGI* ev, gsl_Point a, gsl_Point b, double s, double t) {
        m_Coedges.push_back(std::make_unique<LineCoedge>(*m_Host, sv, ev, a, b, s, t));
        return m_Coedges.back().get();
    }
    // Along x from x0 to x1 with the parameter equal to x.
    LineCoedge* X(const gml_VertexGI* sv, const gml_VertexGI* ev, double x0, double x1) {
        return Line(sv, ev, gsl_Point(x0, 0, 0), gsl_Point(x1, 0, 0), x0, x1);
    }
    bool Ok() const { return m_Host != nullptr; }

private:
    std::unique_ptr<gml_GeometricModel> m_Host;
    std::vector<std::unique_ptr<gml_VertexGI>> m_Vertices;
    std::vector<std::unique_ptr<LineCoedge>> m_Coedges;
};

using mes_reason::Reason;

inline std::vector<double> Vec(const double* a, int n) { return a ? std::vector<double>(a, a + n) : std::vector<double>(); }

// The entries of a new array, which is freed.
inline std::vector<double> Take(double* a, int n) {
    std::vector<double> out = Vec(a, n);
    mem_Free(a);
    return out;
}

inline void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-9) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "entry " << i;
}

}  // namespace msh_test
