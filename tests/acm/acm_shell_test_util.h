#pragma once
// Helpers of the tool-shell tests: the fixture, areas and normals of faces, corners of wires and
// faces, translations, and the console capture at a debug level.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"
#include "kernel/topology.h"

namespace acm_shell_test {

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

// Sets the debug level and sends the console into a buffer until destroyed (level back to 0).
class DebugCapture {
public:
    explicit DebugCapture(int level);
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old = nullptr;
};

double Area(ENTITY* entity);
// The face's outward normal (its sense applied) at the foot of the position.
SPAvector FaceNormalAt(FACE* face, const SPAposition& position);
cax_Transform Translation(double x, double y, double z);
// The start positions of the coedges of the face's first loop; the vertices of a body.
std::vector<SPAposition> LoopCorners(FACE* face);
std::vector<SPAposition> WireCorners(BODY* body);
// The two sets of positions agree (in any order) within tol.
void ExpectCorners(const std::vector<SPAposition>& actual, const std::vector<SPAposition>& expected,
                   double tol = 1e-9);

}  // namespace acm_shell_test
