// A pick step over a sheet of n x n unit squares shown in a part scene (n = 20 and 60): one face
// picked, grown by angle over the whole flat sheet (psl_PropagateHitsByAngle), then the n x n
// picked faces written as command arguments by index (WritePicks). Goal: the time per face at
// 60 x 60 is at most 1.5 times that at 20 x 20 (nothing grows faster than the picks). There is
// no open engine doing this work to set beside it: the ratio is of our own layer.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "aci/impl/aci_Handles.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/modC/modC_Step.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/sheet_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gcu/impl/gcu_Scene.h"
#include "gml/impl/gml_GeometricModel.h"
#include "psl/impl/psl_PickStep.h"

namespace {

class SheetScene : public gcu_Scene {
public:
    explicit SheetScene(const ftr_PrimaryObject* primary) : gcu_Scene(1), m_Primary(primary) {}
    const ftr_PrimaryObject* GetPrimaryObject() const override { return m_Primary; }
    omu_Shortcut GetDisplayedShortcut() const override {
        return omu_Shortcut(cow_String("mdb.models['Model-1'].parts['Sheet']"));
    }

private:
    const ftr_PrimaryObject* m_Primary;
};

// The sheet as the part itself in a part scene with its editors; built once per size and kept
// for the process (its model holds kernel entities).
struct Sheet {
    ftr_FeatureList list;
    ftr_PrimaryObject primary{&list};
    gdy_Editor viewer;
    SheetScene scene{&primary};
    std::unique_ptr<gdy_DisplayRep> rep;
    int faces = 0;
};

Sheet* SheetOf(int side) {
    static std::map<int, Sheet*> made;
    Sheet*& sheet = made[side];
    if (sheet) return sheet;
    static int counter = 0;
    if (counter == 0) {
        gme_initialize(counter);
        mes_initialize(counter);
        gml_initialize(counter);
        brp_initialize(counter);
        dtmF_initialize(counter);
        psl_initialize(counter);
    }
    vtp_fixtures::Start();
    sheet = new Sheet;
    std::unique_ptr<gml_GeometricModel> model =
        vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_square_sheet(side, side)), true);
    if (!model) return sheet;
    sheet->faces = model->NumberOfFaces();
    sheet->list.AddInstance(1000, bdo_Theory());
    sheet->list.AddFeature(2)->SetName("Shell planar-1");
    sheet->list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model.release()));
    sheet->scene.SetUpEditor(&sheet->viewer);
    sheet->rep.reset(sheet->scene.ConstructDisplayRep());
    sheet->scene.SetDisplayRepresentation(sheet->rep.get());
    return sheet;
}

void BM_PickSheet(benchmark::State& st) {
    const int side = static_cast<int>(st.range(0));
    Sheet* sheet = SheetOf(side);
    if (sheet->faces != side * side) return st.SkipWithError("the sheet could not be built");
    gdy_Scene::SetCurrentScene(&sheet->scene);
    const int old = sesC_JournalOptions::GetReplayGeometry();
    sesC_JournalOptions::SetReplayGeometry(1);
    modC_MethodFactory factory;
    gdy_CompositeHitCTX context;
    context.hitRecKind = 1000;
    context.compHitCode = 10;
    context.instanceId = 1000;
    const gdy_SingleCompHit seed(context, 1, 0.0, gsl_Point());
    std::size_t written = 0;
    int grownFaces = 0;
    if (st.range(1) == 2) {
        // The writing alone, over the picks of one grown step.
        psl_PickStep step(&sheet->viewer, 1);
        step.SetPickFaces(psl_ALL_FACES, true);
        step.Execute(&factory, nullptr);
        gdy_CompositeHitSet grown;
        step.PropagateHitsByAngle(20.0, seed, 10, grown);
        grownFaces = grown.NumHits();
        step.Pick(grown);
        for (auto _ : st) {
            omu_PrimTuple value;
            if (!step.WritePicks(value)) return st.SkipWithError("the picks were not written");
            const auto* picks = dynamic_cast<const omu_PrimTuple*>(value.Get(1));
            written = picks ? picks->Size() : 0;
        }
    } else {
        for (auto _ : st) {
        psl_PickStep step(&sheet->viewer, 1);
        step.SetPickFaces(psl_ALL_FACES, true);
        step.Execute(&factory, nullptr);
        gdy_CompositeHitSet grown;
        step.PropagateHitsByAngle(20.0, seed, 10, grown);
        grownFaces = grown.NumHits();
        step.Pick(grown);
        if (st.range(1) == 1) {
            written = static_cast<std::size_t>(step.NumPicked());
            continue;
        }
        omu_PrimTuple value;
        if (!step.WritePicks(value)) return st.SkipWithError("the picks were not written");
        const auto* picks = dynamic_cast<const omu_PrimTuple*>(value.Get(1));
        written = picks ? picks->Size() : 0;
        }
    }
    sesC_JournalOptions::SetReplayGeometry(old);
    gdy_Scene::SetCurrentScene(nullptr);
    if (grownFaces != sheet->faces) return st.SkipWithError(("the pick grew to " + std::to_string(grownFaces) + " faces").c_str());
    if (written != static_cast<std::size_t>(sheet->faces)) return st.SkipWithError(("written " + std::to_string(written) + " picked " + std::to_string(grownFaces)).c_str());
    st.counters["faces"] = sheet->faces;
    st.counters["per_face"] = benchmark::Counter(double(st.iterations()) * sheet->faces,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// range(1): 0 the whole step, 1 the growth and the picks alone (no writing), 2 the writing alone.
BENCHMARK(BM_PickSheet)->ArgsProduct({{20, 60}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
