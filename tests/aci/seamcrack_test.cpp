// Seam-crack and element-sense properties (flat interface, copies, splits, records) and the
// valid-mesh mark (what owner changes do to it; its records).

#include <gtest/gtest.h>

#include <string>

#include "aci/impl/aci_ElemGeomSenseProp.h"
#include "aci/impl/aci_SeamCrackProp.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_caxSeamCrack.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/text_match.h"
#include "aci/impl/aci_BoolMark.h"
#include "attrib_flat_test_util.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_flat_test;

namespace {

// Supplies a cuboid, two adjacent faces and the list of its edges. The tests hang properties and
// marks on these entities with plain new and find them again through the entity, so they keep no
// list of what they made; a mark that has to go before the test ends is removed with lose.
class MeshMarks : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
        attrib_test::AdjacentFaces(body_, f0_, f1_);
        edges_ = attrib_test::Edges(body_);
    }
    EDGE* Edge(int i) { return static_cast<EDGE*>(edges_[i]); }
    BODY* body_ = nullptr;
    FACE* f0_ = nullptr;
    FACE* f1_ = nullptr;
    ENTITY_LIST edges_;
};

// Runs the flat creation call with the settings shared by these tests and returns its status
// unchanged. The ids are taken by value because the array struct needs a writable pointer, which
// stays valid for the whole call. The address of the local flag is passed for the same reason.
int CreateSeamCrack(ENTITY* e, int flag, std::vector<int> ids = {7}, int dominance = 0) {
    cax_ENTITY h = CaxEntity(e);
    cax_IntArray a{static_cast<int>(ids.size()), ids.data()};
    const int status = cax_SeamCrackPropFirstCreation(&h, &a, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, dominance, &flag);
    EXPECT_EQ(h.entity, e) << "the handle is written back unchanged";
    return status;
}

TEST_F(MeshMarks, SeamCrackFlagIsTrueOnlyForOne) {
    // The given value also picks the edge, so the three properties sit on edges 1, 2 and 0 and
    // never meet. A flag of 2 is stored as 0, not as true.
    for (const auto& [given, stored] : {std::pair{1, 1}, {2, 0}, {0, 0}}) {
        EDGE* e = Edge(given);
        EXPECT_EQ(CreateSeamCrack(e, given), 0);
        cax_ENTITY h = CaxEntity(e);
        int out = -1;
        // The return value says whether a property exists, and out carries its flag. An edge with
        // flag 0 thus returns 1 with out 0, while the bare edge below returns 0 with out 0.
        EXPECT_EQ(cax_SeamCrackProp_HasSeamCrack(&h, &out), 1);
        EXPECT_EQ(out, stored) << given;
    }
    cax_ENTITY none = CaxEntity(Edge(5));
    int out = -1;
    EXPECT_EQ(cax_SeamCrackProp_HasSeamCrack(&none, &out), 0);
    EXPECT_EQ(out, 0);
}

TEST_F(MeshMarks, ACoedgeStandsForItsEdge) {
    EDGE* e = Edge(0);
    COEDGE* c = e->coedge();
    // The property is asked for on the coedge but lands on its edge. The class's own Find does no
    // such redirection and gives null for the coedge.
    EXPECT_EQ(CreateSeamCrack(c, 1, {3, 4}), 0);
    aci_SeamCrackProp* p = aci_SeamCrackProp::Find(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(aci_SeamCrackProp::Find(c), nullptr);
    EXPECT_EQ(p->GetFeatureIdCount(), 2);
    cax_ENTITY hc = CaxEntity(c), he = CaxEntity(e);
    int out = 0;
    EXPECT_EQ(cax_SeamCrackProp_HasSeamCrack(&hc, &out), 1);
    EXPECT_EQ(out, 1);
    // Deleting through the coedge removes the property from the edge, which the next query asks
    // directly.
    EXPECT_EQ(cax_SeamCrackProp_SeamCrackDelProp(&hc), 1);
    EXPECT_EQ(cax_SeamCrackProp_HasSeamCrack(&he, &out), 0);
    EXPECT_EQ(cax_SeamCrackProp_SeamCrackDelProp(&he), 1) << "nothing to lose is no failure";
}

TEST_F(MeshMarks, DominanceDiscardsTheWeakerProperty) {
    EDGE* e = Edge(0);
    EXPECT_EQ(CreateSeamCrack(e, 1, {7}, 5), 0);
    // The first property has dominance 5 and flag 1, the newcomer 2 and 0. The loser is the new
    // one, reported by status 1, and the flag still being true shows that the stored property was
    // not overwritten.
    EXPECT_EQ(CreateSeamCrack(e, 0, {8}, 2), 1) << "a weaker property of the same kind is discarded";
    EXPECT_EQ(Count<aci_SeamCrackProp>(e), 1);
    EXPECT_TRUE(aci_SeamCrackProp::Find(e)->Flag());
}

TEST_F(MeshMarks, ElementSenseQueriesAndDefault) {
    EDGE* e = Edge(0);
    cax_ENTITY h = CaxEntity(e);
    int out = -1;
    // Unlike the seam-crack query, this one returns 0 both with and without a property, and the
    // answer is in out alone.
    EXPECT_EQ(cax_ElemGeomSenseProp_GCHasElemGeomSenseProp(&h, &out), 0);
    EXPECT_EQ(out, 0);
    // With no property the call returns 1 and still fills in the default, so callers can use out
    // without looking at the status.
    EXPECT_EQ(cax_ElemGeomSenseProp_GetElemGeomSense(&h, &out), 1);
    EXPECT_EQ(out, 1) << "the default sense";
    // Chosen to differ from the default of 1, so that reading 0 later can come only from the
    // stored property.
    int sense = 0;
    std::vector<int> ids = {4};
    cax_IntArray a{1, ids.data()};
    // Creation goes through the coedge and the next query through the edge, so both must lead to
    // the same property.
    cax_ENTITY hc = CaxEntity(e->coedge());
    EXPECT_EQ(cax_ElemGeomSensePropFirstCreation(&hc, &a, SPLIT_COPY, MERGE_EXPAND, PROPERTY_ELEMENT, 0, &sense), 0);
    EXPECT_EQ(cax_ElemGeomSenseProp_GCHasElemGeomSenseProp(&h, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(cax_ElemGeomSenseProp_GetElemGeomSense(&hc, &out), 0);
    EXPECT_EQ(out, 0);
}

TEST_F(MeshMarks, PropertiesFollowCopiesAndSplits) {
    aci_SeamCrackProp* p =
        new aci_SeamCrackProp(f0_, 9, SPLIT_CUSTOM, MERGE_EXPAND, PROPERTY_MESH, 0, cax_SeamCrack(false));
    new aci_ElemGeomSenseProp(f0_, 9, SPLIT_COPY, MERGE_EXPAND, PROPERTY_ELEMENT, 0, cax_ElemGeomSense(false));
    // CopyOnto replaces the target's own property of the class.
    new aci_SeamCrackProp(f1_, 1, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 0, cax_SeamCrack(true));
    p->CopyOnto(f1_);
    ASSERT_EQ(Count<aci_SeamCrackProp>(f1_), 1);
    EXPECT_FALSE(aci_SeamCrackProp::Find(f1_)->Flag());
    EXPECT_EQ(aci_SeamCrackProp::Find(f1_)->GetFeatureId(0), 9);

    // A split under SPLIT_CUSTOM keeps the property on both pieces.
    ENTITY_LIST faces = attrib_test::Faces(body_);
    FACE* third = static_cast<FACE*>(faces[faces.lookup(f0_) == 2 || faces.lookup(f1_) == 2 ? 3 : 2]);
    // Called directly, this tells the attributes of a split without any face being cut; an
    // existing face plays the part of the new piece.
    split_attrib(f0_, third);
    EXPECT_EQ(Count<aci_SeamCrackProp>(f0_), 1);
    EXPECT_EQ(Count<aci_SeamCrackProp>(third), 1);
    EXPECT_EQ(Count<aci_ElemGeomSenseProp>(third), 1);

    // The kernel's copy of the body carries both.
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(body_, copy).ok());
    int seam = 0, sense = 0;
    ENTITY_LIST copied = attrib_test::Faces(copy);
    for (int i = 0; i < copied.iteration_count(); ++i) {
        seam += Count<aci_SeamCrackProp>(copied[i]);
        sense += Count<aci_ElemGeomSenseProp>(copied[i]);
    }
    // Seam-crack properties sit on f0_, f1_ and third, which makes three. The sense property was
    // never put on f1_, so there are only two of those.
    EXPECT_EQ(seam, 3);
    EXPECT_EQ(sense, 2);

    // GetData backs up: a failed bracket restores the flag.
    aci_ElemGeomSenseProp* s = aci_ElemGeomSenseProp::Find(f0_);
    // The value is changed through the raw pointer and not through a setter of the property, so
    // only the backup taken by GetData lets the failed bracket bring back false.
    attrib_test::InFailingBracket([&] { static_cast<cax_ElemGeomSense*>(s->GetData())->Set(true); });
    EXPECT_FALSE(s->Flag());
}

// The parameter chooses text or binary records. It comes from WithParamInterface because MeshMarks
// already derives from the gtest base class, which must not be inherited twice.
class MeshMarkRecords : public MeshMarks, public ::testing::WithParamInterface<bool> {};

TEST_P(MeshMarkRecords, PropertiesAndValidMeshMarksAreSaved) {
    const bool text = GetParam();
    new aci_SeamCrackProp(Edge(0), 9, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 3, cax_SeamCrack(false));
    new aci_ElemGeomSenseProp(Edge(1), 8, SPLIT_COPY, MERGE_EXPAND, PROPERTY_ELEMENT, 0, cax_ElemGeomSense(true));
    // Only the address of this variable is used, as a facet mesh pointer that is not null.
    int mesh = 0;
    // The last two arguments are the attempted and the valid flag. Attempted is set on all three
    // marks, so reading false after the restore shows that it is not carried over.
    new aci_ValidMesh(f0_, &mesh, aci_ValidMesh::kMeshed, true, true);
    new aci_ValidMesh(Edge(0)->coedge(), nullptr, aci_ValidMesh::kMeshed, true, true);
    new aci_ValidMesh(f1_, nullptr, aci_ValidMesh::kFailed, true, false);
    ENTITY_LIST list;
    list.add(body_);
    const std::string data = kernel_fixtures::save_entities(list, text);
    ASSERT_FALSE(data.empty());
    // Only the text form is searched for the class names, each written from the class itself down
    // to its base.
    if (text) {
        EXPECT_NE(data.find("SeamCrackAttrib-aci_Property-aci_Set-aci_Feature-wpj-attrib"), std::string::npos);
        EXPECT_NE(data.find("ElemGeomSenseAttrib-aci_Property-aci_Set-aci_Feature-wpj-attrib"), std::string::npos);
        EXPECT_NE(data.find("aci_ValidMesh-wpj-attrib"), std::string::npos);
    }
    ENTITY_LIST back;
    ASSERT_TRUE(kernel_fixtures::restore_entities(data, text, back).ok());
    int seams = 0, senses = 0;
    int meshedFaces = 0, meshedCoedges = 0, failedInvalidFaces = 0, otherMarks = 0;
    ENTITY_LIST all;
    // Faces and edges alone would not do, since one of the marks sits on a coedge.
    api_get_entities(back[0], all, topo_filter::ALL_TOPOLOGY);
    for (int i = 0; i < all.iteration_count(); ++i) {
        if (const aci_SeamCrackProp* p = aci_SeamCrackProp::Find(all[i])) {
            ++seams;
            EXPECT_FALSE(p->Flag());
            EXPECT_EQ(p->DominanceLevel(), 3u);
            EXPECT_EQ(p->Version(), 0);
        }
        if (const aci_ElemGeomSenseProp* p = aci_ElemGeomSenseProp::Find(all[i])) {
            ++senses;
            EXPECT_TRUE(p->Flag());
        }
        // A second mark on an entity would go unseen by Find, which returns a single one.
        EXPECT_LE(Count<aci_ValidMesh>(all[i]), 1);
        if (const aci_ValidMesh* m = aci_ValidMesh::Find(all[i])) {
            EXPECT_EQ(m->Version(), 3);
            EXPECT_EQ(m->FacetMesh(), nullptr) << "the facet mesh belongs to the session that made it";
            EXPECT_FALSE(m->Attempted());
            const bool face = is_FACE(all[i]);
            const bool coedge = all[i]->identity(1) == COEDGE_TYPE;
            // Sorts each mark by owner, state and valid flag. Any combination that was not saved
            // above falls into otherMarks, which must end at zero, so a mark on the wrong kind of
            // entity or with a changed state cannot pass.
            if (m->FacetState() == aci_ValidMesh::kMeshed && m->Valid())
                ++(face ? meshedFaces : coedge ? meshedCoedges : otherMarks);
            else if (face && m->FacetState() == aci_ValidMesh::kFailed && !m->Valid())
                ++failedInvalidFaces;
            else
                ++otherMarks;
        }
    }
    EXPECT_EQ(seams, 1);
    EXPECT_EQ(senses, 1);
    EXPECT_EQ(meshedFaces, 1);
    EXPECT_EQ(meshedCoedges, 1);
    EXPECT_EQ(failedInvalidFaces, 1);
    EXPECT_EQ(otherMarks, 0);
}

// Runs the test once with false for binary and once with true for text.
INSTANTIATE_TEST_SUITE_P(TextAndBinary, MeshMarkRecords, ::testing::Bool());

// --- valid-mesh mark
TEST_F(MeshMarks, ValidMeshTurnsInvalidOnOwnerChanges) {
    using Change = void (*)(aci_ValidMesh*, FACE*, FACE*);
    // One row for each owner change that must make the mark invalid. The lambdas capture nothing,
    // as they have to convert to the plain function pointer type; split and merge go through the
    // kernel's calls, the others straight to the mark.
    const struct {
        const char* name;
        Change change;
    } changes[] = {
        {"split", [](aci_ValidMesh*, FACE* a, FACE* b) { split_attrib(a, b); }},
        {"merge", [](aci_ValidMesh*, FACE* a, FACE* b) { merge_attrib(a, b, TRUE); }},
        {"warp", [](aci_ValidMesh* m, FACE*, FACE*) { m->warp_owner(); }},
        {"replace geometry", [](aci_ValidMesh* m, FACE*, FACE*) { m->replace_owner_geometry(nullptr); }},
        {"replace owner", [](aci_ValidMesh* m, FACE*, FACE* b) { m->replace_owner(b, TRUE); }},
        {"local operation", [](aci_ValidMesh* m, FACE*, FACE*) { m->lop_change_owner(); }},
    };
    for (const auto& c : changes) {
        // Each row needs a new valid mark, because the change before has turned the last one
        // invalid.
        aci_ValidMesh* m = new aci_ValidMesh(f0_, nullptr, aci_ValidMesh::kMeshed, true, true);
        c.change(m, f0_, f1_);
        EXPECT_FALSE(m->Valid()) << c.name;
        EXPECT_EQ(Count<aci_ValidMesh>(f1_), 0) << c.name << ": the other entity gets no mark";
        // Removes the mark, so that the next row finds f0_ bare again.
        m->lose();
    }
}

TEST_F(MeshMarks, ValidMeshSurvivesVertexSplitsTransformsReversalsAndRollBack) {
    ENTITY_LIST vertices = attrib_test::Vertices(body_);
    aci_ValidMesh* v = new aci_ValidMesh(vertices[0], nullptr, aci_ValidMesh::kMeshed, false, true);
    // A vertex mark stays valid where a face mark would turn invalid, and the second vertex gets
    // no mark of its own.
    split_attrib(vertices[0], vertices[1]);
    EXPECT_TRUE(v->Valid());
    EXPECT_EQ(Count<aci_ValidMesh>(vertices[1]), 0);

    aci_ValidMesh* m = new aci_ValidMesh(f0_, nullptr, aci_ValidMesh::kMeshed, true, true);
    trans_attrib(f0_, translate_transf(SPAvector(1, 2, 3)));
    m->reverse_owner();
    EXPECT_TRUE(m->Valid());

    // The same split turns the mark invalid when it is kept, as the test above shows, so a valid
    // mark here means that the change was backed up and undone.
    attrib_test::InFailingBracket([&] { split_attrib(f0_, f1_); });
    EXPECT_TRUE(m->Valid()) << "a rolled-back split leaves the mark valid";

    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(body_, copy).ok());
    ENTITY_LIST all;
    api_get_entities(copy, all, topo_filter::ALL_TOPOLOGY);
    // The face and the vertex of the original both carry marks at this point, yet the copied body
    // must have none.
    for (int i = 0; i < all.iteration_count(); ++i) EXPECT_EQ(Count<aci_ValidMesh>(all[i]), 0);
}

TEST_F(MeshMarks, ValidMeshSettersAndCopyOnto) {
    int mesh = 0;
    aci_ValidMesh* m = new aci_ValidMesh(f0_, nullptr, 0, false, true);
    EXPECT_EQ(m->Version(), 3);
    // Set changes all values at once, and the failed bracket has to bring back both the null mesh
    // and the valid flag.
    attrib_test::InFailingBracket([&] { m->Set(&mesh, aci_ValidMesh::kMeshed, true, false); });
    EXPECT_EQ(m->FacetMesh(), nullptr);
    EXPECT_TRUE(m->Valid());
    // Repeated outside a failing bracket, this time the values stay and serve as the source for
    // the copy.
    m->Set(&mesh, aci_ValidMesh::kMeshed, true, true);
    EXPECT_EQ(m->FacetMesh(), &mesh);
    // The copy takes over the state and the valid flag but not the mesh pointer or the attempted
    // flag, the same two that a restore drops.
    auto* c = static_cast<aci_ValidMesh*>(m->CopyOnto(f1_));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->entity(), f1_);
    EXPECT_EQ(c->FacetMesh(), nullptr);
    EXPECT_FALSE(c->Attempted());
    EXPECT_EQ(c->FacetState(), aci_ValidMesh::kMeshed);
    EXPECT_TRUE(c->Valid());
}

// Valid-mesh records of older versions: each is made here by rewriting a saved Boolean-mark
// record in the text form.
TEST_F(MeshMarks, ValidMeshRecordsOfOlderVersionsRestore) {
    new aci_BoolMark(f0_, 1, 2, 3);
    ENTITY_LIST list;
    list.add(body_);
    const std::string data = kernel_fixtures::save_entities(list, true);
    // Captures the owner reference, a dollar sign and a number that may be negative, and then
    // matches up to the closing # of the record. Excluding # in between keeps the match from
    // running on into the next record.
    const std::string record = R"(aci_BoolMark-wpj-attrib (\$-?\d+) [^#]*#)";
    // Without a match the replacement would change nothing, and the cases below would restore a
    // Boolean mark.
    ASSERT_TRUE(text_match::Contains(data, record));
    // The first field says whether a versioned part follows, then come the version, the state and,
    // from version 3 on, the valid flag. In "1 3 1 0" that is version 3, state 1, not valid.
    const struct {
        const char* fields;   // after the owner
        bool valid;
        int state;
    } cases[] = {
        {"1 2 2", true, 2},      // version 2: no valid flag, valid
        {"1 3 1 0", false, 1},   // version 3 with flag 0: invalid
        {"1 3 2 1", true, 2},
        {"0", true, 0},          // no versioned part: version 0, state 0
    };
    for (const auto& c : cases) {
        // Swaps the class name and the fields but puts the captured owner back through $1, so the
        // new mark still hangs on the same face.
        const std::string patched =
            text_match::ReplaceAll(data, record, std::string("aci_ValidMesh-wpj-attrib $1 ") + c.fields + " #");
        ENTITY_LIST back;
        ASSERT_TRUE(kernel_fixtures::restore_entities(patched, true, back).ok()) << c.fields;
        const aci_ValidMesh* m = nullptr;
        ENTITY_LIST faces = attrib_test::Faces(back[0]);
        // The order of the restored faces is not assumed; the loop ends at the first face with a
        // mark.
        for (int i = 0; i < faces.iteration_count() && !m; ++i) m = aci_ValidMesh::Find(faces[i]);
        ASSERT_NE(m, nullptr) << c.fields;
        EXPECT_EQ(m->Valid(), c.valid) << c.fields;
        EXPECT_EQ(m->FacetState(), c.state) << c.fields;
        EXPECT_EQ(m->FacetMesh(), nullptr);
        EXPECT_FALSE(m->Attempted());
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
