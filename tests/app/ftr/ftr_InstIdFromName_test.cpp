// Part instances found by name in an assembly's feature list.
#include <gtest/gtest.h>

#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_PartInstance.h"

namespace CAE_TEST_FILE {

namespace {

TEST(FtrInstIdFromName, OnlyAPartInstanceOfTheNameIsFound) {
    ftr_FeatureList list;
    ftr_Feature* first = list.Insert(new ftr_PartInstance(&list));
    first->SetName("Part-1-1");
    ftr_Feature* second = list.Insert(new ftr_PartInstance(&list));
    second->SetName("Part-1-2");
    list.AddFeature(list.NewFeatureId())->SetName("Datum pt-1");
    struct Case {
        const char* name;
        unsigned id;
    };
    for (const Case& c : {Case{"Part-1-1", first->GetID()}, Case{"Part-1-2", second->GetID()}, Case{"Datum pt-1", 0},
                          Case{"Part-1-3", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ftr_InstIdFromName(list, c.name), c.id);
    }
    // Renamed, the instance is found under its new name only.
    second->SetName("Bracket");
    EXPECT_EQ(ftr_InstIdFromName(list, "Bracket"), second->GetID());
    EXPECT_EQ(ftr_InstIdFromName(list, "Part-1-2"), 0u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
