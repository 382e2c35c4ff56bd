// Arrays of typed records back into a hit set, and a vector from a command's three reals.
// Declared in psl_Utils.h.
#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "psl/impl/psl_Utils.h"

namespace {

// Wraps a single index in a new bit-vector hit under the given context and hands it to the set;
// nothing here deletes it afterwards.
void AddOne(gdy_CompositeHitSet& set, const gdy_CompositeHitCTX& context, unsigned index) {
    auto* hit = new gdy_BitVecCompHit(context);
    hit->AddHit(static_cast<int>(index));
    set.AddCompositeHit(hit);
}

}  // namespace

void psl_ConvertVarrayToHitSet(const omu_Varray<void*>& records, gdy_CompositeHitSet& set) {
    for (int k = 0; k < records.length(); ++k) {
        // The void pointer must have been stored as a gdy_HitRecord pointer, because this cast
        // adjusts nothing. The first type that matches below decides, so a derived type has to be
        // tested before its base; a record matching none adds nothing.
        const auto* record = static_cast<const gdy_HitRecord*>(records.at(k));
        if (!record) continue;
        if (const auto* g = dynamic_cast<const brp_HitRecord*>(record)) {
            AddOne(set, g->GetCompositeHitCTX(gdy_COMPOSITE_BITVEC), g->Index());
        } else if (const auto* d = dynamic_cast<const dtf_HitRecord*>(record)) {
            // Codes 14 to 17 are the datum types 1 to 4.
            gdy_CompositeHitCTX context;
            context.hitRecKind = gdy_HITREC_DATUM;
            context.compHitCode = static_cast<int>(d->GetDatumType()) + 13;
            context.instanceId = d->GetInstanceId();
            AddOne(set, context, d->GetDatumId());
        } else if (const auto* r = dynamic_cast<const brp_RefHitRecord*>(record)) {
            AddOne(set, r->GetCompositeHitCTX(gdy_COMPOSITE_BITVEC), r->FeatureId());
        } else if (const auto* m = dynamic_cast<const bmg_HitRecord*>(record)) {
            gdy_CompositeHitCTX context;
            bmg_HitRecordToGdyCompHitCTX(*m, context);
            // Set after the conversion so that the context agrees with the bit-vector hit AddOne
            // makes, whatever the conversion wrote there.
            context.compositeType = gdy_COMPOSITE_BITVEC;
            AddOne(set, context, m->GetIndex());
        } else if (const auto* ip = dynamic_cast<const ipe_HitRecord*>(record)) {
            AddOne(set, ip->GetCompositeHitCTX(gdy_COMPOSITE_BITVEC), ip->Number());
        } else if (const auto* whole = dynamic_cast<const psl_HitSetRecord*>(record)) {
            set.AddCompositeHitSet(whole->Set());
        }
    }
}

gsl_Vector psl_CreateVector(const omu_PrimTuple& args) {
    // Components after a failed read stay 0: if the second read fails, z is never read and remains
    // 0.
    double v[3] = {0.0, 0.0, 0.0};
    args.Begin();
    for (double& x : v)
        if (!args.Get(x)) break;
    // Reached after a failed read too, since the break leaves only the loop.
    args.End();
    return gsl_Vector(v[0], v[1], v[2]);
}
