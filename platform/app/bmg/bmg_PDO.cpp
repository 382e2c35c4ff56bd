/*
 * Answers whether a pick context accepts a mesh hit, testing the record kind and the context's
 * mesh switch before the switch for the hit's entity kind. Neither argument is changed and nothing
 * is stored.
 */
#include "app/bmg/bmg_PDO.h"

#include "app/gdy/gdy_CompositeHit.h"
#include "app/ses/sesC_PickGC.h"

bmg_PDO::~bmg_PDO() = default;

bool bmg_PDO::VerifyAndAddCompHit(const gdy_CompositeHit* hit, const sesC_PickGC* context) {
    if (!hit || !context || hit->HitRecType() != gdy_HITREC_MESH || !context->GetPickMesh()) return false;
    switch (static_cast<int>(hit->CompHitType())) {
        case gdy_COMPHIT_NODES:
            return context->GetPickNodes();
        case gdy_COMPHIT_ELEMENTS:
        // Picks of single elements and of all elements share one setting.
        case gdy_COMPHIT_ALL_ELEMENTS:
            return context->GetPickElements();
        case gdy_COMPHIT_ELEMENT_FACES:
            return context->GetPickFaces();
        case gdy_COMPHIT_ELEMENT_EDGES:
            return context->GetPickEdges();
        default:
            return false;
    }
}
