#pragma once
// The plain triangle surface mesh of the free meshers: a node array and an element array of
// 3-node triangles, with the geometric queries the refiner, QMorph and the background meshes
// need. Indices are slot positions: deleting leaves an empty (null) slot and never renumbers.
// The array length is the highest slot ever filled plus one; the counts are the non-empty slots.
// The mesh owns every node and element in its arrays. It holds no adjacency (bgm_TriMesh adds
// that). Index arguments of the access and geometry operations are not checked: the caller
// passes 0 <= i < array length.
#include "app/omu/omu_Varray.h"
#include "btr/impl/btr_Element.h"
#include "btr/impl/btr_Node.h"

struct cax_DisplayMesh;

class btr_Mesh {
public:
    // Empty, node and element capacity 100 each.
    btr_Mesh();
    // Empty, capacities max(nodes, 5) and max(elems, 5).
    btr_Mesh(int nodes, int elems);
    // From a display mesh: display node i becomes node i and display element i element i. A node
    // of kind 3 is a plain node, any other a native node (kinds 0, 1, 2 kept as parent type,
    // others 3), with the display normal as surface normal only when it has a length. The
    // complete flag is the display mesh's.
    explicit btr_Mesh(const cax_DisplayMesh* mesh);
    btr_Mesh(const btr_Mesh&) = delete;
    btr_Mesh& operator=(const btr_Mesh&) = delete;
    virtual ~btr_Mesh();

    int NumNodes() const { return m_NumNodes; }
    int NumElements() const { return m_NumElems; }
    int NodeArrayLength() const { return m_Nodes.length(); }
    int ElementArrayLength() const { return m_Elems.length(); }
    int NodeCapacity() const { return m_Nodes.capacity(); }
    int ElementCapacity() const { return m_Elems.capacity(); }
    // Room for at least this many node and element slots, so that a mesh whose final size is
    // known roughly grows without copying its arrays (never shrinks).
    void Reserve(int nodes, int elems);
    bool MeshComplete() const { return m_Complete; }
    void SetMeshComplete(bool complete) { m_Complete = complete; }

    btr_Node* Node(int i) const { return m_Nodes.at(i); }
    btr_Element* Element(int e) const { return m_Elems.at(e); }
    int NodeId(int e, int k) const { return m_Elems.at(e)->ElemNode(k); }
    // Coordinates of position k (taken mod 3) of element e.
    const gsl_Point& ElemPoint(int e, int k) const { return m_Nodes.at(NodeId(e, k % 3))->Coord(); }

    // Editing; every result is true on success. The mesh takes over what it stores.
    bool AddNode(btr_Node* node);
    bool AddElement(btr_Element* element);
    // Appends when i is the array length; fills slot i when it is empty; false for an occupied
    // slot (or an index beyond the array length).
    bool AddNode(int i, btr_Node* node);
    bool AddElement(int i, btr_Element* element);
    // Only for an occupied slot: stores the new pointer; the old node is not deleted (the caller
    // owns it from then on). The count does not change, except that a null pointer empties the
    // slot and so lowers it (the count is always the number of occupied slots).
    bool ReplaceNode(int i, btr_Node* node);
    bool ReplaceElement(int i, btr_Element* element);
    // Deletes the node or element in slot i and empties the slot; an empty slot is left alone.
    void DeleteNode(int i);
    void DeleteElement(int e);

    // Geometry (positions taken mod 3).
    gsl_Vector UnitNormal(int e) const;
    double ElementAngle(int e, int k) const;
    // Distance of position k from the line of the opposite side; false (h untouched) when that
    // side has (nearly) zero length.
    bool ElementHeight(int e, int k, double& h) const;
    double SideLength(int e, int k) const;
    double AverageSideLength(int e) const;
    // A new point (the caller's): p's foot on the plane of e, dist its distance; for e < 0 a copy
    // of p with distance 0. Not clamped to the triangle.
    gsl_Point* ProjectPointOntoElement(const gsl_Point* p, int e, double& dist) const;

    // Dump to the shared debug printer.
    void Debug() const;

private:
    int m_NumNodes = 0;
    int m_NumElems = 0;
    omu_ObjVarray<btr_Node> m_Nodes;
    omu_ObjVarray<btr_Element> m_Elems;
    bool m_Complete = true;
};
