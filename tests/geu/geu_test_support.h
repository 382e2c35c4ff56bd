#pragma once
// Models and helpers shared by the descriptor tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/gsl/gsl_Point.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/debug_capture.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;
class gml_VertexGI;
struct cax_BODY;

namespace geu_test {

// A model of the body with persistent ids on every component (null for a null body).
std::unique_ptr<gml_GeometricModel> Model(cax_BODY body);
// The block [0, 10]^3.
std::unique_ptr<gml_GeometricModel> Block();
// The block whose top face is split at x = 3, the splitting edge and its two vertices softened
// (the integrator lists them as soft).
std::unique_ptr<gml_GeometricModel> SoftSplitBlock();

// The coedge running from a to b (either way when `anyWay`), optionally on the face.
gml_CoedgeGI* Coedge(const gml_GeometricModel& m, const gsl_Point& a, const gsl_Point& b, bool anyWay = true,
                     const gml_FaceGI* face = nullptr);
gml_VertexGI* Vertex(const gml_GeometricModel& m, const gsl_Point& p);
gml_FaceGI* Face(const gml_GeometricModel& m, const gsl_Point& inside);

bool Near(const gsl_Point& a, const gsl_Point& b, double tol = 1e-6);

// Debug flag 813 at a level for the life of the object (0 afterwards), the printer captured.
class Flag813 {
public:
    explicit Flag813(int level) { typ_DebugFlags::SetDebugFlags(813, level); }
    ~Flag813() { typ_DebugFlags::SetDebugFlags(813, 0); }
    std::string Text() const { return m_Capture.Text(); }

private:
    DebugCapture m_Capture;
};

}  // namespace geu_test
