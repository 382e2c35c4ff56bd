// Element data of a merged mesh: classes per input class or grouped by type, removal of
// elements and the renumbering of the discrete entities' element lists.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementData.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "msh/impl/msh_DiscreteEntityArray.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh/impl/msh_MergedElements.h"
#include "msh_test_support.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

// Derives the element count from the length of conn: 8 entries with per = 4 give 2 elements, and
// the integer division leaves an incomplete last row out of the count. The connectivity is passed
// as a pointer into the by-value vector, which ends with this call.
bme_ElementClass* MakeClass(const char* type, unsigned per, std::vector<int> conn) {
    auto* cls = bme_ElementClass::ConstructObject(static_cast<int>(conn.size() / per), type, conn.data(), per);
    bme_ElemCtrlParams params{};
    cls->SetElemControlParams(params);
    return cls;
}

// The order of classes fixes the global element numbers the tests rely on, since elements are
// counted through class 0 first, then class 1. The pointer array passed on lives only until this
// function returns.
std::unique_ptr<bme_ElementData> MakeData(std::vector<bme_ElementClass*> classes) {
    return std::make_unique<bme_ElementData>(static_cast<unsigned>(classes.size()), classes.data());
}

// Copies the type name into a std::string so that EXPECT_EQ compares characters and not pointers.
std::string TypeOf(const bme_ElementData& d, unsigned c) { return d.GetClass(c)->GetElemType().c_str(); }

// Input 0: S4R (1 element), C3D8R (1); input 1: S4R (2), C3D8R (1). Input 1's nodes map
// onto result nodes 100 + node.
struct Alternating {
    std::unique_ptr<bme_ElementData> a = MakeData({MakeClass("S4R", 4, {0, 1, 2, 3}),
                                                   MakeClass("C3D8R", 8, {0, 1, 2, 3, 4, 5, 6, 7})});
    std::unique_ptr<bme_ElementData> b = MakeData({MakeClass("S4R", 4, {0, 1, 2, 3, 1, 2, 3, 0}),
                                                   MakeClass("C3D8R", 8, {7, 6, 5, 4, 3, 2, 1, 0})});
    std::vector<int> mapA{10, 11, 12, 13, 14, 15, 16, 17};
    std::vector<int> mapB{100, 101, 102, 103, 104, 105, 106, 107};
    // These pointers are taken from the members above, so inputs and maps must stay declared after
    // them: members are initialised in declaration order. A test may still change a map entry in
    // place, as the pointers then remain valid.
    const bme_ElementData* inputs[2] = {a.get(), b.get()};
    const int* maps[2] = {mapA.data(), mapB.data()};
    // Global number of each input's first element: input 0 holds two elements, so input 1 starts
    // at 2.
    unsigned offsets[2] = {0, 2};
};

TEST(msh_MergedElements, GroupedPutsEachTypeTogetherInInputOrder) {
    Alternating in;
    std::vector<int> renumber;
    std::unique_ptr<bme_ElementData> out(
        msh_MergedElements::GroupedByType(in.inputs, 2, in.maps, in.offsets, renumber));
    ASSERT_EQ(out->GetNumClasses(), 2u);
    EXPECT_EQ(TypeOf(*out, 0), "S4R");
    EXPECT_EQ(TypeOf(*out, 1), "C3D8R");
    EXPECT_EQ(out->GetClass(0)->GetNumElems(), 3u);
    EXPECT_EQ(out->GetClass(1)->GetNumElems(), 2u);
    // Global order: A.S4R(0) A.C3D8R(1) B.S4R(2,3) B.C3D8R(4).
    EXPECT_EQ(renumber, (std::vector<int>{0, 3, 1, 2, 4}));
    // Connectivity through each input's node map.
    EXPECT_EQ(out->GetElemConnectivity(0)[0], 10);
    // Result element 2 is input 1's second shell, whose row starts with node 1, hence 100 + 1.
    EXPECT_EQ(out->GetElemConnectivity(2)[0], 101);
    // The last hexahedron's row starts with node 7 of input 1, hence 107.
    EXPECT_EQ(out->GetElemConnectivity(4)[0], 107);
}

TEST(msh_MergedElements, PerClassKeepsOrderAndDropsRemovedElements) {
    Alternating in;
    std::unique_ptr<bme_ElementData> out(msh_MergedElements::PerInputClass(in.inputs, 2, in.maps, in.offsets));
    ASSERT_EQ(out->GetNumClasses(), 4u);
    EXPECT_EQ(TypeOf(*out, 0), "S4R");
    EXPECT_EQ(TypeOf(*out, 1), "C3D8R");
    EXPECT_EQ(TypeOf(*out, 2), "S4R");
    EXPECT_EQ(out->GetNumElems(), 5u);

    // Removing input 0's hexahedron (global 1) drops its class; input 1's first shell (global 2)
    // leaves one element in its class.
    std::vector<int> removed{2, 1};
    // The removal list holds global numbers over all inputs and is given here in descending order.
    out.reset(msh_MergedElements::PerInputClass(in.inputs, 2, in.maps, in.offsets, &removed));
    ASSERT_EQ(out->GetNumClasses(), 3u);
    EXPECT_EQ(TypeOf(*out, 1), "S4R");
    EXPECT_EQ(out->GetClass(1)->GetNumElems(), 1u);
    // The surviving shell is the one with row 1, 2, 3, 0, so its first node is 101; had the wrong
    // shell been dropped, this would be 100.
    EXPECT_EQ(out->GetElemConnectivity(1)[0], 101);
    EXPECT_EQ(out->GetNumElems(), 3u);
}

TEST(msh_MergedElements, UnmappedNodeIsAnError) {
    Alternating in;
    // Only input 1's hexahedron uses node 5, the shells stop at node 3, so a single bad entry
    // reached in the last class must be enough to throw.
    in.mapB[5] = -1;
    std::vector<int> renumber;
    EXPECT_THROW(msh_MergedElements::PerInputClass(in.inputs, 2, in.maps, in.offsets), mut_MesException);
    EXPECT_THROW(msh_MergedElements::GroupedByType(in.inputs, 2, in.maps, in.offsets, renumber), mut_MesException);
}

TEST(msh_MergedElements, CompactionClosesUpAndRenumberFollows) {
    // Elements 1 and 3 removed, 1 now pointing at 4 (its solid partner).
    std::vector<int> map{0, 4, 2, 3, 4, 5};
    // Survivors 0, 2, 4 and 5 become 0, 1, 2 and 3. Entry 1 follows its partner 4 to 2, while
    // entry 3, removed but still pointing at itself, ends on 1, the number element 2 receives.
    msh_MergedElements::CompactAfterRemoval(map, {3, 1});
    EXPECT_EQ(map, (std::vector<int>{0, 2, 1, 1, 2, 3}));

    msh_DiscreteEntityArray entities(2);
    entities.Append(new msh_test::PlainEntity({0}, {1, 4, 5}));
    msh_MergedElements::Renumber(&entities, map);
    // Elements 1 and 4 both map to 2, and the list keeps the duplicate as well as its length.
    EXPECT_EQ(msh_test::Elements(*entities.DEntity(0)), (std::vector<unsigned>{2, 2, 3}));
    msh_MergedElements::Renumber(nullptr, map);  // no array: nothing to do
}

TEST(msh_MergedElements, ReinforcementsFollowTheirInputsOffsets) {
    gme_Mesh a, b, none;
    const gme_Mesh* inputs[3] = {&a, &none, &b};
    unsigned offsets[3] = {0, 4, 9};
    // With no reinforcement in any input the result is null, not an empty container.
    EXPECT_EQ(msh_MergedElements::CopyReinforcements(inputs, 3, offsets), nullptr);

    const unsigned ea[2] = {0, 3}, eb[1] = {2};
    a.SetReinforcements(new gme_ReinforcementData(1));
    const_cast<gme_ReinforcementData*>(a.Reinforcements())->AppendReinforcement(new msh_Reinforcement(nullptr, 7, 2, ea));
    b.SetReinforcements(new gme_ReinforcementData(1));
    const_cast<gme_ReinforcementData*>(b.Reinforcements())->AppendReinforcement(new gme_Reinforcement(5, 1, eb));
    std::unique_ptr<gme_ReinforcementData> out(msh_MergedElements::CopyReinforcements(inputs, 3, offsets));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumReinforcements(), 2u);
    EXPECT_EQ(out->GetReinforcement(0)->GetRnfId(), 7u);
    EXPECT_EQ(out->GetReinforcement(0)->GetElementIndices()[1], 3u);
    EXPECT_EQ(out->GetReinforcement(1)->GetRnfId(), 5u);
    // Element 2 of the third input becomes 9 + 2 = 11. The middle input has no reinforcements but
    // still takes up its place in the offsets, and the ids 7 and 5 pass through unchanged.
    EXPECT_EQ(out->GetReinforcement(1)->GetElementIndices()[0], 11u);
}

TEST(msh_MergedElements, ShapeRuleForJoiningAcrossAFace) {
    struct Case {
        const char* a;
        const char* b;
        bool joins;
    };
    // Tetrahedra join tetrahedra and triangular shells in either order, and the wedge C3D6 joins
    // both hexahedra and tetrahedra, having quadrilateral and triangular faces. A hexahedron and a
    // tetrahedron have no face shape in common, and two shells of different shape do not join.
    const Case cases[] = {{"C3D4", "C3D4", true},  {"C3D4", "S3", true},    {"S3", "C3D4", true},
                          {"C3D8R", "C3D4", false}, {"C3D6", "C3D8R", true}, {"C3D4", "C3D6", true},
                          {"S4R", "S3", false},     {"C3D8R", "C3D8R", true}};
    for (const Case& c : cases) {
        // Classes with no elements and no connectivity are enough here, because the rule is asked
        // about the shapes that come with the element types.
        std::unique_ptr<bme_ElementClass> a(bme_ElementClass::ConstructObject(0, c.a, static_cast<const int*>(nullptr)));
        std::unique_ptr<bme_ElementClass> b(bme_ElementClass::ConstructObject(0, c.b, static_cast<const int*>(nullptr)));
        ASSERT_TRUE(a->GetShape()) << c.a;
        EXPECT_EQ(msh_MergedElements::ShapesMergeAcross(a.get(), b.get()), c.joins) << c.a << " / " << c.b;
    }
    // Missing classes are answered with false instead of an error.
    EXPECT_FALSE(msh_MergedElements::ShapesMergeAcross(nullptr, nullptr));
}

}  // namespace

}  // namespace CAE_TEST_FILE
