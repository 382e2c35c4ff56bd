// The radial density: construction on its owner, groups (merge and release) and the lookups.
#include "dns/impl/dns_RadialDensity.h"

#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_Types.h"

namespace {

bool IsCoedge(const gml_GeometricComponent* c) { return c && c->CompType() == COEDGE_TYPE; }
bool IsFace(const gml_GeometricComponent* c) { return c && c->CompType() == FACE_TYPE; }

}  // namespace

// A null owner leaves the density outside any model and attribute chain, with an empty component
// list.
dns_RadialDensity::dns_RadialDensity(gml_GeometricComponent* owner, dns_RDOwner ownerKind, dns_RDType type,
                                     const gml_CellGI* cell)
    : att_Attrib(owner, kAttribType), m_master(this), m_ownerKind(ownerKind), m_type(type) {
    // Without a cell the default of true stands. With a cell, an owner that is not a face gets
    // false, and the kind is tested before the cast.
    if (cell) m_onFrontCell = IsFace(owner) && gml_FrontCell(static_cast<const gml_FaceGI*>(owner), cell);
    if (!owner) return;
    SetOwnerModel(owner->Model());
    m_components.append(owner);
    dns_internal::AppendToChain(this, owner);
}

dns_RadialDensity::~dns_RadialDensity() {
    // The owner's hook points here only when this density heads the chain; it then has to move on
    // to the next attribute.
    if (gml_GeometricComponent* owner = Owner())
        if (owner->GetAttrib() == this) owner->SetAttribHook(Next());
}

void dns_RadialDensity::OfferToDerived(gml_GeometricComponent*) {}

void dns_RadialDensity::Merge(dns_RadialDensity& other) {
    const int n = other.m_components.length();
    // Every member is found before any changes, so that a bad list leaves both groups as they were.
    omu_ObjVarray<dns_RadialDensity> members(n > 0 ? n : 1);
    // The lookup finds a face's density by its present master, so it has to run before any master
    // is changed.
    for (int i = 0; i < n; ++i) {
        const gml_GeometricComponent* c = other.m_components[i];
        dns_RadialDensity* member = (IsCoedge(c) || IsFace(c)) ? dns_GetRadialDensity(c, &other) : nullptr;
        if (!member)
            mut_ThrowMesException("Error: Geometric component should be a gml_CoedgeGI or a gml_FaceGI",
                                  "module/dns/impl/dns_RadialDensity", __LINE__);
        members.append(member);
    }
    // Members read the division number through a single master pointer, so this density must
    // itself be a master. The other density is changed too, as its own owner is in its list.
    for (int i = 0; i < n; ++i) members[i]->m_master = this;
    for (int i = 0; i < n; ++i) m_components.append(other.m_components[i]);
    if (other.m_type == 1) m_type = 1;
    // A mixed group stays mixed, since a later coedge or face group differs from it again.
    if (other.m_ownerKind != m_ownerKind) m_ownerKind = dns_RD_MIXED_OWNER;
}

// Keeps only the first component, which is the density's own owner, and leaves the division number
// alone.
void dns_RadialDensity::Release() {
    gml_GeometricComponent* owner = m_components.isEmpty() ? nullptr : m_components[0];
    m_components.clear();
    if (owner) m_components.append(owner);
    m_master = this;
    m_variableIndex = -1;
}

void dns_RadialDensity::FreeSlaves() {
    const int d = m_divNo;
    // Entry 0 is this master's own owner, which is released last because the loop still reads the
    // list.
    for (int i = 1; i < m_components.length(); ++i) {
        // A face merged in once for each side is listed twice. The first turn releases the front
        // density, which then no longer has this master, so the second turn finds the back one.
        dns_RadialDensity* member = dns_GetRadialDensity(m_components[i], this);
        if (!member || member == this) continue;
        member->Release();
        // Set after the release, because the member now reads its own number instead of the
        // master's.
        member->m_divNo = d;
    }
    Release();
}

// --- lookups ------------------------------------------------------------------------------------

dns_RadialDensity* dns_GetRadialDensity(const gml_CoedgeGI* coedge) {
    return static_cast<dns_RadialDensity*>(gml_FindAttrib(coedge, dns_RadialDensity::kAttribType));
}

dns_RadialDensity* dns_GetRadialDensity(const gml_FaceGI* face, bool front) {
    if (!face) return nullptr;
    for (att_Attrib* a = face->GetAttrib(); a; a = a->Next())
        if (a->Type() == dns_RadialDensity::kAttribType) {
            auto* rd = static_cast<dns_RadialDensity*>(a);
            // A face can carry one density for each side, so the first of the right type is not
            // enough.
            if (rd->OnFrontCell() == front) return rd;
        }
    return nullptr;
}

dns_RadialDensity* dns_GetRadialDensity(const gml_FaceGI* face, const gml_CellGI* cell) {
    // The front side is tried first and decides when the cell lies on both sides of the face.
    if (gml_FrontCell(face, cell)) return dns_GetRadialDensity(face, true);
    if (gml_BackCell(face, cell)) return dns_GetRadialDensity(face, false);
    return nullptr;
}

dns_RadialDensity* dns_GetRadialDensity(const gml_GeometricComponent* component, const dns_RadialDensity* master) {
    // The master is not compared here, so a caller that needs the coedge to be in a certain group
    // must check that itself.
    if (IsCoedge(component)) return dns_GetRadialDensity(static_cast<const gml_CoedgeGI*>(component));
    if (!IsFace(component)) return nullptr;
    const auto* face = static_cast<const gml_FaceGI*>(component);
    dns_RadialDensity* front = dns_GetRadialDensity(face, true);
    if (front && front->Master() == master) return front;
    dns_RadialDensity* back = dns_GetRadialDensity(face, false);
    if (back && back->Master() == master) return back;
    return nullptr;
}
