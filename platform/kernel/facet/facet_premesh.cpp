// The faces meshed ahead: the conversion in the kernel's thread, the engine's meshes on a few
// threads, each face's run kept until the faceting of that face alone takes it.
#include "kernel/facet/facet_premesh.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/topology.h"

namespace facet_detail {

namespace {

constexpr int kMostThreads = 64;

int g_threads = 1;

// By face: its run, converted and meshed ahead. Only the kernel's thread reaches it.
std::unordered_map<FACE*, std::unique_ptr<facet_run>>& store() {
    static std::unordered_map<FACE*, std::unique_ptr<facet_run>> runs;
    return runs;
}

// Each run's engine mesh on up to `threads` threads, the runs handed out in turn.
void mesh_all(std::vector<std::unique_ptr<facet_run>>& runs, std::vector<char>& done, int threads) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < runs.size(); i = next++) done[i] = runs[i]->mesh_ahead() ? 1 : 0;
    };
    const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), runs.size()));
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(count > 0 ? count - 1 : 0));
    for (int t = 1; t < count; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace

std::unique_ptr<facet_run> take_premeshed(FACE* f) {
    auto& runs = store();
    const auto it = runs.find(f);
    if (it == runs.end()) return nullptr;
    std::unique_ptr<facet_run> run = std::move(it->second);
    runs.erase(it);
    if (!run->still_holds()) return nullptr;
    return run;
}

}  // namespace facet_detail

using namespace facet_detail;

outcome api_set_facet_threads(int threads) {
    if (threads < 1 || threads > kMostThreads) return outcome(kernel_err::BAD_ARGUMENT);
    g_threads = threads;
    return outcome(0);
}

int api_facet_threads() { return g_threads; }

outcome api_facet_premesh(const ENTITY_LIST& faces) {
    store().clear();
    if (g_threads <= 1) return outcome(0);
    MESH_MANAGER* mm = nullptr;
    api_get_mesh_manager(mm);
    if (!mm) return outcome(0);
    // Each face converted alone, as its own faceting would; a face that cannot be is left to
    // that faceting, which reports it.
    std::vector<std::unique_ptr<facet_run>> runs;
    for (ENTITY* e : faces) {
        if (!e || !is_FACE(e) || e->is_deleted()) continue;
        FACE* face = static_cast<FACE*>(e);
        if (store().count(face)) continue;
        auto run = std::make_unique<facet_run>(mm);
        run->add_face(face);
        API_BEGIN
            run->convert_ahead();
        API_END
        if (result.ok()) runs.push_back(std::move(run));
    }
    std::vector<char> done(runs.size(), 0);
    mesh_all(runs, done, g_threads);
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (done[i]) {
            FACE* face = runs[i]->only_face();
            store()[face] = std::move(runs[i]);
        }
    return outcome(0);
}

void api_facet_premesh_clear() { store().clear(); }

int api_facet_premeshed_count() { return static_cast<int>(store().size()); }
