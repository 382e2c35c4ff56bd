// Mid-point subdivision of one cell into hexahedra: the cube's eight hexahedra with their cells,
// internal faces and partner rings, prism recognition, the cell centre and its concavity
// checks, and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_MPS3D.h"
#include "acm_test_util.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class MPS3D : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
};

std::vector<COEDGE*> Loop(FACE* f) {
    std::vector<COEDGE*> cs;
    f->loop()->coedges(cs);
    return cs;
}

template <class T>
std::vector<T*> All(ENTITY* owner, outcome (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(owner, l);
    std::vector<T*> out;
    for (ENTITY* e : l) out.push_back(static_cast<T*>(e));
    return out;
}
outcome GetFaces(ENTITY* e, ENTITY_LIST& l) { return api_get_faces(e, l); }
outcome GetEdges(ENTITY* e, ENTITY_LIST& l) { return api_get_edges(e, l); }
outcome GetVertices(ENTITY* e, ENTITY_LIST& l) { return api_get_vertices(e, l); }

// A celled solid: the polygon (z = 0) swept up by the height.
BODY* Prism(std::vector<SPAposition> pts, double height) {
    pts.push_back(pts.front());
    BODY* wire = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok()) return nullptr;
    sweep_options opts;
    opts.set_solid(TRUE);
    BODY* solid = nullptr;
    if (!api_sweep_with_options(wire, SPAvector(0, 0, height), &opts, solid).ok()) return nullptr;
    BODY* body = solid ? solid : wire;
    return api_ct_attach(body).ok() ? body : nullptr;
}

BODY* Cube(double size) {
    BODY* b = nullptr;
    if (!api_make_cuboid(size, size, size, b).ok()) return nullptr;
    return api_ct_attach(b).ok() ? b : nullptr;
}

CELL3D* FirstCell(BODY* b) {
    ENTITY_LIST cells;
    ct_lump_cells(b->lump(), cells);
    return cells.iteration_count() ? static_cast<CELL3D*>(cells[0]) : nullptr;
}

std::vector<CELL3D*> Cells(BODY* b) {
    ENTITY_LIST cells;
    ct_lump_cells(b->lump(), cells);
    std::vector<CELL3D*> out;
    for (ENTITY* e : cells) out.push_back(static_cast<CELL3D*>(e));
    return out;
}

// The subdivision's input as the flat interface builds it: every vertex a corner, one record
// per edge at its middle, and test interface objects on the faces, coedges and vertices.
struct Input {
    BODY* body = nullptr;
    CELL3D* cell = nullptr;
    std::vector<VERTEX*> corners;
    std::vector<cax_CoedgeMpTable> records;
    std::vector<cax_CoedgeMpTable*> ptrs;
    std::vector<std::unique_ptr<int>> objects;

    explicit Input(BODY* b) : body(b) {
        if (!b) return;
        cell = FirstCell(b);
        std::set<ENTITY*> tagged;
        auto tag = [&](ENTITY* e) {
            if (!tagged.insert(e).second) return;
            objects.push_back(std::make_unique<int>(0));
            void* p = objects.back().get();
            aci_InModifyBracket([&](outcome&) { aci_BackPointer::SetOnEntity(e, p, nullptr); });
        };
        for (FACE* f : All<FACE>(b, GetFaces)) {
            tag(f);
            for (COEDGE* c : Loop(f)) {
                tag(c);
                tag(c->start());
            }
        }
        corners = All<VERTEX>(b, GetVertices);
        for (EDGE* e : All<EDGE>(b, GetEdges)) {
            cax_CoedgeMpTable r;
            r.coedge = e->coedge();
            r.parameter = e->geometry()->equation().param(e->mid_pos());
            r.sideFraction = 0.5;
            r.radialCount = 2;
            r.partnerRadialCount = 2;
            records.push_back(r);
        }
        for (auto& r : records) ptrs.push_back(&r);
    }
    acm_MPS3D* Make() const {
        return new acm_MPS3D(cell, const_cast<VERTEX**>(corners.data()), static_cast<int>(corners.size()),
                             const_cast<cax_CoedgeMpTable**>(ptrs.data()), static_cast<int>(ptrs.size()));
    }
};

// Runs the subdivision; the body on success. On failure the model holds what it held before.
BODY* Subdivide(const Input& in, std::string& message) {
    cax_ClearError();
    const std::size_t before = kernel_live_entity_count();
    BODY* out = nullptr;
    bool ok = false;
    {
        std::unique_ptr<acm_MPS3D> mps(in.Make());
        ok = mps->GenerateHexs(out);
    }
    message = aci_GetErrorText() ? aci_GetErrorText() : "";
    if (!ok) {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(kernel_live_entity_count(), before) << message;
    }
    return ok ? out : nullptr;
}

double Volume(CELL3D* c) {
    double volume = 0, accy = 0;
    SPAposition centroid;
    SPAmatrix inertia;
    EXPECT_TRUE(api_ct_cell_mass_pr(c, SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1, 1e-6, volume, centroid,
                                    inertia, nullptr, nullptr, accy)
                    .ok());
    return volume;
}

int RingSize(COEDGE* c) {
    int n = 1;
    for (COEDGE* p = c->partner(); p && p != c && n < 100; p = p->partner()) ++n;
    return n;
}

std::vector<SPAposition> RegularPolygon(int n, double r) {
    std::vector<SPAposition> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0);
    return pts;
}

TEST_F(MPS3D, CubeGivesEightHexahedraAroundItsCentre) {
    Input in(Cube(2.0));
    ASSERT_NE(in.cell, nullptr);
    ASSERT_EQ(in.records.size(), 12u);
    std::string message;
    BODY* body = Subdivide(in, message);
    ASSERT_NE(body, nullptr) << message;

    // One lump, eight cells of one eighth of the volume each, sound by the cell check.
    ASSERT_NE(body->lump(), nullptr);
    EXPECT_EQ(body->lump()->next(), nullptr);
    const std::vector<CELL3D*> cells = Cells(body);
    ASSERT_EQ(cells.size(), in.corners.size());
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_ct(body, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    std::set<FACE*> internal;
    for (CELL3D* c : cells) {
        EXPECT_NEAR(Volume(c), 1.0, 1e-6);
        ENTITY_LIST faces;
        ct_cell_faces(c, faces);
        ASSERT_EQ(faces.iteration_count(), 6);
        int outer = 0, inner = 0;
        for (ENTITY* e : faces) {
            FACE* f = static_cast<FACE*>(e);
            if (f->sides() == SINGLE_SIDED) ++outer;
            if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) {
                ++inner;
                internal.insert(f);
            }
        }
        EXPECT_EQ(outer, 3);
        EXPECT_EQ(inner, 3);
    }
    // Twelve internal faces, each between two hexahedra: a reversed front and a forward back.
    EXPECT_EQ(internal.size(), 12u);
    for (FACE* f : internal) {
        ATTRIB_FACECFACE* a = find_cface_attrib(f);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->front_cface(), nullptr);
        ASSERT_NE(a->back_cface(), nullptr);
        EXPECT_EQ(a->front_cface()->sense(), REVERSED);
        EXPECT_EQ(a->back_cface()->sense(), FORWARD);
        EXPECT_NE(a->front_cface()->cell(), a->back_cface()->cell());
    }
    // Each face-centre-to-cell-centre edge is shared by four internal faces in one ring.
    int axes = 0;
    for (EDGE* e : All<EDGE>(body, GetEdges)) {
        const bool atCentre = (e->start_pos() - SPAposition(0, 0, 0)).len() < 1e-9 || (e->end_pos() - SPAposition(0, 0, 0)).len() < 1e-9;
        if (!atCentre) continue;
        const SPAposition other = (e->start_pos() - SPAposition(0, 0, 0)).len() < 1e-9 ? e->end_pos() : e->start_pos();
        if ((other - SPAposition(0, 0, 0)).len() > 1.0 + 1e-9) continue;   // face centres lie at 1
        ++axes;
        EXPECT_EQ(RingSize(e->coedge()), 4);
    }
    EXPECT_EQ(axes, 6);
    // All 24 outer quadrilaterals are squares of area 1 on the cube's faces.
    int quads = 0;
    for (FACE* f : All<FACE>(body, GetFaces)) {
        if (f->sides() != SINGLE_SIDED) continue;
        ++quads;
        double area = 0, acc = 0;
        ASSERT_TRUE(api_ent_area(f, 1e-6, area, acc).ok());
        EXPECT_NEAR(area, 1.0, 1e-6);
    }
    EXPECT_EQ(quads, 24);
}

TEST_F(MPS3D, PrismRecognition) {
    struct Case {
        const char* name;
        BODY* body;
        bool prism;
    };
    const Case cases[] = {
        {"triangular prism", Prism({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, 3), true},
        {"cube", Cube(2), false},
        {"hexagonal prism", Prism(RegularPolygon(6, 3), 2), true},
    };
    for (const Case& c : cases) {
        Input in(c.body);
        ASSERT_NE(in.cell, nullptr) << c.name;
        std::unique_ptr<acm_MPS3D> mps(in.Make());
        ASSERT_TRUE(mps->DetectPrism()) << c.name;
        EXPECT_EQ(mps->IsPrism(), c.prism) << c.name;
        EXPECT_EQ(mps->Bottom() != nullptr, c.prism) << c.name;
        EXPECT_EQ(mps->Top() != nullptr, c.prism) << c.name;
    }
}

TEST_F(MPS3D, TriangularPrismGivesSixHexahedra) {
    Input in(Prism({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, 3));
    ASSERT_NE(in.cell, nullptr);
    std::string message;
    BODY* body = Subdivide(in, message);
    ASSERT_NE(body, nullptr) << message;
    const std::vector<CELL3D*> cells = Cells(body);
    ASSERT_EQ(cells.size(), 6u);
    double total = 0;
    for (CELL3D* c : cells) total += Volume(c);
    EXPECT_NEAR(total, 0.5 * 4 * 4 * 3, 1e-6);
}

TEST_F(MPS3D, ThinPrismGetsCurvedCellRadialEdges) {
    Input in(Prism({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 0.2));
    ASSERT_NE(in.cell, nullptr);
    std::unique_ptr<acm_MPS3D> mps(in.Make());
    BODY* body = nullptr;
    ASSERT_TRUE(mps->GenerateHexs(body)) << aci_GetErrorText();
    EXPECT_TRUE(mps->IsPrism());
    EXPECT_TRUE(mps->IsThinPrism());
    // The side faces' cell radial edges are cubics; the end faces' straight.
    int cubic = 0;
    for (EDGE* e : All<EDGE>(body, GetEdges))
        if (e->geometry()->equation().type() == intcurve_type &&
            ((e->start_pos() - mps->CellCentre()).len() < 1e-6 || (e->end_pos() - mps->CellCentre()).len() < 1e-6))
            ++cubic;
    EXPECT_EQ(cubic, 3);
    Input thick(Prism({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 5));
    std::unique_ptr<acm_MPS3D> other(thick.Make());
    ASSERT_TRUE(other->DetectPrism());
    EXPECT_FALSE(other->IsThinPrism());
}

TEST_F(MPS3D, FifteenFacesExceedTheFaceTable) {
    // A 13-sided prism: 39 edges (the most records a run takes) and 15 faces.
    Input in(Prism(RegularPolygon(13, 5), 2));
    ASSERT_NE(in.cell, nullptr);
    ASSERT_EQ(in.records.size(), 39u);
    std::string message;
    EXPECT_EQ(Subdivide(in, message), nullptr);
    EXPECT_NE(message.find("ERROR - face array bound exceeded"), std::string::npos) << message;
}

TEST_F(MPS3D, FaceCentreLookupAndCornerCheck) {
    Input in(Cube(2));
    std::unique_ptr<acm_MPS3D> mps(in.Make());
    cax_ClearError();
    SPAposition c;
    EXPECT_FALSE(mps->RetFaceMidPt(in.cell->cshell()->cface()->face(), c));
    EXPECT_NE(std::string(aci_GetErrorText()).find("RetFaceMidPt  face not listed "), std::string::npos);

    // Six corners leave two faces of the cube with fewer than three: the first step fails.
    Input few(Cube(2));
    few.corners.resize(6);
    std::string message;
    EXPECT_EQ(Subdivide(few, message), nullptr);
    std::unique_ptr<acm_MPS3D> check(few.Make());
    EXPECT_FALSE(check->CheckFaceCorners());
}

BODY* LPrism() { return Prism({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {1, 1, 0}, {1, 10, 0}, {0, 10, 0}}, 1); }

TEST_F(MPS3D, CellCentreOfAConvexCellTakesOneVisibilityTest) {
    Input in(Cube(2));
    std::unique_ptr<acm_MPS3D> mps(in.Make());
    ASSERT_TRUE(mps->FillEdgeMidPoints());
    ASSERT_TRUE(mps->FillFaceMidPoints());
    ASSERT_TRUE(mps->ComputeCellMidPt());
    EXPECT_EQ(mps->VisibilityTests(), 1);
    EXPECT_NEAR((mps->CellCentre() - SPAposition(0, 0, 0)).len(), 0.0, 1e-9);
}

TEST_F(MPS3D, ConcaveCellGivesUpAfterFiveVisibilityTestsWithoutAMessage) {
    // A long thin L taken as a general cell: the mean of the face centres lies in the notch.
    Input in(LPrism());
    ASSERT_NE(in.cell, nullptr);
    std::unique_ptr<acm_MPS3D> mps(in.Make());
    ASSERT_TRUE(mps->FillEdgeMidPoints());
    ASSERT_TRUE(mps->FillFaceMidPoints());
    CFACE* worst = nullptr;
    bool visible = true;
    ASSERT_TRUE(mps->IsVisibleFromFaces(SPAposition(3.5, 3.5, 0.5), worst, visible));
    EXPECT_FALSE(visible);
    ASSERT_NE(worst, nullptr);
    // The worst face is one of the two walls of the notch (x = 1 or y = 1).
    SPAposition w;
    ASSERT_TRUE(mps->RetFaceMidPt(worst->face(), w));
    EXPECT_TRUE(std::fabs(w.x() - 1) < 1e-9 || std::fabs(w.y() - 1) < 1e-9);
    // Its opposite face is the parallel outer wall; the point moves to the midpoint of the two.
    SPAposition p(3.5, 3.5, 0.5);
    ASSERT_TRUE(mps->MidPointToOppositeFace(worst, p));
    SPAposition o;
    ASSERT_TRUE(mps->RetFaceMidPt(mps->RetOppositeFace(worst)->face(), o));
    EXPECT_NEAR((p - SPAposition((w.x() + o.x()) / 2, (w.y() + o.y()) / 2, (w.z() + o.z()) / 2)).len(), 0, 1e-9);

    cax_ClearError();
    EXPECT_FALSE(mps->ComputeCellMidPt());
    EXPECT_EQ(mps->VisibilityTests(), acm_MPS3D::kMaxVisibilityTests);
    EXPECT_STREQ(aci_GetErrorText(), "");
}

TEST_F(MPS3D, ConcavePrismFailsWithTheConcavityMessage) {
    // As a prism with straight lateral edges the L's centre from bottom and top lies outside it.
    Input in(LPrism());
    std::string message;
    EXPECT_EQ(Subdivide(in, message), nullptr);
    EXPECT_EQ(message, "ERROR*** Cell too concave to be meshed, subdivide further");
}

// A closed polyhedron stitched from planar polygons, with its cells.
BODY* Polyhedron(const std::vector<std::vector<SPAposition>>& polygons) {
    ENTITY_LIST sheets;
    for (std::vector<SPAposition> pts : polygons) {
        pts.push_back(pts.front());
        BODY* wire = nullptr;
        ENTITY_LIST faces;
        if (!api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok() ||
            !api_cover_wires(wire, nullptr, faces).ok())
            return nullptr;
        sheets.add(wire);
    }
    ENTITY_LIST out, fresh;
    if (!api_stitch(sheets, out, fresh).ok() || out.iteration_count() != 1) return nullptr;
    BODY* body = static_cast<BODY*>(out[0]);
    return api_ct_attach(body).ok() ? body : nullptr;
}

TEST_F(MPS3D, FourFacesAtACornerFailCleanly) {
    // A square pyramid: four faces meet at the apex, more than a hexahedron's corner takes.
    const SPAposition a(0, 0, 0), b(2, 0, 0), c(2, 2, 0), d(0, 2, 0), t(1, 1, 2);
    Input in(Polyhedron({{a, d, c, b}, {a, b, t}, {b, c, t}, {c, d, t}, {d, a, t}}));
    ASSERT_NE(in.cell, nullptr);
    ASSERT_EQ(in.corners.size(), 5u);
    std::string message;
    EXPECT_EQ(Subdivide(in, message), nullptr);
    EXPECT_EQ(message, "ERROR*** more than three faces meet at a corner of the cell");
}

TEST_F(MPS3D, EndsSharingAnEdgeAreNoPrism) {
    // A square pyramid whose edge d-t holds a further corner e: the faces a-b-t and b-c-t (three
    // corners each) share the edge b-t, the other three faces have four corners each.
    const SPAposition a(0, 0, 0), b(2, 0, 0), c(2, 2, 0), d(0, 2, 0), t(1, 1, 2), e(0.5, 1.5, 1);
    Input in(Polyhedron({{a, d, c, b}, {a, b, t}, {b, c, t}, {c, d, e, t}, {d, a, t, e}}));
    ASSERT_NE(in.cell, nullptr);
    ASSERT_EQ(in.corners.size(), 6u);
    std::unique_ptr<acm_MPS3D> mps(in.Make());
    ASSERT_TRUE(mps->DetectPrism());
    EXPECT_FALSE(mps->IsPrism());
    EXPECT_EQ(mps->Bottom(), nullptr);
    EXPECT_EQ(mps->Top(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
