/*
 * Checks points, lines and planes that refer to a node, element edge or element face of a mesh
 * through a hit record. The tests build small meshes in memory, make a reference from a record, a
 * mesh and a transform, and compare its geometry with coordinates worked out by hand. The
 * regeneration tests put a mesh and a transform in the fixture's feature list, change one of them
 * and call Regenerate, so that the reference reads the list again. The storage tests write
 * references to a database file and load them back, once after rewriting a record in an older
 * form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_AssertException.h"
#include "mes/impl/mes_MeshRef.h"
#include "mes_TestSupport.h"

namespace CAE_TEST_FILE {

namespace {

constexpr int kNode = 1000, kEdge = 1001, kFace = 1002;

// Two unit hexahedra side by side along x: element 0 over x 0..1, element 1 over x 1..2.
// Nodes 0-7 are the first cube's corners (tst_UnitCube), 8-11 the second cube's corners at x = 2:
// 8 (2,0,0), 9 (2,1,0), 10 (2,0,1), 11 (2,1,1).
std::vector<float> TwoCubeNodes() {
    // The second cube adds only four nodes, because its corners at x = 1 are nodes 1, 2, 5 and 6
    // of the first; the mesh has 12 nodes in all.
    std::vector<float> p = tst_UnitCube();
    p.insert(p.end(), {2, 0, 0, 2, 1, 0, 2, 0, 1, 2, 1, 1});
    return p;
}
std::unique_ptr<gme_Mesh> TwoCubes() {
    // One class holds both cubes, eight entries for each element. Element 1 lists its corners in
    // the same order as element 0: 1, 8, 9, 2 at z = 0, then 5, 10, 11, 6 at z = 1.
    return tst_GmeMesh(TwoCubeNodes(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7, 1, 8, 9, 2, 5, 10, 11, 6}}});
}
std::unique_ptr<gme_Mesh> Labelled(std::vector<float> nodes, std::vector<int> labels) {
    auto mesh = tst_GmeMesh(nodes, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    // Labels go by position: labels[i] belongs to the node whose coordinates start at nodes[3 *
    // i], so a test that reorders one vector must reorder the other.
    mesh->GetNodeDataToModify().SetUserNodeLabels(labels.data(), static_cast<unsigned>(labels.size()));
    return mesh;
}

// A quarter turn about the z axis through (5, 0, 0): (x, y, z) -> (5 - y, x - 5, z).
gsl_Matrix QuarterTurn() { return gsl_Matrix::Rotation(gsl_Point(5, 0, 0), gsl_Vector(0, 0, 1), std::numbers::pi / 2); }

void ExpectPoint(const gsl_Point& p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p.X(), x, 1e-9) << what;
    EXPECT_NEAR(p.Y(), y, 1e-9) << what;
    EXPECT_NEAR(p.Z(), z, 1e-9) << what;
}
// Normalizes a copy, so the length of the direction does not matter. The ASSERT stops at a zero
// vector, but it leaves only this helper; the calling test goes on.
void ExpectDirection(const gsl_Vector& v, double x, double y, double z, const std::string& what) {
    gsl_Vector unit = v;
    ASSERT_TRUE(unit.Normalize()) << what;
    EXPECT_NEAR(unit.GetX(), x, 1e-9) << what;
    EXPECT_NEAR(unit.GetY(), y, 1e-9) << what;
    EXPECT_NEAR(unit.GetZ(), z, 1e-9) << what;
}

// Googletest builds a new fixture for each test, so a mesh or transform put in the list by one
// test is not seen by the next.
class MesMeshRef : public MesTest {
protected:
    // Gives the list's instance a mesh (the list owns it) and a transform.
    const bme_Mesh* Put(unsigned id, std::unique_ptr<gme_Mesh> mesh, const gsl_Matrix& transform = gsl_Matrix()) {
        // release() hands the mesh to the list, so callers must not delete the pointer they get
        // back. The transform is written on each call: leaving it out puts the instance back at
        // the identity.
        m_List.SetMesh(id, mesh.release());
        m_List.EvaluatedRep().SetTransform(id, transform);
        return m_List.ConstGetMesh(id);
    }

    ftr_FeatureList m_List;
};

TEST_F(MesMeshRef, PointAtANode) {
    // label is -1 where the point should follow its index instead of a label, and evaluated tells
    // whether the node was found in the mesh.
    struct Row {
        const char* name;
        unsigned instance, node;
        bool useLabels, labelledMesh;
        bool evaluated;
        std::vector<unsigned> parents;
        int label;
    };
    // The mesh has nodes 0 to 11, so index 12 is the first one outside it: that point can still be
    // built, but has no position. Asking for labels on a mesh that has none gives a point without
    // a label.
    const Row rows[] = {
        {"the part itself has no parent", 1000, 6, false, false, true, {}, -1},
        {"instance 0 is the part too", 0, 6, false, false, true, {}, -1},
        {"another instance is the parent", 7, 6, false, false, true, {7}, -1},
        {"labels asked of a mesh without labels", 7, 6, true, false, true, {7}, -1},
        {"labels of a labelled mesh", 1000, 6, true, true, true, {}, 107},
        {"a node index equal to the node count", 1000, 12, false, false, false, {}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<gme_Mesh> mesh = TwoCubes();
        if (r.labelledMesh) {
            std::vector<int> labels;
            // Node i gets label 101 + i, so node 6 carries 107.
            for (int i = 0; i < 12; ++i) labels.push_back(101 + i);
            mesh->GetNodeDataToModify().SetUserNodeLabels(labels.data(), 12);
        }
        const mes_Dot dot(bmg_HitRecord(kNode, r.instance, r.node), *mesh, QuarterTurn(), r.useLabels);
        EXPECT_EQ(dot.GetMethod(), 10);
        EXPECT_EQ(dot.OwnerId(), r.instance);
        EXPECT_EQ(dot.GetEntityId(), r.node);
        EXPECT_EQ(dot.UsesLabel(), r.label != -1);
        EXPECT_EQ(dot.GetNodeLabel(), r.label);
        EXPECT_EQ(dot.Evaluated(), r.evaluated);
        // The loop below uses the size of r.parents to index the point's parents, so a wrong count
        // must end the test here.
        ASSERT_EQ(dot.NumParentIds(), static_cast<int>(r.parents.size()));
        for (std::size_t i = 0; i < r.parents.size(); ++i) EXPECT_EQ(dot.GetParentId(static_cast<int>(i)), r.parents[i]);
        // The count is one past the last valid index, so for a point without parents even index 0
        // must raise.
        EXPECT_THROW(dot.GetParentId(dot.NumParentIds()), nex_AssertException);
        // (1, 1, 1) turns into (5 - 1, 1 - 5, 1) = (4, -4, 1).
        if (r.evaluated) ExpectPoint(dot.GetPoint(), 4, -4, 1, "node 6 (1,1,1) turned");
    }
}

TEST_F(MesMeshRef, PointFollowsItsNodeWhenThePartRegenerates) {
    // Labels 101..108 on the cube's nodes in order.
    const std::vector<int> labels = {101, 102, 103, 104, 105, 106, 107, 108};
    Put(1000, Labelled(tst_UnitCube(), labels));
    // Both points start at index 6 and differ only in the last argument: one follows label 107,
    // the other index 6. Renumbering the nodes tells them apart.
    mes_Dot byLabel(bmg_HitRecord(kNode, 1000, 6), *m_List.ConstGetMesh(1000), gsl_Matrix(), true);
    mes_Dot byIndex(bmg_HitRecord(kNode, 1000, 6), *m_List.ConstGetMesh(1000), gsl_Matrix(), false);
    ASSERT_EQ(byLabel.GetNodeLabel(), 107);

    // The same nodes in reverse order, labels kept with them: node 6 is now index 1.
    std::vector<float> reversed;
    std::vector<int> reversedLabels;
    const std::vector<float> cube = tst_UnitCube();
    for (int i = 7; i >= 0; --i) {
        // A node takes three floats, so node i is the range from 3 * i to 3 * i + 3. Walking down
        // from 7 puts node 7 at index 0 and node 6 at index 1.
        reversed.insert(reversed.end(), cube.begin() + 3 * i, cube.begin() + 3 * i + 3);
        reversedLabels.push_back(labels[static_cast<std::size_t>(i)]);
    }
    Put(1000, Labelled(reversed, reversedLabels), gsl_Matrix::Translation(gsl_Vector(0, 0, 10)));
    ASSERT_TRUE(byLabel.Regenerate(&m_List));
    // The label was looked up in the list's new mesh, so the entity id moved from 6 to 1. The new
    // transform lifts (1, 1, 1) to (1, 1, 11).
    EXPECT_EQ(byLabel.GetEntityId(), 1u);
    ExpectPoint(byLabel.GetPoint(), 1, 1, 11, "node labelled 107");
    std::unique_ptr<bmg_HitRecord> hit(byLabel.CreateHitRecord(&m_List));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitKind(), kNode);
    EXPECT_EQ(hit->InstanceId(), 1000u);
    // The record is made from the index found by label, not from the 6 the point was built with.
    EXPECT_EQ(hit->Index(), 1u);
    EXPECT_EQ(hit->Side(), 116);
    // By index: index 6 now holds the node labelled 102, at (1, 0, 0).
    ASSERT_TRUE(byIndex.Regenerate(&m_List));
    ExpectPoint(byIndex.GetPoint(), 1, 0, 10, "index 6");

    // The label is gone: no regeneration, no hit record; the index-following point goes on.
    std::vector<int> other = reversedLabels;
    // reversedLabels starts with 108, 107, so this replaces just the label that byLabel follows.
    other[1] = 999;
    Put(1000, Labelled(reversed, other));
    EXPECT_FALSE(byLabel.Regenerate(&m_List));
    EXPECT_EQ(std::unique_ptr<bmg_HitRecord>(byLabel.CreateHitRecord(&m_List)), nullptr);
    EXPECT_TRUE(byIndex.Regenerate(&m_List));
    // No mesh, or no list.
    m_List.SetMesh(1000, nullptr);
    EXPECT_FALSE(byIndex.Regenerate(&m_List));
    EXPECT_EQ(std::unique_ptr<bmg_HitRecord>(byIndex.CreateHitRecord(&m_List)), nullptr);
    EXPECT_FALSE(byIndex.Regenerate(nullptr));

    // A copy is a point of its own with the same reference.
    std::unique_ptr<gsl_Dot> copy(byLabel.Copy());
    EXPECT_EQ(copy->DynTypeId(), mes_Dot::TypeId());
    // The copy is taken after byLabel failed to regenerate, which shows that a failure does not
    // lose the label.
    EXPECT_EQ(copy->GetNodeLabel(), 107);
}

TEST_F(MesMeshRef, LinesAndPlanesOfElementEdgesAndFaces) {
    // plane chooses between mes_Plane and mes_StLine. point and direction are read only where
    // defined is true.
    struct Row {
        const char* name;
        bool plane;
        int kind;
        unsigned instance, index;
        bool flip, defined;
        double point[3], direction[3];
    };
    // A face code is 8 * element + face and an edge code 32 * element + 4 * face + edge. Face 3 of
    // element 1 is 11, and edge 1 of that face is 32 + 12 + 1 = 45. Code 15 names an existing
    // element but face 7, where a hexahedron has faces 0 to 5.
    const Row rows[] = {
        // Face 3 of element 1 is x = 2 (nodes 8, 9, 11, 10), normal +x; turned: point (5,-3,0), normal +y.
        {"face 3 of element 1", true, kFace, 1000, 8 * 1 + 3, false, true, {5, -3, 0}, {0, 1, 0}},
        {"flipped face", true, kFace, 7, 8 * 1 + 3, true, true, {5, -3, 0}, {0, -1, 0}},
        {"bottom face of element 0", true, kFace, 0, 8 * 0 + 0, false, true, {5, -5, 0}, {0, 0, -1}},
        {"a plane from an edge hit", true, kEdge, 1000, 8 * 1 + 3, false, false, {}, {}},
        {"a face of a missing element", true, kFace, 1000, 8 * 5 + 3, false, false, {}, {}},
        {"a face the element does not have", true, kFace, 1000, 8 * 1 + 7, false, false, {}, {}},
        // Edge 1 of face 3 of element 1 runs from node 9 (2,1,0) to node 11 (2,1,1).
        {"edge of element 1", false, kEdge, 1000, 32 * 1 + 4 * 3 + 1, false, true, {4, -3, 0}, {0, 0, 1}},
        {"flipped edge", false, kEdge, 1000, 32 * 1 + 4 * 3 + 1, true, true, {4, -3, 0}, {0, 0, -1}},
        // Edge 0 of face 0 of element 0 runs from node 0 to node 3 (0,1,0): turned, -x.
        {"edge of element 0", false, kEdge, 7, 0, false, true, {5, -5, 0}, {-1, 0, 0}},
        {"a line from a face hit", false, kFace, 1000, 0, false, false, {}, {}},
        {"an edge of a missing element", false, kEdge, 1000, 32 * 2, false, false, {}, {}},
    };
    std::unique_ptr<gme_Mesh> mesh = TwoCubes();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const bmg_HitRecord hit(r.kind, r.instance, r.index);
        std::unique_ptr<mes_Plane> plane;
        std::unique_ptr<mes_StLine> line;
        // Points to whichever object the row makes, so that the common checks are written once. It
        // owns nothing and relies on plane and line living to the end of the loop body.
        const gsl_OrientedRef* ref = nullptr;
        unsigned owner = 0;
        std::unique_ptr<bmg_HitRecord> back;
        if (r.plane) {
            plane = std::make_unique<mes_Plane>(hit, *mesh, QuarterTurn(), r.flip);
            ref = plane.get();
            owner = plane->OwnerFeatID();
            EXPECT_EQ(plane->GetMethod(), 3);
            EXPECT_EQ(plane->GetInstanceId(), r.instance);
            // The reference hands back the record it was built from and needs no list for it.
            // Undefined rows must return it too.
            back.reset(plane->CreateHitRecord(nullptr));
        } else {
            line = std::make_unique<mes_StLine>(hit, *mesh, QuarterTurn(), r.flip);
            ref = line.get();
            owner = line->OwnerFeatID();
            EXPECT_EQ(line->GetMethod(), 4);
            EXPECT_EQ(line->GetInstanceId(), r.instance);
            back.reset(line->CreateHitRecord(nullptr));
        }
        // Instances 1000 and 0 both mean the part itself, which is feature 1; any other instance
        // is its own owner, so 7 gives 7.
        EXPECT_EQ(owner, r.instance == 1000 || r.instance == 0 ? 1u : r.instance);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, hit);
        EXPECT_EQ(ref->IsFlipped(), r.flip);
        EXPECT_EQ(ref->IsDefined(), r.defined);
        if (!r.defined) continue;
        ExpectPoint(ref->PointOn(), r.point[0], r.point[1], r.point[2], "point");
        ExpectDirection(ref->Direction(), r.direction[0], r.direction[1], r.direction[2], "direction");
    }
}

TEST_F(MesMeshRef, LinesAndPlanesRegenerate) {
    Put(7, TwoCubes());
    mes_Plane plane(bmg_HitRecord(kFace, 7, 8 * 1 + 3), *m_List.ConstGetMesh(7), gsl_Matrix(), false);
    mes_StLine line(bmg_HitRecord(kEdge, 7, 32 * 1 + 4 * 3 + 1), *m_List.ConstGetMesh(7), gsl_Matrix(), false);
    // The part moves up by 10.
    m_List.EvaluatedRep().SetTransform(7, gsl_Matrix::Translation(gsl_Vector(0, 0, 10)));
    // Only the transform changed. The plane starts at node 8, (2, 0, 0), and the line at node 9,
    // (2, 1, 0), and both must follow the list's transform to z = 10.
    ASSERT_TRUE(plane.Regenerate(&m_List));
    ASSERT_TRUE(line.Regenerate(&m_List));
    ExpectPoint(plane.PointOn(), 2, 0, 10, "plane point");
    ExpectPoint(line.PointOn(), 2, 1, 10, "line point");
    EXPECT_TRUE(plane.IsDefined());
    // A mesh without element 1: regenerated, but undefined.
    Put(7, tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}}));
    // For lines and planes the result tells whether there was a mesh to read, and IsDefined
    // whether the face or edge was found in it. A point differs: it fails to regenerate when its
    // label is gone.
    EXPECT_TRUE(plane.Regenerate(&m_List));
    EXPECT_TRUE(line.Regenerate(&m_List));
    EXPECT_FALSE(plane.IsDefined());
    EXPECT_FALSE(line.IsDefined());
    // No mesh: not regenerated.
    m_List.SetMesh(7, nullptr);
    EXPECT_FALSE(plane.Regenerate(&m_List));
    EXPECT_FALSE(line.Regenerate(&m_List));
}

TEST_F(MesMeshRef, StoredAndReadBack) {
    std::unique_ptr<gme_Mesh> mesh = TwoCubes();
    std::vector<int> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(50 + i);
    mesh->GetNodeDataToModify().SetUserNodeLabels(labels.data(), 12);
    // The three references differ in instance, flip and kind, so a lost or swapped field shows up
    // after loading. Node 6 has label 50 + 6 = 56.
    const mes_Dot dot(bmg_HitRecord(kNode, 7, 6), *mesh, QuarterTurn(), true);
    const mes_StLine line(bmg_HitRecord(kEdge, 9, 32 * 1 + 4 * 3 + 1), *mesh, QuarterTurn(), true);
    const mes_Plane plane(bmg_HitRecord(kFace, 1000, 8 * 1 + 3), *mesh, QuarterTurn(), false);
    const std::string path = TempPath("refs");
    // Each entry pairs a root name with a callback that writes the object. The lambdas capture by
    // reference, so the objects must live until Save has run them.
    bas_Mdb::Create(path)->Save({{"dot", [&](const cls_WriteVisitor& v) { dot.DBWrite(v); }},
                                 {"line", [&](const cls_WriteVisitor& v) { line.DBWrite(v); }},
                                 {"plane", [&](const cls_WriteVisitor& v) { plane.DBWrite(v); }}});
    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<mes_Dot> dotBack(mdb->LoadRoot<mes_Dot>("dot"));
    std::unique_ptr<mes_StLine> lineBack(mdb->LoadRoot<mes_StLine>("line"));
    std::unique_ptr<mes_Plane> planeBack(mdb->LoadRoot<mes_Plane>("plane"));
    ASSERT_NE(dotBack, nullptr);
    ASSERT_NE(lineBack, nullptr);
    ASSERT_NE(planeBack, nullptr);

    EXPECT_EQ(dotBack->GetMethod(), 10);
    EXPECT_EQ(dotBack->OwnerId(), 7u);
    EXPECT_EQ(dotBack->GetEntityId(), 6u);
    EXPECT_TRUE(dotBack->UsesLabel());
    EXPECT_EQ(dotBack->GetNodeLabel(), 56);
    ASSERT_EQ(dotBack->NumParentIds(), 1);
    EXPECT_EQ(dotBack->GetParentId(0), 7u);
    ExpectPoint(dotBack->GetPoint(), 4, -4, 1, "point");

    // Lets one loop check the line and the plane. The members refer to objects declared outside
    // the loop, which outlive it.
    struct Expect {
        const bmg_HitRecord* stored;
        const bmg_HitRecord& original;
        const gsl_OrientedRef* back;
        const gsl_OrientedRef& before;
        int kind;
    };
    for (const Expect& e : {Expect{&lineBack->HitRecord(), line.HitRecord(), lineBack.get(), line, kEdge},
                            Expect{&planeBack->HitRecord(), plane.HitRecord(), planeBack.get(), plane, kFace}}) {
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(e.stored->HitKind(), e.kind);
        EXPECT_EQ(e.stored->Side(), 116);
        EXPECT_EQ(e.stored->InstanceId(), e.original.InstanceId());
        EXPECT_EQ(e.stored->Index(), e.original.Index());
        EXPECT_EQ(e.back->IsDefined(), e.before.IsDefined());
        EXPECT_EQ(e.back->IsFlipped(), e.before.IsFlipped());
        EXPECT_EQ(e.back->GetMethod(), e.before.GetMethod());
        ExpectPoint(e.back->PointOn(), e.before.PointOn().X(), e.before.PointOn().Y(), e.before.PointOn().Z(), "point");
        // ExpectDirection normalizes only the vector under test, so the expected one must already
        // have unit length.
        const gsl_Vector d = e.before.Direction().NormalizedCopy();
        ExpectDirection(e.back->Direction(), d.GetX(), d.GetY(), d.GetZ(), "direction");
    }
    EXPECT_EQ(lineBack->OwnerFeatID(), 9u);
    EXPECT_EQ(planeBack->OwnerFeatID(), 1u);
}

TEST_F(MesMeshRef, Version800PointReadsWithoutLabels) {
    std::unique_ptr<gme_Mesh> mesh = TwoCubes();
    std::vector<int> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(50 + i);
    mesh->GetNodeDataToModify().SetUserNodeLabels(labels.data(), 12);
    // The point is written with a label on purpose; otherwise the loaded point would have none
    // even if the fields had not been removed.
    const mes_Dot dot(bmg_HitRecord(kNode, 7, 6), *mesh, gsl_Matrix(), true);
    const std::string path = TempPath("dot800");
    bas_Mdb::Create(path)->Save("dot", dot);
    {
        // The stored point as version 800 wrote it: parent ids only.
        auto mdb = bas_Mdb::Open(path);
        dbm_RecordStore& store = mdb->Store();
        std::uint64_t uid = 0;
        for (const auto& root : store.Roots())
            if (root.name == "dot") uid = root.uid;
        // uid is still 0 when no root named dot was seen, and then there is no record to fetch.
        ASSERT_NE(uid, 0u);
        // This is a copy of the stored record; the file changes only when it is put back below.
        cls_Record record = *store.Fetch(uid);
        ASSERT_EQ(record.typeId, mes_Dot::TypeId());
        // Erase tells whether the field was there, so a renamed field fails here instead of
        // staying in the record unnoticed.
        ASSERT_TRUE(record.Erase("_use_label"));
        ASSERT_TRUE(record.Erase("_node_label"));
        // The record goes back under the same uid, so the root still leads to it, but it is now
        // marked as version 800.
        store.WriteTransaction([&] { store.PutEncoded(uid, record.typeId, 800, record.Encode()); });
    }
    std::unique_ptr<mes_Dot> back(bas_Mdb::Open(path)->LoadRoot<mes_Dot>("dot"));
    ASSERT_NE(back, nullptr);
    // Absent label fields read as no label and -1, while the parent and the node index survive.
    EXPECT_FALSE(back->UsesLabel());
    EXPECT_EQ(back->GetNodeLabel(), -1);
    ASSERT_EQ(back->NumParentIds(), 1);
    EXPECT_EQ(back->GetParentId(0), 7u);
    EXPECT_EQ(back->GetEntityId(), 6u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
