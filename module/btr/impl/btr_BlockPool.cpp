#include "btr/impl/btr_BlockPool.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// A block is the object's own size (at least a link's): an object's alignment divides its size,
// so blocks laid end to end after an aligned start keep every object aligned. A triangle's 12
// bytes stay 12, not the 16 that rounding to a pointer's size gave.
btr_BlockPool::btr_BlockPool(std::size_t size) : m_Size(size < sizeof(Free) ? sizeof(Free) : size) {}

btr_BlockPool::~btr_BlockPool() {
    // Blocks still out at the end of the process stay valid until it ends.
    if (m_Live == 0) ReleaseAllSlabs();
}

void* btr_BlockPool::Allocate() {
    Lock();
    void* block = nullptr;
    if (m_Free) {
        // A free block's link may sit off a pointer's alignment: it is copied, not read in place.
        block = m_Free;
        std::memcpy(&m_Free, block, sizeof(Free*));
    } else {
        if (m_Next == nullptr || m_Next + m_Size > m_End) {
            // The slab's link sits in its first bytes, the blocks after it.
            char* slab = static_cast<char*>(std::malloc(kSlabBytes));
            if (!slab) {
                Unlock();
                throw std::bad_alloc();
            }
            auto* link = reinterpret_cast<Slab*>(slab);
            link->next = m_Slabs;
            m_Slabs = link;
            ++m_SlabCount;
            m_Next = slab + RoundUp(sizeof(Slab), kAlign);
            m_End = slab + kSlabBytes;
        }
        block = m_Next;
        m_Next += m_Size;
    }
    ++m_Live;
    Unlock();
    return block;
}

void btr_BlockPool::Release(void* block) {
    if (!block) return;
    Lock();
    std::memcpy(block, &m_Free, sizeof(Free*));
    m_Free = static_cast<Free*>(block);
    if (--m_Live == 0) ReleaseAllSlabs();
    Unlock();
}

void btr_BlockPool::ReleaseAllSlabs() {
    while (m_Slabs) {
        Slab* next = m_Slabs->next;
        std::free(m_Slabs);
        m_Slabs = next;
    }
    m_Free = nullptr;
    m_Next = m_End = nullptr;
    m_SlabCount = 0;
}
