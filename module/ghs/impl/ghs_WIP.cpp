/*
 * Keeps integer arrays for the mesher under names, so that a repeated request for a name reuses or
 * grows the block registered before. Names come as pointer plus length, without relying on a
 * terminating zero. The first allocation creates the registry and ghs_CleanUpMemory destroys it
 * with all its arrays. A failed allocation sets a flag that turns later requests away until that
 * clean-up. The remaining functions pass interrupts, progress and fatal stops to the application.
 */
#include "ghs/impl/ghs_WIP.h"

#include <cstring>
#include <memory>
#include <new>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Varray.h"
#include "app/pnt/pnt_DebugPrint.h"

namespace {

// Three parallel lists: addresses, element counts, names.
struct Registry {
    Registry() : addresses(32), counts(32), names(32) {}
    // Deletes the name strings but not the integer arrays, which must be freed before the registry
    // goes.
    ~Registry() { names.deleteAll(); }
    omu_Varray<int*> addresses;
    omu_Varray<int> counts;
    omu_ObjVarray<atr_String> names;
};

Registry* g_registry = nullptr;
bool g_memoryFailure = false;
// Above 0 failures are printed, from 2 the allocation tally at clean-up, from 3 each array
// operation as well.
int g_verbosity = 0;
int g_allocations = 0;

// The last entry of that name, -1 when none.
int Find(const char* name, int length) {
    if (!g_registry) return -1;
    std::string_view wanted(name, static_cast<std::size_t>(length));
    for (int i = g_registry->names.length() - 1; i >= 0; --i)
        if (g_registry->names.at(i)->View() == wanted) return i;
    return -1;
}

// Takes entry i out of all three lists, since one index must mean the same array in each. The
// integer block is not freed here; the caller still holds its address.
void Remove(int i) {
    g_registry->addresses.remove(i);
    g_registry->counts.remove(i);
    delete g_registry->names.remove(i);
}

}  // namespace

bool ghs_MemoryFailure() { return g_memoryFailure; }
int ghs_ArrayCount() { return g_registry ? g_registry->addresses.length() : 0; }

extern "C" void ghs_AllocateArray(int** array, int* count, const char* name, int nameLength) {
    // After a failure, or for a count of zero or less, the call returns before touching *array, so
    // the caller's pointer keeps its old value.
    if (!array || !count || *count <= 0 || g_memoryFailure) return;
    const int n = *count;
    const std::string_view label(name ? name : "", name ? static_cast<std::size_t>(nameLength) : 0);
    *array = nullptr;
    int* old = nullptr;
    int oldSize = 0;
    try {
        if (!g_registry) g_registry = new Registry;
        int i = Find(label.data(), static_cast<int>(label.size()));
        if (i >= 0) {
            // A block that is large enough is handed back with its contents as they are and its
            // registered count unchanged: with 100 registered, a request for 60 gets the same
            // block and the count stays 100.
            if (g_registry->counts.at(i) >= n) {
                *array = g_registry->addresses.at(i);
                if (g_verbosity > 2)
                    pnt_debugPrint << "Reusing old allocation for " << label << " : Need " << n << "; Allocated "
                                   << g_registry->counts.at(i) << "\n";
                return;
            }
            old = g_registry->addresses.at(i);
            oldSize = g_registry->counts.at(i);
            if (g_verbosity > 2)
                pnt_debugPrint << "Freeing array " << label << " at " << static_cast<void*>(old)
                               << " for reallocation\n";
            // From here the old block is held by the local pointer alone, so every path below has
            // to free it or copy it and then free it.
            Remove(i);
        }
        int* fresh = static_cast<int*>(mem_OperatorNewThrowBuiltin(sizeof(int) * static_cast<std::size_t>(n)));
        if (fresh) {
            if (old) std::memcpy(fresh, old, sizeof(int) * static_cast<std::size_t>(oldSize));
            // Old values survive growth and the tail starts at zero: going from 100 to 150 copies
            // 100 integers and clears 50. A new name has oldSize 0, so its whole block is cleared.
            std::memset(fresh + oldSize, 0, sizeof(int) * static_cast<std::size_t>(n - oldSize));
            mem_Free(old);
            old = nullptr;
            // An append may throw after others have succeeded. The handler cuts the first two
            // lists back to this length so the three stay parallel; names is appended last and
            // needs no cutting.
            const int length = g_registry->addresses.length();
            try {
                auto text = std::make_unique<atr_String>(label.data(), label.size());
                g_registry->addresses.append(fresh);
                g_registry->counts.append(n);
                g_registry->names.append(text.get());
                // Ownership of the string passes to the registry only once the append has
                // succeeded; until then the unique_ptr deletes it.
                text.release();
            } catch (...) {
                while (g_registry->addresses.length() > length) g_registry->addresses.remove(length);
                while (g_registry->counts.length() > length) g_registry->counts.remove(length);
                mem_Free(fresh);
                throw;
            }
            *array = fresh;
            ++g_allocations;
            if (g_verbosity > 2)
                pnt_debugPrint << "Allocated array " << label << " of size " << n << " at "
                               << static_cast<void*>(fresh) << "\n";
        }
    } catch (...) {
        *array = nullptr;
        if (g_verbosity > 0) pnt_debugPrint << "Exception while allocating " << label << " of size " << n << "\n";
    }
    if (!*array) {
        if (g_verbosity > 0)
            pnt_debugPrint << "Failed to allocate " << label << " of size " << n << " : Insufficient memory!\n";
        // The old block is freed and the flag set before the failure is raised, so both are done
        // even if that call does not return. The array's old contents are lost and its name is no
        // longer registered.
        mem_Free(old);
        g_memoryFailure = true;
        GHS_RaiseMemoryFailure();
    }
}

extern "C" void ghs_FreeArray(const char* name, int nameLength) {
    // An empty name is refused, so an array registered under one lasts until it is replaced by a
    // larger one or ghs_CleanUpMemory runs.
    if (!g_registry || !name || nameLength <= 0) {
        if (g_verbosity > 0) pnt_debugPrint << "Illegal Free operation\n";
        return;
    }
    std::string_view label(name, static_cast<std::size_t>(nameLength));
    int i = Find(name, nameLength);
    if (i < 0) {
        if (g_verbosity > 0) pnt_debugPrint << "Could not free " << label << ": Not found\n";
        return;
    }
    int* p = g_registry->addresses.at(i);
    if (!p) {
        if (g_verbosity > 0) pnt_debugPrint << "Error getting pointer for " << label << "\n";
        Remove(i);
        return;
    }
    mem_Free(p);
    Remove(i);
    if (g_verbosity >= 3) pnt_debugPrint << "Freed array " << label << " at " << static_cast<void*>(p) << "\n";
}

extern "C" void ghs_SetKitVerbosity(int* verbosity) {
    if (verbosity) g_verbosity = *verbosity;
}

extern "C" void ghs_CleanUpMemory(void) {
    g_memoryFailure = false;
    if (g_registry) {
        for (int i = 0; i < g_registry->addresses.length(); ++i) {
            if (g_verbosity > 2)
                pnt_debugPrint << "Freed array at " << static_cast<void*>(g_registry->addresses.at(i)) << "\n";
            // The blocks go first because deleting the registry discards their addresses.
            mem_Free(g_registry->addresses.at(i));
        }
        delete g_registry;
        g_registry = nullptr;
    }
    if (g_verbosity >= 2) {
        pnt_debugPrint << "Number of memory allocation ops for GHS3D: " << g_allocations << "\n";
        // The tally restarts once it has been reported; below verbosity 2 it runs on across
        // clean-ups.
        g_allocations = 0;
    }
}

extern "C" int ghs_CheckInterrupt(int* interrupted) {
    int flag = cmdC_WIP::Get().Interrupted() ? 1 : 0;
    if (interrupted) *interrupted = flag;
    return flag;
}

extern "C" void ghs_ReportPhase(const char* name, int nameLength) {
    static const struct {
        const char* name;
        const char* text;
    } kPhases[] = {{"phase_1", "Inserting boundary nodes..."},
                   {"phase_2", "Inserting boundary triangles..."},
                   {"phase_3", "Inserting interior nodes..."},
                   {"phase_4", "Optimizing the tet mesh..."},
                   {"phase_6", "Cleaning and compressing the tet mesh..."}};
    std::string_view label(name ? name : "", name && nameLength > 0 ? static_cast<std::size_t>(nameLength) : 0);
    // A phase without an entry, such as phase_5, still reports a milestone, with empty text.
    const char* text = "";
    for (const auto& p : kPhases)
        if (label == std::string_view(p.name)) text = p.text;
    cmdC_WIP::Get().Milestone(atr_String(text));
}

extern "C" void ghs_FatalStop(void) {
    // Leaves by an exception instead of ending the process, so callers up the stack can catch it.
    nex_TextException(atr_String("Fatal STOP")).Throw("ghs/impl/ghs_WIP", __LINE__);
}
