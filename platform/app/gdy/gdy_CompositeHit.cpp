/*
 * Keeps picked entity indices as one bit per index, and holds the record, context and conversion
 * steps that work for any storage form. Adding and removing change the bits and a running count
 * together, and the entry lookup uses that count as its range. The record kind is settled when a
 * hit is built, while the storage form is filled in when its context is read.
 */
#include "app/gdy/gdy_CompositeHit.h"

void gdy_BitVecCompHit::AddHit(int index, int, int, int, int) {
    if (index < 0) return;
    // Sixty-four indices share a word: index 130 lands in word 2 (130 >> 6) at bit 2 (130 & 63).
    const std::size_t word = static_cast<std::size_t>(index) >> 6;
    if (word >= m_Bits.size()) m_Bits.resize(word + 1, 0);
    const std::uint64_t bit = std::uint64_t{1} << (index & 63);
    // A repeated index must not raise the count, which has to stay equal to the number of set
    // bits.
    if (!(m_Bits[word] & bit)) {
        m_Bits[word] |= bit;
        ++m_Count;
    }
}

bool gdy_BitVecCompHit::HasHit(int index) const {
    if (index < 0) return false;
    const std::size_t word = static_cast<std::size_t>(index) >> 6;
    return word < m_Bits.size() && ((m_Bits[word] >> (index & 63)) & 1u);
}

void gdy_BitVecCompHit::GetIndices(cow_List<int>& out) const {
    cow_List<int> list;
    for (std::size_t w = 0; w < m_Bits.size(); ++w)
        for (std::uint64_t bits = m_Bits[w]; bits; bits &= bits - 1)
            list.Append(static_cast<int>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
    out = list;
}

bool gdy_BitVecCompHit::GetEntry(int k, int& index, gsl_Point& point) const {
    if (k < 0 || k >= m_Count) return false;
    for (std::size_t w = 0; w < m_Bits.size(); ++w) {
        const int here = __builtin_popcountll(m_Bits[w]);
        // Whole words are skipped by their bit counts. With 3 and 2 bits set in the first two
        // words, k = 4 becomes 1 in the second, where clearing the lowest bit once leaves the
        // wanted one lowest.
        if (k >= here) {
            k -= here;
            continue;
        }
        std::uint64_t bits = m_Bits[w];
        for (; k > 0; --k) bits &= bits - 1;
        index = static_cast<int>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
        point = gsl_Point();
        return true;
    }
    return false;
}

bool gdy_BitVecCompHit::RemoveHit(int index) {
    // This test also rejects negative indices and words beyond the vector, so the access below
    // stays in range.
    if (!HasHit(index)) return false;
    m_Bits[static_cast<std::size_t>(index) >> 6] &= ~(std::uint64_t{1} << (index & 63));
    --m_Count;
    return true;
}

gdy_CompositeHit::gdy_CompositeHit(gdy_HitRecType recType, gdy_CompHitType hitType, gdy_SurfType surfType,
                                   unsigned instanceId) {
    m_Ctx.hitRecKind = gdy_HitRecKindOf(recType, hitType);
    m_Ctx.compHitCode = hitType;
    m_Ctx.side = surfType;
    m_Ctx.instanceId = instanceId;
}

gdy_CompositeHit::gdy_CompositeHit(const gdy_CompositeHitCTX& context) : m_Ctx(context) {
    m_Ctx.hitRecKind = gdy_HitRecKindOf(context.hitRecKind, context.compHitCode);
}

bool gdy_CompositeHit::GetRecord(int& index, double& depth) const {
    if (IsEmpty()) return false;
    cow_List<int> ids;
    GetIndices(ids);
    if (ids.Size() == 0) return false;
    index = ids[0];
    depth = m_Depth;
    return true;
}

gdy_HitRecType gdy_HitRecKindOf(int kind, int code) {
    const bool meshCode = code == gdy_COMPHIT_NODES || code == gdy_COMPHIT_ELEMENTS ||
                          code == gdy_COMPHIT_ALL_ELEMENTS || code == gdy_COMPHIT_ELEMENT_FACES ||
                          code == gdy_COMPHIT_ELEMENT_EDGES;
    // Kind 1003 with the element-face code becomes 1002, while kind 1000 with the face code 10
    // stays 1000.
    if (meshCode && kind >= 1000 && kind <= 1003) return gdy_HITREC_MESH;
    return static_cast<gdy_HitRecType>(kind);
}

gdy_CompositeHitCTX gdy_CompositeHit::Context() const {
    gdy_CompositeHitCTX ctx = m_Ctx;
    ctx.compositeType = StorageForm();
    return ctx;
}

void gdy_ConvertToCowInts(const gdy_CompositeHit* hit, cow_List<int>& out) {
    if (!hit) return;
    cow_List<int> ids;
    hit->GetIndices(ids);
    out.Concatenate(ids);
}
