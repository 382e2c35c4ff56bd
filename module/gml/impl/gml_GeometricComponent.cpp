/*
 * Ties each component object to its kernel entity and supplies the default answers that derived
 * kinds override. The constructor and SetOriginalGC write the entity's back pointer, and
 * GetFromBackPointer reads it to get from an entity to its object. FinishClone joins the separate
 * copy steps for display mesh, original and persistent ids into the one sequence a derived Clone
 * needs. Display mesh and attribute chain are owned here and released in the destructor.
 */
#include "gml/impl/gml_GeometricComponent.h"

#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "att/impl/att_Attrib.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"

namespace {
int s_LiveComponents = 0;
}  // namespace

int gml_GeometricComponent::LiveCount() { return s_LiveComponents; }

// The destructor subtracts one for every object, so each constructor has to add one or the count
// drifts.
void gml_GeometricComponent::CountLive(int delta) { s_LiveComponents += delta; }

gml_GeometricComponent::gml_GeometricComponent(gml_GeometricModel& model, cax_ENTITY entity)
    : m_Model(&model), m_Entity(entity) {
    CountLive(1);
    if (!m_Entity.entity) return;
    void* original = nullptr;
    // The original must be read before the back pointer is rewritten, because the new value
    // carries it along with this object.
    cax_BackPointer_GetOriginal(&m_Entity, &original);
    m_OriginalGC = static_cast<gml_GeometricComponent*>(original);
    cax_BackPointer_Change(&m_Entity, static_cast<void*>(this), original, 0);
}

gml_GeometricComponent::~gml_GeometricComponent() {
    CountLive(-1);
    att_Attrib* chain = m_Attrib;
    // The chain is unhooked before it is deleted, so code that asks this component for attributes
    // meanwhile finds none instead of half-deleted ones.
    m_Attrib = nullptr;
    att_DeleteChain(chain);
    RemoveFacets();
}

int gml_GeometricComponent::GetGdyType() const { return 0; }

int gml_GeometricComponent::GetGdyGCId() const { return m_Index; }

// Also makes this object the entity's current one, as both pointers are written together. The base
// ignores the flag, having no children to pass the original on to.
void gml_GeometricComponent::SetOriginalGC(gml_GeometricComponent* original, bool) {
    m_OriginalGC = original;
    // The kernel entity's back pointer carries the original too: the pieces of a later split
    // are found through it (cax_BackPointer_GetSplitGCs).
    if (m_Entity.entity) cax_BackPointer_Change(&m_Entity, static_cast<void*>(this), original, 0);
}

void gml_GeometricComponent::RewireDisplayMesh() {}

cax_BBox gml_GeometricComponent::GetCaxBox() const {
    // The low corner at 0 and the high corner at -1 form an inverted box, which stands for empty
    // and is returned as it is when there is no entity.
    cax_BBox box{0, 0, 0, -1, -1, -1};
    cax_ENTITY e = m_Entity;
    if (e.entity) cax_Face_GetBBox(&e, &box);
    return box;
}

// Goes through the virtual GetCaxBox, so a kind that overrides only that one changes this box and
// the base's GetArbitraryPointIn as well.
gsl_BBox gml_GeometricComponent::GetBBox() const { return CaxToGsl(GetCaxBox()); }

void gml_GeometricComponent::CopyBBox(const gml_GeometricComponent*) {}

unsigned gml_GeometricComponent::TypeMask() const { return 0; }

gml_CompType gml_GeometricComponent::CompType() const { return INVALID_COMP_TYPE; }

int gml_GeometricComponent::GetModOpId(bool) const {
    // Always asks for the base mark, whatever the caller passed; the flag decoded beside the
    // feature id is dropped.
    const int raw = GetMaskedModOpId(true);
    int featureId = 0, flag = 0;
    cax_PersAttrib_DecodeFeatureId(raw, &featureId, &flag);
    return featureId;
}

int gml_GeometricComponent::GetMaskedModOpId(bool) const {
    int value = 0;
    cax_ENTITY e = m_Entity;
    if (e.entity) cax_ModOp_Get(&e, &value);
    return value;
}

cax_PersId gml_GeometricComponent::GetPersId() const { return m_PersId; }

cax_PersId gml_GeometricComponent::GetParentPersId() const { return m_ParentPersId; }

// Expects a complete, non-null copy. The mesh has to be in place before RewireDisplayMesh, which
// is virtual and lets the copy's own class adapt it. SetOriginalGC then replaces the original that
// the copy's constructor took from its entity, so a clone of a clone names its direct source.
gml_GeometricComponent* gml_GeometricComponent::FinishClone(gml_GeometricComponent* copy) const {
    copy->CopyDisplayMesh(this);
    copy->RewireDisplayMesh();
    copy->SetOriginalGC(const_cast<gml_GeometricComponent*>(this), false);
    copy->CopyPersIds(this);
    return copy;
}

void gml_GeometricComponent::CopyPersIds(const gml_GeometricComponent* other) {
    if (!other) return;
    // Reads through the virtual getters, so ids that a derived class works out itself are taken
    // over too.
    m_PersId = other->GetPersId();
    m_ParentPersId = other->GetParentPersId();
}

bool gml_GeometricComponent::IsVirtual() const { return false; }

bool gml_GeometricComponent::IsComposite() const { return false; }

bool gml_GeometricComponent::IsBodyCandidate() const { return false; }

gsl_Point gml_GeometricComponent::GetArbitraryPointIn() const { return GetBBox().Center(); }

int gml_GeometricComponent::PointContainment(const gsl_Point*) const { return 1; }

bool gml_GeometricComponent::GetMassProp(gsl_Point&, double& measure, double) const {
    measure = 0.0;
    return false;
}

bool gml_GeometricComponent::GetClosestPoint(const gsl_Point& point, gsl_Point& closest) const {
    cax_ENTITY e = m_Entity;
    if (!e.entity) return false;
    cax_Point p = GslToCax(point);
    cax_Point out{};
    // A non-zero result means failure, and closest then keeps its previous value.
    if (cax_Entity_FindClosestPoint(&e, &p, &out) != 0) return false;
    closest = CaxToGsl(out);
    return true;
}

std::uint32_t gml_GeometricComponent::DynTypeId() const { return TypeId(); }

void gml_GeometricComponent::SetDisplayMesh(cax_DisplayMesh* mesh) {
    // Without this test, handing in the mesh already held would delete it and keep a dangling
    // pointer.
    if (mesh == m_DisplayMesh) return;
    RemoveFacets();
    m_DisplayMesh = mesh;
}

void gml_GeometricComponent::RemoveFacets() {
    if (m_DisplayMesh) cax_DisplayMesh_Delete(m_DisplayMesh);
    // Nulling the pointer makes a second call harmless, such as the destructor's after an explicit
    // removal.
    m_DisplayMesh = nullptr;
}

void gml_GeometricComponent::CopyDisplayMesh(const gml_GeometricComponent* other) {
    if (!other || other == this) return;
    // A source without a mesh leaves this object without one too, whereas a null source or the
    // object itself returns early and keeps the present mesh.
    cax_DisplayMesh* copy = other->m_DisplayMesh ? cax_DisplayMesh_Copy(other->m_DisplayMesh, 1) : nullptr;
    RemoveFacets();
    m_DisplayMesh = copy;
}

gml_GeometricComponent* gml_GeometricComponent::GetFromBackPointer(cax_ENTITY entity, bool original) {
    if (!entity.entity) return nullptr;
    void* p = nullptr;
    if (original)
        cax_BackPointer_GetOriginal(&entity, &p);
    else
        cax_BackPointer_Get(&entity, &p);
    // The back pointer holds an untyped pointer, so the cast is right only because a
    // gml_GeometricComponent pointer was stored. Storing a derived pointer directly could give a
    // wrong address.
    return static_cast<gml_GeometricComponent*>(p);
}

att_Attrib* gml_FindAttrib(const gml_GeometricComponent* component, int type) {
    if (!component) return nullptr;
    // Searches from the head, so with two attributes of one type the one nearer the head is found;
    // the other can be reached from it through Next.
    for (att_Attrib* a = component->GetAttrib(); a; a = a->Next())
        if (a->Type() == type) return a;
    return nullptr;
}
