// Lofts shaped by what the caller gives beyond the sections: tangent laws with their factors,
// end conditions of a skin (draft angle and magnitude), mapping curves and several guides. The
// shapes are checked against closed forms: the centre line of a loft between translated circles
// is the Hermite curve of the end tangents, a ruled loft of squares twisted by a mapping curve
// has a known volume, and a loft between two guides passes through them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/ops_build/ops_build_helpers.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/law.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

using ops_build_test::line;
using ops_build_test::ok;
using ops_build_test::valid;
using ops_build_test::volume;

constexpr double kPi = 3.14159265358979323846;

class LoftFit : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

EDGE* circle(double z, double r = 1.0) {
    EDGE* e = nullptr;
    EXPECT_TRUE(ok(api_mk_ed_ellipse(SPAposition(0, 0, z), SPAunit_vector(0, 0, 1), SPAvector(r, 0, 0), 1.0, 0.0,
                                     2 * kPi, e)));
    return e;
}

BODY* wire_body(std::vector<EDGE*> edges) {
    BODY* b = nullptr;
    EXPECT_TRUE(ok(api_make_ewire(static_cast<int>(edges.size()), edges.data(), b)));
    return b;
}

BODY* square(double side, double z) {
    const double h = side / 2;
    SPAposition p[4] = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
    return wire_body({line(p[0], p[1]), line(p[1], p[2]), line(p[2], p[3]), line(p[3], p[0])});
}

// A constant direction as the lofting interface takes it: a domain law of a vector law.
law* direction_law(const SPAvector& d, const SPAinterval& domain) {
    law* x = new constant_law(d.x());
    law* y = new constant_law(d.y());
    law* z = new constant_law(d.z());
    law* v = new vector_law(x, y, z);
    law* out = new domain_law(v, domain);
    x->remove();
    y->remove();
    z->remove();
    v->remove();
    return out;
}

// Unit circles at z = 0 and z = 10 lofted with the tangent (1, 0, 1)/sqrt 2 at the start and
// (-1, 0, 1)/sqrt 2 at the end, both of length f. Every section of the loft is the unit circle
// moved by the Hermite curve of those tangents: its x is f/sqrt 2 (v - v^2), at most f / (4 sqrt 2)
// halfway, and the volume stays 10 pi (each slice is a unit disc).
BODY* tangent_loft(double factor, bool with_laws) {
    BODY* a = wire_body({circle(0.0)});
    BODY* b = wire_body({circle(10.0)});
    ENTITY_LIST ca, cb;
    EXPECT_TRUE(ok(api_wire_to_chain(a, ca)));
    EXPECT_TRUE(ok(api_wire_to_chain(b, cb)));
    COEDGE* coedges[2] = {static_cast<COEDGE*>(ca[0]), static_cast<COEDGE*>(cb[0])};
    const double s = 1.0 / std::sqrt(2.0);
    law* laws[2] = {direction_law(SPAvector(s, 0, s), SPAinterval(coedges[0]->start_param(), coedges[0]->end_param())),
                    direction_law(SPAvector(-s, 0, s), SPAinterval(coedges[1]->start_param(), coedges[1]->end_param()))};
    Loft_Connected_Coedge_List secs[2];
    for (int i = 0; i < 2; ++i) {
        secs[i].n_list = 1;
        secs[i].coedge_list = &coedges[i];
        secs[i].cross_tg_attr = 1;
        secs[i].tangent_factor = 1.0;
        secs[i].law_list = with_laws ? &laws[i] : nullptr;
    }
    skin_options so;
    AcisLoftingInterface* li = nullptr;
    EXPECT_TRUE(ok(api_create_li(2, secs, li, &so)));
    const double factors[2] = {factor, factor};
    EXPECT_TRUE(ok(api_set_tangent_factors_li(li, factors)));
    for (law* l : laws) l->remove();   // the interface holds its own references
    BODY* body = nullptr;
    EXPECT_TRUE(ok(api_build_body_sli(li, body)));
    EXPECT_TRUE(ok(api_delete_sli(li)));
    api_del_entity(a);
    api_del_entity(b);
    return body;
}

TEST_F(LoftFit, TangentLawsAndFactorsShapeTheLoft) {
    struct Case {
        double factor;
        bool laws;
        double xmax;   // of the body's box
    } cases[] = {
        {10.0, false, 1.0},                                // no law: the straight cylinder
        {10.0, true, 1.0 + 10.0 / (4 * std::sqrt(2.0))},   // bent along x
        {20.0, true, 1.0 + 20.0 / (4 * std::sqrt(2.0))},   // twice as far with twice the factor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor + (c.laws ? 100 : 0));
        BODY* body = tangent_loft(c.factor, c.laws);
        ASSERT_NE(body, nullptr);
        const SPAbox box = get_body_box(body, nullptr, TRUE);
        EXPECT_NEAR(box.high().x(), c.xmax, 2e-3);
        EXPECT_NEAR(box.low().y(), -1.0, 2e-3);
        EXPECT_NEAR(volume(body), 10 * kPi, 2e-3);
        EXPECT_TRUE(valid(body));
        api_del_entity(body);
    }
}

// A skin of unit circles 10 apart with end conditions: leaving along the normal it is the
// cylinder; with a draft of 45 degrees outwards at the start (and back in at the end) it bulges,
// its radius halfway 1 + m sin(45) / 4 for the magnitude m.
TEST_F(LoftFit, SkinEndConditionsDraftAndMagnitude) {
    struct Case {
        double draft, magnitude, radius;
    } cases[] = {
        {0.0, 10.0, 1.0},
        {kPi / 4, 10.0, 1.0 + 10.0 * std::sin(kPi / 4) / 4},
        {kPi / 4, 4.0, 1.0 + 4.0 * std::sin(kPi / 4) / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnitude + c.draft);
        BODY* wires[2] = {wire_body({circle(0.0)}), wire_body({circle(10.0)})};
        skin_options so;
        AcisSkinningInterface* si = nullptr;
        ASSERT_TRUE(ok(api_create_si(2, wires, si, &so, c.draft, c.draft, c.magnitude, c.magnitude,
                                     SPAvector(0, 0, 0), SPAvector(0, 0, 0))));
        BODY* body = nullptr;
        ASSERT_TRUE(ok(api_build_body_sli(si, body)));
        api_delete_sli(si);
        const SPAbox box = get_body_box(body, nullptr, TRUE);
        EXPECT_NEAR(box.high().x(), c.radius, 2e-3);
        EXPECT_NEAR(box.high().y(), c.radius, 2e-3);
        EXPECT_NEAR(box.high().z(), 10.0, 1e-6);
        EXPECT_TRUE(valid(body));
        if (c.draft == 0.0) {
            EXPECT_NEAR(volume(body), 10 * kPi, 2e-3);
        }
        api_del_entity(body);
        for (BODY* w : wires) api_del_entity(w);
    }
}

// Squares of side 4 at z = 0 and z = 6; the mapping curve joins a corner of the first to the next
// corner of the second, so the loft twists by a quarter turn: ruled, its slice at t is the square
// through (1 - t) P_i + t P_i+1, of area 16 ((1 - t)^2 + t^2), and its volume 6 * 16 * 2/3 = 64
// (the straight prism's is 96). The corners stay edges: four faces round the side.
TEST_F(LoftFit, MappingCurveTwistsTheLoft) {
    BODY* wires[2] = {square(4.0, 0.0), square(4.0, 6.0)};
    for (bool mapped : {false, true}) {
        SCOPED_TRACE(mapped);
        skin_options so;
        AcisSkinningInterface* si = nullptr;
        ASSERT_TRUE(ok(api_create_si(2, wires, si, &so)));
        SPAposition points[2] = {{-2, -2, 0}, {2, -2, 6}};
        if (mapped) {
            ASSERT_TRUE(ok(api_add_mapping_curve_sli(si, 2, points)));
        }
        BODY* body = nullptr;
        ASSERT_TRUE(ok(api_build_body_sli(si, body)));
        api_delete_sli(si);
        EXPECT_NEAR(volume(body), mapped ? 64.0 : 96.0, 1e-3);
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        EXPECT_EQ(faces.iteration_count(), 6);
        EXPECT_TRUE(valid(body));
        api_del_entity(body);
    }
    for (BODY* w : wires) api_del_entity(w);
}

// Two guides bowed out to x = +-2 halfway between unit circles at z = 0 and z = 10: the loft passes
// through both (the body reaches x = +-2 and holds the guides' middle points) while halfway round
// between them, at y = +-1, it stays on the cylinder. Guides that miss a section are refused.
TEST_F(LoftFit, SeveralGuidesAreAllFollowed) {
    auto guide = [](double side) {
        const SPAposition pts[3] = {{side, 0, 0}, {2 * side, 0, 5}, {side, 0, 10}};
        EDGE* e = nullptr;
        EXPECT_TRUE(ok(api_curve_spline(3, pts, nullptr, nullptr, e)));
        return e;
    };
    BODY* wires[2] = {wire_body({circle(0.0)}), wire_body({circle(10.0)})};
    skin_options so;
    AcisSkinningInterface* si = nullptr;
    ASSERT_TRUE(ok(api_create_si(2, wires, si, &so)));
    EDGE* guides[2] = {guide(1.0), guide(-1.0)};
    for (EDGE* g : guides) ASSERT_TRUE(ok(api_add_guide_curve_si(si, g)));
    BODY* body = nullptr;
    ASSERT_TRUE(ok(api_build_body_sli(si, body)));
    api_delete_sli(si);
    const SPAbox box = get_body_box(body, nullptr, TRUE);
    EXPECT_NEAR(box.high().x(), 2.0, 2e-3);
    EXPECT_NEAR(box.low().x(), -2.0, 2e-3);
    EXPECT_NEAR(box.high().y(), 1.0, 2e-3);
    for (const SPAposition& p : {SPAposition(2, 0, 5), SPAposition(-2, 0, 5), SPAposition(0, 1, 5)}) {
        SPAposition closest;
        double distance = 1;
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        double best = 1e9;
        for (ENTITY* f : faces) {
            ASSERT_TRUE(ok(api_entity_point_distance(f, p, closest, distance)));
            best = std::min(best, distance);
        }
        EXPECT_LT(best, 1e-3) << p.x() << " " << p.y();
    }
    EXPECT_TRUE(valid(body));
    api_del_entity(body);

    // A guide that does not reach the second section.
    ASSERT_TRUE(ok(api_create_si(2, wires, si, &so)));
    EDGE* shortGuide = line(SPAposition(1, 0, 0), SPAposition(1, 0, 4));
    ASSERT_TRUE(ok(api_add_guide_curve_si(si, guides[0])));
    ASSERT_TRUE(ok(api_add_guide_curve_si(si, shortGuide)));
    body = nullptr;
    EXPECT_FALSE(api_build_body_sli(si, body).ok());
    EXPECT_EQ(body, nullptr);
    api_delete_sli(si);
    for (EDGE* g : guides) api_del_entity(g);
    api_del_entity(shortGuide);
    for (BODY* w : wires) api_del_entity(w);
}

}  // namespace

}  // namespace CAE_TEST_FILE
