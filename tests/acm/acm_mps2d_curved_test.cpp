// Mid-point subdivision of curved faces and at the limits: cylinder sides, the full wire store
// and quadrilateral table, curved sides and sections across a slot, the acceptance of a section.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Workaround.h"
#include "acm/impl/acm_MPS2D.h"
#include "acm_mps2d_fixture.h"
#include "acm_test_util.h"
#include "fixtures/body_measures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using namespace acm_mps2d_fixture;
using acm_test::PolygonFace;
using kernel_fixtures::faces_of;

// A point of the edge at the fraction w of its parameter range.
SPAposition EdgePoint(const EDGE* e, double w) {
    const SPAinterval r = e->param_range();
    const double t = r.start_pt() + w * (r.end_pt() - r.start_pt());
    return e->geometry()->equation().eval_position(e->sense() == REVERSED ? -t : t);
}

// A side face of a cylinder of radius 5 about the z axis, from angle 0 to the given angle, height
// 10, in a sheet body of its own.
FACE* CylinderFace(double angle) {
    FACE* f = nullptr;
    if (!api_make_cnface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(5, 0, 0), 1.0, 0.0, 1.0, 0.0, angle,
                         10.0, f)
             .ok())
        return nullptr;
    BODY* b = nullptr;
    return api_mk_by_faces(nullptr, 1, &f, b).ok() ? f : nullptr;
}

double AxisDistance(const SPAposition& p) { return std::hypot(p.x(), p.y()); }

// The radial edge from C to M lies on the cylinder and in the plane through C and M that holds
// the surface normal at their midpoint.
void ExpectPlaneSection(const EDGE* e, const SPAposition& C, const SPAposition& M, const surface& s) {
    SPAposition foot;
    SPAunit_vector n;
    s.point_perp(SPAposition((C.x() + M.x()) / 2, (C.y() + M.y()) / 2, (C.z() + M.z()) / 2), foot, n);
    SPAvector normal = (M - C) * SPAvector(n.x(), n.y(), n.z());
    normal /= normal.len();
    for (double w : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        const SPAposition p = EdgePoint(e, w);
        EXPECT_NEAR(AxisDistance(p), 5.0, 1e-6);
        EXPECT_NEAR((p - C) % normal, 0.0, 1e-6);
    }
}

TEST_F(MPS2D, CylinderFacesGiveQuadrilateralsOnTheirSurface) {
    for (double angle : {M_PI / 2, M_PI}) {
        FACE* f = CylinderFace(angle);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->geometry()->equation().type(), cone_type);
        Split in(f);
        ASSERT_EQ(in.corners.size(), 4u);
        const double faceArea = Area(f);
        EXPECT_NEAR(faceArea, 5.0 * angle * 10.0, 1e-4);
        BODY* body = nullptr;
        SPAposition C;
        {
            std::unique_ptr<acm_MPS2D> mps = in.Make();
            ASSERT_TRUE(mps->GenerateQuads(body)) << aci_GetErrorText();
            C = *mps->Centre();
        }
        EXPECT_NEAR(AxisDistance(C), 5.0, 1e-9);
        const std::vector<FACE*> quads = faces_of(body);
        ASSERT_EQ(quads.size(), 4u);
        double total = 0;
        for (FACE* q : quads) {
            EXPECT_EQ(q->geometry(), f->geometry());
            EXPECT_EQ(q->sense(), f->sense());
            EXPECT_EQ(q->loop()->count_coedges(), 4);
            total += Area(q);
        }
        EXPECT_NEAR(total, faceArea, 1e-4 * faceArea);
        // The radial edges follow the surface: plane sections through C and the mid-points.
        int radial = 0;
        for (EDGE* e : [&] {
                 ENTITY_LIST l;
                 api_get_edges(body, l);
                 std::vector<EDGE*> out;
                 for (ENTITY* x : l) out.push_back(static_cast<EDGE*>(x));
                 return out;
             }()) {
            const bool fromC = (e->start_pos() - C).len() < 1e-6;
            if (!fromC && (e->end_pos() - C).len() >= 1e-6) continue;
            ++radial;
            EXPECT_EQ(e->count_coedges(), 2);
            ExpectPlaneSection(e, C, fromC ? e->end_pos() : e->start_pos(), f->geometry()->equation());
        }
        EXPECT_EQ(radial, 4);
    }
}

// A triangle (0,0) (30,0) (0,30) whose sides are split into k equal straight edges each, with its
// three corners and one record per side at the middle of its middle edge (k odd).
struct ManyEdgeTriangle {
    FACE* face = nullptr;
    Split in{nullptr};
    explicit ManyEdgeTriangle(int k) {
        const SPAposition v[3] = {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}};
        std::vector<SPAposition> pts;
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < k; ++i) {
                const double w = static_cast<double>(i) / k;
                const SPAposition &a = v[s], &b = v[(s + 1) % 3];
                pts.emplace_back(a.x() + w * (b.x() - a.x()), a.y() + w * (b.y() - a.y()), 0);
            }
        face = PolygonFace(pts);
        if (!face) return;
        in.face = face;
        in.tags.TagFace(face);
        for (COEDGE* c : Loop(face)) {
            for (const SPAposition& p : v)
                if ((c->start_pos() - p).len() < 1e-9) in.corners.push_back(c->start());
            for (int s = 0; s < 3; ++s) {
                const SPAposition &a = v[s], &b = v[(s + 1) % 3];
                const SPAposition mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, 0);
                if ((c->edge()->mid_pos() - mid).len() < 1e-9) in.recs.Add(c, mid, 0.5);
            }
        }
    }
};

// Builds the quadrilaterals of its face again and again, until the quadrilateral table refuses.
class RepeatedQuads : public acm_MPS2D {
public:
    RepeatedQuads(FACE* f, Split& in)
        : acm_MPS2D(f, in.corners.data(), static_cast<int>(in.corners.size()), in.recs.Ptrs(), in.recs.Count()),
          m_source(f) {}
    bool BuildResult(BODY*& body) override {
        body = nullptr;
        SPAposition c;
        if (!FillEdgeMidPoints() || !ComputeFaceMidPt(m_source, c) || !MkFaceRadialEdges(m_source, c)) return false;
        for (int i = 0; i < 100; ++i)
            if (!BuildQuadFaces(m_source, c, false)) return false;
        return true;
    }

private:
    FACE* m_source;
};

// The wire store takes 1360 bodies and the quadrilateral table 300 entries; a run that reaches
// either fails with the builder's message (the quadrilaterals without one) and leaves nothing.
TEST_F(MPS2D, FullWireStoreAndQuadrilateralTableFailTheRun) {
    struct Row {
        int k;   // edges per side: 3 (k + 2) wires from the sides and radial edges, then 6 combined
        const char* message;
    } rows[] = {
        // The pieces reach the 1360th slot.
        {455, "Error - edge array bound exceeded"},
        // 1359 after the sides: the first combined half-side takes the last slot, the second fails.
        {451, "Error - in acm_MPS::MkCombinedEdges array bound exceeded"},
        // Room for all of them.
        {449, nullptr},
    };
    for (const Row& row : rows) {
        ManyEdgeTriangle t(row.k);
        ASSERT_NE(t.face, nullptr);
        ASSERT_EQ(t.in.corners.size(), 3u);
        ASSERT_EQ(t.in.recs.Count(), 3);
        cax_ClearError();
        const std::size_t before = kernel_live_entity_count();
        BODY* body = nullptr;
        const bool ok = t.in.Make()->GenerateQuads(body);
        if (!row.message) {
            EXPECT_TRUE(ok) << aci_GetErrorText();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(faces_of(body).size(), 3u);
            continue;
        }
        EXPECT_FALSE(ok) << row.k;
        EXPECT_EQ(body, nullptr);
        EXPECT_STREQ(aci_GetErrorText(), row.message);
        EXPECT_EQ(kernel_live_entity_count(), before);
    }

    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    Split in(f);
    cax_ClearError();
    const std::size_t before = kernel_live_entity_count();
    BODY* body = nullptr;
    {
        RepeatedQuads mps(f, in);
        EXPECT_FALSE(mps.GenerateQuads(body));
        EXPECT_EQ(mps.QuadCount(), acm_MPS::kMaxQuads);
    }
    EXPECT_EQ(body, nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "");
    EXPECT_EQ(kernel_live_entity_count(), before);
}

// A planar face covering the closed chain of edges (a sheet body of its own).
FACE* ChainFace(std::vector<EDGE*> edges) {
    BODY* wire = nullptr;
    if (!api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire).ok()) return nullptr;
    ENTITY_LIST faces;
    if (!api_cover_wires(wire, nullptr, faces).ok() || faces.iteration_count() != 1) return nullptr;
    return static_cast<FACE*>(faces[0]);
}

EDGE* Line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    return api_mk_ed_line(a, b, e).ok() ? e : nullptr;
}

// The loop's coedge whose edge holds the position.
COEDGE* CoedgeThrough(FACE* f, const SPAposition& p) {
    for (COEDGE* c : Loop(f)) {
        SPAposition foot;
        c->edge()->geometry()->equation().point_perp(p, foot);
        const SPAinterval r = c->edge()->param_range();
        const double t = c->edge()->geometry()->equation().param(p) * (c->edge()->sense() == REVERSED ? -1 : 1);
        if ((foot - p).len() < 1e-9 && t > r.start_pt() - 1e-9 && t < r.end_pt() + 1e-9) return c;
    }
    return nullptr;
}

// Runs the work in a modify bracket once the subdivider's mid-points and face centre C are in place.
template <class Work>
void WithCentre(acm_MPS2D& mps, FACE* f, Work work) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        SPAposition C;
        ASSERT_TRUE(mps.FillEdgeMidPoints());
        ASSERT_TRUE(mps.ComputeFaceMidPt(f, C));
        work(C);
    });
}

// A thin 20 x 2 planar face whose bottom side is a cubic sagging to y = -0.5: from a short side
// the bottom's mid-point lies much closer to the centre than the side's own mid-point.
TEST_F(MPS2D, CloseCurvedSideGivesTheCurvedRadialEdge) {
    EDGE* bottom = nullptr;
    const SPAposition sag[3] = {{0, 0, 0}, {10, -0.5, 0}, {20, 0, 0}};
    ASSERT_TRUE(api_mk_ed_cubic(3, sag, SPAvector(), SPAvector(), 0.0, bottom).ok());
    FACE* f = ChainFace({bottom, Line({20, 0, 0}, {20, 2, 0}), Line({20, 2, 0}, {0, 2, 0}), Line({0, 2, 0}, {0, 0, 0})});
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->geometry()->equation().type(), plane_type);
    // The short side that follows the curved bottom in the loop.
    COEDGE* k = nullptr;
    for (COEDGE* c : Loop(f))
        if (c->previous()->edge() == bottom) k = c;
    ASSERT_NE(k, nullptr);
    struct Row {
        double count;
        int segments;   // 0: straight
    } rows[] = {{2.0, 3}, {5.0, 5}, {5.7, 5}, {1.0, 0}};
    for (const Row& row : rows) {
        Split in(f, false);
        for (auto& r : in.recs.items) r.radialCount = row.count;
        std::unique_ptr<acm_MPS2D> mps = in.Make();
        WithCentre(*mps, f, [&](const SPAposition& C) {
            const SPAposition M = *mps->RetEdgeMidPt(k->edge());
            bool curved = false;
            ASSERT_TRUE(mps->NeedsCurvedRadialEdge(k, C, curved));
            EXPECT_EQ(curved, row.segments > 0) << row.count;
            ASSERT_TRUE(mps->MkFaceRadialEdge(k, C)) << aci_GetErrorText();
            ENTITY_LIST es;
            api_get_edges(mps->Wire(mps->WireCount() - 1), es);
            ASSERT_EQ(es.iteration_count(), 1);
            const EDGE* e = static_cast<EDGE*>(es[0]);
            EXPECT_EQ(e->geometry()->equation().type() == straight_type, row.segments == 0) << row.count;
            const bool forward = (e->start_pos() - C).len() < 1e-6;
            EXPECT_NEAR(((forward ? e->start_pos() : e->end_pos()) - C).len(), 0, 1e-6);
            EXPECT_NEAR(((forward ? e->end_pos() : e->start_pos()) - M).len(), 0, 1e-6);
            if (row.segments == 0) return;
            const std::vector<SPAposition>& q = mps->LastCurvedPoints();
            ASSERT_EQ(static_cast<int>(q.size()), row.segments + 1) << row.count;
            EXPECT_NEAR((q.front() - C).len(), 0, 1e-9);
            EXPECT_NEAR((q.back() - M).len(), 0, 1e-9);
            // The Coons boundaries reduce to the ends: the half-sides run from the corners
            // (fraction 0) to the neighbouring mid-points (fraction 1).
            COEDGE* P = k->previous();
            SPAposition L0, L1;
            ASSERT_TRUE(mps->HalfSidePointAtFraction(P, 0.0, true, L0));
            ASSERT_TRUE(mps->HalfSidePointAtFraction(P, 1.0, true, L1));
            EXPECT_NEAR((L0 - P->end_pos()).len(), 0, 1e-6);
            EXPECT_NEAR((L1 - *mps->RetEdgeMidPt(bottom)).len(), 0, 1e-6);
            // The interior points stay inside the strip between the bottom and the centre line.
            for (std::size_t i = 1; i + 1 < q.size(); ++i) {
                EXPECT_GT(q[i].x(), C.x());
                EXPECT_LT(q[i].x(), M.x());
                EXPECT_NEAR(q[i].z(), 0, 1e-9);
            }
        });
    }
}

// A half cylinder side (radius 5, height 10) with a slot from the bottom up to z = 8 between 30
// and 60 degrees: the section from the centre to the mid-point of the side at angle 0 crosses
// the slot, so it is rejected and the curved construction follows.
TEST_F(MPS2D, SectionAcrossASlotGivesTheCurvedRadialEdge) {
    const double R = 5, pi = M_PI;
    auto at = [&](double angle, double z) { return SPAposition(R * std::cos(angle), R * std::sin(angle), z); };
    // The slot: a box whose sides cut the cylinder at 30 and 60 degrees.
    FACE* f = CylinderFace(pi);
    ASSERT_NE(f, nullptr);
    const double lo = R * std::cos(pi / 3), hi = R * std::cos(pi / 6);
    BODY* slot = nullptr;
    ASSERT_TRUE(api_make_cuboid(hi - lo, hi - lo, 9, slot).ok());
    ASSERT_TRUE(api_apply_transf(slot, translate_transf(SPAvector((lo + hi) / 2, (lo + hi) / 2, 3.5))).ok());
    BODY* sheet = f->shell()->lump()->body();
    ASSERT_TRUE(api_subtract(slot, sheet).ok());
    const std::vector<FACE*> kept = faces_of(sheet);
    ASSERT_EQ(kept.size(), 1u);
    f = kept[0];
    ASSERT_EQ(f->loop()->count_coedges(), 8);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->geometry()->equation().type(), cone_type);
    Split in(f, false, false);
    for (const SPAposition& v : {at(0, 0), at(pi, 0), at(pi, 10), at(0, 10)})
        for (COEDGE* c : Loop(f))
            if ((c->start_pos() - v).len() < 1e-9) in.corners.push_back(c->start());
    ASSERT_EQ(in.corners.size(), 4u);
    // The bottom side's mid-point at 120 degrees: 26.47 of its 31.71 from the corner at angle 0.
    const double bottomLength = R * pi + 16, fromZero = R * 2 * pi / 3 + 16;
    COEDGE* left = CoedgeThrough(f, at(0, 5));
    COEDGE* low = CoedgeThrough(f, at(2 * pi / 3, 0));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(low, nullptr);
    const bool lowFromZero = (low->start_pos() - at(pi / 3, 0)).len() < 1e-9;
    in.recs.Add(left, at(0, 5), 0.5);
    in.recs.Add(low, at(2 * pi / 3, 0), lowFromZero ? fromZero / bottomLength : 1 - fromZero / bottomLength);
    in.recs.Add(CoedgeThrough(f, at(pi, 5)), at(pi, 5), 0.5);
    in.recs.Add(CoedgeThrough(f, at(pi / 2, 10)), at(pi / 2, 10), 0.5);
    std::unique_ptr<acm_MPS2D> mps = in.Make();
    WithCentre(*mps, f, [&](const SPAposition& C) {
        EXPECT_NEAR(C.z(), 5.0, 1e-6);
        bool curved = true;
        ASSERT_TRUE(mps->NeedsCurvedRadialEdge(left, C, curved));
        EXPECT_FALSE(curved);
        BODY* section = nullptr;
        cax_ClearError();
        EXPECT_FALSE(mps->MkPlaneCutRadialEdge(left, C, section));
        EXPECT_EQ(section, nullptr);
        cax_ClearError();
        const int wires = mps->WireCount();
        ASSERT_TRUE(mps->MkFaceRadialEdge(left, C)) << aci_GetErrorText();
        ASSERT_EQ(mps->WireCount(), wires + 1);
        const std::vector<SPAposition>& q = mps->LastCurvedPoints();
        ASSERT_EQ(q.size(), 4u);
        EXPECT_NEAR((q.front() - C).len(), 0, 1e-9);
        EXPECT_NEAR((q.back() - at(0, 5)).len(), 0, 1e-9);
        // The other sides' sections are accepted: exact plane sections on the cylinder.
        for (COEDGE* k : {low, CoedgeThrough(f, at(pi, 5))}) {
            section = nullptr;
            ASSERT_TRUE(mps->MkPlaneCutRadialEdge(k, C, section)) << aci_GetErrorText();
            ENTITY_LIST es;
            api_get_edges(section, es);
            ASSERT_EQ(es.iteration_count(), 1);
            ExpectPlaneSection(static_cast<EDGE*>(es[0]), C, *mps->RetEdgeMidPt(k->edge()), f->geometry()->equation());
        }
    });
}

// Acceptance of a section from C to M: one lump, and one of its wires the single edge C-M.
TEST_F(MPS2D, SectionAcceptance) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    Split in(f, false);
    std::unique_ptr<acm_MPS2D> mps = in.Make();
    const SPAposition C(0, 0, 0), M(4, 0, 0), A(1, 0, 0), B(3, 0, 0);
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // One-lump bodies of the given segments, each a wire of the lump's shell.
        auto section = [](std::vector<std::pair<SPAposition, SPAposition>> segments) {
            BODY* body = nullptr;
            for (const auto& [p, q] : segments) {
                const SPAposition pts[2] = {p, q};
                BODY* piece = nullptr;
                EXPECT_TRUE(api_make_wire(nullptr, 2, pts, piece).ok());
                aci_fix_wire_body_bug(piece);
                if (!body) {
                    body = piece;
                    continue;
                }
                SHELL* shell = body->lump()->shell();
                WIRE* w = piece->lump()->shell()->wire();
                piece->lump()->shell()->set_wire(nullptr);
                w->set_next(shell->wire());
                w->set_shell(shell);
                shell->set_wire(w);
                api_del_entity(piece);
            }
            return body;
        };
        // Crossing a notch: two pieces, neither from C to M.
        cax_ClearError();
        BODY* broken = section({{C, A}, {B, M}});
        EXPECT_TRUE(mps->KeepRadialLump(broken));
        EXPECT_FALSE(mps->SelectRadialWire(broken, C, M));
        EXPECT_STREQ(aci_GetErrorText(), "ERROR*** canot subdivide face is too concave");
        // A single piece that is not C-M.
        cax_ClearError();
        EXPECT_FALSE(mps->SelectRadialWire(section({{C, A}}), C, M));
        EXPECT_STREQ(aci_GetErrorText(), "Failed to construct required wire");
        // The piece C-M among others: it becomes the shell's only wire.
        BODY* good = section({{M, C}, {B, A}});
        ASSERT_TRUE(mps->SelectRadialWire(good, C, M));
        WIRE* kept = good->lump()->shell()->wire();
        EXPECT_EQ(kept->next(), nullptr);
        EXPECT_NEAR((acm_MPS::WireStart(kept)->position() - M).len(), 0, 1e-9);
        // Two lumps cross the face more than once.
        BODY* two = section({{C, M}});
        BODY* other = section({{A, B}});
        LUMP* second = other->lump();
        other->set_lump(nullptr);
        second->set_body(two);
        two->lump()->set_next(second);
        api_del_entity(other);
        EXPECT_FALSE(mps->KeepRadialLump(two));
    });
}

}  // namespace

}  // namespace CAE_TEST_FILE
