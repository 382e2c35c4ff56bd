// Needles of a planar face beside boundary sides far shorter than the element size, eased by
// nodes put inside: the angles grow as far as the smallest size lets them, the boundary and the
// area stay, and a mesh with nothing to ease is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_PlaneNeedles.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FreeFaceMesher.h"

namespace CAE_TEST_FILE {

namespace {

struct Mesh {
    std::vector<gsl_Point> nodes;
    std::vector<std::array<int, 4>> elements;
};

Mesh FreeMesh(const gml_FaceGI& face, double size, double smallest) {
    tri_FreeFaceMesher mesher(&face);
    mesher.SetSmallestSize(smallest);
    std::string why;
    EXPECT_TRUE(mesher.Mesh(size, why)) << why;
    Mesh m{mesher.Nodes(), {}};
    for (const auto& t : mesher.Triangles()) m.elements.push_back({t[0], t[1], t[2], -1});
    return m;
}

double Smallest(const Mesh& m) {
    double s = 180.0;
    for (const auto& e : m.elements) s = std::min(s, tri_SmallestAngle(m.nodes[e[0]], m.nodes[e[1]], m.nodes[e[2]]));
    return s;
}

// The area along +z (negative for a triangle turned over) and whether every triangle turns up.
double Area(const Mesh& m, bool& allUp) {
    double area = 0.0;
    allUp = true;
    for (const auto& e : m.elements) {
        const gsl_Point &a = m.nodes[e[0]], &b = m.nodes[e[1]], &c = m.nodes[e[2]];
        const double z = 0.5 * ((b.X() - a.X()) * (c.Y() - a.Y()) - (b.Y() - a.Y()) * (c.X() - a.X()));
        allUp = allUp && z > 0.0;
        area += z;
    }
    return area;
}

// The boundary sides (used by one triangle), as sorted point pairs.
std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> Boundary(const Mesh& m) {
    std::map<std::pair<int, int>, int> uses;
    for (const auto& e : m.elements)
        for (int k = 0; k < 3; ++k) ++uses[{std::min(e[k], e[(k + 1) % 3]), std::max(e[k], e[(k + 1) % 3])}];
    std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> out;
    for (const auto& [side, n] : uses) {
        if (n != 1) continue;
        std::array<double, 3> a{m.nodes[side.first].X(), m.nodes[side.first].Y(), m.nodes[side.first].Z()};
        std::array<double, 3> b{m.nodes[side.second].X(), m.nodes[side.second].Y(), m.nodes[side.second].Z()};
        out.push_back(std::minmax(a, b));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A quadrilateral whose last side, at the origin, is `shortSide` long: the sides either side of
// it run an element or more across the face.
gml_fixtures::PlainFace Keystone(double shortSide) {
    return gml_fixtures::FirstFaceOf(cax_BODY{mut_test::LoopsBody(
        {mut_test::Polygon({{0, 0}, {3, -1}, {3, 3}, {-0.42 * shortSide, 0.9 * shortSide}})})});
}

}  // namespace

TEST(PlaneNeedles, NeedlesBesideShortSidesGrowAsFarAsTheSmallestSizeLets) {
    const double size = 2.34, smallest = 0.234;
    struct Case {
        double shortSide, atLeast;
    };
    // Beside a side e a node inside stands no nearer than the smallest size s: 2 atan(e / 2s) at
    // best on that side (11.7, 24 and 46 degrees), less where the long sides next to it, one
    // chord each, pull the other way. The road leaves 1.2, 2.5 and 5.0 degrees.
    for (const Case c : {Case{0.048, 8.0}, Case{0.1, 10.0}, Case{0.2, 14.0}}) {
        SCOPED_TRACE(c.shortSide);
        auto face = Keystone(c.shortSide);
        ASSERT_NE(face.face, nullptr);
        Mesh m = FreeMesh(*face.face, size, smallest);
        const double before = Smallest(m);
        ASSERT_LT(before, 6.0) << "the road no longer leaves the needle this mends";
        bool up = false;
        const double area = Area(m, up);
        ASSERT_TRUE(up);
        const auto boundary = Boundary(m);
        const std::size_t count = m.nodes.size();
        const int added = EasePlaneNeedles(*face.face, m.nodes, m.elements, {}, smallest, 15.0, 100);
        EXPECT_GT(added, 0);
        EXPECT_EQ(m.nodes.size(), count + static_cast<std::size_t>(added));
        EXPECT_GE(Smallest(m), c.atLeast);
        const double after = Area(m, up);
        EXPECT_TRUE(up) << "a triangle turned over";
        EXPECT_NEAR(after, area, 1e-9 * area);
        EXPECT_EQ(Boundary(m), boundary) << "the boundary changed";
        for (std::size_t n = count; n < m.nodes.size(); ++n) EXPECT_NEAR(m.nodes[n].Z(), 0.0, 1e-12);
        // No node comes nearer another than half the smallest size unless the boundary put it so.
        for (std::size_t n = count; n < m.nodes.size(); ++n)
            for (std::size_t j = 0; j < m.nodes.size(); ++j)
                if (j != n) {
                    EXPECT_GT(m.nodes[n].GetDistance(m.nodes[j]), 0.5 * smallest * 0.999);
                }
    }
}

// A seeds' chord inside the face (an edge with material on both sides) stays a side of the mesh:
// no cavity crosses it and no swap takes it.
TEST(PlaneNeedles, ASeedChordInsideTheFaceStays) {
    auto face = Keystone(0.048);
    ASSERT_NE(face.face, nullptr);
    Mesh m = FreeMesh(*face.face, 2.34, 0.234);
    // The needle's long inner side, as a chord.
    int needle = -1;
    for (std::size_t t = 0; t < m.elements.size(); ++t)
        if (tri_SmallestAngle(m.nodes[m.elements[t][0]], m.nodes[m.elements[t][1]], m.nodes[m.elements[t][2]]) < 6.0)
            needle = static_cast<int>(t);
    ASSERT_GE(needle, 0);
    std::map<std::pair<int, int>, int> uses;
    for (const auto& e : m.elements)
        for (int k = 0; k < 3; ++k) ++uses[{std::min(e[k], e[(k + 1) % 3]), std::max(e[k], e[(k + 1) % 3])}];
    std::pair<int, int> inner{-1, -1};
    for (int k = 0; k < 3; ++k) {
        const int a = m.elements[static_cast<std::size_t>(needle)][k], b = m.elements[static_cast<std::size_t>(needle)][(k + 1) % 3];
        if (uses[{std::min(a, b), std::max(a, b)}] == 2) inner = {std::min(a, b), std::max(a, b)};
    }
    ASSERT_GE(inner.first, 0);
    const gsl_Point p = m.nodes[static_cast<std::size_t>(inner.first)], q = m.nodes[static_cast<std::size_t>(inner.second)];
    EasePlaneNeedles(*face.face, m.nodes, m.elements, {{p, q}}, 0.234, 15.0, 100);
    int kept = 0;
    for (const auto& e : m.elements)
        for (int k = 0; k < 3; ++k)
            kept += std::minmax(e[k], e[(k + 1) % 3]) == std::minmax(inner.first, inner.second);
    EXPECT_EQ(kept, 2) << "the chord is no longer a side of two triangles";
}

TEST(PlaneNeedles, AMeshWithoutNeedlesOrNotOfTrianglesIsLeftAlone) {
    auto face = Keystone(1.5);
    ASSERT_NE(face.face, nullptr);
    Mesh m = FreeMesh(*face.face, 0.5, 0.05);
    ASSERT_GE(Smallest(m), 15.0);
    const Mesh copy = m;
    EXPECT_EQ(EasePlaneNeedles(*face.face, m.nodes, m.elements, {}, 0.05, 15.0, 100), 0);
    EXPECT_EQ(m.elements, copy.elements);
    // A quad among the elements, or no smallest size: nothing is done.
    Mesh needled = FreeMesh(*Keystone(0.048).face, 2.34, 0.234);
    needled.elements.push_back({0, 1, 2, 3});
    const std::size_t n = needled.nodes.size();
    EXPECT_EQ(EasePlaneNeedles(*face.face, needled.nodes, needled.elements, {}, 0.234, 15.0, 100), 0);
    needled.elements.pop_back();
    EXPECT_EQ(EasePlaneNeedles(*face.face, needled.nodes, needled.elements, {}, 0.0, 15.0, 100), 0);
    EXPECT_EQ(needled.nodes.size(), n);
}

}  // namespace CAE_TEST_FILE
