// Geometry picks of the viewer turned into components of the part's model through the evaluated
// representation: every kind of geometry hit, and what makes the conversion report a failure.
#include <gtest/gtest.h>

#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

// Stores one block under instance 4 of an otherwise empty feature list, so that instance 4
// resolves to a model and other ids do not. m_Model only observes the block, which the evaluated
// geometry holds.
class BrpUtils : public ::testing::Test {
protected:
    void SetUp() override {
        // The kernel has to run before a body can be built.
        vtp_fixtures::Start();
        std::unique_ptr<gml_GeometricModel> block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(block);
        // Taken before release() empties the unique_ptr in the next statement, which hands the
        // model to the evaluated geometry.
        m_Model = block.get();
        m_Features.GetEvaluatedRep().SetGeom(4, new brp_EvaluatedGeom(4, block.release()));
    }
    // Takes the record kind as an int, so that a case table can pass it, and sets one bit for each
    // id. The hit is allocated here and handed to a set by the caller.
    static gdy_CompositeHit* Hit(int recordKind, gdy_CompHitType code, unsigned instance, std::initializer_list<int> ids) {
        auto* hit = new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(recordKind), code, gdy_SURF_NONE, instance);
        for (int id : ids) hit->AddHit(id);
        return hit;
    }

    ftr_FeatureList m_Features;
    const gml_GeometricModel* m_Model = nullptr;
};

TEST_F(BrpUtils, GeometryHitsBecomeInstanceComponents) {
    // The edge number is derived from a coedge of the model, so no particular edge numbering is
    // assumed.
    const int edge = m_Model->CoedgeToEdge(3);
    ASSERT_GT(edge, 0);
    gdy_CompositeHitSet hits;
    hits.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, 4, {2, 5}));
    hits.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_CELLS, 4, {1}));
    hits.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_VERTICES, 4, {8}));
    hits.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_EDGES, 4, {edge}));
    cow_List<gml_InstanceGC> out;
    out.Append(gml_InstanceGC(nullptr, 9));  // the list is extended, not replaced
    EXPECT_TRUE(brp_ConvertCompHitSetToGml(&hits, m_Features.ConstEvaluatedRep(), out));
    // The prior entry, two faces, one cell, one vertex and one edge make 6, in the order in which
    // the hits were added.
    ASSERT_EQ(out.Size(), 6);
    EXPECT_EQ(out[1], gml_InstanceGC(m_Model->GetFace(2), 4));
    EXPECT_EQ(out[2], gml_InstanceGC(m_Model->GetFace(5), 4));
    EXPECT_EQ(out[3], gml_InstanceGC(m_Model->GetCell(1), 4));
    EXPECT_EQ(out[4], gml_InstanceGC(m_Model->GetVertex(8), 4));
    // An edge becomes the coedge that EdgeToCoedge picks, which need not be coedge 3; the next
    // check confirms that it still lies on the same edge.
    EXPECT_EQ(out[5].Component(), m_Model->GetCoedge(m_Model->EdgeToCoedge(static_cast<unsigned>(edge))));
    EXPECT_EQ(m_Model->CoedgeToEdge(static_cast<unsigned>(out[5].Component()->GetGCIndex())), edge);

    cow_List<gml_InstanceGC> none;
    // A null set and an empty one both count as success and add nothing.
    EXPECT_TRUE(brp_ConvertCompHitSetToGml(nullptr, m_Features.ConstEvaluatedRep(), none));
    gdy_CompositeHitSet empty;
    EXPECT_TRUE(brp_ConvertCompHitSetToGml(&empty, m_Features.ConstEvaluatedRep(), none));
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(BrpUtils, UnconvertibleHitsFailWhileTheOthersAreAppended) {
    struct Case {
        const char* name;
        int recordKind;
        gdy_CompHitType code;
        unsigned instance;
        int id;
    };
    // Each case fails for a different reason: index 7 is one past the six faces, instance 5 has no
    // model, and the last two carry a kind or code that names no geometry component.
    const Case cases[] = {
        {"a face index past the model", gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, 4, 7},
        {"an instance without geometry", gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, 5, 1},
        {"a mesh element hit", gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, 4, 1},
        {"a node code under the geometry kind", gdy_HITREC_GEOMETRY, gdy_COMPHIT_NODES, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gdy_CompositeHitSet hits;
        // The bad hit goes in first, so finding face 1 in the result shows that the conversion
        // carries on after a failure.
        hits.AddHit(Hit(c.recordKind, c.code, c.instance, {c.id}));
        hits.AddHit(Hit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, 4, {1}));
        cow_List<gml_InstanceGC> out;
        // False does not mean that out is unchanged: the convertible hits have been appended, and
        // a caller that needs all or nothing must discard the list itself.
        EXPECT_FALSE(brp_ConvertCompHitSetToGml(&hits, m_Features.ConstEvaluatedRep(), out));
        ASSERT_EQ(out.Size(), 1);
        EXPECT_EQ(out[0].Component(), m_Model->GetFace(1));
    }
    // A null representation gives a null model, so the caller has to check the result.
    EXPECT_EQ(brp_ConstGetGM(nullptr, 4), nullptr);
    EXPECT_EQ(brp_ConstGetGM(&m_Features.ConstEvaluatedRep(), 4), m_Model);
}

}  // namespace

}  // namespace CAE_TEST_FILE
