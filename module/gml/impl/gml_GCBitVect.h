#pragma once
// gml_GCBitVect: a set of components (cells, faces, coedges, vertices) of one geometric model,
// held as one bit vector per kind: the component of index i (indices count from 1 within their
// kind) is bit i - 1. Membership, union, difference and intersection are cheap; closures add the
// related components of another kind (the faces of the set's cells, the vertices of its
// coedges ...).
//
// The set takes on the model of the first component added and forgets it again when it becomes
// empty by removal; components and sets of another model are refused (an intersection with a
// set of another model empties the set). Indices hold until the model regenerates.
//
// gml_GCBitVectTrav walks a set: vertices, then coedges, faces and cells, each in increasing
// index. The set must not change during the walk.

#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_Types.h"

template <class T>
class omu_ObjVarray;
class gml_GeometricComponent;
class gml_GeometricModel;

class gml_GCBitVect : public mem_AllocationOperators {
public:
    gml_GCBitVect() = default;
    gml_GCBitVect(const gml_GCBitVect& other) = default;
    // Adds each element in order.
    explicit gml_GCBitVect(const omu_ObjVarray<gml_GeometricComponent>& components);
    ~gml_GCBitVect();
    gml_GCBitVect& operator=(const gml_GCBitVect& other) = default;

    // No members and no model.
    void Clear();
    bool Empty() const;
    // Members of all kinds.
    unsigned Length() const;
    int NumCells() const { return m_Bits[0].Count(); }
    int NumFaces() const { return m_Bits[1].Count(); }
    int NumCoedges() const { return m_Bits[2].Count(); }
    int NumVertices() const { return m_Bits[3].Count(); }
    // The model of the members; null for a set that has none.
    const gml_GeometricModel* Model() const { return m_Model; }
    // The bits of one kind (1 to 4); bit i - 1 stands for index i.
    const omi_BlkBitVect& Bits(gml_CompType type) const;

    // False for null, a component of another model, of no kind or not yet numbered.
    bool IsMember(const gml_GeometricComponent* component) const;
    // False for null, a component of another model than the set's, of no kind or not yet
    // numbered, or a member; otherwise adds it (the set adopts its model when it had none).
    bool Add(const gml_GeometricComponent* component);
    // False for null, another model (a set without model removes nothing), no kind or a
    // non-member; otherwise removes it (the set forgets its model when it became empty).
    bool Remove(const gml_GeometricComponent* component);
    // Adds the components of the kind whose indices are set in `bits` (bit i: index i; bit 0 and
    // bits past the model's components of the kind are ignored). False for a null model, a
    // model other than the set's, empty bits or an invalid kind; otherwise the set adopts the
    // model and the answer is true, whether or not members came in.
    bool Add(const gml_GeometricModel* model, gml_CompType type, const omi_BlkBitVect& bits);
    // Adds the model's components of the highest dimension (gml_GetHighestDimGCs); false for a
    // null model or one other than the set's, else whether the set grew.
    bool AddMaxDimGCs(const gml_GeometricModel* model);

    // Closures: each adds the components of its kind related to the members (through the
    // kinds in between) and answers whether members of its kind came in; false without a model.
    // AddCells: the front and back cells of the faces of the members.
    bool AddCells();
    // AddFaces: the faces of the member coedges and of the coedges at the member vertices, and
    // the faces of the member cells.
    bool AddFaces();
    // AddCoedges: the coedges of the member faces and of the faces of the member cells, and the
    // coedges at the member vertices.
    bool AddCoedges();
    // AddVertices: the start and end vertices of the member coedges and of the coedges of the
    // member faces and of the faces of the member cells.
    bool AddVertices();

    // `out` is cleared, then (when this set has a model) takes this set's members of the kind,
    // every member for INVALID_COMP_TYPE, and this set's model.
    void GetGCs(gml_CompType type, gml_GCBitVect& out) const;
    // `out` is emptied, then takes the members of the kind (all for INVALID_COMP_TYPE) in the
    // order cells, faces, coedges, vertices, each kind by increasing index.
    void GetGCs(gml_CompType type, omu_ObjVarray<gml_GeometricComponent>& out) const;
    void GetGCs(omu_ObjVarray<gml_GeometricComponent>& out) const { GetGCs(INVALID_COMP_TYPE, out); }
    void GetCells(omu_ObjVarray<gml_GeometricComponent>& out) const { GetGCs(CELL_TYPE, out); }
    void GetFaces(omu_ObjVarray<gml_GeometricComponent>& out) const { GetGCs(FACE_TYPE, out); }
    void GetCoedges(omu_ObjVarray<gml_GeometricComponent>& out) const { GetGCs(COEDGE_TYPE, out); }
    void GetVertices(omu_ObjVarray<gml_GeometricComponent>& out) const { GetGCs(VERTEX_TYPE, out); }

    // Union; nothing when this set has a model and the other's differs (an empty other set
    // without model included). This set adopts the other's model when it had none.
    gml_GCBitVect& operator+=(const gml_GCBitVect& other);
    // Difference, only between sets of the same model (two sets without model count as the same).
    gml_GCBitVect& operator-=(const gml_GCBitVect& other);
    // Intersection with a set of the same model; with a set of another model this set is
    // cleared.
    gml_GCBitVect& operator&=(const gml_GCBitVect& other);
    // The same model and the same members.
    bool operator==(const gml_GCBitVect& other) const;
    bool operator!=(const gml_GCBitVect& other) const { return !(*this == other); }

    // An opaque value the set carries along through copies; no operation here reads it.
    int GetTag() const { return m_Tag; }
    void SetTag(int tag) { m_Tag = tag; }

private:
    omi_BlkBitVect& BitsOf(gml_CompType type) { return m_Bits[type - 1]; }
    // The bit of a component of this set's kind and model, or -1.
    int BitOf(const gml_GeometricComponent* component) const;
    // A set of this model holding only this set's members of the kind.
    gml_GCBitVect Only(gml_CompType type) const;
    void ForgetModelWhenEmpty();

    omi_BlkBitVect m_Bits[4];   // cells, faces, coedges, vertices
    const gml_GeometricModel* m_Model = nullptr;
    int m_Tag = 0;
};

class gml_GCBitVectTrav {
public:
    explicit gml_GCBitVectTrav(const gml_GCBitVect& set);

    // Each sets gc to null first; true with gc set when there is a component at the position.
    // First rewinds the walk; Next moves on; Current stays.
    bool First(const gml_GeometricComponent*& gc);
    bool Next(const gml_GeometricComponent*& gc);
    bool Current(const gml_GeometricComponent*& gc) const;

private:
    // Makes the first kind (vertices, coedges, faces, cells) with bits left current.
    void Select();

    const gml_GCBitVect* m_Set;
    omi_BlkBitVectTrav m_Trav[4];   // cells, faces, coedges, vertices
    gml_CompType m_Type = INVALID_COMP_TYPE;
    const omu_ObjVarray<gml_GeometricComponent>* m_Array = nullptr;
    bool m_Active = true;
};
