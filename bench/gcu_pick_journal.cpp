// The pick command writer on face picks of one instance (a sheet of 20 x 20 unit squares, its
// faces picked in turn): 10 000 and 100 000 picks written through PutPick by index (T[i]) and by
// coordinates (T.findAt(...)), and one CreateGeomSequence of as many points. Goal: the time per
// pick at 100 000 is at most 1.5 times that at 10 000 (no cost that grows with what was written
// before). There is no open engine writing this text to set beside it: the ratio is of our own
// layer.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/sheet_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gcu/impl/gcu_GeomCommandObj.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr int kSide = 20;

// The writer of the sheet's part, with the sequence writer and the face positions opened up.
class Writer : public gcu_GeomCommandObj {
public:
    Writer() { SetRootTemporary(new omu_TempVariable(new omu_PrimExpr("mdb.models['M'].parts['Sheet']"), "part")); }
    using gcu_GeomCommandObj::CreateGeomSequence;
    using gcu_GeomCommandObj::GetGeomPosition;
};

// The sheet as instance 1000 with its display geometry and one hit record per face; built once
// and kept for the process (its model holds kernel entities).
struct Sheet {
    ftr_FeatureList list;
    gdy_DisplayRep rep;
    gml_GeometricModel* model = nullptr;
    std::vector<std::unique_ptr<brp_HitRecord>> hits;
};

Sheet* TheSheet() {
    static Sheet* made = [] {
        vtp_fixtures::Start();
        auto* sheet = new Sheet;
        std::unique_ptr<gml_GeometricModel> model =
            vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_square_sheet(kSide, kSide)), true);
        if (!model) return sheet;
        sheet->model = model.get();
        sheet->list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model.release()));
        gsl_BBox box;
        brp_EvaluatedGeom::Cast(sheet->list.GetEvaluatedRep().GetGeom(1000))
            ->AppendDisplayData(sheet->rep, sheet->list, 1000, box, gsl_Matrix::Identity());
        for (int f = 1; f <= sheet->model->NumberOfFaces(); ++f)
            sheet->hits.emplace_back(brp_CreateHitRecord(1000, sheet->model->GetFace(f)));
        return sheet;
    }();
    return made;
}

void PerPick(benchmark::State& st, int picks) {
    st.counters["picks"] = picks;
    st.counters["per_pick"] =
        benchmark::Counter(double(st.iterations()) * picks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): the picks; range(1): the journal form (1 by index, 0 by coordinates).
void BM_PutPick(benchmark::State& st) {
    Sheet* sheet = TheSheet();
    if (!sheet->model) return st.SkipWithError("the sheet could not be built");
    const int picks = static_cast<int>(st.range(0));
    const int old = sesC_JournalOptions::GetReplayGeometry();
    sesC_JournalOptions::SetReplayGeometry(static_cast<int>(st.range(1)));
    const int faces = static_cast<int>(sheet->hits.size());
    for (auto _ : st) {
        Writer writer;
        writer.GetTemporaries(gcu_GeomCommandObj::FACES);
        omu_PrimTuple out;
        cow_List<cow_String> commands;
        for (int i = 0; i < picks; ++i)
            if (!writer.PutPick(out, sheet->hits[static_cast<std::size_t>(i % faces)].get(),
                                sheet->list.ConstEvaluatedRep(), &sheet->rep, commands))
                return st.SkipWithError("a face pick was not written");
        benchmark::DoNotOptimize(out.Size());
    }
    sesC_JournalOptions::SetReplayGeometry(old);
    PerPick(st, picks);
}

// One sequence of findAt calls over as many face points as picks.
void BM_CreateGeomSequence(benchmark::State& st) {
    Sheet* sheet = TheSheet();
    if (!sheet->model) return st.SkipWithError("the sheet could not be built");
    const int picks = static_cast<int>(st.range(0));
    Writer writer;
    std::vector<omu_PrimTuple> positions(sheet->hits.size());
    for (std::size_t f = 0; f < sheet->hits.size(); ++f)
        if (!writer.GetGeomPosition(sheet->hits[f].get(), sheet->list.ConstEvaluatedRep(), false, positions[f]))
            return st.SkipWithError("a face has no position");
    // Each position holds the face's point tuple alone (no normal was asked for).
    cow_List<omu_PrimTuple> points;
    for (int i = 0; i < picks; ++i) {
        const auto* point = dynamic_cast<const omu_PrimTuple*>(positions[static_cast<std::size_t>(i) % positions.size()].Get(0));
        if (!point) return st.SkipWithError("a face position holds no point");
        points.Append(*point);
    }
    for (auto _ : st) {
        const cow_String text = Writer::CreateGeomSequence(points, "faces", "part.faces");
        benchmark::DoNotOptimize(text.CStr());
    }
    PerPick(st, picks);
}

}  // namespace

BENCHMARK(BM_PutPick)->ArgsProduct({{10000, 100000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateGeomSequence)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
