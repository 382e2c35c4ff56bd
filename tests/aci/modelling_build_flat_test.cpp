// Flat interface of the construction of bodies: lofts (tangent-law, section and guided), the
// loft-path check, default end tangents, sweeps with their option records, and the merges and
// subtractions of placed bodies with the indices of the bodies that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_LoftSweep.h"
#include "aci/impl/aci_caxModelingBuild.h"
#include "attrib_test_util.h"
#include "modelling_flat_fixture.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Transform.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class ModellingBuildFlat : public ModellingFlatTest {
protected:
    // A wire through the points (closed back to the first when asked), kept for clean-up.
    BODY* Wire(std::vector<SPAposition> pts, bool closed) {
        // Four corners become five points with the last equal to the first, which gives four
        // edges. The vector is passed by value, so the caller's points stay as they were.
        if (closed) pts.push_back(pts.front());
        BODY* wire = nullptr;
        // A failed build returns null and registers nothing for clean-up.
        return api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok() ? Keep(wire) : nullptr;
    }
    // The coedges of the 10 x 10 square wire at height z.
    cax_ENTITY_LIST Square(double z) {
        // The wire is kept by the fixture, but the array in the returned list is the caller's to
        // release with cax_ClearEntityList.
        ENTITY_LIST coedges;
        api_get_coedges(Wire({{0, 0, z}, {10, 0, z}, {10, 10, z}, {0, 10, z}}, true), coedges);
        cax_ENTITY_LIST out{nullptr, 0};
        Cax(coedges, &out);
        return out;
    }
};

cax_Transform Shift(double x) {
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    // The last column of the matrix holds the translation, so Shift(2) moves x = 5 to x = 7.
    t.m[0][3] = x;
    return t;
}

// ---------------------------------------------------------------------------------------------

TEST_F(ModellingBuildFlat, TangentLawLoftReturnsZeroWithItsOutcomeInOk) {
    cax_ENTITY_LIST sections{nullptr, 0};
    ENTITY_LIST wires;
    wires.add(Wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true));
    wires.add(Wire({{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}}, true));
    Cax(wires, &sections);
    // One tangent and one factor for each section, in the order of the list.
    cax_Vector tangents[] = {{0, 0, 1}, {0, 0, 0}};
    double factors[] = {1, 1};
    cax_BODY result{nullptr};
    // Starts at a value that is neither answer, so a call that failed to write it would be
    // noticed.
    int ok = -1;
    EXPECT_EQ(cax_Modeling_Loft(&sections, tangents, factors, nullptr, 0, &result, 1, &ok), 0);
    EXPECT_EQ(ok, 1) << cax_GetErrorString();
    ASSERT_NE(result.body, nullptr);
    Keep(result.body);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(result.body), 1000.0, 1e-3);
    cax_ClearEntityList(&sections);

    // No section: still 0, with ok 0 and no body.
    cax_ENTITY_LIST none{nullptr, 0};
    // Any non-null address will do: the test never follows it, and the null found afterwards
    // proves that the call cleared the handle itself.
    result.body = reinterpret_cast<BODY*>(&ok);
    EXPECT_EQ(cax_Modeling_Loft(&none, nullptr, nullptr, nullptr, 0, &result, 1, &ok), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(result.body, nullptr);

    // The loft kernel version is a setting of its own (6.3 until changed).
    EXPECT_EQ(cax_Modeling_SetLoftApiVersion(16, 1), 0);
    int major = 0, minor = 0;
    aci_GetLoftApiVersion(&major, &minor);
    EXPECT_EQ(major, 16);
    EXPECT_EQ(minor, 1);
    // The setting outlasts the call, so it is put back for the lofts that follow.
    cax_Modeling_SetLoftApiVersion(6, 3);
}

TEST_F(ModellingBuildFlat, SectionAndGuidedLofts) {
    cax_ENTITY_LIST sections[] = {Square(0), Square(10)};
    cax_BODY result{nullptr};
    EXPECT_EQ(cax_Modeling_NewLoft(2, sections, &result, 1, 0, 0, 0, 0, 0, 0, 0), 0) << cax_GetErrorString();
    ASSERT_NE(result.body, nullptr);
    Keep(result.body);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(result.body), 1000.0, 1e-3);

    // One section: 1, no body, the worker's message.
    cax_BODY lone{nullptr};
    // Unlike cax_Modeling_Loft, this call reports failure through its return value. The count of 1
    // makes it see only the first entry of the same array.
    EXPECT_EQ(cax_Modeling_NewLoft(1, sections, &lone, 1, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(lone.body, nullptr);
    EXPECT_STREQ(cax_GetErrorString(), "At least two sections must be defined");

    // Guided by one straight path along a corner; a preview gives edges only.
    ENTITY_LIST pathCoedges;
    api_get_coedges(Wire({{0, 0, 0}, {0, 0, 10}}, false), pathCoedges);
    cax_ENTITY_LIST path{nullptr, 0};
    Cax(pathCoedges, &path);
    for (int preview : {0, 1}) {
        cax_BODY guided{nullptr};
        EXPECT_EQ(cax_Modeling_NewLoftUsingEntities(2, sections, &guided, 1, 1, &path, 0, preview), 0)
            << cax_GetErrorString();
        ASSERT_NE(guided.body, nullptr);
        Keep(guided.body);
        // Both sides are truth values: no faces exactly when preview is 1, at least one face when
        // it is 0.
        EXPECT_EQ(attrib_test::Faces(guided.body).iteration_count() == 0, preview == 1);
    }

    // The path check: 0 always, the answer in valid, nothing left in the model.
    const std::size_t live = kernel_live_entity_count();
    int valid = -1;
    // The check replaces path.items with a new array and does not release the old one. The old
    // pointer has to be saved before the call, or the array could no longer be freed.
    ENTITY** pathItems = path.items;
    EXPECT_EQ(cax_Modeling_CheckValidLoftPath(2, sections, &path, &valid), 0);
    EXPECT_EQ(valid, 1) << cax_GetErrorString();
    EXPECT_EQ(kernel_live_entity_count(), live);
    EXPECT_NE(path.items, pathItems) << "a new copy of the same items";
    EXPECT_EQ(path.items[0], pathCoedges[0]);
    mem_Free(pathItems);
    cax_ENTITY_LIST elsewhere = Square(20);   // a section the path does not reach
    // The path ends at z = 10 and the second section lies at z = 20. The return value is still 0,
    // so a caller has to look at valid.
    cax_ENTITY_LIST far[] = {Square(0), elsewhere};
    pathItems = path.items;
    EXPECT_EQ(cax_Modeling_CheckValidLoftPath(2, far, &path, &valid), 0);
    EXPECT_EQ(valid, 0);
    EXPECT_NE(path.items, pathItems) << "a new copy again, the earlier one the caller's";
    // A failed EXPECT does not stop the test. Were the array unchanged, freeing it here would
    // release memory that path still holds and that is cleared again at the end.
    if (path.items != pathItems) mem_Free(pathItems);

    // Default end tangents.
    double sa = 0, sm = 5, ea = 0, em = 5;
    // The magnitudes start at 5, so the 10 found in sm was written by the call. The two ends are
    // asked for with different kinds, 1 and 2, and get different angles: a right angle and 0.
    EXPECT_EQ(cax_Modeling_ComputeLoftDefaultTangent(&sections[0], &sections[1], 1, &sa, &sm, 2, &ea, &em), 0);
    EXPECT_NEAR(sa, M_PI / 2, 1e-12);
    EXPECT_NEAR(ea, 0.0, 1e-12);
    EXPECT_NEAR(sm, 10.0, 1e-9);
    // far[1] is a plain copy of elsewhere and shares its array, so only far[0] is cleared besides
    // elsewhere; clearing far[1] too would free the array twice.
    for (cax_ENTITY_LIST* l : {&sections[0], &sections[1], &path, &elsewhere, &far[0]}) cax_ClearEntityList(l);
}

TEST_F(ModellingBuildFlat, SweepsHandBackTheResultInTheProfileHandle) {
    // A unit square face swept 10 along z, then a swept wire square with a draft angle.
    ENTITY_LIST pathCoedges;
    api_get_coedges(Wire({{0.5, 0.5, 0}, {0.5, 0.5, 10}}, false), pathCoedges);
    cax_COEDGE path = Cax(static_cast<COEDGE*>(pathCoedges[0]));
    BODY* square = Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    FACE* face = nullptr;
    // The wire may hang on the body itself or on its shell, so both places are tried. Covering it
    // turns the outline into a face of the same body, and that body then serves as the profile.
    ASSERT_TRUE(api_cover_wire(square->wire() ? square->wire() : square->lump()->shell()->wire(), nullptr, face).ok());
    cax_BODY profile = Cax(square);
    EXPECT_EQ(cax_Modeling_SweepModel1(&path, &profile, nullptr, 0.0, 0.0, nullptr), 0) << cax_GetErrorString();
    ASSERT_NE(profile.body, nullptr);
    // The handle goes in with the profile and comes back with the solid: 1 * 1 * 10 = 10.
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile.body), 10.0, 1e-6);

    // Placed at the path start: a disc swept along x.
    EDGE* circle = nullptr;
    // The disc lies flat in the xy plane at the origin, while the path starts at x = 5 and runs
    // along x. The volume of pi * 1 * 1 * 10 can only come out if the sweep turns the disc to
    // stand across the path.
    ASSERT_TRUE(api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0, 2 * M_PI, circle).ok());
    BODY* disc = nullptr;
    ASSERT_TRUE(api_make_ewire(1, &circle, disc).ok());
    Keep(disc);
    ASSERT_TRUE(api_cover_wire(disc->wire() ? disc->wire() : disc->lump()->shell()->wire(), nullptr, face).ok());
    ENTITY_LIST alongX;
    api_get_coedges(Wire({{5, 0, 0}, {15, 0, 0}}, false), alongX);
    cax_COEDGE xPath = Cax(static_cast<COEDGE*>(alongX[0]));
    cax_Point origin{0, 0, 0};
    cax_Vector up{0, 1, 0};
    cax_BODY swept = Cax(disc);
    EXPECT_EQ(cax_Modeling_SweepModel(&xPath, &origin, &up, nullptr, nullptr, &swept, nullptr), 0)
        << cax_GetErrorString();
    ASSERT_NE(swept.body, nullptr);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(swept.body), 10 * M_PI, 1e-3);

    // No profile: 1.
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Modeling_SweepModel1(&path, &none, nullptr, 0.0, 0.0, nullptr), 1);
}

TEST_F(ModellingBuildFlat, MergesAndSubtractionsListTheBodiesThatFailed) {
    BODY* a = Keep(kernel_fixtures::make_block(0, 10));
    // The wire stands between the two solids so that its index, 1, is told apart from a first or
    // last position.
    BODY* wire = Wire({{0, 0, 0}, {1, 1, 1}}, false);
    BODY* c = Keep(kernel_fixtures::make_block(5, 15));
    ENTITY_LIST three;
    three.add(a);
    three.add(wire);
    three.add(c);
    cax_ENTITY_LIST list{nullptr, 0};
    Cax(three, &list);
    // One placement per body in list order, the wire included, so the indices of the two arrays
    // agree.
    cax_Transform placements[] = {Shift(0), Shift(0), Shift(2)};
    cax_BODY result{nullptr};
    // The count comes first in cax_IntArray, the other way round from cax_ENTITY_LIST.
    cax_IntArray failed{0, nullptr};
    EXPECT_EQ(cax_Modeling_MergeBodies(&result, &list, placements, 3, 1, &failed), 0);
    ASSERT_NE(result.body, nullptr);
    Keep(result.body);
    // The blocks differ only in their x range. The second, moved by 2, covers 7 to 17, so the
    // union covers 0 to 17 with a 10 x 10 section: 1700.
    EXPECT_NEAR(kernel_fixtures::volume_of(result.body), 1700.0, 1e-3);
    ASSERT_EQ(failed.count, 1);
    EXPECT_EQ(failed.items[0], 1);
    // The same variable is filled again by the next call, so its array is released first.
    cax_ClearIntArray(&failed);
    EXPECT_NEAR(kernel_fixtures::volume_of(a), 1000.0, 1e-3) << "copies were used";

    // A copy of [0, 10] less [5, 15]: half of it.
    ENTITY_LIST tool;
    tool.add(c);
    cax_ENTITY_LIST tools{nullptr, 0};
    Cax(tool, &tools);
    cax_BODY blank = Cax(a), cut{nullptr};
    cax_Transform none = Shift(0);
    // Block a is still whole, as the merge worked on copies, and c is not shifted this time. One
    // identity transform serves for both the blank and the tool.
    EXPECT_EQ(cax_Modeling_SubtractBodies(&cut, &blank, &none, &tools, &none, 1, &failed, 0), 0)
        << cax_GetErrorString();
    ASSERT_NE(cut.body, nullptr);
    Keep(cut.body);
    EXPECT_NEAR(kernel_fixtures::volume_of(cut.body), 500.0, 1e-3);
    EXPECT_EQ(failed.count, 0);
    cax_ClearIntArray(&failed);

    // On the bodies themselves: the result is the first, the wire is listed and deleted.
    BODY* p = kernel_fixtures::make_block(0, 10);
    BODY* q = Wire({{0, 0, 0}, {2, 2, 2}}, false);
    BODY* r = kernel_fixtures::make_block(5, 15);
    ENTITY_LIST own;
    own.add(p);
    own.add(q);
    own.add(r);
    cax_ENTITY_LIST ownList{nullptr, 0};
    Cax(own, &ownList);
    cax_Transform moves[] = {Shift(0), Shift(0), Shift(0)};
    cax_BODY merged{nullptr};
    EXPECT_EQ(cax_Modeling_NewMergeBodies(&ownList, moves, 1, &merged, &failed), 0) << cax_GetErrorString();
    ASSERT_EQ(merged.body, p);
    Keep(p);
    // Without a shift the blocks cover 0 to 10 and 5 to 15, so the union is 15 * 100 = 1500.
    EXPECT_NEAR(kernel_fixtures::volume_of(p), 1500.0, 1e-3);
    ASSERT_EQ(failed.count, 1);
    EXPECT_EQ(failed.items[0], 1);
    EXPECT_TRUE(q->is_deleted());
    cax_ClearIntArray(&failed);

    // The blank itself less a tool of its own.
    BODY* t = kernel_fixtures::make_block(0, 5);
    ENTITY_LIST cutters;
    cutters.add(t);
    cax_ENTITY_LIST cutterList{nullptr, 0};
    Cax(cutters, &cutterList);
    cax_BODY own2 = Cax(p), left{nullptr};
    // Null is accepted in place of both the blank's placement and the tools' placements. The
    // merged p covers 0 to 15 and the tool takes 0 to 5, which leaves 10 * 100 = 1000.
    EXPECT_EQ(cax_Modeling_NewSubtractBodies(&own2, nullptr, &cutterList, nullptr, 1, &left, &failed), 0)
        << cax_GetErrorString();
    ASSERT_NE(left.body, nullptr);
    Keep(left.body);
    EXPECT_NEAR(kernel_fixtures::volume_of(left.body), 1000.0, 1e-3);
    cax_ClearIntArray(&failed);
    for (cax_ENTITY_LIST* l : {&list, &tools, &ownList, &cutterList}) cax_ClearEntityList(l);
}

}  // namespace

}  // namespace CAE_TEST_FILE
