/*
 * Finds the vertex a descriptor stands for in a given model, and stores or restores the
 * descriptor. Both lookups run through FindVertexCandidates, which takes either the recorded point
 * or the entity id and hands back an array of at most one vertex; FindVertexUnique unwraps and
 * frees it. The class adds a uid of its own to the base descriptor's data, and the uid serves
 * storage, not comparison.
 */
#include "geu/impl/geu_VtxDescriptor.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "geu/impl/geu_ListIO.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

geu_VtxDescriptor::geu_VtxDescriptor(const geu_VtxDescriptor* other) : geu_DotDescriptor(other) {}
geu_VtxDescriptor::geu_VtxDescriptor(const gml_VertexGI* vertex, unsigned partInst)
    : geu_DotDescriptor(vertex, partInst) {}
geu_VtxDescriptor::geu_VtxDescriptor(const gml_BaseIGC<gml_VertexGI>& vertex)
    : geu_DotDescriptor(vertex.Component(), vertex.InstanceId()) {}
geu_VtxDescriptor::geu_VtxDescriptor(const cls_ReadVisitor& visitor)
    : geu_DotDescriptor(cls_ReadVisitor(visitor)), m_VtxUid(visitor.GetUid()) {}
geu_VtxDescriptor::~geu_VtxDescriptor() = default;

// When StartWrite returns false nothing is written, the base part included.
void geu_VtxDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_VtxUid)) return;
    cls_WriteVisitor base(visitor, geu_DotDescriptor::TypeId());
    geu_DotDescriptor::DBWrite(base);
}

void geu_VtxDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<geu_VtxDescriptor>("geu_VtxDescriptor", 800, geu_DotDescriptor::TypeId()));
}

void geu_VtxDescriptor::WarnNotFound() {
    if (typ_DebugFlags::GetDebugFlags(813) > 1)
        pnt_debugPrint << "Warning: gml_IVertex::Regenerate - " << "couldn't find selected vtx using GT" << '\n';
}

// Returns 0 or 1. On 1 the caller must release the array in *out with mem_Free; on 0, which a null
// model also gives after the warning, *out stays null.
int geu_VtxDescriptor::FindVertexCandidates(const gml_GeometricModel* model, gml_VertexGI*** out) {
    *out = nullptr;
    gml_GeometricComponent* v = nullptr;
    if (model && UsePoint()) {
        v = FindByPoint(model, VERTEX_TYPE);
    } else if (model) {
        v = model->ComponentByPersId(_entity_id, VERTEX_TYPE, false);
        // A hit by id also refreshes the recorded point from the vertex found, so a lookup can
        // change the descriptor.
        if (v) _point = v->GetArbitraryPointIn();
    }
    if (!v) {
        WarnNotFound();
        return 0;
    }
    gml_VertexGI** array = geu_NewPointerArray<gml_VertexGI>(1);
    array[0] = static_cast<gml_VertexGI*>(v);
    *out = array;
    return 1;
}

gml_VertexGI* geu_VtxDescriptor::FindVertexUnique(const gml_GeometricModel* model) {
    gml_VertexGI** found = nullptr;
    const int n = FindVertexCandidates(model, &found);
    gml_VertexGI* v = (n == 1 && found) ? found[0] : nullptr;
    // Frees the pointer array alone; the vertex belongs elsewhere and stays valid for the caller.
    mem_Free(found);
    return v;
}

gml_GeometricComponent* geu_VtxDescriptor::FindEntityUnique(const gml_GeometricModel* model, bool) {
    return FindVertexUnique(model);
}

bool geu_VtxDescriptor::operator==(const geu_VtxDescriptor& other) const {
    return geu_DotDescriptor::operator==(other) && SameId(_entity_id, other._entity_id);
}
