// The part scene's refresh of an assembly of n instances of the box (n = 10 and 100, the
// instances sharing the part's model, each with a mesh and a datum point): the changed time
// stamps worked out and the display representation refreshed after a new mesh on one instance,
// and after no change at all. Goals: per instance, the refresh after a mesh change costs at
// most 1.5 times as much on 100 instances as on 10; a refresh after no change rebuilds no
// display data (counters "marked" and "rebuilt" are 0). There is no open engine doing this
// work to set beside it: the ratios are of our own layer.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_MeshDO.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gcu/impl/gcu_Scene.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mes/impl/mes_EvaluatedMesh.h"

namespace {

class BenchScene : public gcu_Scene {
public:
    BenchScene(const ftr_PrimaryObject* primary) : gcu_Scene(1), m_Primary(primary) {}
    const ftr_PrimaryObject* GetPrimaryObject() const override { return m_Primary; }
    omu_Shortcut GetDisplayedShortcut() const override { return omu_Shortcut(cow_String("mdb.models['M'].rootAssembly")); }

private:
    const ftr_PrimaryObject* m_Primary;
};

struct Assembly {
    ftr_FeatureList list;
    ftr_PrimaryObject primary{&list};
    gdy_Editor viewer;
    BenchScene scene{&primary};
    std::unique_ptr<gdy_DisplayRep> rep;
    std::vector<unsigned> ids;
};

// The assemblies live as long as the process: their models hold kernel entities whose kernel
// state is gone by the time static objects are destroyed.
Assembly* AssemblyOf(int n) {
    static auto& made = *new std::map<int, Assembly*>();
    if (auto it = made.find(n); it != made.end()) return it->second;
    static int counter = 0;
    if (counter == 0) CAE_Module_initialize(counter);
    vtp_fixtures::Start();
    auto* a = new Assembly();
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true);
    if (!model) return made.emplace(n, a).first->second;
    const brp_EvaluatedGeom part(1000, model.release());
    ftr_EvaluatedRep& evaluated = a->list.GetEvaluatedRep();
    for (int i = 0; i < n; ++i) {
        const unsigned id = static_cast<unsigned>(10 + i);
        a->ids.push_back(id);
        a->list.AddFeature(id)->SetName("Box-" + std::to_string(i + 1));
        a->list.AddInstance(id, bdo_Theory());
        evaluated.SetGeom(id, part.Copy(true, id));
        evaluated.SetTransform(id, gsl_Matrix::Translation(gsl_Vector(20.0 * i, 0, 0)));
        auto* mesh = new mes_EvaluatedMesh(static_cast<int>(id));
        evaluated.SetData(id, mesh);
        mesh->SetNativeMesh(new bme_Mesh(bme_MESH_PART), &a->list);
        brp_InstallEvaluatedDatum(evaluated, id)->CreateDatumPoint(dtu_DatumPoint(5000 + id, id, gsl_Point(1, 2, 3)));
    }
    a->scene.SetUpEditor(&a->viewer);
    a->rep.reset(a->scene.ConstructDisplayRep());
    a->scene.SetDisplayRepresentation(a->rep.get());
    return made.emplace(n, a).first->second;
}

void Refresh(Assembly& a, int& marked) {
    omi_BlkBitVect geometry, datums, meshes;
    a.scene.ComputeChangedTS(geometry, datums, meshes);
    marked = geometry.Count() + datums.Count() + meshes.Count();
    a.scene.UpdateDisplayRep(*a.rep, geometry, datums, meshes);
}

// Display data made at the list's current time (mesh data carry it).
int MadeNow(const Assembly& a) {
    int made = 0;
    for (unsigned id : a.ids)
        if (auto* mesh = dynamic_cast<const bmg_DisplayMesh*>(a.rep->GetMesh(id)); mesh && mesh->Time() == unsigned(a.list.GetTime()))
            ++made;
    return made;
}

void BM_RefreshAfterMeshChange(benchmark::State& st) {
    Assembly* a = AssemblyOf(static_cast<int>(st.range(0)));
    if (a->ids.empty()) return st.SkipWithError("the box could not be built");
    const unsigned changed = a->ids[a->ids.size() / 2];
    auto* mesh = static_cast<mes_EvaluatedMesh*>(a->list.GetEvaluatedRep().GetDataByType(changed, ftr_FeatureList::MeshDataAtom()));
    int marked = 0;
    for (auto _ : st) {
        st.PauseTiming();
        mesh->SetNativeMesh(new bme_Mesh(bme_MESH_PART), &a->list);
        a->list.UpdateTimeStamp(4);
        a->list.UpdateInstanceTimeStamp(changed, 4);
        st.ResumeTiming();
        Refresh(*a, marked);
    }
    st.counters["instances"] = static_cast<double>(a->ids.size());
    st.counters["marked"] = marked;
    st.counters["rebuilt"] = MadeNow(*a);
    st.SetComplexityN(static_cast<int64_t>(a->ids.size()));
}

void BM_RefreshAfterNoChange(benchmark::State& st) {
    Assembly* a = AssemblyOf(static_cast<int>(st.range(0)));
    if (a->ids.empty()) return st.SkipWithError("the box could not be built");
    int marked = 0;
    int rebuilt = 0;
    std::vector<const gdy_DisplayData*> before;
    for (unsigned id : a->ids) before.push_back(a->rep->GetGeom(id));
    for (auto _ : st) {
        st.PauseTiming();
        a->list.NextTime();   // the clock moves on, nothing is stamped: a mesh rebuilt now is seen
        st.ResumeTiming();
        Refresh(*a, marked);
        st.PauseTiming();
        rebuilt += MadeNow(*a);
        st.ResumeTiming();
    }
    int moved = 0;
    for (std::size_t i = 0; i < a->ids.size(); ++i) moved += a->rep->GetGeom(a->ids[i]) != before[i];
    st.counters["instances"] = static_cast<double>(a->ids.size());
    st.counters["marked"] = marked;
    st.counters["rebuilt"] = rebuilt + moved;
}

}  // namespace

BENCHMARK(BM_RefreshAfterMeshChange)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshAfterNoChange)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
