/*
 * Finds, collects and removes set memberships on single entities, coedge partner rings and whole
 * bodies. Two kinds of matching are used. Functions that take an id array pass it to HasIds and
 * look at an entity's own attributes, while the feature-set functions compare the first id and the
 * id count, keep plain and sided sets apart, and include a coedge's partners. CollectCarriers and
 * IsFromBody gather a body's entities and apply HasSet to each, whereas DeleteFromBody walks the
 * topology itself.
 */
#include "aci/impl/aci_SetQueries.h"

#include <vector>

#include "kernel/entity_list.h"
#include "kernel/topology.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_SidedSet.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/topology.h"

namespace {
bool HasIds(const aci_Set* s, const aci_DynArray<int>& ids) { return s->HasIds(ids.Items(), ids.Count()); }

// The entities that the feature-set tests look at: a coedge and its partner ring, else the entity.
std::vector<ENTITY*> FeatureSetOwners(const ENTITY* entity) {
    std::vector<ENTITY*> out;
    if (!entity) return out;
    ENTITY* e = const_cast<ENTITY*>(entity);
    out.push_back(e);
    if (e->identity(1) != COEDGE_TYPE) return out;
    COEDGE* first = static_cast<COEDGE*>(e);
    // A coedge without partners ends the walk at once. The seen test stops a ring that loops back
    // without passing the first coedge, and the size limit bounds the walk at 4096 entries.
    for (COEDGE* c = first->partner(); c && c != first && out.size() < 4096; c = c->partner()) {
        bool seen = false;
        for (ENTITY* o : out) seen = seen || o == c;
        if (seen) break;
        out.push_back(c);
    }
    return out;
}

// The plain (or sided) sets of one entity, in chain order.
std::vector<aci_Set*> LeafSets(const ENTITY* e, bool sided) {
    // Gathering the sets before anyone acts on them lets RemoveFeatureSets lose them without
    // disturbing the walk along the attribute chain.
    std::vector<aci_Set*> out;
    const int leaf = sided ? aci_SidedSet::TypeNumber() : aci_Set::TypeNumber();
    for (ATTRIB* a = find_leaf_attrib(e, leaf); a; a = find_next_leaf_attrib(a)) out.push_back(static_cast<aci_Set*>(a));
    return out;
}

bool Matches(const aci_Set* s, int featureId, bool twoIds) {
    // Only the first id is compared, but the count must be exact: a set with ids 7 and 9 matches
    // feature 7 when twoIds is true and not when it is false, and a set with three ids matches
    // neither way.
    return s->GetFeatureId(0) == featureId && s->GetFeatureIdCount() == (twoIds ? 2 : 1);
}

// (Find answers the count when the value is not there.)
bool Contains(const aci_DynArray<int>& a, int v) { return a.Find(v) < a.Count(); }

void AppendOnce(aci_DynArray<int>& a, int v, bool unique) {
    if (!unique || !Contains(a, v)) a.Append(v);
}

void BodyEntities(BODY* body, ENTITY_LIST& all) {
    ENTITY_LIST faces, coedges, vertices, cells;
    aci_TraverseBody(body, faces, coedges, vertices);
    aci_GetCellList(body, cells);
    all.add(faces, false);
    all.add(coedges, false);
    all.add(vertices, false);
    all.add(cells, false);
}
}  // namespace

bool aci_SetQueries::HasSet(const ENTITY* entity, const aci_DynArray<int>& ids, bool originalOnly) {
    if (!entity) return false;
    // A match that is not original does not end the search when originalOnly is set; a later
    // original one still counts. This differs from aci_Set::FindSameSet, which gives up at the
    // first same set.
    for (const aci_Set* s = aci_Set::FirstSet(entity); s; s = aci_Set::NextSet(s))
        if (HasIds(s, ids) && (!originalOnly || s->IsOriginal())) return true;
    return false;
}

void aci_SetQueries::RemoveSets(ENTITY* entity, const aci_DynArray<int>& ids) {
    if (!entity) return;
    aci_Set* s = aci_Set::FirstSet(entity);
    while (s) {
        // The successor must be fetched before lose, which takes the set out of the chain being
        // walked.
        aci_Set* next = aci_Set::NextSet(s);
        if (HasIds(s, ids)) s->lose();
        s = next;
    }
}

// Clears the coedge, its owner and its start vertex. A missing owner or vertex does no harm
// because RemoveSets ignores null. Around a closed loop, taking only the start vertex is enough,
// as each vertex is the start of some coedge.
void aci_SetQueries::RemoveSetsAtCoedge(ENTITY* coedge, const aci_DynArray<int>& ids) {
    if (!coedge) return;
    RemoveSets(coedge, ids);
    RemoveSets(coedge->owner(), ids);
    if (coedge->identity(1) == COEDGE_TYPE) RemoveSets(static_cast<COEDGE*>(coedge)->start(), ids);
}

bool aci_SetQueries::HasFeatureSet(const ENTITY* entity, int featureId, bool twoIds, bool sided) {
    for (ENTITY* e : FeatureSetOwners(entity))
        for (const aci_Set* s : LeafSets(e, sided))
            if (Matches(s, featureId, twoIds)) return true;
    return false;
}

// The result is true even when nothing matched, so it does not tell whether a set was removed.
bool aci_SetQueries::RemoveFeatureSets(ENTITY* entity, int featureId, bool twoIds, bool sided) {
    for (ENTITY* e : FeatureSetOwners(entity))
        for (aci_Set* s : LeafSets(e, sided))
            if (Matches(s, featureId, twoIds)) s->lose();
    return true;
}

// Only the first id of each set is stored: a set with exactly one id goes to singleIds, one with
// any other count to multiIds. The arrays are not cleared, so repeated calls accumulate, and
// unique also checks against values from earlier calls.
void aci_SetQueries::CollectFeatureIds(const ENTITY* entity, aci_DynArray<int>& multiIds, aci_DynArray<int>& singleIds,
                                       bool unique, bool sided) {
    for (ENTITY* e : FeatureSetOwners(entity))
        for (const aci_Set* s : LeafSets(e, sided))
            AppendOnce(s->GetFeatureIdCount() == 1 ? singleIds : multiIds, s->GetFeatureId(0), unique);
}

// Carriers are appended to whatever the array already holds.
void aci_SetQueries::CollectCarriers(BODY* body, const aci_DynArray<int>& ids, aci_DynArray<void*>& carriers,
                                     bool originalOnly) {
    if (!body) return;
    ENTITY_LIST all;
    BodyEntities(body, all);
    for (int i = 0; i < all.count(); ++i)
        if (ENTITY* e = all[i]; e && HasSet(e, ids, originalOnly)) carriers.Append(e);
}

bool aci_SetQueries::IsFromBody(BODY* body, const aci_DynArray<int>& ids, bool originalOnly) {
    if (!body) return false;
    ENTITY_LIST all;
    BodyEntities(body, all);
    for (int i = 0; i < all.count(); ++i)
        if (HasSet(all[i], ids, originalOnly)) return true;
    return false;
}

// The answer comes from the first sided set in chain order that has the ids; 0 is also returned
// for a null entity or when nothing matches.
int aci_SetQueries::GetSide(const ENTITY* entity, const aci_DynArray<int>& ids) {
    if (!entity) return 0;
    for (ATTRIB* a = find_attrib(entity, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_Set::TypeNumber(),
                                 aci_SidedSet::TypeNumber());
         a; a = find_next_attrib(a, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_Set::TypeNumber(),
                                 aci_SidedSet::TypeNumber())) {
        const aci_SidedSet* s = static_cast<const aci_SidedSet*>(a);
        if (HasIds(s, ids)) return s->Side();
    }
    return 0;
}

void aci_SetQueries::DeleteFromBody(BODY* body, const aci_DynArray<int>& ids) {
    if (!body) return;
    auto wire = [&](WIRE* w) {
        COEDGE* first = w ? w->coedge() : nullptr;
        if (!first) return;
        std::vector<COEDGE*> ring;
        auto seen = [&](COEDGE* c) {
            for (COEDGE* r : ring)
                if (r == c) return true;
            return false;
        };
        // An open wire may be entered in its middle, so both directions are walked. For coedges a,
        // b, c entered at b, the forward walk collects b and c, and the backward walk adds a. In a
        // closed wire the forward walk already finds them all, and the second one stops at once.
        for (COEDGE* c = first; c && !seen(c); c = c->next()) ring.push_back(c);
        for (COEDGE* c = first->previous(); c && !seen(c); c = c->previous()) ring.push_back(c);
        for (COEDGE* c : ring) RemoveSetsAtCoedge(c, ids);
    };
    // Wires hung on the body itself (a wire body) come first.
    for (WIRE* w = body->wire(); w; w = w->next()) wire(w);
    for (LUMP* l = body->lump(); l; l = l->next()) {
        // Cells are not reached through shells and faces; they hang on a cell attribute of the
        // lump. Only the three-dimensional ones are handled here.
        if (const ATTRIB* a = find_attrib(l, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE))
            for (CELL* c = static_cast<const ATTRIB_CELL*>(a)->cell(); c; c = c->next())
                if (c->identity(2) == CELL3D_TYPE) RemoveSets(c, ids);
        for (SHELL* s = l->shell(); s; s = s->next()) {
            for (WIRE* w = s->wire(); w; w = w->next()) wire(w);
            for (FACE* f = s->first_face(); f; f = f->next_face()) {
                RemoveSets(f, ids);
                for (LOOP* lp = f->loop(); lp; lp = lp->next()) {
                    COEDGE* first = lp->start();
                    int guard = 0;
                    // The walk ends at a null link or on return to the first coedge; the guard
                    // stops a damaged loop that never comes back to it.
                    for (COEDGE* c = first; c && guard < 1000000; ++guard) {
                        COEDGE* next = c->next();
                        RemoveSetsAtCoedge(c, ids);
                        if (next == first) break;
                        c = next;
                    }
                }
            }
        }
    }
}

// Leaves on the listed entities only those feature sets that all of them share. With plain one-id
// sets 3 and 5 on one entity and 5 on another, 3 is removed and 5 stays. Fewer than two entities
// leave nothing to compare, so their sets are kept.
void aci_SetQueries::RemoveUncommonDenominators(const aci_DynArray<ENTITY*>& list) {
    const int n = list.Count();
    if (n < 2) return;
    aci_DynArray<int> m1, m2, s1, s2;
    for (int i = 0; i < n; ++i) {
        CollectFeatureIds(list[i], m1, s1, true, false);
        CollectFeatureIds(list[i], m2, s2, true, true);
    }
    // Each group pairs collected ids with the id count and sidedness they were found under, so
    // feature 5 in a plain set does not stand in for feature 5 in a sided one.
    struct Group {
        aci_DynArray<int>* ids;
        bool twoIds;
        bool sided;
        aci_DynArray<int> uncommon;
    } groups[4] = {{&m1, true, false, {}}, {&m2, true, true, {}}, {&s1, false, false, {}}, {&s2, false, true, {}}};
    bool any = false;
    for (Group& g : groups)
        for (int k = 0; k < g.ids->Count(); ++k)
            for (int i = 0; i < n; ++i)
                if (!HasFeatureSet(list[i], (*g.ids)[k], g.twoIds, g.sided)) {
                    if (!Contains(g.uncommon, (*g.ids)[k])) g.uncommon.Append((*g.ids)[k]);
                    any = true;
                }
    if (!any) return;
    // Removal runs over every listed entity without asking which one has the set, since
    // RemoveFeatureSets does nothing where there is no match.
    for (Group& g : groups)
        for (int k = 0; k < g.uncommon.Count(); ++k)
            for (int i = 0; i < n; ++i) RemoveFeatureSets(list[i], g.uncommon[k], g.twoIds, g.sided);
}

// Appends one value per set, sided sets included, without clearing the array or dropping
// duplicates. A set without ids adds 0, so the number of values added equals the number of sets.
aci_DynArray<int>& aci_GetSetIds(aci_DynArray<int>& ids, const ENTITY* entity) {
    const int wpj = AttribWPJ::TypeNumber(), feature = aci_Feature::TypeNumber(), set = aci_Set::TypeNumber();
    for (ATTRIB* a = find_attrib(entity, wpj, feature, set); a; a = find_next_attrib(a, wpj, feature, set)) {
        const auto* s = static_cast<const aci_Set*>(a);
        ids.Append(s->GetFeatureIdCount() > 0 ? s->GetFeatureId(0) : 0);
    }
    return ids;
}
