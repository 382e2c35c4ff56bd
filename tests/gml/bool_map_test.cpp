// The persistent-id maps of a Boolean between instances.
#include <gtest/gtest.h>

#include "gml/impl/gml_BoolMap.h"

namespace CAE_TEST_FILE {

namespace {

TEST(BoolMap, EachKindMapsOldIdsToTheirReplacements) {
    gml_BoolMap map;
    const ftr_PersId old(5, 14);
    gml_BoolMap::AddMapping(map.GetFaceMap(), old, ftr_PersId(7, 14));
    gml_BoolMap::AddMapping(map.GetFaceMap(), old, ftr_PersId(8, 14));
    gml_BoolMap::AddMapping(map.GetFaceMap(), old, ftr_PersId(7, 14));  // already there

    const cow_List<ftr_PersId>* ids = map.GetFaceMap().Find(old);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->Size(), 2);
    EXPECT_EQ((*ids)[0], ftr_PersId(7, 14));
    EXPECT_EQ((*ids)[1], ftr_PersId(8, 14));
    EXPECT_EQ(gml_BoolMap::NewIdsOf(map.GetFaceMap(), old).Size(), 2);

    // An unmapped id, and the other kinds, know nothing of it.
    EXPECT_EQ(map.GetFaceMap().Find(ftr_PersId(14, 5)), nullptr);
    EXPECT_EQ(gml_BoolMap::NewIdsOf(map.GetFaceMap(), ftr_PersId(6, 14)).Size(), 0);
    EXPECT_EQ(map.GetEdgeMap().Find(old), nullptr);
    EXPECT_EQ(map.GetCellMap().Find(old), nullptr);

    gml_BoolMap::AddMapping(map.GetCellMap(), old, ftr_PersId(9, 1));
    EXPECT_EQ(map.GetCellMap().Find(old)->Size(), 1);
    EXPECT_EQ(map.GetFaceMap().Find(old)->Size(), 2);

    // The list handed out is a copy: changing it leaves the map whole.
    cow_List<ftr_PersId> copy = gml_BoolMap::NewIdsOf(map.GetFaceMap(), old);
    copy.Append(ftr_PersId(1, 1));
    EXPECT_EQ(map.GetFaceMap().Find(old)->Size(), 2);

    map.Clear();
    EXPECT_EQ(map.GetFaceMap().Size() + map.GetEdgeMap().Size() + map.GetCellMap().Size(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
