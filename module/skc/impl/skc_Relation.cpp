/*
 * Tells how far a relation's entities are covered by a selection, counting those present against
 * those selected.
 */
#include "skc/impl/skc_Relation.h"

#include "skc/impl/skc_Entity.h"
#include "skc/impl/skc_Vertex.h"

skc_Relation::skc_Relation(const skc_Relation& other)
    : mem_AllocationOperators(other), m_Id(other.m_Id), m_Status(other.m_Status) {}

skc_Relation::~skc_Relation() = default;

int skc_Relation::ClassifySelection(const skc_Sketch&, const omi_BlkBitVect& vertexIds,
                                    const omi_BlkBitVect& curveIds) const {
    int entities = 0, selected = 0;
    for (int i = 0; i < NmrEntities(); ++i) {
        const skc_Entity* e = GetEntity(i);
        // Empty entity slots count on neither side, so a relation with one entity present and
        // selected still answers 0.
        if (!e) continue;
        ++entities;
        const bool isVertex = e->DynTypeId() == skc_Vertex::TypeId();
        // Curves and vertices are numbered separately, so an id must be tested in its own set.
        if ((isVertex ? vertexIds : curveIds).Test(e->GetID())) ++selected;
    }
    if (entities == 0 || selected == 0) return 2;
    return selected == entities ? 0 : 1;
}
