/*
 * Holds the element type controls of an entity as three parameter groups, with a layer id that
 * lets several controls sit side by side on one entity. Attaching, copying and merging all look
 * for a control of the same layer on the target and leave other layers alone. Saving writes the
 * newest record layout, while restoring also reads older ones, using the stored version to decide
 * which values are present.
 */
#include "acm/impl/acm_ElemTypeProp.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(acm_ElemTypeProp, aci_Property, aci_Property::Subtypes())

acm_ElemTypeProp::acm_ElemTypeProp() = default;

acm_ElemTypeProp::acm_ElemTypeProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                                   unsigned dominanceLevel, const cax_ElemCtrlParams& lineQuadHex,
                                   const cax_ElemCtrlParams& triWedge, const cax_ElemCtrlParams& tet, int layerId)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel), m_layerId(layerId) {
    m_controls.m_lineQuadHexParams = lineQuadHex;
    m_controls.m_triWedgeParams = triWedge;
    m_controls.m_tetParams = tet;
}

acm_ElemTypeProp* acm_ElemTypeProp::First(const ENTITY* entity) {
    return static_cast<acm_ElemTypeProp*>(find_leaf_attrib(entity, TypeNumber()));
}

acm_ElemTypeProp* acm_ElemTypeProp::Next(const acm_ElemTypeProp* control) {
    return static_cast<acm_ElemTypeProp*>(find_next_leaf_attrib(control));
}

// Returns the first match in attribute order, or null when the layer has no control.
acm_ElemTypeProp* acm_ElemTypeProp::FindLayer(const ENTITY* entity, int layerId) {
    for (acm_ElemTypeProp* p = First(entity); p; p = Next(p))
        if (p->m_layerId == layerId) return p;
    return nullptr;
}

// The remaining feature ids are appended; then, against the target's first control of the same
// layer: none - this one moves there; the same id list - this one is dropped; a smaller last
// feature id (unsigned) - that one is dropped and this one moves there; otherwise this one is
// dropped. Property kind and dominance play no part.
bool acm_ElemTypeProp::AttachTo(ENTITY* target, const cax_IntArray* featureIds) {
    // Starts at 1 because the first id was already given to the constructor. Ids are added before
    // the comparisons below, which need the full list.
    if (featureIds && featureIds->items)
        for (int i = 1; i < featureIds->count; ++i) AddFeatureId(featureIds->items[i]);
    if (!target) {
        // Each false result follows a lose(), so the caller must not use this control afterwards;
        // true means it sits on the target.
        lose();
        return false;
    }
    acm_ElemTypeProp* existing = FindLayer(target, m_layerId);
    // Already in place. Going on would compare the control with itself, find equal ids and drop
    // it.
    if (existing == this) return true;
    if (!existing) {
        move(target);
        return true;
    }
    if (existing->HasSameIds(this)) {
        lose();
        return false;
    }
    // With ids 5 on the target and 9 here, the one on the target goes. The casts make a negative
    // id rank above every non-negative one.
    if (static_cast<unsigned>(existing->GetFeatureId(0)) < static_cast<unsigned>(GetFeatureId(0))) {
        existing->lose();
        move(target);
        return true;
    }
    lose();
    return false;
}

AttribWPJ* acm_ElemTypeProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    acm_ElemTypeProp* p = First(target);
    while (p) {
        // The successor is fetched first, since p may no longer lead to it once it is lost.
        acm_ElemTypeProp* next = Next(p);
        if (p->m_layerId == m_layerId) p->lose();
        p = next;
    }
    // As in the constructor's other uses, only one id fits in the call, with 0 for an empty list;
    // the rest follow through AppendIdsAfterFirst.
    auto* c = new acm_ElemTypeProp(target, GetFeatureIdCount() > 0 ? FeatureIds()[0] : 0, SplitRule(), MergeRule(),
                                   PropertyKind(), DominanceLevel(), m_controls.m_lineQuadHexParams,
                                   m_controls.m_triWedgeParams, m_controls.m_tetParams, m_layerId);
    c->AppendIdsAfterFirst(this);
    return c;
}

// Callers can write to the three groups through this pointer, hence the backup first. The layer id
// is not part of what they get.
void* acm_ElemTypeProp::GetData() {
    backup();
    return &m_controls;
}

// Nothing is combined: the absorbing entity's control of this layer stays unchanged and this one
// is given up. If that layer is free there, keep is left alone.
void acm_ElemTypeProp::CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) {
    backup();
    acm_ElemTypeProp* other = FindLayer(absorbing, m_layerId);
    if (other && other != this) keep = false;
}

// Swaps an old prefix for its new one, the number falling by two: CGPE10 becomes CPEG8. Names that
// match no listed prefix come back unchanged.
cax_String acm_ConvertCGPEName(const cax_String& name) {
    static const char* const oldPrefixes[] = {"CGPE5", "CGPE6", "CGPE8", "CGPE10"};
    static const char* const newPrefixes[] = {"CPEG3", "CPEG4", "CPEG6", "CPEG8"};
    const char* text = name.ConstGetString();
    if (std::strncmp(text, "CGPE", 4) != 0) return name;
    // No old prefix is the beginning of another, so the order of the table does not affect the
    // match. The two tables must stay aligned by index.
    for (int i = 0; i < 4; ++i) {
        if (std::strncmp(text, oldPrefixes[i], std::strlen(oldPrefixes[i])) != 0) continue;
        cax_String rest(name);
        rest.LeftTrim(oldPrefixes[i]);
        return cax_String(newPrefixes[i]) + rest;
    }
    return name;
}

namespace {

// The order of these calls is the record layout, and ReadGroup has to follow it exactly. Flags are
// stored as 0 or 1.
void WriteGroup(const cax_ElemCtrlParams& g) {
    write_string(g.m_elemType);
    write_int(g.m_geomOrder);
    write_int(g.m_elemLibrary);
    write_real(g.m_hrGlsStiffness);
    write_real(g.m_bendingHrGls);
    write_real(g.m_drillingHrGls);
    write_int(g.m_kinematicSplit);
    write_int(g.m_hourglassCtrl);
    write_real(g.m_weightFactor);
    write_int(g.m_stressRate);
    write_real(g.m_displHrGls);
    write_real(g.m_rotHrGls);
    write_real(g.m_oopDispHrGls);
    write_int(g.m_hrGlsStiffnessDefined ? 1 : 0);
    write_int(g.m_bendingHrGlsDefined ? 1 : 0);
    write_int(g.m_drillingHrGlsDefined ? 1 : 0);
    write_int(g.m_displHrGlsDefined ? 1 : 0);
    write_int(g.m_rotHrGlsDefined ? 1 : 0);
    write_int(g.m_oopDispHrGlsDefined ? 1 : 0);
    write_int(g.m_soAccuracy);
    write_int(g.m_distortionCtrl);
    write_int(g.m_lengthRatioDefined ? 1 : 0);
    write_real(g.m_lengthRatio);
    write_int(g.m_maxDegradationDefined ? 1 : 0);
    write_real(g.m_maxDegradation);
    write_int(g.m_viscosityDefined ? 1 : 0);
    write_real(g.m_viscosity);
    write_int(g.m_elemDeletion);
    write_int(g.m_linearBulkViskDefined ? 1 : 0);
    write_real(g.m_linearBulkVisk);
    write_int(g.m_quadraticBulkViskDefined ? 1 : 0);
    write_real(g.m_quadraticBulkVisk);
}

// v is the version of the whole record. Values introduced later stand at the end of each group,
// and since the groups follow one another directly, reading one value too many or too few would
// shift all that comes after.
void ReadGroup(cax_ElemCtrlParams& g, int v) {
    int length = 0;
    char* raw = read_string(length);
    cax_String name(raw);
    // The buffer from read_string belongs to the caller, so it is released here, after name has
    // been built from it.
    delete[] raw;
    g.m_geomOrder = static_cast<cax_GeomOrder>(read_int());
    g.m_elemLibrary = static_cast<cax_ElemLibrary>(read_int());
    g.m_hrGlsStiffness = read_real();
    g.m_bendingHrGls = read_real();
    g.m_drillingHrGls = read_real();
    g.m_kinematicSplit = static_cast<cax_KinematicSplit>(read_int());
    g.m_hourglassCtrl = static_cast<cax_HourglassControl>(read_int());
    g.m_weightFactor = read_real();
    g.m_stressRate = static_cast<cax_StressRate>(read_int());
    g.m_displHrGls = read_real();
    g.m_rotHrGls = read_real();
    g.m_oopDispHrGls = read_real();
    g.m_hrGlsStiffnessDefined = read_int() != 0;
    g.m_bendingHrGlsDefined = read_int() != 0;
    g.m_drillingHrGlsDefined = read_int() != 0;
    g.m_displHrGlsDefined = read_int() != 0;
    g.m_rotHrGlsDefined = read_int() != 0;
    g.m_oopDispHrGlsDefined = read_int() != 0;
    // From here on, a value that an older record does not contain keeps what g held on entry.
    if (v >= 2) g.m_soAccuracy = static_cast<cax_SoAccuracy>(read_int());
    if (v >= 3) {
        g.m_distortionCtrl = static_cast<cax_DistortionControl>(read_int());
        g.m_lengthRatioDefined = read_int() != 0;
        g.m_lengthRatio = read_real();
    }
    if (v >= 4) {
        g.m_maxDegradationDefined = read_int() != 0;
        g.m_maxDegradation = read_real();
        g.m_viscosityDefined = read_int() != 0;
        g.m_viscosity = read_real();
        g.m_elemDeletion = static_cast<cax_ElemDeletion>(read_int());
        g.m_linearBulkViskDefined = read_int() != 0;
        g.m_linearBulkVisk = read_real();
        g.m_quadraticBulkViskDefined = read_int() != 0;
        g.m_quadraticBulkVisk = read_real();
    }
    // Only version 0 records have their names converted, and this must happen before the name is
    // set on the group.
    if (v == 0) name = acm_ConvertCGPEName(name);
    g.SetElemType(name.ConstGetString());
}

}  // namespace

// Record part: version 5, layer id, then the three groups of 32 values each.
void acm_ElemTypeProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    // The current version is written rather than m_version, because the groups are written in
    // full. An older record that is restored and saved again therefore comes out in the newest
    // layout.
    write_int(kCurrentVersion);
    write_int(m_layerId);
    WriteGroup(m_controls.m_lineQuadHexParams);
    WriteGroup(m_controls.m_triWedgeParams);
    WriteGroup(m_controls.m_tetParams);
}

void acm_ElemTypeProp::RestorePart() {
    aci_Property::RestorePart();
    m_version = read_int();
    // Records before version 5 carry no layer id; their controls go to layer 0.
    m_layerId = m_version >= 5 ? read_int() : 0;
    // Reading into fresh groups gives values absent from older records their constructed defaults,
    // not leftovers from this object. The order of the three must match SavePart.
    cax_ElemCtrlParams groups[3];
    for (cax_ElemCtrlParams& g : groups) ReadGroup(g, m_version);
    m_controls.m_lineQuadHexParams = groups[0];
    m_controls.m_triWedgeParams = groups[1];
    m_controls.m_tetParams = groups[2];
}
