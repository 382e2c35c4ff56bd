/*
 * Implements set algebra, relation closures and an ordered walk over model components kept as one
 * bit vector per kind. Adding, removing or testing a single component goes through BitOf, which
 * turns its current index into a bit, while the model pointer decides whether a component or
 * another set may be combined with this one. Getting objects back means looking the bit up in the
 * model's array, so the numbering must still be the one the bits were set under. The closures call
 * one another on temporary sets holding a single kind, which ends the mutual calls after a few
 * steps.
 */
#include "gml/impl/gml_GCBitVect.h"

#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Guards the m_Bits[type - 1] lookups: a kind outside the four would index past the array.
bool ValidType(int type) { return type >= CELL_TYPE && type <= VERTEX_TYPE; }

// The model's components of the kind, as the bit index's array.
const omu_ObjVarray<gml_GeometricComponent>& CompsOf(const gml_GeometricModel* model, gml_CompType type) {
    return model->GetComps(type);
}

// Calls use(component) for every member of the kind that the model's array holds.
template <class T, class Use>
void ForEach(const gml_GeometricModel* model, const omi_BlkBitVect& bits, gml_CompType type, Use use) {
    const auto& comps = CompsOf(model, type);
    for (omi_BlkBitVectTrav t(bits); t.More(); t.Next()) {
        // Bits come in increasing order, so the first one past the array ends the loop. With 3
        // components, bits 0 to 2 are looked up and bit 3 stops it.
        if (t.Current() >= comps.length()) break;
        // The cast yields null both for an empty slot and for an object of another class, so use()
        // gets neither.
        if (const auto* c = dynamic_cast<const T*>(comps.at(t.Current()))) use(*c);
    }
}

}  // namespace

gml_GCBitVect::gml_GCBitVect(const omu_ObjVarray<gml_GeometricComponent>& components) {
    // The first accepted element fixes the model; later elements that Add refuses are dropped
    // without notice.
    for (int i = 0; i < components.length(); ++i) Add(components.at(i));
}

gml_GCBitVect::~gml_GCBitVect() { Clear(); }

void gml_GCBitVect::Clear() {
    // The tag is not reset, so it survives a Clear.
    for (omi_BlkBitVect& b : m_Bits) b = omi_BlkBitVect();
    m_Model = nullptr;
}

bool gml_GCBitVect::Empty() const {
    for (const omi_BlkBitVect& b : m_Bits)
        if (!b.IsEmpty()) return false;
    return true;
}

unsigned gml_GCBitVect::Length() const {
    unsigned n = 0;
    for (const omi_BlkBitVect& b : m_Bits) n += static_cast<unsigned>(b.Count());
    return n;
}

const omi_BlkBitVect& gml_GCBitVect::Bits(gml_CompType type) const {
    // Gives an invalid kind a reference that stays valid after the call, so callers such as the
    // walk need no check of their own.
    static const omi_BlkBitVect none;
    return ValidType(type) ? m_Bits[type - 1] : none;
}

int gml_GCBitVect::BitOf(const gml_GeometricComponent* component) const {
    if (!component || !ValidType(component->CompType())) return -1;
    // A component not yet numbered (0) or detached by a regeneration (-1) has no bit.
    const int index = component->GetGCIndex();
    return index >= 1 ? index - 1 : -1;
}

bool gml_GCBitVect::IsMember(const gml_GeometricComponent* component) const {
    const int bit = BitOf(component);
    // The model test matters because bits are only positions: component 5 of another model would
    // otherwise match this set's bit 4.
    if (bit < 0 || component->Model() != m_Model) return false;
    return m_Bits[component->CompType() - 1].Test(bit);
}

bool gml_GCBitVect::Add(const gml_GeometricComponent* component) {
    const int bit = BitOf(component);
    if (bit < 0) return false;
    // A set without a model accepts a component of any model, and the line further down then binds
    // the set to it.
    if (m_Model && component->Model() != m_Model) return false;
    omi_BlkBitVect& bits = BitsOf(component->CompType());
    if (bits.Test(bit)) return false;
    bits.Set(bit);
    m_Model = component->Model();
    return true;
}

bool gml_GCBitVect::Remove(const gml_GeometricComponent* component) {
    const int bit = BitOf(component);
    if (bit < 0 || !m_Model || component->Model() != m_Model) return false;
    omi_BlkBitVect& bits = BitsOf(component->CompType());
    if (!bits.Test(bit)) return false;
    bits.Reset(bit);
    // Removing the last member frees the set to take components of another model afterwards.
    ForgetModelWhenEmpty();
    return true;
}

void gml_GCBitVect::ForgetModelWhenEmpty() {
    if (Empty()) m_Model = nullptr;
}

bool gml_GCBitVect::Add(const gml_GeometricModel* model, gml_CompType type, const omi_BlkBitVect& bits) {
    if (!model || (m_Model && model != m_Model) || bits.IsEmpty() || !ValidType(type)) return false;
    // The model is adopted before any bit is looked at, so a vector with only bit 0 set leaves a
    // set that has a model but no members.
    m_Model = model;
    const int count = CompsOf(model, type).length();
    omi_BlkBitVect& own = BitsOf(type);
    for (omi_BlkBitVectTrav t(bits); t.More(); t.Next()) {
        const int index = t.Current();
        if (index > count) break;
        // The input is numbered from 1 and the own bits from 0. With 3 components, input bits 0,
        // 2, 3 and 7 give own bits 1 and 2: bit 0 is skipped and 7 ends the loop.
        if (index >= 1) own.Set(index - 1);
    }
    return true;
}

bool gml_GCBitVect::AddMaxDimGCs(const gml_GeometricModel* model) {
    if (!model || (m_Model && model != m_Model)) return false;
    m_Model = model;
    omu_ObjVarray<gml_GeometricComponent> highest;
    gml_GetHighestDimGCs(model, highest);
    bool grew = false;
    // Add stands on the left of the || so that it runs for every component; the other way round,
    // the first success would stop all further adding.
    for (int i = 0; i < highest.length(); ++i) grew = Add(highest.at(i)) || grew;
    return grew;
}

gml_GCBitVect gml_GCBitVect::Only(gml_CompType type) const {
    gml_GCBitVect out;
    out.m_Model = m_Model;
    // Indexes without a check, so the kind must be one of the four. The tag is not passed on.
    out.BitsOf(type) = m_Bits[type - 1];
    return out;
}

bool gml_GCBitVect::AddFaces() {
    if (!m_Model) return false;
    const int before = NumFaces();
    // Works on a copy, so coedges found through the vertices lead to faces without becoming
    // members themselves.
    omi_BlkBitVect coedges = m_Bits[COEDGE_TYPE - 1];
    if (NumVertices() > 0) {
        // The temporary set has vertices only, so its AddCoedges finds no cells and does not call
        // back into AddFaces.
        gml_GCBitVect atVertices = Only(VERTEX_TYPE);
        atVertices.AddCoedges();
        coedges |= atVertices.m_Bits[COEDGE_TYPE - 1];
    }
    // A coedge without a face adds nothing, since Add refuses null.
    ForEach<gml_CoedgeGI>(m_Model, coedges, COEDGE_TYPE, [&](const gml_CoedgeGI& c) { Add(c.GetFacePtr()); });
    ForEach<gml_CellGI>(m_Model, m_Bits[CELL_TYPE - 1], CELL_TYPE, [&](const gml_CellGI& cell) {
        int n = 0;
        gml_FaceGI** faces = cell.Faces(n);
        for (int i = 0; i < n; ++i) Add(faces[i]);
        // The pointer array belongs to the caller; the faces in it stay with the model.
        delete[] faces;
    });
    // Adding never clears a bit, so a higher count means new members. Faces that were already in
    // the set do not count as growth.
    return NumFaces() > before;
}

bool gml_GCBitVect::AddCoedges() {
    if (!m_Model) return false;
    const int before = NumCoedges();
    omi_BlkBitVect faces = m_Bits[FACE_TYPE - 1];
    if (NumCells() > 0) {
        // Cells reach their coedges through their faces, which are collected in a temporary set so
        // that this set gains coedges only.
        gml_GCBitVect ofCells = Only(CELL_TYPE);
        ofCells.AddFaces();
        faces |= ofCells.m_Bits[FACE_TYPE - 1];
    }
    ForEach<gml_FaceGI>(m_Model, faces, FACE_TYPE, [&](const gml_FaceGI& face) {
        int n = 0;
        gml_CoedgeGI** coedges = face.Coedges(n);
        for (int i = 0; i < n; ++i) Add(coedges[i]);
        delete[] coedges;
    });
    ForEach<gml_VertexGI>(m_Model, m_Bits[VERTEX_TYPE - 1], VERTEX_TYPE, [&](const gml_VertexGI& v) {
        int n = 0;
        const gml_CoedgeGI** coedges = v.Coedges(n);
        for (int i = 0; i < n; ++i) Add(coedges[i]);
        mem_Free(coedges);
    });
    return NumCoedges() > before;
}

bool gml_GCBitVect::AddVertices() {
    if (!m_Model) return false;
    const int before = NumVertices();
    omi_BlkBitVect faces = m_Bits[FACE_TYPE - 1];
    if (NumCells() > 0) {
        gml_GCBitVect ofCells = Only(CELL_TYPE);
        ofCells.AddFaces();
        faces |= ofCells.m_Bits[FACE_TYPE - 1];
    }
    omi_BlkBitVect coedges = m_Bits[COEDGE_TYPE - 1];
    // All faces, own and from cells, are turned into coedges in one pass. The temporary set gets
    // its model by hand because AddCoedges does nothing without one.
    if (!faces.IsEmpty()) {
        gml_GCBitVect ofFaces;
        ofFaces.m_Model = m_Model;
        ofFaces.BitsOf(FACE_TYPE) = faces;
        ofFaces.AddCoedges();
        coedges |= ofFaces.m_Bits[COEDGE_TYPE - 1];
    }
    ForEach<gml_CoedgeGI>(m_Model, coedges, COEDGE_TYPE, [&](const gml_CoedgeGI& c) {
        // A closed coedge may name the same vertex twice; the second Add then just answers false.
        Add(c.StartVertex());
        Add(c.EndVertex());
    });
    return NumVertices() > before;
}

bool gml_GCBitVect::AddCells() {
    if (!m_Model) return false;
    const int before = NumCells();
    // Climbs one kind at a time: vertices to coedges, coedges to faces, faces to cells. Each stage
    // starts from the members of that kind and merges in what the stage below found.
    omi_BlkBitVect coedges = m_Bits[COEDGE_TYPE - 1];
    if (NumVertices() > 0) {
        gml_GCBitVect atVertices = Only(VERTEX_TYPE);
        atVertices.AddCoedges();
        coedges |= atVertices.m_Bits[COEDGE_TYPE - 1];
    }
    omi_BlkBitVect faces = m_Bits[FACE_TYPE - 1];
    if (!coedges.IsEmpty()) {
        gml_GCBitVect ofCoedges;
        ofCoedges.m_Model = m_Model;
        ofCoedges.BitsOf(COEDGE_TYPE) = coedges;
        ofCoedges.AddFaces();
        faces |= ofCoedges.m_Bits[FACE_TYPE - 1];
    }
    ForEach<gml_FaceGI>(m_Model, faces, FACE_TYPE, [&](const gml_FaceGI& face) {
        // A face with a null cell on one side adds only the other, and a cell shared by several
        // faces is set once.
        Add(face.PtrFrontCell());
        Add(face.PtrBackCell());
    });
    return NumCells() > before;
}

void gml_GCBitVect::GetGCs(gml_CompType type, gml_GCBitVect& out) const {
    // The output is cleared before this set is read, so it must be a different object from this
    // set.
    out.Clear();
    if (!m_Model || (type != INVALID_COMP_TYPE && !ValidType(type))) return;
    if (type == INVALID_COMP_TYPE) {
        for (int k = 0; k < 4; ++k) out.m_Bits[k] = m_Bits[k];
    } else {
        out.BitsOf(type) = m_Bits[type - 1];
    }
    out.m_Model = m_Model;
}

void gml_GCBitVect::GetGCs(gml_CompType type, omu_ObjVarray<gml_GeometricComponent>& out) const {
    out.clear();
    if (!m_Model) return;
    for (gml_CompType t : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE}) {
        if (type != INVALID_COMP_TYPE && type != t) continue;
        // ForEach hands out const references while the array holds non-const pointers, hence the
        // cast.
        ForEach<gml_GeometricComponent>(m_Model, m_Bits[t - 1], t,
                                        [&](const gml_GeometricComponent& c) { out.append(const_cast<gml_GeometricComponent*>(&c)); });
    }
}

gml_GCBitVect& gml_GCBitVect::operator+=(const gml_GCBitVect& other) {
    // Refusal is silent: the set comes back unchanged, so a caller that must know has to compare
    // the models first.
    if (m_Model && other.m_Model != m_Model) return *this;
    for (int k = 0; k < 4; ++k) m_Bits[k] |= other.m_Bits[k];
    if (!m_Model) m_Model = other.m_Model;
    return *this;
}

gml_GCBitVect& gml_GCBitVect::operator-=(const gml_GCBitVect& other) {
    if (other.m_Model != m_Model) return *this;
    for (int k = 0; k < 4; ++k) m_Bits[k] -= other.m_Bits[k];
    // A difference that takes out every member also drops the model, as Remove does.
    ForgetModelWhenEmpty();
    return *this;
}

gml_GCBitVect& gml_GCBitVect::operator&=(const gml_GCBitVect& other) {
    if (other.m_Model != m_Model) {
        Clear();
        return *this;
    }
    for (int k = 0; k < 4; ++k) m_Bits[k] &= other.m_Bits[k];
    ForgetModelWhenEmpty();
    return *this;
}

bool gml_GCBitVect::operator==(const gml_GCBitVect& other) const {
    // The tag is not compared. An empty set that still has a model differs from a cleared one.
    if (m_Model != other.m_Model) return false;
    for (int k = 0; k < 4; ++k)
        if (!(m_Bits[k] == other.m_Bits[k])) return false;
    return true;
}

// --- walking -----------------------------------------------------------------------------------

gml_GCBitVectTrav::gml_GCBitVectTrav(const gml_GCBitVect& set)
    : m_Set(&set),
      m_Trav{omi_BlkBitVectTrav(set.Bits(CELL_TYPE)), omi_BlkBitVectTrav(set.Bits(FACE_TYPE)),
             omi_BlkBitVectTrav(set.Bits(COEDGE_TYPE)), omi_BlkBitVectTrav(set.Bits(VERTEX_TYPE))} {
    // Places the walk on the first component, so Current works without a call to First.
    Select();
}

void gml_GCBitVectTrav::Select() {
    for (gml_CompType t : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        if (!m_Trav[t - 1].More()) continue;
        // The component array is fetched only when the kind changes; steps within one kind reuse
        // it.
        if (t != m_Type) {
            m_Type = t;
            m_Array = m_Set->Model() ? &m_Set->Model()->GetComps(t) : nullptr;
        }
        m_Active = true;
        return;
    }
    m_Active = false;
}

bool gml_GCBitVectTrav::Current(const gml_GeometricComponent*& gc) const {
    gc = nullptr;
    if (!m_Active || !m_Array || m_Type == INVALID_COMP_TYPE) return false;
    const int bit = m_Trav[m_Type - 1].Current();
    // A bit past the array or an empty slot answers false with gc null, just as the end of the
    // walk does.
    if (bit < 0 || bit >= m_Array->length()) return false;
    gc = m_Array->at(bit);
    return gc != nullptr;
}

bool gml_GCBitVectTrav::First(const gml_GeometricComponent*& gc) {
    // All four kinds are rewound, since Select takes the first one with bits left and would
    // otherwise skip those already walked.
    for (omi_BlkBitVectTrav& t : m_Trav) t.Restart();
    Select();
    return Current(gc);
}

bool gml_GCBitVectTrav::Next(const gml_GeometricComponent*& gc) {
    gc = nullptr;
    Select();
    if (!m_Active) return false;
    m_Trav[m_Type - 1].Next();
    // Moves to the next kind once this one is used up. With vertex bits 0 and 2 and face bit 4,
    // the walk gives vertex 1, vertex 3, then face 5.
    if (!m_Trav[m_Type - 1].More()) Select();
    return Current(gc);
}
