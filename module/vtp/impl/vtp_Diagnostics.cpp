// Developer diagnostics of the virtual component integrator: the comparison of a copied model's
// virtual components with its source's, the registration check of a regeneration's domain with
// the rules of soft and child topology, listings, and the kind checks switched on by environment
// variables. Everything goes to the shared debug printer, one line each.
#include <cstdlib>
#include <vector>
#include <string>

#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "cax/impl/cax_PersId.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace {

using CompList = gml_VirtualCompIntegrator::CompList;

void Line(const char* text) { pnt_debugPrint << text << std::endl; }

// A null pointer counts as neither soft nor child, so a neighbour or face pointer can be passed
// straight in. The reverse test needs care: `!Soft(x) && !Child(x)` is true for null, which is why
// the checks below test the pointer first.
bool Soft(const gml_GeometricComponent* gc) { return gc && gml_IsSoftVirtTopo(gc); }
bool Child(const gml_GeometricComponent* gc) { return gc && gml_IsChildVirtTopo(gc); }

// Any answer of the comparison other than 1 counts as different.
bool SameId(const cax_PersId& a, const cax_PersId& b) { return cax_IsEqualPersId(a, b) == 1; }

// The texts of one section of the copy comparison.
struct Section {
    // Selects the virtual component lists to compare and the kind asked for in the persistent id
    // lookup.
    gml_CompType kind;
    // Printed when the two lists differ in length; the section ends there, because entries are
    // paired by position.
    const char* fatal;
    const char* persIds;
    const char* parent;
    // Printed once for each position at which the paired components' children have different GC
    // indices.
    const char* copy;
    const char* count;   // null where the kind has one child
    // Null for the kinds whose children carry no type, which switches the type comparison off.
    const char* type;
    // Printed when the model finds nothing under the component's own persistent id.
    const char* recovery;
    // Printed when the lookup finds some other component than the one that gave the id.
    const char* childRecovery;
};

// One row for each kind, in the order in which the sections are compared. The null entries are
// tested before use, so a row that leaves out a text also leaves out its check.
const Section kSections[4] = {
    {VERTEX_TYPE, "FATAL ERROR *** Mismatch in number of vertices in each model.",
     "ERROR *** Mismatch in PersIDs for virtual vertices", "ERROR *** Mismatch in Parent PersIDs for virtual vertices",
     "ERROR *** Mismatch in copy of child vertices", nullptr, nullptr,
     "ERROR *** PersIDs recovery failed for virtual vertices",
     "ERROR *** PersIDs CHILD recovery failed for virtual vertices"},
    {COEDGE_TYPE, "FATAL ERROR *** Mismatch in number of coedges in each model.",
     "ERROR *** Mismatch in PersIDs for virtual coedges", "ERROR *** Mismatch in ParentPersIDs for virtual coedges",
     "ERROR *** Mismatch in copy of child coedges", "ERROR *** Mismatch in the number of child coedges",
     "ERROR *** Mismatch in curve types for vtp coedges", "ERROR *** PersIDs recovery failed for virtual coedges",
     "ERROR *** PersIDs CHILD recovery failed for virtual coedge"},
    {FACE_TYPE, "FATAL ERROR *** Mismatch in number of faces in each model.",
     "ERROR *** Mismatch in PersIDs for virtual faces", "ERROR *** Mismatch in ParentPersIDs for virtual faces",
     "ERROR *** Mismatch in copy of child faces", "ERROR *** Mismatch in teh number of child faces",
     "ERROR *** Mismatch in face types for vtp faces", "ERROR *** PersIDs recovery failed for virtual face",
     "ERROR *** PersIDs CHILD recovery failed for virtual face"},
    {CELL_TYPE, "FATAL ERROR *** Mismatch in number of cells in each model.",
     "ERROR *** Mismatch in PersIDs for virtual cells", "ERROR *** Mismatch in ParentPersIDs for virtual cells",
     "ERROR *** Mismatch in copy of child cell", nullptr, nullptr, "ERROR *** PersIDs recovery failed for virtual cell",
     "ERROR *** PersIDs CHILD recovery failed for virtual cell"},
};

// Null maps to 0, which lets a missing child still take a place in an index list. vtp_Face::Clone
// turns an index into a list position by subtracting 1, so 0 names no component there.
int Index(const gml_GeometricComponent* gc) { return gc ? gc->GetGCIndex() : 0; }

// The children of a virtual component of the kind, by GC index; kind: the coedge's or face's.
struct Children {
    std::vector<int> indices;
    // Stays 0 for vertices and cells, and for a component that is none of the four virtual
    // classes.
    int type = 0;
};

// The casts pick the class, and the indices keep the order of the children, since the caller
// compares them place by place. A vertex or cell gives exactly one entry, 0 if its child is null;
// a component of no virtual class gives an empty list.
Children ChildrenOf(const gml_GeometricComponent* gc) {
    Children out;
    if (const auto* v = dynamic_cast<const vtp_Vertex*>(gc)) {
        out.indices.push_back(Index(v->Child()));
    } else if (const auto* c = dynamic_cast<const vtp_Cell*>(gc)) {
        out.indices.push_back(Index(c->Child()));
    } else if (const auto* e = dynamic_cast<const vtp_Coedge*>(gc)) {
        for (int i = 0; i < e->ChildCount(); ++i) out.indices.push_back(Index(e->Child(i)));
        out.type = e->Type();
    } else if (const auto* f = dynamic_cast<const vtp_Face*>(gc)) {
        for (int i = 0; i < f->ChildCount(); ++i) out.indices.push_back(Index(f->Child(i)));
        out.type = f->Type();
    }
    return out;
}

// Pairs the two lists by position and reports each difference without stopping, apart from unequal
// lengths. Children are compared by GC index, not by pointer, because the two models hold
// different objects and a copy's child is expected at its source's index. For example, children
// {4, 7} against {4, 9} give one line about the copy.
void CompareSection(const Section& s, const gml_GeometricModel* model, const CompList& mine, const CompList& theirs) {
    if (mine.length() != theirs.length()) {
        Line(s.fatal);
        pnt_debugPrint << mine.length() << "  versus  " << theirs.length() << std::endl;
        return;
    }
    for (int i = 0; i < mine.length(); ++i) {
        const gml_GeometricComponent* m = mine.at(i);
        const gml_GeometricComponent* t = theirs.at(i);
        // An empty slot on either side leaves nothing to compare, and the pair is passed over
        // silently.
        if (!m || !t) continue;
        if (!SameId(m->GetPersId(), t->GetPersId())) Line(s.persIds);
        if (!SameId(m->GetParentPersId(), t->GetParentPersId())) Line(s.parent);
        const Children cm = ChildrenOf(m), ct = ChildrenOf(t);
        // With different child counts, neither types nor indices are compared: {4, 7} against {4}
        // gives the count line alone. A row without a count text goes to the other branch, where
        // the loop stops at the shorter list.
        if (s.count && cm.indices.size() != ct.indices.size()) {
            Line(s.count);
        } else {
            if (s.type && cm.type != ct.type) Line(s.type);
            for (std::size_t k = 0; k < cm.indices.size() && k < ct.indices.size(); ++k)
                if (cm.indices[k] != ct.indices[k]) Line(s.copy);
        }
        // A null persistent id names nothing to look up.
        if (SameId(m->GetPersId(), cax_PersId{0, 0})) continue;
        // The round trip has to lead back to the same object. A virtual face hands out the
        // persistent id of its first child, so a lookup can also land on a component that shares
        // the id, which is the `found != m` case. Without a model every id that is not null is
        // reported as not recovered.
        const gml_GeometricComponent* found = model ? model->ComponentByPersId(m->GetPersId(), s.kind, false) : nullptr;
        if (!found)
            Line(s.recovery);
        else if (found != m)
            Line(s.childRecovery);
    }
}

// The counts of a list by kind (cell, face, coedge, vertex).
struct Counts {
    int vertices = 0, coedges = 0, faces = 0, cells = 0;
    // Null entries and components of other kinds are left out, so the four counts can add up to
    // less than the list's length.
    explicit Counts(const CompList& list) {
        for (int i = 0; i < list.length(); ++i) {
            if (!list.at(i)) continue;
            switch (list.at(i)->CompType()) {
                case VERTEX_TYPE: ++vertices; break;
                case COEDGE_TYPE: ++coedges; break;
                case FACE_TYPE: ++faces; break;
                case CELL_TYPE: ++cells; break;
                default: break;
            }
        }
    }
    // False for an empty list and for one of nothing but nulls; the listings below then print
    // nothing, not even the frame.
    bool Any() const { return vertices || coedges || faces || cells; }
};

constexpr const char* kFrame = "*************************************************";

}  // namespace

// Does nothing when the source has no integrator. This model's arrays are rebuilt before the
// comparison, while the source is const and its lists are taken as they stand. Each section is
// independent, so a fatal mismatch in the vertices does not keep the coedges, faces and cells from
// being compared.
void vtp_VirtualCompIntegrator::CompareWithSource(const gml_GeometricModel& source) {
    const gml_VirtualCompIntegrator* theirs = source.GetVirtualCompIntegrator();
    if (!theirs) return;
    BuildArraysOfVirtualComponents();
    for (const Section& s : kSections) CompareSection(s, m_Model, VirtualComps(s.kind), theirs->VirtualComps(s.kind));
}

// Works in two stages and changes nothing in the model. The first asks whether each new or changed
// soft or child component is listed in the domain; the second walks the model's vertices, coedges
// and faces and checks what their neighbours must be. The second stage reads the whole model and
// does not consult the domain.
void vtp_VirtualCompIntegrator::CheckDomainRegistration(const vtp_VirtualDomain& domain) const {
    if (!m_Model) return;
    struct Pass {
        gml_CompType kind;
        const vtp_VirtualDomain::CompList& listed;
        // Chooses the test a component must pass to belong to this pass: Soft when true, Child
        // when false.
        bool soft;
        const char* name;
    };
    // Coedges and vertices have a soft and a child row, while cells and faces are checked as
    // children alone.
    const Pass passes[6] = {
        {CELL_TYPE, domain.ChildCells(), false, "Child cell"},
        {FACE_TYPE, domain.ChildFaces(), false, "Child face"},
        {COEDGE_TYPE, domain.ChildCoedges(), false, "Child coedge"},
        {VERTEX_TYPE, domain.ChildVertices(), false, "Child vertex"},
        {COEDGE_TYPE, domain.SoftCoedges(), true, "Soft coedge"},
        {VERTEX_TYPE, domain.SoftVertices(), true, "Soft vertex"},
    };
    for (const Pass& pass : passes) {
        omi_BlkBitVect registered;
        // The listed components become bits at their GC indices, so the loop over the model needs
        // one bit test for each component instead of a search of the list. A null entry sets bit
        // 0.
        for (int i = 0; i < pass.listed.Size(); ++i) registered.Set(Index(pass.listed[i]));
        // The soft and the child pass of a kind share one set of changed components; `marked`
        // below keeps the two apart.
        const omi_BlkBitVect& changed = pass.kind == CELL_TYPE     ? m_ChangedCells
                                        : pass.kind == FACE_TYPE   ? m_ChangedFaces
                                        : pass.kind == COEDGE_TYPE ? m_ChangedCoedges
                                                                   : m_ChangedVertices;
        const CompList& comps = m_Model->GetComps(pass.kind);
        for (int i = 0; i < comps.length(); ++i) {
            const gml_GeometricComponent* gc = comps.at(i);
            if (!gc) continue;
            const bool marked = pass.soft ? Soft(gc) : Child(gc);
            const bool listed = registered.Test(Index(gc));
            // New components are handled first, so one that is both new and changed is reported
            // once, as new. For example, an unlisted child face with index 12 gives the NEW line
            // if it is new and the CHANGED line if it is old and bit 12 of m_ChangedFaces is set.
            // An old, unchanged one gives none.
            if (IsNew(gc) && marked) {
                if (!listed) pnt_debugPrint << "ERROR**** NEW " << pass.name << " not registered in new domain" << std::endl;
            } else if (marked && changed.Test(Index(gc)) && !listed) {
                pnt_debugPrint << "ERROR**** CHANGED " << pass.name << " not registered in new domain" << std::endl;
            }
        }
    }

    const CompList& vertices = m_Model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        const auto* v = dynamic_cast<const gml_VertexGI*>(vertices.at(i));
        if (!v || !(Soft(v) || Child(v))) continue;
        int n = 0;
        gml_CoedgeGI** items = v->CircuitCoedges(n);
        // The returned array belongs to this code. Its pointers are copied out so that it can be
        // freed at once, and a null array gives an empty circuit whatever n holds.
        const std::vector<const gml_CoedgeGI*> circuit(items, items + (items ? n : 0));
        if (items) mem_Free(items);
        // A vertex that is both soft and child is held to the soft rules alone.
        if (Soft(v)) {
            for (const gml_CoedgeGI* c : circuit) {
                if (!c) continue;
                if (!Soft(c) && !Child(c)) Line("ERROR**** Coedge attached to Soft vertex should be soft or child");
                const gml_FaceGI* f = c->GetFacePtr();
                if (f && !Child(f)) {
                    Line("ERROR**** Face bounding soft vertex should be a child face.");
                    // Asked here just for a face that is not a child; the cells of child faces are
                    // covered by the face loop at the end.
                    if (!AllCellsChild(f)) Line("ERROR**** Cell bounding soft vertex should be a child cell.");
                }
            }
        } else {
            // One soft coedge in the circuit is enough. An empty circuit has none and is reported
            // as well.
            bool anySoft = false;
            for (const gml_CoedgeGI* c : circuit) anySoft = anySoft || Soft(c);
            if (!anySoft) Line("ERROR**** Could not find soft coedge bounding child vertex.");
        }
    }

    const CompList& coedges = m_Model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(coedges.at(i));
        if (!c) continue;
        if (Soft(c)) {
            // A missing vertex or neighbour is no error here; the rule applies to those that
            // exist.
            for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
                if (v && !Soft(v) && !Child(v)) Line("ERROR**** Soft coedge should be bounded by soft/child vertex.");
            for (const gml_CoedgeGI* n : {c->Next(), c->Previous()})
                if (n && !Soft(n) && !Child(n)) Line("ERROR**** Coedge adjacent to soft coedge should soft/child coedge.");
            const gml_CoedgeGI* p = c;
            // Visits the coedges lying on the same edge, starting with c itself, so that the face
            // on every side of the edge is checked. The walk ends at a null link or on coming back
            // to c; the guard stops it after 100000 steps if the links form a ring that does not
            // contain c. Each soft coedge starts its own walk, so one face can be reported several
            // times.
            for (int guard = 0; p && guard < 100000; ++guard) {
                const gml_FaceGI* f = p->GetFacePtr();
                if (f && !Child(f)) {
                    Line("ERROR**** Face bounding soft coedge should be a child face.");
                    if (!AllCellsChild(f)) Line("ERROR**** Cell bounding soft coedge should be a child cell.");
                }
                p = p->NextOnEdge();
                if (p == c) break;
            }
        } else if (Child(c)) {
            const gml_FaceGI* f = c->GetFacePtr();
            if (f && !Child(f)) Line("ERROR**** Face bounding child coedge should be a child face.");
            if (!AllCellsChild(f)) Line("ERROR**** Cell bounding child coedge should be a child cell.");
        }
    }

    const CompList& faces = m_Model->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        const auto* f = dynamic_cast<const gml_FaceGI*>(faces.at(i));
        if (f && Child(f) && !AllCellsChild(f)) Line("ERROR**** Cell bounding child face should be a child cell.");
    }
}

void vtp_VirtualCompIntegrator::DebugInvalidatedDomain(const vtp_VirtualDomain& domain) {
    Line("\n\nDebugging the Invalidated Domain");
    Line(kFrame);
    Line("Parts of the virtual domain have been invalidated");
    domain.Debug();
}

void vtp_VirtualCompIntegrator::DebugNewDomain(const vtp_VirtualDomain& domain) {
    Line("\n\nDebugging the NEW Virtual Domain");
    Line("*************************************");
    domain.Debug();
}

// Once anything was deleted all four counts are printed, zeros included, unlike the listing of
// stripped flags, which leaves out kinds with a count of 0.
void vtp_VirtualCompIntegrator::ListDeletedVirtualComps(const CompList& list) {
    const Counts n(list);
    if (!n.Any()) return;
    Line("\n\n");
    Line(kFrame);
    Line("Details of virtual components that have been deleted");
    pnt_debugPrint << n.vertices << "  virtual vertices have been deleted" << std::endl;
    pnt_debugPrint << n.coedges << "  virtual coedges have been deleted" << std::endl;
    pnt_debugPrint << n.faces << "  virtual faces have been deleted" << std::endl;
    pnt_debugPrint << n.cells << "  virtual cells have been deleted" << std::endl;
    Line(kFrame);
    Line("\n\n");
}

void vtp_VirtualCompIntegrator::ListStrippedChildFlags(const CompList& list) {
    const Counts n(list);
    if (!n.Any()) return;
    Line("\n\n");
    Line(kFrame);
    Line("Details of child attribute flags that have been stripped");
    if (n.vertices) pnt_debugPrint << n.vertices << "  child vertex flags have been stripped" << std::endl;
    if (n.coedges) pnt_debugPrint << n.coedges << "  child coedge flags have been stripped" << std::endl;
    if (n.faces) pnt_debugPrint << n.faces << "  child face flags have been stripped" << std::endl;
    if (n.cells) pnt_debugPrint << n.cells << "  child cell flags have been stripped" << std::endl;
    Line(kFrame);
    Line("\n\n");
}

void vtp_VirtualCompIntegrator::CheckVirtualTypes() const {
    // The variable's presence is what counts, not its value. Type 6 is what vtp_Face takes when
    // its children lie on different surfaces; a face whose children share one surface keeps the
    // base's type and is therefore listed too.
    if (std::getenv("ZELVAR_VT_TEST_VT_SURF_TYPES"))
        for (int i = 0; i < m_VirtualFaces.length(); ++i)
            if (const auto* f = dynamic_cast<const vtp_Face*>(m_VirtualFaces.at(i)); f && f->Type() != 6)
                Line("The surface is not a virtual surface");
    if (std::getenv("ZELVAR_VT_TEST_VT_CURV_TYPES"))
        for (int i = 0; i < m_VirtualCoedges.length(); ++i)
            if (const auto* c = dynamic_cast<const vtp_Coedge*>(m_VirtualCoedges.at(i)); c && c->Type() != 4)
                Line("The surface is not a virtual curve");
}
