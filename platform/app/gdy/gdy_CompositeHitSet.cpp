// The hit set's operations over whole hits (the set itself is declared with the composite hits).
#include <memory>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/omi/omi_BlkBitVect.h"

int gdy_CompositeHitSet::NumHits() const {
    int n = 0;
    for (const auto& h : m_Hits) n += h->NumHits();
    return n;
}

// Entries move by copying, so the given hit must stay alive until they are read; the local owner
// then deletes it on the uniting paths and hands it over only when no target matches.
void gdy_CompositeHitSet::AddCompositeHit(gdy_CompositeHit* hit) {
    if (!hit) return;
    std::unique_ptr<gdy_CompositeHit> taken(hit);
    const gdy_CompositeHitCTX ctx = hit->Context();
    for (auto& mine : m_Hits) {
        if (!mine->Context().SameTarget(ctx)) continue;
        const auto* zsource = dynamic_cast<const gdy_ZsortCompHit*>(hit);
        if (auto* zmine = dynamic_cast<gdy_ZsortCompHit*>(mine.get())) {
            for (int k = 0; k < hit->NumHits(); ++k) {
                int index = 0;
                gsl_Point point;
                hit->GetEntry(k, index, point);
                // A depth-sorted source gives a depth per entry; any other form has just one
                // depth, which all its entries then share.
                zmine->AddHit(index, zsource ? zsource->Entries()[static_cast<std::size_t>(k)].depth : hit->Depth(), point);
            }
            return;
        }
        if (mine->StorageForm() == gdy_COMPOSITE_SINGLE) {
            // A single hit cannot hold a second entity: it becomes a bit-vector hit of its target.
            gdy_CompositeHitCTX form = mine->Context();
            form.compositeType = gdy_COMPOSITE_BITVEC;
            auto united = std::make_unique<gdy_BitVecCompHit>(form);
            // The united hit keeps the depth of the hit it replaces, not that of the hit being
            // added.
            united->SetDepth(mine->Depth());
            cow_List<int> ids;
            mine->GetIndices(ids);
            for (int i = 0; i < ids.Size(); ++i) united->AddHit(ids[i]);
            // The assignment deletes the single hit, so its context, depth and indices have to be
            // read before this point.
            mine = std::move(united);
        }
        cow_List<int> ids;
        hit->GetIndices(ids);
        // Only indices pass over here, and one that is already held changes nothing: {2, 5} united
        // with {5, 9} gives three picks.
        for (int i = 0; i < ids.Size(); ++i) mine->AddHit(ids[i]);
        return;
    }
    m_Hits.push_back(std::move(taken));
}

void gdy_CompositeHitSet::AddBitVecHit(const gdy_CompositeHitCTX& context, const omi_BlkBitVect& bits) {
    gdy_CompositeHitCTX ctx = context;
    ctx.compositeType = gdy_COMPOSITE_BITVEC;
    auto* hit = new gdy_BitVecCompHit(ctx);
    // A negative index ends the walk, so an empty bit set skips the loop and its hit is still
    // added.
    for (int i = bits.First(); i >= 0; i = bits.Next(i)) hit->AddHit(i);
    AddCompositeHit(hit);
}

void gdy_CompositeHitSet::AddCompositeHitSet(const gdy_CompositeHitSet& other) {
    if (&other == this) return;
    // AddCompositeHit takes ownership, so it is given clones and the other set keeps its own hits.
    for (const auto& hit : other.m_Hits) AddCompositeHit(hit->Clone());
}

void gdy_CompositeHitSet::SubtractCompositeHitSet(const gdy_CompositeHitSet& other) {
    for (auto& mine : m_Hits) {
        const gdy_CompositeHitCTX ctx = mine->Context();
        for (const auto& theirs : other.m_Hits) {
            // A hit is not subtracted from itself here; when the set is subtracted from itself,
            // the block below empties it.
            if (theirs.get() == mine.get() || !theirs->Context().SameTarget(ctx)) continue;
            cow_List<int> ids;
            theirs->GetIndices(ids);
            // The indices were listed beforehand, so removing entries cannot disturb the walk;
            // those the hit lacks are just refused.
            for (int i = 0; i < ids.Size(); ++i) mine->RemoveHit(ids[i]);
        }
        if (&other == this) {
            cow_List<int> ids;
            mine->GetIndices(ids);
            for (int i = 0; i < ids.Size(); ++i) mine->RemoveHit(ids[i]);
        }
    }
    // This also drops hits that were already empty before the subtraction, including those added
    // from an empty bit set.
    std::erase_if(m_Hits, [](const std::unique_ptr<gdy_CompositeHit>& h) { return h->IsEmpty(); });
}

bool gdy_CompositeHitSet::GetNthHit(int n, gdy_CompositeHitCTX& context, int& index, gsl_Point& point) const {
    if (n < 0) return false;
    for (const auto& hit : m_Hits) {
        const int count = hit->NumHits();
        // Hits are passed over by their counts: with hits of 3 and 2 entities, pick 4 becomes
        // entry 1 of the second hit.
        if (n >= count) {
            n -= count;
            continue;
        }
        int i = 0;
        gsl_Point p;
        // The entry is read into locals so that a failed lookup leaves the caller's outputs as
        // they were.
        if (!hit->GetEntry(n, i, p)) return false;
        context = hit->Context();
        index = i;
        point = p;
        return true;
    }
    return false;
}

void gdy_CompositeHitSet::Sort() {
    for (auto& hit : m_Hits)
        if (auto* z = dynamic_cast<gdy_ZsortCompHit*>(hit.get())) z->Sort();
}
