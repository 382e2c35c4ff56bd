// The medial axis of a face: the shapes of axes on real faces, the tracing's invariants, its
// errors and debug file; the chain walks and primary length on hand-built triangle graphs whose
// kinds are set beforehand; the display object's recorded scene; walks on a 64 KB stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/small_stack.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/text_match.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "max/impl/max_MedialAxisPDO.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

// --- real faces --------------------------------------------------------------------------------

const auto ModelOf = gml_fixtures::PlainModelOf;
const auto Faces = gml_fixtures::FacesOf;


// The first face of the surface type with the given number of loops (any with loops 0).
gml_FaceGI* FaceOf(const gml_GeometricModel& model, int type, int loops = 0) {
    for (gml_FaceGI* f : Faces(model))
        if (f->Type() == type && (loops == 0 || f->LoopCount() == loops)) return f;
    return nullptr;
}

std::unique_ptr<dtr_Triang2D> Triangulated(const gml_FaceGI* face) {
    auto t = std::make_unique<dtr_Triang2D>(face, 40 * std::max(1, face->CoedgeCount()), false);
    EXPECT_TRUE(t->Triangable());
    t->Triangulate();
    return t;
}

std::string Reason(const std::function<void()>& call) {
    try {
        call();
    } catch (const mut_MesException& e) {
        return e.Reason().c_str();
    }
    return "<none>";
}

bool Adjacent(const dtr_DelTri* a, const dtr_DelTri* b) {
    for (int i = 0; i < 3; ++i)
        if (a->GetNgbrTri(i) == b) return true;
    return false;
}

// The invariants every traced axis keeps: chains run from their start node's triangle to their
// end node's through adjacent triangles; every node counts exactly the edges that name it; two
// neighbouring node triangles are joined by at most one edge of two triangles; every domain
// triangle that is not T is reached.
void CheckAxis(const max_MedialAxis& axis, const std::string& name) {
    SCOPED_TRACE(name);
    std::map<const max_MedialAxisNode*, int> ends;
    std::set<std::pair<const dtr_DelTri*, const dtr_DelTri*>> shortEdges;
    for (const max_MedialAxisEdge* e : axis.MAEdges()) {
        ASSERT_GE(e->NumTriangles(), 2);
        EXPECT_EQ(e->GetTriangle(0), e->StartNode()->Triangle());
        EXPECT_EQ(e->GetTriangle(e->NumTriangles() - 1), e->EndNode()->Triangle());
        for (int i = 0; i + 1 < e->NumTriangles(); ++i)
            ASSERT_TRUE(Adjacent(e->GetTriangle(i), e->GetTriangle(i + 1))) << "chain breaks at " << i;
        ++ends[e->StartNode()];
        ++ends[e->EndNode()];
        if (e->NumTriangles() == 2) {
            const dtr_DelTri* a = e->GetTriangle(0);
            const dtr_DelTri* b = e->GetTriangle(1);
            const std::pair<const dtr_DelTri*, const dtr_DelTri*> key(std::min(a, b), std::max(a, b));
            EXPECT_TRUE(shortEdges.insert(key).second) << "two edges join one pair of neighbouring nodes";
        }
    }
    for (const max_MedialAxisNode* n : axis.MANodes()) EXPECT_EQ(n->NumEdges(), ends[n]);
    const auto& domain = axis.GetDomainTriangles();
    for (std::size_t i = 0; i < domain.size(); ++i)
        if (domain[i]->type() != dtr_T_TYPE) {
            ASSERT_TRUE(axis.TriangleVisited(static_cast<int>(i))) << i;
        }
}

// --- hand-built triangle graphs ----------------------------------------------------------------

// Triangles with their own corners, kinds set beforehand and neighbours joined by hand; each
// triangle is a small right triangle at its own place in the plane z = 0 (so its circumcentre is
// the middle of its long side).
class Graph {
public:
    ~Graph() {
        for (dtr_DelTri* t : tris) delete t;
        for (dtr_DelPoint* p : points) delete p;
    }
    dtr_DelTri* Add(dtr_TriType type, double x, double y) {
        dtr_DelPoint* p[3];
        const double xy[3][2] = {{x, y}, {x + 0.5, y}, {x, y + 0.5}};
        for (int i = 0; i < 3; ++i) {
            p[i] = new dtr_DelPoint(xy[i][0], xy[i][1], 0.0, gsl_Point(xy[i][0], xy[i][1], 0.0),
                                    static_cast<int>(points.size()), dtr_DPInternal, nullptr);
            points.push_back(p[i]);
        }
        auto* t = new dtr_DelTri(p[0], p[1], p[2], nullptr, nullptr, nullptr, static_cast<int>(tris.size()));
        t->SetType(type);
        tris.push_back(t);
        return t;
    }
    // Joins a and b through their first free neighbour slots.
    static void Join(dtr_DelTri* a, dtr_DelTri* b) {
        auto slot = [](dtr_DelTri* t) {
            for (int i = 0; i < 3; ++i)
                if (t->GetNgbrTri(i) == nullptr) return i;
            ADD_FAILURE() << "no free neighbour slot";
            return 0;
        };
        a->SetNgbrTri(slot(a), b);
        b->SetNgbrTri(slot(b), a);
    }
    // A run of triangles of the kinds from `from` (joined to it), laid out along (dx, dy).
    dtr_DelTri* Run(dtr_DelTri* from, const std::string& kinds, double x, double y, double dx, double dy) {
        dtr_DelTri* last = from;
        for (char c : kinds) {
            x += dx;
            y += dy;
            dtr_DelTri* t = Add(KindOf(c), x, y);
            if (last != nullptr) Join(last, t);
            last = t;
        }
        return last;
    }
    static dtr_TriType KindOf(char c) {
        switch (c) {
        case 'I': return dtr_I_TYPE;
        case 'J': return dtr_J_TYPE;
        case 'C': return dtr_C_TYPE;
        case 'T': return dtr_T_TYPE;
        case 'N': return dtr_N_TYPE;
        case 'n': return dtr_NT_TYPE;
        case 'E': return dtr_E_TYPE;
        default: return dtr_I_TYPE;
        }
    }
    // Puts corner i of t on a boundary element.
    static void SetCorner(dtr_DelTri* t, int i, dtr_DPType type, const void* owner) {
        t->GetDPoint(i)->SetBdyElement(type, owner);
    }

    std::vector<dtr_DelPoint*> points;
    std::vector<dtr_DelTri*> tris;
};

// A planar square face for the axes that need a face (lengths on the face, the display object):
// its plane is z = 0 with (u, v) = (x, y).
struct SquareFace {
    SquareFace() : model(ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 0, 10}))) {
        face = model ? FaceOf(*model, 1) : nullptr;
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
};

const max_MedialAxisNode* NodeOn(const max_MedialAxis& axis, const dtr_DelTri* t) {
    for (const max_MedialAxisNode* n : axis.MANodes())
        if (n->Triangle() == t) return n;
    return nullptr;
}

// The axis of an annulus whose domain triangles are all set N: a ring.
struct RingAxis {
    RingAxis() : model(ModelOf(dtr_fixtures::Tube(5.0, 4.0))) {
        face = model ? FaceOf(*model, 1, 2) : nullptr;
        if (face == nullptr) return;
        tri = Triangulated(face);
        domain = tri->GetDomainTriangles(face);
        for (dtr_DelTri* t : domain) t->SetType(dtr_N_TYPE);
        axis = std::make_unique<max_MedialAxis>(*face, tri.get(), domain);
        axis->ComputeMAT();
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    std::unique_ptr<dtr_Triang2D> tri;
    std::vector<dtr_DelTri*> domain;
    std::unique_ptr<max_MedialAxis> axis;
};


}  // namespace

// --- shapes of axes on real faces --------------------------------------------------------------

TEST(MaxMedialAxis, ShapesOfAxes) {
    {   // a disc bounded by one circle: every triangle is T, and the T path stands alone
        auto model = ModelOf(dtr_fixtures::Cone(true));
        ASSERT_TRUE(model);
        gml_FaceGI* disc = FaceOf(*model, 1);
        ASSERT_NE(disc, nullptr);
        max_MedialAxis axis(*disc);
        axis.ComputeMAT();
        for (const dtr_DelTri* t : axis.GetDomainTriangles()) EXPECT_EQ(t->type(), dtr_T_TYPE);
        ASSERT_GE(axis.NumMANodes(), 2);
        EXPECT_EQ(axis.NumMAEdges(), axis.NumMANodes() - 1);  // one path, no second copy
        for (const max_MedialAxisEdge* e : axis.MAEdges()) EXPECT_EQ(e->NumTriangles(), 2);
        std::set<const dtr_DelTri*> on;
        for (const max_MedialAxisNode* n : axis.MANodes()) on.insert(n->Triangle());
        EXPECT_EQ(on.size(), static_cast<std::size_t>(axis.NumMANodes())) << "the path comes back to a triangle";
        CheckAxis(axis, "disc");
    }
    {   // an annulus whose triangles are all N: two nodes on the first triangle and one closed
        // edge through every triangle
        RingAxis ring;
        ASSERT_TRUE(ring.axis);
        const max_MedialAxis& axis = *ring.axis;
        const auto& domain = ring.domain;
        ASSERT_EQ(axis.NumMANodes(), 2);
        ASSERT_EQ(axis.NumMAEdges(), 1);
        EXPECT_EQ(axis.GetMANode(0)->Triangle(), domain[0]);
        EXPECT_EQ(axis.GetMANode(1)->Triangle(), domain[0]);
        const max_MedialAxisEdge* closed = axis.GetMAEdge(0);
        EXPECT_EQ(closed->NumTriangles(), static_cast<int>(domain.size()) + 1);
        std::set<const dtr_DelTri*> on;
        for (int i = 0; i < closed->NumTriangles(); ++i) on.insert(closed->GetTriangle(i));
        EXPECT_EQ(on.size(), domain.size());
        CheckAxis(axis, "ring");
    }
    {   // a square: a corner triangle with two boundary edges on two straight coedges is C;
        // a triangle without a boundary edge is J
        auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 4, 0, 4, 4, 0, 4}));
        ASSERT_TRUE(model);
        gml_FaceGI* square = FaceOf(*model, 1);
        auto tri = Triangulated(square);
        const auto& domain = tri->GetDomainTriangles(square);
        max_MedialAxis axis(*square, tri.get(), domain);
        axis.ComputeMAT();
        int corners = 0, inner = 0;
        for (const dtr_DelTri* t : domain) {
            const int b = tri->NumberOfBndrEdges(t);
            std::set<const void*> coedges;
            for (int i = 0; i < 3; ++i)
                if (t->GetDPoint(i)->BdyElementType() == dtr_DPOnEdge) coedges.insert(t->GetDPoint(i)->BdyElementOwner());
            if (b == 2 && coedges.size() == 2) {
                EXPECT_EQ(t->type(), dtr_C_TYPE);
                ++corners;
            }
            if (b == 0) {
                EXPECT_EQ(t->type(), dtr_J_TYPE);
                ++inner;
            }
        }
        EXPECT_GT(inner, 0);
        EXPECT_GT(corners, 0);
        CheckAxis(axis, "square");
    }
}

TEST(MaxMedialAxis, FixtureFacesGiveConsistentAxes) {
    struct Case {
        const char* name;
        cax_BODY body;
        int type;
        int loops;
        bool mustBuild;
    };
    const std::vector<Case> cases = {
        {"plate with a hole", dtr_fixtures::HoledPlate(1), 1, 2, true},
        {"L-shape", dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 3, 3, 3, 3, 10, 0, 10}), 1, 1, true},
        {"annulus", dtr_fixtures::Tube(5.0, 3.0), 1, 2, true},
        {"face with a slit", dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 5.1, 10, 5.1, 3, 4.9, 3, 4.9, 10, 0, 10}),
         1, 1, true},
        {"cylinder face", dtr_fixtures::Cone(true), 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(c.body);
        ASSERT_TRUE(model);
        gml_FaceGI* face = FaceOf(*model, c.type, c.loops);
        ASSERT_NE(face, nullptr);
        std::unique_ptr<max_MedialAxis> axis;
        const std::string reason = Reason([&] {
            axis = std::make_unique<max_MedialAxis>(*face);
            axis->ComputeMAT();
        });
        if (!c.mustBuild && reason != "<none>") {
            EXPECT_EQ(reason, "Error: Cannot generate DDT for face");
            continue;
        }
        ASSERT_EQ(reason, "<none>");
        EXPECT_GT(axis->NumMAEdges(), 0);
        CheckAxis(*axis, c.name);
        // on a plane (no stretch) the length on the face is the length in the virtual plane
        if (c.type == 1) {
            for (const max_MedialAxisEdge* e : axis->MAEdges())
                EXPECT_NEAR(e->GetLength(*face), e->GetLength(), 1e-9 * (1.0 + e->GetLength()));
        }
        double length = 0.0;
        if (axis->FindFacePrimaryLength(*face, length)) {
            EXPECT_GT(length, 0.0);
        }
    }
}

TEST(MaxMedialAxis, Errors) {
    auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 4, 0, 4, 2, 0, 2}));
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOf(*model, 1);
    auto tri = Triangulated(face);
    std::vector<dtr_DelTri*> domain = tri->GetDomainTriangles(face);

    EXPECT_EQ(Reason([&] { max_MedialAxis(*face, tri.get(), {}); }), "Error: Triangulation not initialized");
    {
        const dtr_TriType kept = domain[1]->StoredType();
        domain[1]->SetType(dtr_OUTSIDE_TYPE);
        max_MedialAxis axis(*face, tri.get(), domain);
        EXPECT_EQ(Reason([&] { axis.ComputeMAT(); }), "Error: All triangles should be interior");
        domain[1]->SetType(kept);
    }
    {
        auto sphere = ModelOf(dtr_fixtures::Sphere());
        ASSERT_TRUE(sphere);
        const long before = mem_LiveBlockCount();
        EXPECT_EQ(Reason([&] { max_MedialAxis axis(*FaceOf(*sphere, 3)); }), "Error: Cannot generate DDT for face");
        EXPECT_EQ(mem_LiveBlockCount(), before) << "the refused triangulation was left behind";
    }
    {   // the second form has no IsInvalid or UpdateAfterSplit; the first form has both
        max_MedialAxis own(*face);
        EXPECT_EQ(Reason([&] { own.IsInvalid(); }), "Error: Illegal call to function");
        EXPECT_EQ(Reason([&] { own.UpdateAfterSplit(); }), "Error: Invalid call to function");
        max_MedialAxis given(*face, tri.get(), domain);
        EXPECT_TRUE(given.IsInvalid());  // still INSIDE before the axis is computed
        given.ComputeMAT();
        EXPECT_FALSE(given.IsInvalid());
        domain[0]->SetExcluded(true);
        given.UpdateAfterSplit();
        EXPECT_FALSE(domain[0]->IsExcluded());
        for (std::size_t i = 0; i < domain.size(); ++i) EXPECT_EQ(domain[i]->GetIndex(), static_cast<int>(i));
    }
    {   // a fourth edge at a node; an edge whose chain does not start and end at its nodes
        Graph g;
        dtr_DelTri* a = g.Add(dtr_J_TYPE, 0, 0);
        dtr_DelTri* b = g.Add(dtr_T_TYPE, 1, 0);
        max_MedialAxisNode na(a), nb(b);
        const dtr_DelTri* chain[2] = {a, b};
        std::vector<std::unique_ptr<max_MedialAxisEdge>> edges;
        for (int i = 0; i < 3; ++i) {
            edges.push_back(std::make_unique<max_MedialAxisEdge>(&na, &nb, chain, 2));
            na.AttachEdge(edges.back().get());
        }
        EXPECT_EQ(na.NumEdges(), 3);
        EXPECT_EQ(Reason([&] { na.AttachEdge(edges[0].get()); }),
                  "Error: failed to find an empty field for an edge radiating of a medial axis node");
        const dtr_DelTri* reversed[2] = {b, a};
        EXPECT_EQ(Reason([&] { max_MedialAxisEdge(&na, &nb, reversed, 2); }),
                  "Error: cannot construct MA edge; inconsistent arguments");
        EXPECT_EQ(Reason([&] { max_MedialAxisEdge(&na, &na, chain, 2); }),
                  "Error: cannot construct MA edge; inconsistent arguments");
        EXPECT_EQ(edges[0]->GetOtherNode(&na), &nb);
        EXPECT_EQ(edges[0]->GetOtherNode(&nb), &na);
        max_MedialAxisNode stranger(a);
        EXPECT_EQ(edges[0]->GetOtherNode(&stranger), nullptr);
        const dtr_DelTri** copy = edges[0]->Triangles();
        EXPECT_TRUE(copy[0] == a && copy[1] == b);
        mem_Free(copy);
    }
}

TEST(MaxMedialAxis, TrianglesFileAtDebugLevelTwo) {
    InScratchFolder scratch("max_triangles");
    auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 6, 0, 6, 2, 0, 2}));
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOf(*model, 1);
    {
        typ_DebugFlags::SetDebugFlags(807, 1);
        max_MedialAxis axis(*face);
        axis.ComputeMAT();
        EXPECT_FALSE(std::ifstream("triangles.dat").good());
    }
    typ_DebugFlags::SetDebugFlags(807, 2);
    max_MedialAxis axis(*face);
    axis.ComputeMAT();
    typ_DebugFlags::SetDebugFlags(807, 0);
    std::ifstream in("triangles.dat");
    ASSERT_TRUE(in.good());
    std::string line;
    std::size_t n = 0;
    const auto& domain = axis.GetDomainTriangles();
    const char* letters[] = {"I", "J", "C", "T", "N", "NT"};
    while (std::getline(in, line)) {
        ASSERT_LT(n, domain.size());
        const int kind = domain[n]->type();
        const std::string text = kind <= 5 ? letters[kind] : "?";
        EXPECT_EQ(line, "triangle " + std::to_string(n) + "      Type: " + text +
                            "      visited: " + (axis.TriangleVisited(static_cast<int>(n)) ? "1" : "0"));
        ++n;
    }
    EXPECT_EQ(n, domain.size());
}

// --- tracing and chains on hand-built graphs ---------------------------------------------------

TEST(MaxMedialAxis, NeighbouringNodesAreJoinedOnce) {
    // Three node triangles that are each other's neighbours, plus a pass-through run from the
    // first back into the third: every neighbouring pair gets one edge of two triangles.
    Graph g;
    dtr_DelTri* a = g.Add(dtr_I_TYPE, 0, 0);
    dtr_DelTri* b = g.Add(dtr_I_TYPE, 1, 0);
    dtr_DelTri* c = g.Add(dtr_I_TYPE, 0, 1);
    Graph::Join(a, b);
    Graph::Join(b, c);
    Graph::Join(c, a);
    dtr_DelTri* last = g.Run(a, "NNN", 0, 0, -1, 0);
    Graph::Join(last, c);
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    max_MedialAxis axis(*sq.face, nullptr, g.tris);
    axis.ComputeMAT();
    EXPECT_EQ(axis.NumMANodes(), 3);
    ASSERT_EQ(axis.NumMAEdges(), 4);
    int twos = 0;
    for (const max_MedialAxisEdge* e : axis.MAEdges()) twos += e->NumTriangles() == 2 ? 1 : 0;
    EXPECT_EQ(twos, 3);
    CheckAxis(axis, "triangle of nodes");
}

TEST(MaxMedialAxis, ChainWalks) {
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    {   // Y-shaped axis: a J centre with three branches, each through an I node to a T end
        Graph g;
        dtr_DelTri* centre = g.Add(dtr_J_TYPE, 0, 0);
        dtr_DelTri* ends[3];
        const double dirs[3][2] = {{1, 0}, {-1, 0}, {0, 1}};
        for (int k = 0; k < 3; ++k) ends[k] = g.Run(centre, "NINNT", 0, 0, dirs[k][0], dirs[k][1]);
        max_MedialAxis axis(*sq.face, nullptr, g.tris);
        axis.ComputeMAT();
        EXPECT_EQ(axis.NumMANodes(), 7);
        EXPECT_EQ(axis.NumMAEdges(), 6);
        CheckAxis(axis, "Y");
        const max_MedialAxisNode* hub = NodeOn(axis, centre);
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->NumEdges(), 3);
        for (dtr_DelTri* end : ends) {
            const max_MedialAxisNode* tip = NodeOn(axis, end);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(axis.NumChainsRadToBranchNodes(tip), 1);
            EXPECT_TRUE(tip->IsEndNode());
            // from a free end to the junction: two edges, through the I node
            std::vector<const max_MedialAxisEdge*> edges(axis.NumMAEdges());
            int count = 0;
            axis.SetMAEdgesVisited(false);
            ASSERT_TRUE(axis.GetChainMAEdges(tip, dtr_J_TYPE, false, edges.data(), count));
            EXPECT_EQ(count, 2);
            EXPECT_EQ(edges[1]->GetOtherNode(hub) != nullptr, true);
        }
        EXPECT_EQ(axis.NumChainsRadToBranchNodes(hub), 0);
        EXPECT_FALSE(hub->IsEndNode());
        // from the centre, the walk stops at junctions: none is passed, the nearest T is found
        std::vector<const max_MedialAxisEdge*> edges(axis.NumMAEdges());
        int count = 0;
        axis.SetMAEdgesVisited(false);
        ASSERT_TRUE(axis.GetChainMAEdges(hub, dtr_T_TYPE, true, edges.data(), count));
        EXPECT_EQ(count, 2);
        // a J node has no primary length
        double length = 0.0;
        EXPECT_FALSE(axis.FindFacePrimaryLength(*sq.face, length));
        // the node form of the walk between junctions stores the start first when given 0
        std::vector<const max_MedialAxisNode*> nodes(axis.NumMANodes() + 1);
        count = 0;
        axis.SetMAEdgesVisited(false);
        const max_MedialAxisNode* tip = NodeOn(axis, ends[0]);
        ASSERT_TRUE(axis.GetChainBtwnJs(tip, false, nodes.data(), count));
        ASSERT_EQ(count, 3);
        EXPECT_EQ(nodes[0], tip);
        EXPECT_EQ(nodes[2], hub);
        count = 0;
        axis.SetMAEdgesVisited(false);
        EXPECT_TRUE(axis.GetChainBtwnJs(tip, false, edges.data(), count));
        EXPECT_EQ(count, 2);
    }
    {   // a node whose only neighbours have the target kind: one edge; a walk that finds none
        // answers false with the count unchanged
        Graph g;
        dtr_DelTri* mid = g.Add(dtr_I_TYPE, 0, 0);
        g.Run(mid, "NC", 0, 0, 1, 0);
        g.Run(mid, "C", 0, 0, -1, 0);
        max_MedialAxis axis(*sq.face, nullptr, g.tris);
        axis.ComputeMAT();
        const max_MedialAxisNode* start = NodeOn(axis, mid);
        ASSERT_NE(start, nullptr);
        std::vector<const max_MedialAxisEdge*> edges(axis.NumMAEdges());
        int count = 0;
        axis.SetMAEdgesVisited(false);
        ASSERT_TRUE(axis.GetChainMAEdges(start, dtr_C_TYPE, false, edges.data(), count));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges[0]->GetOtherNode(start)->Triangle()->type(), dtr_C_TYPE);
        axis.SetMAEdgesVisited(false);
        count = 0;
        EXPECT_TRUE(axis.GetChainMAEdgesToCnvxCrnr(start, true, edges.data(), count));
        EXPECT_EQ(count, 1);
        axis.SetMAEdgesVisited(false);
        count = 1;  // the walk writes from entry 1 on
        edges.resize(edges.size() + 1);
        EXPECT_FALSE(axis.GetChainMAEdges(start, dtr_J_TYPE, false, edges.data(), count));
        EXPECT_EQ(count, 1);
    }
}

TEST(MaxMedialAxis, ChainAlongACoedge) {
    // A chain C - I - I - T along the square's first coedge k: the C triangle has a corner at
    // k's start vertex, the T triangle one at its end vertex, every node a corner on k.
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    const gml_CoedgeGI* k = sq.face->LoopFirstCoedge(1);
    ASSERT_NE(k, nullptr);
    Graph g;
    dtr_DelTri* c = g.Add(dtr_C_TYPE, 0, 0);
    dtr_DelTri* i1 = g.Run(c, "NI", 0, 0, 1, 0);
    dtr_DelTri* i2 = g.Run(i1, "NNI", 2, 0, 1, 0);
    dtr_DelTri* t = g.Run(i2, "NT", 5, 0, 1, 0);
    Graph::SetCorner(c, 0, dtr_DPOnVertex, k->StartVertex());
    Graph::SetCorner(t, 0, dtr_DPOnVertex, k->EndVertex());
    for (dtr_DelTri* x : {c, i1, i2, t}) Graph::SetCorner(x, 1, dtr_DPOnEdge, k);
    max_MedialAxis axis(*sq.face, nullptr, g.tris);
    axis.ComputeMAT();
    ASSERT_EQ(axis.NumMAEdges(), 3);
    for (const max_MedialAxisNode* n : axis.MANodes()) EXPECT_TRUE(n->AssociatedWithCoedge(*k));
    std::vector<const max_MedialAxisEdge*> edges(3);
    int count = 0;
    ASSERT_TRUE(axis.GetChainAlongEdge(k, edges.data(), count, true));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(edges[0]->GetTriangle(0), c);
    ASSERT_TRUE(axis.GetChainAlongEdge(k, edges.data(), count, false));
    ASSERT_EQ(count, 1);  // without its first (at C) and last (at T) edge
    EXPECT_TRUE((edges[0]->StartNode()->Triangle() == i1 && edges[0]->EndNode()->Triangle() == i2) ||
                (edges[0]->StartNode()->Triangle() == i2 && edges[0]->EndNode()->Triangle() == i1));
    // another coedge of the square: no node at its start vertex is associated
    EXPECT_FALSE(axis.GetChainAlongEdge(k->Next()->Next(), edges.data(), count, true));
    // a node on the next coedge's edge is not associated with k (a vertex point of k is)
    Graph other;
    dtr_DelTri* lone = other.Add(dtr_I_TYPE, 0, 0);
    Graph::SetCorner(lone, 0, dtr_DPOnEdge, k->Next()->Next());
    max_MedialAxisNode node(lone);
    EXPECT_FALSE(node.AssociatedWithCoedge(*k));
    Graph::SetCorner(lone, 1, dtr_DPOnVertex, k->EndVertex());
    EXPECT_TRUE(node.AssociatedWithCoedge(*k));
}

// A closed coedge (a circle: its start vertex is its end vertex) is only walked to its end once
// the chain has more than one edge.
TEST(MaxMedialAxis, ChainAlongAClosedCoedge) {
    auto model = ModelOf(dtr_fixtures::Cone(true));
    ASSERT_TRUE(model);
    gml_FaceGI* disc = FaceOf(*model, 1);
    ASSERT_NE(disc, nullptr);
    const gml_CoedgeGI* circle = disc->LoopFirstCoedge(1);
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->StartVertex(), circle->EndVertex());
    Graph g;
    dtr_DelTri* a = g.Add(dtr_C_TYPE, 0, 0);
    dtr_DelTri* b = g.Run(a, "NI", 0, 0, 1, 0);
    dtr_DelTri* c = g.Run(b, "NI", 2, 0, 1, 0);
    dtr_DelTri* d = g.Run(c, "NT", 4, 0, 1, 0);
    for (dtr_DelTri* x : {a, b, d}) Graph::SetCorner(x, 0, dtr_DPOnVertex, circle->StartVertex());
    for (dtr_DelTri* x : {a, b, c, d}) Graph::SetCorner(x, 1, dtr_DPOnEdge, circle);
    max_MedialAxis axis(*disc, nullptr, g.tris);
    axis.ComputeMAT();
    ASSERT_EQ(axis.NumMAEdges(), 3);
    std::vector<const max_MedialAxisEdge*> edges(3);
    int count = 0;
    ASSERT_TRUE(axis.GetChainAlongEdge(circle, edges.data(), count, true));
    // b is at the vertex too, but one edge is not enough: on through c to d
    ASSERT_EQ(count, 3);
    EXPECT_EQ(edges[0]->GetOtherNode(NodeOn(axis, a))->Triangle(), b);
    EXPECT_EQ(edges[2]->GetOtherNode(NodeOn(axis, c))->Triangle(), d);
}

TEST(MaxMedialAxis, LengthsAndPrimaryLength) {
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    // one edge between two T nodes, each with that one edge
    Graph g;
    dtr_DelTri* a = g.Add(dtr_T_TYPE, 1, 1);
    dtr_DelTri* b = g.Run(a, "NNT", 1, 1, 1, 0);
    max_MedialAxis axis(*sq.face, nullptr, g.tris);
    axis.ComputeMAT();
    ASSERT_EQ(axis.NumMAEdges(), 1);
    const max_MedialAxisEdge* e = axis.GetMAEdge(0);
    // the circumcentres are the middles of the long sides, 1 apart along x
    EXPECT_NEAR(e->GetLength(*sq.face), 3.0, 1e-9);
    EXPECT_NEAR(e->GetLength(), 3.0, 1e-9);
    double length = 0.0;
    ASSERT_TRUE(axis.FindFacePrimaryLength(*sq.face, length));
    const double r = std::sqrt(0.5) / 2.0;  // half the long side of each triangle
    EXPECT_NEAR(a->GetVirtualRadius(), r, 1e-12);
    EXPECT_NEAR(b->GetVirtualRadius(), r, 1e-12);
    EXPECT_NEAR(length, 3.0 + a->GetVirtualRadius() + b->GetVirtualRadius(), 1e-9);
    // node tests
    const max_MedialAxisNode* n = axis.GetMANode(0);
    EXPECT_TRUE(n->IsEndNode());
    EXPECT_EQ(axis.GetMANode(-1), nullptr);
    EXPECT_EQ(axis.GetMANode(2), nullptr);
    EXPECT_EQ(axis.GetMAEdge(1), nullptr);
}

// The subdivider re-types triangles between computations: an FJ junction whose other nodes are
// two I and one T drops the edges at it; an E end adds its circumradius as a T end does.
TEST(MaxMedialAxis, PrimaryLengthWithSubdividerKinds) {
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    Graph g;
    dtr_DelTri* hub = g.Add(dtr_J_TYPE, 0, 0);
    dtr_DelTri* tipA = g.Run(hub, "NINNT", 0, 0, 1, 0);
    dtr_DelTri* tipB = g.Run(hub, "NINNT", 0, 0, -1, 0);
    g.Run(hub, "NNT", 0, 0, 0, 1);
    max_MedialAxis axis(*sq.face, nullptr, g.tris);
    axis.ComputeMAT();
    ASSERT_EQ(axis.NumMAEdges(), 5);
    double length = 0.0;
    EXPECT_FALSE(axis.FindFacePrimaryLength(*sq.face, length));  // a J node
    hub->SetType(dtr_FJ_TYPE);
    tipB->SetType(dtr_E_TYPE);
    double expected = 0.0;
    for (const max_MedialAxisEdge* e : axis.MAEdges()) {
        if (e->StartNode()->Triangle() == hub || e->EndNode()->Triangle() == hub) continue;
        expected += e->GetLength(*sq.face);
    }
    expected += tipA->GetVirtualRadius() + tipB->GetVirtualRadius();
    ASSERT_TRUE(axis.FindFacePrimaryLength(*sq.face, length));
    EXPECT_NEAR(length, expected, 1e-9);
}

TEST(MaxMedialAxis, EndNodes) {
    Graph g;
    dtr_DelTri* t = g.Add(dtr_I_TYPE, 0, 0);
    dtr_DelTri* u = g.Add(dtr_I_TYPE, 1, 0);
    max_MedialAxisNode node(t), other(u);
    const dtr_DelTri* chain[2] = {t, u};
    max_MedialAxisEdge e1(&node, &other, chain, 2), e2(&node, &other, chain, 2);
    node.AttachEdge(&e1);
    EXPECT_TRUE(node.IsEndNode());  // one edge, whatever its kind
    node.AttachEdge(&e2);
    const std::vector<std::pair<dtr_TriType, bool>> kinds = {
        {dtr_I_TYPE, false}, {dtr_J_TYPE, false}, {dtr_C_TYPE, false}, {dtr_T_TYPE, true},  {dtr_N_TYPE, true},
        {dtr_NT_TYPE, true}, {dtr_F_TYPE, true},  {dtr_FJ_TYPE, false}, {dtr_E_TYPE, true}, {dtr_CE_TYPE, false}};
    for (const auto& [kind, end] : kinds) {
        t->SetType(kind);
        EXPECT_EQ(node.IsEndNode(), end) << dtr_TriTypeName(kind);
    }
}

TEST(MaxMedialAxis, WalksRunOnExplicitStacks) {
    // 100 000 I nodes in a row between pass-through triangles, ending at a T: the tracing and a
    // chain walk from one end to the other on a 64 KB stack.
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    Graph g;
    dtr_DelTri* first = g.Add(dtr_I_TYPE, 0, 0);
    dtr_DelTri* last = first;
    for (int i = 0; i < 100000; ++i) last = g.Run(last, i + 1 < 100000 ? "NI" : "NT", 0, 0, 1e-3, 0);
    max_MedialAxis axis(*sq.face, nullptr, g.tris);
    bool found = false;
    int count = 0;
    std::string failure;
    ASSERT_TRUE(OnSmallStack([&] {
        try {
            axis.ComputeMAT();
            std::vector<const max_MedialAxisEdge*> edges(static_cast<std::size_t>(axis.NumMAEdges()));
            axis.SetMAEdgesVisited(false);
            found = axis.GetChainMAEdges(NodeOn(axis, first), dtr_T_TYPE, true, edges.data(), count);
        } catch (const mut_MesException& e) {
            failure = e.Reason().c_str();
        }
    }));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(axis.NumMAEdges(), 100000);
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 100000);
    EXPECT_EQ(axis.NumChainsRadToBranchNodes(NodeOn(axis, first)), 0);
}

// --- the display object ------------------------------------------------------------------------

TEST(MaxMedialAxisPDO, RecordedScenes) {
    SquareFace sq;
    ASSERT_NE(sq.face, nullptr);
    const g3d_Color edgeColour(0.33f, 0.33f, 0.1f, 1.0f), nodeColour(0.8f, 0.8f, 0.4f, 1.0f);
    {   // nodes of every kind: I 5, J 4, C 8, T 10, any other the kind before
        Graph g;
        dtr_DelTri* j = g.Add(dtr_J_TYPE, 0, 0);
        dtr_DelTri* i = g.Run(j, "NI", 0, 0, 1, 0);
        dtr_DelTri* t = g.Run(i, "T", 2, 0, 1, 0);
        dtr_DelTri* c = g.Run(j, "NNC", 0, 0, 0, 1);
        dtr_DelTri* f = g.Run(j, "NI", 0, 0, -1, 0);
        max_MedialAxis axis(*sq.face, nullptr, g.tris);
        axis.ComputeMAT();
        f->SetType(dtr_F_TYPE);  // as the subdivider re-types triangles between computations
        gdr_Renderer r;
        max_MedialAxisPDO(axis).Draw(r);
        ASSERT_EQ(r.ColorsSet().size(), 2u);
        EXPECT_EQ(r.ColorsSet()[0], edgeColour);
        EXPECT_EQ(r.ColorsSet()[1], nodeColour);
        EXPECT_EQ(r.MarkerScalesSet(), std::vector<float>{2.0f});
        ASSERT_EQ(r.Batches().size(), static_cast<std::size_t>(axis.NumMAEdges()));
        for (int k = 0; k < axis.NumMAEdges(); ++k) {
            const gdr_Batch& b = r.Batches()[static_cast<std::size_t>(k)];
            const max_MedialAxisEdge* e = axis.GetMAEdge(k);
            EXPECT_EQ(b.primitive, 3);
            EXPECT_TRUE(b.ended);
            EXPECT_EQ(b.endValue, 0);
            EXPECT_EQ(b.color, edgeColour);
            ASSERT_EQ(b.vertices.size(), static_cast<std::size_t>(e->NumTriangles()));
            for (int m = 0; m < e->NumTriangles(); ++m) {
                const gsl_Point& uv = const_cast<dtr_DelTri*>(e->GetTriangle(m))->CCentre(sq.face);
                gsl_Point p;
                sq.face->EvaluatePositionAtUV(p, uv.X(), uv.Y());
                EXPECT_FLOAT_EQ(b.vertices[static_cast<std::size_t>(m)].X(), static_cast<float>(p.X()));
                EXPECT_FLOAT_EQ(b.vertices[static_cast<std::size_t>(m)].Y(), static_cast<float>(p.Y()));
                EXPECT_FLOAT_EQ(b.vertices[static_cast<std::size_t>(m)].W(), 1.0f);
            }
        }
        ASSERT_EQ(r.Markers().size(), static_cast<std::size_t>(axis.NumMANodes()));
        int previous = 0;
        for (int k = 0; k < axis.NumMANodes(); ++k) {
            const gdr_Marker& m = r.Markers()[static_cast<std::size_t>(k)];
            const dtr_DelTri* tri = axis.GetMANode(k)->Triangle();
            const int expected = tri == j ? 4 : tri == c ? 8 : tri == t ? 10 : tri == i ? 5 : previous;
            EXPECT_EQ(m.marker.Kind(), expected) << "node " << k;
            EXPECT_EQ(m.size, 9);
            EXPECT_EQ(m.scale, 2.0f);
            EXPECT_EQ(m.color, nodeColour);
            previous = m.marker.Kind();
        }
        const std::string svg = gdr_SvgWriter().ToSvg(r);
        EXPECT_NE(svg.find("class=\"marker-4\""), std::string::npos);
        EXPECT_NE(svg.find("<line"), std::string::npos);
    }
    {   // an axis without nodes: the two colours and the marker scale, nothing else
        Graph g;
        g.Add(dtr_I_TYPE, 0, 0);
        max_MedialAxis axis(*sq.face, nullptr, g.tris);
        axis.ComputeMAT();
        ASSERT_EQ(axis.NumMANodes(), 0);
        gdr_Renderer r;
        max_MedialAxisPDO(axis).Draw(r);
        EXPECT_EQ(r.ColorsSet().size(), 2u);
        EXPECT_EQ(r.MarkerScalesSet().size(), 1u);
        EXPECT_TRUE(r.Batches().empty());
        EXPECT_TRUE(r.Markers().empty());
    }
    {   // a ring axis: one polyline back to its first circumcentre, markers of the default kind
        RingAxis ring;
        ASSERT_TRUE(ring.axis);
        const auto& domain = ring.domain;
        gdr_Renderer r;
        max_MedialAxisPDO(*ring.axis).Draw(r);
        ASSERT_EQ(r.Batches().size(), 1u);
        const auto& v = r.Batches()[0].vertices;
        ASSERT_EQ(v.size(), domain.size() + 1);
        EXPECT_EQ(v.front(), v.back());
        for (const g3d_Point& p : v) EXPECT_NEAR(std::hypot(p.X(), p.Y()), 4.5, 0.5);
        ASSERT_EQ(r.Markers().size(), 2u);
        EXPECT_EQ(r.Markers()[0].marker.Kind(), 0);
    }
}

}  // namespace CAE_TEST_FILE
