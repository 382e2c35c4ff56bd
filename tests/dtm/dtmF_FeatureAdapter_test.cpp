// The datum editor's feature adapter: datum picks become feature selections, and highlighting
// a feature highlights its datums on the editor's pages.
#include <gtest/gtest.h>

#include <memory>

#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_DatumEditor.h"
#include "app/dtf/dtf_DisplayDatum.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "dtm/ftr/impl/dtmF_FeatureAdapter.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

// An editor showing the part's page (datums 1, 11, 12) and the page of instance 7 (datums 21
// and 22), and the display data of both.
struct Scene {
    dtf_DatumEditor editor;
    gdy_DisplayRep rep;
    ftr_FeatureList list;
    dtf_DatumPDO partPage{{1, 11, 12}};
    dtf_DatumPDO instancePage{{21, 22}};
    dtmF_FeatureAdapter adapter{&editor};

    Scene() {
        dtm_test::StartModule();
        editor.GetPageEditor().SetPages({1000, 0, 7});
        editor.SetPDO(1000, &partPage);
        editor.SetPDO(7, &instancePage);
        auto* part = new dtf_DisplayDatum();
        part->AddDatum(new dtu_DatumPoint(1, 1000, gsl_Point()));
        part->AddDatum(new dtu_DatumPlane(11, 1000, gsl_Point(), gsl_Vector(0, 0, 1)));
        part->AddDatum(new dtu_DatumAxis(12, 1000, gsl_Point(), gsl_Vector(1, 0, 0)));
        rep.AddDisplayData(1000, part);
        auto* instance = new dtf_DisplayDatum();
        instance->AddDatum(new dtu_DatumPoint(21, 7, gsl_Point()));
        instance->AddDatum(new dtu_DatumPlane(22, 7, gsl_Point(), gsl_Vector(0, 1, 0)));
        rep.AddDisplayData(7, instance);
        adapter.SetDisplayRep(&rep);
        adapter.SetFeatureList(&list);
    }
    void Pick(int page, unsigned datum, dtu_DatumType kind, double depth = 0.0) {
        dtf_HitRecord hit(kind, datum, static_cast<unsigned>(page));
        hit.SetDepth(depth);
        editor.QueuePick(page, hit);
    }
    std::vector<unsigned> Selected() const {
        std::vector<unsigned> ids;
        for (int i = 0; i < adapter.NumSelections(); ++i) ids.push_back(adapter.GetNthFeatureSelection(i)->FeatureId());
        return ids;
    }
};

TEST(DtmFeatureAdapter, PicksBecomeFeatureSelections) {
    Scene s;
    EXPECT_EQ(s.adapter.TypeName(), omu_Atom::Find("dtmF_FeatureAdapter"));
    s.Pick(1000, 11, dtu_DATUM_PLANE, 2.5);
    s.Pick(1000, 11, dtu_DATUM_PLANE);  // the same feature twice
    s.Pick(1000, 1, dtu_DATUM_POINT);   // feature 1: refused unless allowed
    s.Pick(7, 22, dtu_DATUM_PLANE);     // a datum of instance 7 selects the instance
    s.Pick(7, 99, dtu_DATUM_PLANE);     // a datum the display does not show
    s.adapter.UpdateSelections(4);
    EXPECT_EQ(s.Selected(), (std::vector<unsigned>{11, 7}));
    EXPECT_DOUBLE_EQ(s.adapter.GetNthFeatureSelection(0)->Depth(), 2.5);
    EXPECT_EQ(s.adapter.GetNthFeatureSelection(1)->InstanceId(), 7u);
    EXPECT_EQ(s.editor.NumSelections(), 0);  // the editor's selections are cleared
    EXPECT_EQ(s.editor.LastPickArgument(), 4);
    EXPECT_EQ(s.editor.GetCurrentHitSet(), nullptr);

    // Allowed, feature 1 is taken; the list starts afresh with each update.
    s.adapter.SetOwnFeatureAllowed(true);
    s.Pick(1000, 1, dtu_DATUM_POINT);
    s.adapter.UpdateSelections(0);
    EXPECT_EQ(s.Selected(), (std::vector<unsigned>{1}));

    // With picking switched off through the adapter nothing is taken.
    s.adapter.SetPickable(false);
    EXPECT_FALSE(s.editor.IsPickable());
    s.Pick(1000, 12, dtu_DATUM_AXIS);
    s.adapter.UpdateSelections(0);
    EXPECT_EQ(s.adapter.NumSelections(), 0);
}

TEST(DtmFeatureAdapter, HighlightingAnInstanceOrADatum) {
    Scene s;
    s.adapter.HighlightFeature(7, true, 3);  // an instance: every datum on its page
    EXPECT_EQ(s.editor.HitHighlight(21, 7), 3);
    EXPECT_EQ(s.editor.HitHighlight(22, 7), 3);
    EXPECT_EQ(s.editor.NumHighlightedHits(), 2);
    s.adapter.HighlightFeature(12, true, 2);  // a datum of the part: that one only
    EXPECT_EQ(s.editor.HitHighlight(12, 1000), 2);
    EXPECT_EQ(s.editor.HitHighlight(11, 1000), 0);
    EXPECT_EQ(s.editor.NumHighlightedHits(), 3);
    s.adapter.HighlightFeature(7, false, 3);
    EXPECT_EQ(s.editor.NumHighlightedHits(), 1);

    // The datum entities a feature lists are highlighted with their list.
    ftr_Feature* f = s.list.AddFeature(12);
    gdy_CompositeHitCTX datumContext;
    datumContext.hitRecKind = 1001;
    datumContext.instanceId = 1000;
    f->AddFeatureEntity(0, bmg_HitRecord(datumContext, 40, 0.0, g3d_Point()));
    f->AddFeatureEntity(1, bmg_HitRecord(datumContext, 41, 0.0, g3d_Point()));
    f->AddFeatureEntity(1, bmg_HitRecord(1000, 42));  // a mesh record: left alone
    s.adapter.HighlightFeature(12, true, 1);
    EXPECT_EQ(s.editor.DatumHighlight(1000, 40), 1);
    EXPECT_EQ(s.editor.DatumHighlight(1000, 41), 2);
    EXPECT_EQ(s.editor.DatumHighlight(1000, 42), 0);

    // Without a display representation nothing happens.
    s.editor.ClearHighlights();
    s.adapter.SetDisplayRep(nullptr);
    s.adapter.HighlightFeature(7, true, 3);
    EXPECT_EQ(s.editor.NumHighlightedHits(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
