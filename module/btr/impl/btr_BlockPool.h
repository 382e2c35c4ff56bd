#pragma once
// Fixed-size blocks for the small objects the free meshers make by the million (triangles and
// the background meshes' information about them): one block per object, carved from 64 KiB
// slabs, freed blocks kept on a list for the next object. A general allocator spends a chunk
// header and a 16-byte granule on each of these 12-to-48-byte objects, and its search for a
// chunk was a fifth of refinement's time. Every slab goes back to the system once the pool's
// last block is freed, so a finished mesh leaves nothing behind. Blocks of one size share a
// pool; the pools are safe to use from several threads (a short spin lock).
#include <atomic>
#include <cstddef>
#include <new>

class btr_BlockPool {
public:
    // The pool of blocks of Size bytes (at least a pointer's size). It is never
    // destroyed, so that objects freed while the process ends still find it.
    template <std::size_t Size>
    static btr_BlockPool& Of() {
        static btr_BlockPool* pool = new btr_BlockPool(Size);
        return *pool;
    }

    // Class-specific allocation for T: objects of exactly T's size come from its pool, those of
    // a derived class of another size from the general allocator.
    template <class T>
    static void* New(std::size_t size) {
        return size == sizeof(T) ? Of<sizeof(T)>().Allocate() : ::operator new(size);
    }
    template <class T>
    static void Delete(void* p, std::size_t size) {
        if (size == sizeof(T)) Of<sizeof(T)>().Release(p);
        else ::operator delete(p);
    }

    explicit btr_BlockPool(std::size_t size);
    btr_BlockPool(const btr_BlockPool&) = delete;
    btr_BlockPool& operator=(const btr_BlockPool&) = delete;
    // Frees the slabs when no block is out.
    ~btr_BlockPool();

    // A block of the pool's size; std::bad_alloc when the system has no memory left.
    void* Allocate();
    // Gives back a block this pool allocated (null is ignored).
    void Release(void* block);

    std::size_t BlockSize() const { return m_Size; }
    // Blocks handed out and not given back, and slabs held.
    std::size_t Live() const { return m_Live; }
    std::size_t Slabs() const { return m_SlabCount; }

private:
    struct Free {
        Free* next;
    };
    struct Slab {
        Slab* next;
    };
    void Lock() {
        while (m_Lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    void Unlock() { m_Lock.clear(std::memory_order_release); }
    void ReleaseAllSlabs();

    std::size_t m_Size;
    std::atomic_flag m_Lock = ATOMIC_FLAG_INIT;
    Free* m_Free = nullptr;
    Slab* m_Slabs = nullptr;
    // The unused tail of the newest slab.
    char* m_Next = nullptr;
    char* m_End = nullptr;
    std::size_t m_Live = 0;
    std::size_t m_SlabCount = 0;
};
