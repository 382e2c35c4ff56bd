// The integrator's rebuild after a regeneration of its model.
//
// This form takes apart the virtual components that lost a child (to `removed`, which the model
// deletes) and integrates the others again; the rebuild of the touched region through a virtual
// domain and the component builder replaces it.
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"

namespace {

// True when some child of the virtual component is out of use (negative index); the virtual
// component's links are then forgotten.
bool LostChild(gml_GeometricComponent* gc) {
    auto lost = [](const gml_GeometricComponent* c) { return !c || c->GetGCIndex() < 0; };
    if (auto* v = dynamic_cast<vtp_Vertex*>(gc)) {
        if (!lost(v->Child())) return false;
        v->ForgetChildren();
        return true;
    }
    if (auto* cell = dynamic_cast<vtp_Cell*>(gc)) {
        if (!lost(cell->Child())) return false;
        cell->ForgetChildren();
        return true;
    }
    if (auto* c = dynamic_cast<vtp_Coedge*>(gc)) {
        for (int i = 0; i < c->ChildCount(); ++i)
            if (lost(c->Child(i))) {
                c->ForgetChildren();
                return true;
            }
        return false;
    }
    if (auto* f = dynamic_cast<vtp_Face*>(gc)) {
        for (int i = 0; i < f->ChildCount(); ++i)
            if (lost(f->Child(i))) {
                f->ForgetChildren();
                return true;
            }
    }
    return false;
}

}  // namespace

void vtp_VirtualCompIntegrator::RegenerateVirtualComps(CompList& removed) {
    m_StrippedChildComps.clear();
    m_StrippedSoftComps.clear();
    vtp_InKernelBracket([&] {
        for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
            CompList& list = VirtualComps(kind);
            for (int i = 0; i < list.length(); ++i) {
                gml_GeometricComponent* gc = list.at(i);
                if (!gc || gc->GetGCIndex() == -1 || !LostChild(gc)) continue;
                gc->SetGCIndex(-1);
                if (removed.findFirst(gc) == removed.length()) removed.append(gc);
            }
        }
    });
    RefreshVirtualComps();
    if (m_Model) m_Model->IntegrateVirtualComponents();
    m_RebuildAll = false;
}
