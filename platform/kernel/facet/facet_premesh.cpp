// The faces meshed ahead: the conversion in the kernel's thread, the engine's meshes on a few
// threads, each face's run kept until the faceting of that face alone takes it.
#include "kernel/facet/facet_premesh.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/helpers/index_threads.h"
#include "kernel/topology.h"

namespace facet_detail {

namespace {

constexpr int kMostThreads = 64;

// How often the kernel's thread asks the host for an interrupt while it waits for the others.
constexpr std::chrono::milliseconds kPollWait{20};

int g_threads = 1;

// By face: its run, converted and meshed ahead. Only the kernel's thread reaches it.
std::unordered_map<FACE*, std::unique_ptr<facet_run>>& store() {
    static std::unordered_map<FACE*, std::unique_ptr<facet_run>> runs;
    return runs;
}

// Each run's engine mesh on up to `threads` threads. Runs whose faces share an engine edge are
// meshed one after the other in their order, as one at a time would: each mesh writes its
// boundary polygons onto the edge, two must not write it at once, and in their order each finds
// the edge as one at a time leaves it. A run is ready when the last run before it on each of its
// edges is done; the threads take the first ready run. The scheduling allocates nothing once the
// threads run, and a thread the system refuses leaves the work to those it gave.
// An interrupt the host asks for stops them all: only the calling (the kernel's) thread may ask
// the host, as it meshes and, while it waits for the others, every kPollWait; its answer is the
// flag each run's engine mesh reads, and no run starts after it. Returns whether it stopped them.
bool mesh_all(std::vector<std::unique_ptr<facet_run>>& runs, std::vector<char>& done, int threads) {
    if (acis_interrupt_asked()) return true;
    const std::size_t n = runs.size();
    std::vector<int> waiting(n, 0);                    // runs before it not yet done
    std::vector<std::vector<std::size_t>> then(n);     // the runs waiting for it
    std::unordered_map<const void*, std::size_t> last;
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::size_t> before;
        for (const void* edge : runs[i]->edge_shapes()) {
            const auto [at, added] = last.emplace(edge, i);
            if (!added) before.push_back(at->second), at->second = i;
        }
        std::sort(before.begin(), before.end());
        before.erase(std::unique(before.begin(), before.end()), before.end());
        for (std::size_t j : before) then[j].push_back(i);
        waiting[i] = static_cast<int>(before.size());
    }
    std::vector<std::size_t> room;
    room.reserve(n);
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready(std::greater<>(), std::move(room));
    for (std::size_t i = 0; i < n; ++i)
        if (waiting[i] == 0) ready.push(i);
    std::size_t left = n;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};
    const std::thread::id kernel = std::this_thread::get_id();
    auto work = [&] {
        const bool asks = std::this_thread::get_id() == kernel;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            const auto go = [&] { return left == 0 || !ready.empty() || stop.load(); };
            if (asks) {
                while (!changed.wait_for(lock, kPollWait, go))
                    if (acis_interrupt_asked()) stop = true;
                if (!stop && acis_interrupt_asked()) stop = true;
                if (stop) changed.notify_all();
            } else {
                changed.wait(lock, go);
            }
            if (stop || ready.empty()) return;
            const std::size_t i = ready.top();
            ready.pop();
            lock.unlock();
            const bool meshed = runs[i]->mesh_ahead(&stop);
            lock.lock();
            done[i] = meshed ? 1 : 0;
            --left;
            for (std::size_t k : then[i])
                if (--waiting[k] == 0) ready.push(k);
            changed.notify_all();
        }
    };
    run_on_threads(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), n), work);
    return stop;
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
    if (mesh_all(runs, done, g_threads)) {
        // Interrupted: nothing kept, and the kernel's checker (when the host set one) ends the
        // work here; without one, each face's own faceting finds the interrupt.
        runs.clear();
        acis_check_interrupt("faceting");
        return outcome(0);
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (done[i]) {
            FACE* face = runs[i]->only_face();
            store()[face] = std::move(runs[i]);
        }
    return outcome(0);
}

void api_facet_premesh_clear() { store().clear(); }

int api_facet_premeshed_count() { return static_cast<int>(store().size()); }
