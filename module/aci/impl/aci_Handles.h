#pragma once
// Conversions between the flat interface's handles (cax/impl/cax_Handles.h) and kernel entity
// pointers.
//
// The Acis overloads give the kernel pointer stored in a handle; CaxEntity, CaxBody ... (and the
// Cax overloads used inside the library) give the handle of a kernel pointer. None of them tests
// the entity's real type.
//
// This header only forward-declares the kernel classes, so modules above the kernel layer may
// include it.

#include "cax/impl/cax_Handles.h"

// --- kernel pointer of a handle (the address must be valid)
ENTITY* Acis(cax_ENTITY* h);
const ENTITY* Acis(const cax_ENTITY* h);
BODY* Acis(cax_BODY* h);
const BODY* Acis(const cax_BODY* h);
FACE* Acis(cax_FACE* h);
const FACE* Acis(const cax_FACE* h);
EDGE* Acis(cax_EDGE* h);
const EDGE* Acis(const cax_EDGE* h);
COEDGE* Acis(cax_COEDGE* h);
const COEDGE* Acis(const cax_COEDGE* h);
VERTEX* Acis(cax_VERTEX* h);
const VERTEX* Acis(const cax_VERTEX* h);
CELL3D* Acis(cax_CELL* h);
const CELL3D* Acis(const cax_CELL* h);
// The kernel pointer of a handle the caller may pass as null (null then).
template <class Handle>
auto AcisOrNull(Handle* h) -> decltype(Acis(h)) {
    return h ? Acis(h) : nullptr;
}

// --- handle of a kernel pointer (null included, no type test)
cax_ENTITY CaxEntity(const ENTITY* e);
cax_BODY CaxBody(const BODY* b);
cax_BODY CaxBodyFromEntity(const ENTITY* e);
cax_FACE CaxFace(const FACE* f);
cax_FACE CaxFaceFromEntity(const ENTITY* e);
cax_EDGE CaxEdge(const EDGE* e);
cax_EDGE CaxEdgeFromEntity(const ENTITY* e);
cax_COEDGE CaxCoedge(const COEDGE* c);
cax_COEDGE CaxCoedgeFromEntity(const ENTITY* e);
cax_VERTEX CaxVertex(const VERTEX* v);
cax_VERTEX CaxVertexFromEntity(const ENTITY* e);
cax_CELL CaxCell(const CELL3D* c);
cax_CELL CaxCellFromEntity(const ENTITY* e);

// The body a handle holds: null for a null handle address, a handle holding nothing, or an
// entity that is not a body (the one place where a handle's kind is tested).
BODY* aci_BodyOfHandle(cax_BODY* h);

// Library-internal overloads: forward to the functions above.
inline cax_ENTITY Cax(ENTITY* e) { return CaxEntity(e); }
inline cax_ENTITY Cax(const ENTITY* e) { return CaxEntity(e); }
inline cax_BODY Cax(BODY* b) { return CaxBody(b); }
inline cax_BODY Cax(const BODY* b) { return CaxBody(b); }
inline cax_FACE Cax(FACE* f) { return CaxFace(f); }
inline cax_FACE Cax(const FACE* f) { return CaxFace(f); }
inline cax_EDGE Cax(EDGE* e) { return CaxEdge(e); }
inline cax_EDGE Cax(const EDGE* e) { return CaxEdge(e); }
inline cax_COEDGE Cax(COEDGE* c) { return CaxCoedge(c); }
inline cax_COEDGE Cax(const COEDGE* c) { return CaxCoedge(c); }
inline cax_VERTEX Cax(VERTEX* v) { return CaxVertex(v); }
inline cax_VERTEX Cax(const VERTEX* v) { return CaxVertex(v); }
inline cax_CELL Cax(CELL3D* c) { return CaxCell(c); }
inline cax_CELL Cax(const CELL3D* c) { return CaxCell(c); }

// --- entity handle of a typed handle (for modules that see no kernel header)
cax_ENTITY CaxEntity(cax_BODY h);
cax_ENTITY CaxEntity(cax_FACE h);
cax_ENTITY CaxEntity(cax_EDGE h);
cax_ENTITY CaxEntity(cax_COEDGE h);
cax_ENTITY CaxEntity(cax_VERTEX h);
cax_ENTITY CaxEntity(cax_CELL h);
