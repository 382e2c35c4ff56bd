/*
 * Attaches one set of mesh controls to an entity and carries it through copying, merging,
 * splitting and saving. A merge folds this control into the one on the absorbing entity through
 * MergeControls, while a split resets two of the techniques on both pieces. Code that changes
 * controls in place calls backup() first, so the kernel can roll the change back. SavePart and
 * RestorePart share one field order, and restoring also accepts the shorter records of lower
 * versions.
 */
#include "acm/impl/acm_MeshStyleProp.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(acm_MeshStyleProp, aci_Property, aci_Property::Subtypes())

acm_MeshStyleProp::acm_MeshStyleProp() = default;

acm_MeshStyleProp::acm_MeshStyleProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule,
                                     int propertyKind, unsigned dominanceLevel, const cax_MeshControls& controls)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel),
      m_controls(controls) {}

acm_MeshStyleProp* acm_MeshStyleProp::Find(const ENTITY* entity) {
    return static_cast<acm_MeshStyleProp*>(find_leaf_attrib(entity, TypeNumber()));
}

AttribWPJ* acm_MeshStyleProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    while (acm_MeshStyleProp* old = Find(target)) old->lose();
    // The constructor takes a single feature id, so the first one goes in here (0 when there is
    // none) and AppendIdsAfterFirst adds the rest.
    auto* c = new acm_MeshStyleProp(target, GetFeatureIdCount() > 0 ? FeatureIds()[0] : 0, SplitRule(),
                                    MergeRule(), PropertyKind(), DominanceLevel(), m_controls);
    c->AppendIdsAfterFirst(this);
    return c;
}

void* acm_MeshStyleProp::GetData() {
    backup();
    return &m_controls;
}

// A field that differs gets a fixed fallback, whatever the two values were: s TRI_TOPO with t
// QUAD_TOPO gives QUAD_TOPO and technique FREE. The growth ratio of t is left alone.
void acm_MeshStyleProp::MergeControls(const cax_MeshControls& s, cax_MeshControls& t) {
    const bool sSurface =
        s.m_meshTopology == TRI_TOPO || s.m_meshTopology == QUAD_TOPO || s.m_meshTopology == QUAD_TRI_TOPO;
    if (s.m_meshTopology != t.m_meshTopology) t.m_meshTopology = sSurface ? QUAD_TOPO : HEX_TOPO;
    if (s.m_meshAlgorithm != t.m_meshAlgorithm) t.m_meshAlgorithm = MEDIAL_AXIS;
    if (s.m_meshTransition != t.m_meshTransition) t.m_meshTransition = MINIMUM_TRANS;
    if (s.m_allowStructAlg != t.m_allowStructAlg) t.m_allowStructAlg = DISALLOW_STRUCT_ALG;
    // Outside the surface topologies FREE survives only when both sides have it; even MAP with MAP
    // ends as MTECH_UNKNOWN.
    if (sSurface)
        t.m_meshTechnique = FREE;
    else if (!(s.m_meshTechnique == t.m_meshTechnique && t.m_meshTechnique == FREE))
        t.m_meshTechnique = MTECH_UNKNOWN;
}

void acm_MeshStyleProp::CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) {
    backup();
    acm_MeshStyleProp* other = Find(absorbing);
    // With nothing to merge into, keep stays as the caller set it.
    if (!other || other == this) return;
    auto* t = static_cast<cax_MeshControls*>(other->GetData());   // backs the other control up
    MergeControls(m_controls, *t);
    keep = false;
}

void acm_MeshStyleProp::CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData,
                                    bool& keepOwn, bool& keepCopy) {
    backup();
    for (void* d : {ownData, copyData}) {
        auto* c = static_cast<cax_MeshControls*>(d);
        // These two techniques are dropped on both pieces; others stay, and a null data pointer is
        // skipped.
        if (c && (c->m_meshTechnique == MAP || c->m_meshTechnique == SWEEP_REV)) c->m_meshTechnique = MTECH_UNKNOWN;
    }
}

// Record part: version 4, topology, technique, algorithm, transition, growth ratio, structured
// algorithm switch (the ratio stands before the switch).
void acm_MeshStyleProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    // The current version is written rather than m_version, because the fields below are in the
    // current layout even when the control came from an older record.
    write_int(kCurrentVersion);
    write_int(m_controls.m_meshTopology);
    write_int(m_controls.m_meshTechnique);
    write_int(m_controls.m_meshAlgorithm);
    write_int(m_controls.m_meshTransition);
    write_real(m_controls.m_growthRatio);
    write_int(m_controls.m_allowStructAlg);
}

void acm_MeshStyleProp::RestorePart() {
    aci_Property::RestorePart();
    const int v = read_int();
    const int topology = read_int();
    const int technique = read_int();
    // Reads must follow the stored order, so a field the record lacks is defaulted without
    // reading. A version 2 record holds an algorithm but gets growth 0.0 and DISALLOW_STRUCT_ALG.
    int algorithm = v >= 1 ? read_int() : MEDIAL_AXIS;
    const int transition = read_int();
    const double growth = v >= 3 ? read_real() : 0.0;
    const int allow = v >= 4 ? read_int() : DISALLOW_STRUCT_ALG;
    // This also overrides the algorithm just read from a version 1 record.
    if (v < 2 && technique == FREE && topology == TET_TOPO) algorithm = NEW_TET_ALGORITHM;
    m_version = v;
    m_controls = cax_MeshControls(static_cast<cax_MeshTopology>(topology), static_cast<cax_MeshTechnique>(technique),
                                  static_cast<cax_MeshTransition>(transition),
                                  static_cast<cax_AllowStructAlg>(allow), growth);
    // The constructor call above takes no algorithm, so it is set separately.
    m_controls.SetMeshAlgorithm(static_cast<cax_MeshAlgorithm>(algorithm));
}
