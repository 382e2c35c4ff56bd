/*
 * Converts between the typed handles of the flat interface and kernel entity pointers, in both
 * directions, by copying one address. The Acis overloads read the pointer out of a handle, and the
 * Cax functions wrap a pointer into one; the FromEntity forms first relabel an ENTITY pointer as
 * the wanted class. Because that relabelling tests nothing, a handle's type is only a promise,
 * which aci_BodyOfHandle checks for bodies.
 */
#include "aci/impl/aci_Handles.h"

#include "kernel/entity.h"
#include "kernel/topology.h"

namespace {
// The cellular topology's 3-D cell is, like every kernel entity class, derived from ENTITY
// alone, so its pointer and the ENTITY pointer share one address. Its class is declared by the
// cellular layer; until a caller needs more than the pointer, the handle converts by address.
CELL3D* CellOf(const ENTITY* e) { return reinterpret_cast<CELL3D*>(const_cast<ENTITY*>(e)); }
}  // namespace

ENTITY* Acis(cax_ENTITY* h) { return h->entity; }
// A handle reached through a const address gives out its pointer as pointer to const, so read-only
// code stays read-only.
const ENTITY* Acis(const cax_ENTITY* h) { return h->entity; }
BODY* Acis(cax_BODY* h) { return h->body; }
const BODY* Acis(const cax_BODY* h) { return h->body; }
FACE* Acis(cax_FACE* h) { return h->face; }
const FACE* Acis(const cax_FACE* h) { return h->face; }
EDGE* Acis(cax_EDGE* h) { return h->edge; }
const EDGE* Acis(const cax_EDGE* h) { return h->edge; }
COEDGE* Acis(cax_COEDGE* h) { return h->coedge; }
const COEDGE* Acis(const cax_COEDGE* h) { return h->coedge; }
VERTEX* Acis(cax_VERTEX* h) { return h->vertex; }
const VERTEX* Acis(const cax_VERTEX* h) { return h->vertex; }
CELL3D* Acis(cax_CELL* h) { return h->cell; }
const CELL3D* Acis(const cax_CELL* h) { return h->cell; }

// The handle stores a non-const pointer, so wrapping drops const: an entity wrapped from a const
// pointer can come back from Acis as modifiable.
cax_ENTITY CaxEntity(const ENTITY* e) { return cax_ENTITY{const_cast<ENTITY*>(e)}; }
cax_BODY CaxBody(const BODY* b) { return cax_BODY{const_cast<BODY*>(b)}; }
// The pointer goes up to ENTITY first, so that is_BODY tests the entity itself and not the
// handle's declared type; a face wrapped by CaxBodyFromEntity gives null here.
BODY* aci_BodyOfHandle(cax_BODY* h) {
    ENTITY* e = h ? static_cast<ENTITY*>(h->body) : nullptr;
    return e && is_BODY(e) ? static_cast<BODY*>(e) : nullptr;
}

cax_BODY CaxBodyFromEntity(const ENTITY* e) { return CaxBody(reinterpret_cast<const BODY*>(e)); }
cax_FACE CaxFace(const FACE* f) { return cax_FACE{const_cast<FACE*>(f)}; }
cax_FACE CaxFaceFromEntity(const ENTITY* e) { return CaxFace(reinterpret_cast<const FACE*>(e)); }
cax_EDGE CaxEdge(const EDGE* e) { return cax_EDGE{const_cast<EDGE*>(e)}; }
cax_EDGE CaxEdgeFromEntity(const ENTITY* e) { return CaxEdge(reinterpret_cast<const EDGE*>(e)); }
cax_COEDGE CaxCoedge(const COEDGE* c) { return cax_COEDGE{const_cast<COEDGE*>(c)}; }
cax_COEDGE CaxCoedgeFromEntity(const ENTITY* e) { return CaxCoedge(reinterpret_cast<const COEDGE*>(e)); }
cax_VERTEX CaxVertex(const VERTEX* v) { return cax_VERTEX{const_cast<VERTEX*>(v)}; }
cax_VERTEX CaxVertexFromEntity(const ENTITY* e) { return CaxVertex(reinterpret_cast<const VERTEX*>(e)); }
cax_CELL CaxCell(const CELL3D* c) { return cax_CELL{const_cast<CELL3D*>(c)}; }
// CELL3D is only declared here, so the conversion goes through CellOf; a static_cast would need
// the full class.
cax_CELL CaxCellFromEntity(const ENTITY* e) { return CaxCell(CellOf(e)); }

cax_ENTITY CaxEntity(cax_BODY h) { return CaxEntity(static_cast<const ENTITY*>(h.body)); }
cax_ENTITY CaxEntity(cax_FACE h) { return CaxEntity(static_cast<const ENTITY*>(h.face)); }
cax_ENTITY CaxEntity(cax_EDGE h) { return CaxEntity(static_cast<const ENTITY*>(h.edge)); }
cax_ENTITY CaxEntity(cax_COEDGE h) { return CaxEntity(static_cast<const ENTITY*>(h.coedge)); }
cax_ENTITY CaxEntity(cax_VERTEX h) { return CaxEntity(static_cast<const ENTITY*>(h.vertex)); }
cax_ENTITY CaxEntity(cax_CELL h) { return CaxEntity(reinterpret_cast<const ENTITY*>(h.cell)); }
