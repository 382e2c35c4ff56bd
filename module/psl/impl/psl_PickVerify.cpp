// The step's own filters applied to hits found elsewhere (a previous selection, a hit set
// handed in by a procedure): a hit passes when the display object of its kind would take it.
#include "app/bmg/bmg_PDO.h"
#include "brp/impl/brp_PDO.h"
#include "psl/impl/psl_PickStep.h"
#include "ref/impl/ref_RefPointPDO.h"

void psl_PickStep::VerifyAndAddCompHit(const gdy_CompositeHitSet* in, gdy_CompositeHitSet& out) {
    if (!in) return;
    const sesC_PickGC* context = &GetOwnPickGC();
    for (int i = 0; i < in->NumCompositeHits(); ++i) {
        const gdy_CompositeHit* hit = in->GetNthHit(i);
        if (!hit) continue;
        if (brp_PDO::VerifyAndAddCompHit(hit, context) || bmg_PDO::VerifyAndAddCompHit(hit, context) ||
            ref_RefPointPDO::VerifyAndAddCompHit(hit, context))
            out.AddCompositeHit(hit->Clone());
    }
}
