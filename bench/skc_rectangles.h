#pragma once
// The shapes of the sketch benchmarks: n rectangles of 4 x 2 on a grid of 10 (100 to a row), each
// corner perturbed a little, built through the sketch's plain add path: four vertices, four lines,
// eight internal coincidences, four perpendiculars and one FIXED corner each, and on request a
// width and a height dimension.
#include <cmath>

#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace skc_bench {

inline double Jitter(int i, int k) { return 0.05 * std::sin(12.9898 * i + 78.233 * k); }

// Corner k of rectangle i, perturbed.
inline void Corner(int i, int k, double& x, double& y) {
    static const double xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 2, 2};
    x = 10.0 * (i % 100) + xs[k] + Jitter(i, k);
    y = 10.0 * (i / 100) + ys[k] + Jitter(i, k + 4);
}

// Adds the n rectangles, moved by dx along x.
inline void AddRectangles(skc_Sketch& s, int n, double dx, bool dimensions) {
    auto constrain = [&s](skc_Constraint* c) {
        s.AddConstraint(c);
        c->AddToDcm(s);
    };
    auto dimension = [&s](skc_Dim* d) {
        s.AddDimension(d);
        d->AddToDcm(s);
    };
    for (int i = 0; i < n; ++i) {
        skc_Vertex* v[4];
        skc_Line* l[4];
        for (int k = 0; k < 4; ++k) {
            double x, y;
            Corner(i, k, x, y);
            v[k] = new skc_Vertex(gsl_Point(dx + x, y, 0));
            s.AddVertex(v[k]);
            v[k]->AddToDcm(s);
        }
        for (int k = 0; k < 4; ++k) {
            l[k] = new skc_Line(*v[k], *v[(k + 1) % 4]);
            s.AddGeom(l[k]);
            v[k]->AddOwner(l[k]->GetID(), l[k]);
            v[(k + 1) % 4]->AddOwner(l[k]->GetID(), l[k]);
            l[k]->AddToDcm(s);
        }
        for (int k = 0; k < 4; ++k)
            for (skc_Vertex* end : {v[k], v[(k + 1) % 4]}) {
                auto* c = new skc_Constraint(end, l[k], skc_ConstraintType::COINCIDENT);
                c->SetInternal(true);
                constrain(c);
            }
        for (int k = 0; k < 4; ++k)
            constrain(new skc_Constraint(l[k], l[(k + 1) % 4], skc_ConstraintType::PERPENDICULAR));
        constrain(new skc_Constraint(v[0], skc_ConstraintType::FIXED));
        if (dimensions) {
            dimension(new skc_DimHor(*v[0], *v[1], v[0]->Coords(), false));
            dimension(new skc_DimVer(*v[1], *v[2], v[1]->Coords(), false));
        }
    }
}

}  // namespace skc_bench
