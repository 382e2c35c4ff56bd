// The model's small parts: the transient attribute chain, the index-change maps and the value
// conversions of the flat interface.
#include <gtest/gtest.h>

#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "att/impl/att_Attrib.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_IdChangeMaps.h"

namespace CAE_TEST_FILE {

namespace {

// File-scope count, because a destructor has no other way to report to the test. It keeps adding
// up across deletions, so the test sets it back to 0 before the part it measures.
int g_deleted = 0;

struct CountingAttrib : att_Attrib {
    using att_Attrib::att_Attrib;
    ~CountingAttrib() override { ++g_deleted; }
    void OfferToDerived(gml_GeometricComponent*) override {}
};

TEST(GmlParts, AttributesUnlinkFromTheirNeighboursAndTheModelDeletesItsChain) {
    auto* a = new CountingAttrib(nullptr, 1);
    auto* b = new CountingAttrib(nullptr, 6);
    auto* c = new CountingAttrib(nullptr, 8);
    a->SetNext(b);
    b->SetPrevious(a);
    b->SetNext(c);
    c->SetPrevious(b);
    // Deleting the middle node must join its neighbours in both directions, or a and c would keep
    // pointers to freed memory.
    delete b;
    EXPECT_EQ(a->Next(), c);
    EXPECT_EQ(c->Previous(), a);
    EXPECT_EQ(a->Type(), 1);

    // The deletion of b has already counted once. Without the reset the total below would be 3
    // instead of 2.
    g_deleted = 0;
    gml_GeometricModel model;   // an empty body, no components
    // Only the head is handed over, so c is reached through the link repaired above. The model
    // deletes both, so the test must not.
    model.SetAttribHook(a);
    model.CleanTransientAttribs();
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(model.GetAttrib(), nullptr);
    EXPECT_EQ(model.GetTheory().GetSpace(), 2003);
    EXPECT_EQ(model.GetTheory().GetAnalysis(), 4000);
    EXPECT_EQ(model.GetTheory().GetType(), 133);
    EXPECT_FALSE(model.GetTheory().GetFlag());
    EXPECT_EQ(model.GetFace(1), nullptr);
    EXPECT_EQ(model.NumberOfEdges(), 0);
    EXPECT_EQ(model.EdgeToCoedge(1), 0);
    EXPECT_EQ(model.CoedgeToEdge(1), 0);
}

TEST(GmlParts, IdChangeMapsKeepEachKindApart) {
    gml_IdChangeMaps maps;
    EXPECT_TRUE(maps.IsEmpty());
    maps.AddRenumbered(FACE_TYPE, 4, 3);
    maps.AddNew(FACE_TYPE, 7);
    maps.AddRemoved(FACE_TYPE, 2);
    maps.AddNew(static_cast<gml_CompType>(99), 5);   // unknown kinds count as vertices
    EXPECT_EQ(maps.NewIndex(FACE_TYPE, 4), 3);
    // A removed index maps to -1, while an index with no entry maps to itself. The CELL_TYPE
    // lookup of 4 stays 4 although face 4 became 3.
    EXPECT_EQ(maps.NewIndex(FACE_TYPE, 2), -1);
    EXPECT_EQ(maps.NewIndex(FACE_TYPE, 1), 1);
    EXPECT_EQ(maps.NewIndex(CELL_TYPE, 4), 4);
    EXPECT_EQ(maps.Of(VERTEX_TYPE).added, std::vector<int>{5});
    EXPECT_TRUE(maps.Of(COEDGE_TYPE).added.empty());
    gml_IdChangeMaps copy;
    copy = maps;
    EXPECT_EQ(copy, maps);
    // Clearing the source shows that the assigned copy holds its own entries.
    maps.Clear();
    EXPECT_TRUE(maps.IsEmpty());
    EXPECT_FALSE(copy.IsEmpty());
}

TEST(GmlParts, ValueConversionsRoundTrip) {
    const gsl_BBox box(gsl_Point(-1, 2, -3), gsl_Point(4, 5, 6));
    const cax_BBox c = GslToCax(box);
    EXPECT_EQ(c.minX, -1);
    EXPECT_EQ(c.maxZ, 6);
    EXPECT_EQ(CaxToGsl(c).Max().Y(), 5);
    EXPECT_TRUE(CaxToGsl(GslToCax(gsl_BBox())).IsEmpty());

    // Rotating about a point off the origin and adding a translation fills the fourth column, so a
    // transposed or dropped part would break the exact comparison.
    const gsl_Matrix m = gsl_Matrix::Rotation(gsl_Point(1, 0, 0), gsl_Vector(0, 0, 1), 0.5) *
                         gsl_Matrix::Translation(gsl_Vector(1, 2, 3));
    const cax_Transform t = GslToCax(m);
    EXPECT_EQ(t.m[0][3], m(0, 3));
    EXPECT_TRUE(CaxToGsl(t) == m);
    const cax_Vector v = GslToCax(gsl_Vector(3, 0, 4));
    EXPECT_EQ(v.x, 3);   // the stored components, not the direction cosines
    EXPECT_EQ(v.z, 4);
    EXPECT_NEAR(CaxToGsl(v).Length(), 5, 1e-12);
}

}  // namespace

}  // namespace CAE_TEST_FILE
