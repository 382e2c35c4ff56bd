#pragma once
// gml_FaceList: a group of faces with the topology questions asked of a group (its vertices and
// coedges, whether it is connected, where a face touches it). The faces sit in an array that
// grows by doubling (128 entries at first); the list never owns the faces. The face group of
// the mesh operations derives from it.
//
// Arrays returned by GetVertices and GetCoedges are mem_Malloc blocks the caller frees with
// mem_Free, as the free gml_ functions' arrays are.

#include "app/mem/mem_AllocationOperators.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;

class gml_FaceList : public mem_AllocationOperators {
public:
    // An array of `capacity` entries (none when it is not positive), no faces.
    explicit gml_FaceList(int capacity = 0);
    // Capacity 128, holding the face.
    explicit gml_FaceList(const gml_FaceGI& face);
    // The other's capacity, count and faces.
    gml_FaceList(const gml_FaceList& other);
    virtual ~gml_FaceList();

    int NumFaces() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    // The index last appended or touched.
    int Cursor() const { return m_Cursor; }

    // The i-th face; throws gml_NotFoundException for i outside [0, NumFaces()).
    const gml_FaceGI& operator[](int i) const;
    // The i-th face, null for i outside [0, NumFaces()).
    const gml_FaceGI* GetFace(int i) const;

    // Stores the face after the last; a full array doubles (128 entries from none).
    void Append(const gml_FaceGI& face);
    // Stores the face in front of the others.
    void Insert(const gml_FaceGI& face);
    // Removes the first occurrence; false when absent.
    bool Remove(const gml_FaceGI& face);
    // True with the position of the first occurrence. When absent: false with the index 0; on an
    // empty list false with the index untouched.
    bool Member(const gml_FaceGI& face, int& index) const;
    // No faces; the storage stays.
    void Clear();

    // The same object, or the same faces in the same order.
    bool operator==(const gml_FaceList& other) const;
    bool operator!=(const gml_FaceList& other) const { return !(*this == other); }
    // Replaces the faces by the other's (growing to its capacity when smaller).
    gml_FaceList& operator=(const gml_FaceList& other);
    // Insert.
    gml_FaceList& operator=(const gml_FaceGI& face);

    // The vertex is the start vertex of a coedge (or the vertex of a vertex loop) of some face.
    bool IsVertexInFaceList(const gml_VertexGI& vertex) const;
    // The vertices of the faces in face order, each once. Null with n = 0 for no faces.
    const gml_VertexGI** GetVertices(int& n) const;
    // The coedges of the faces one face after the other (a coedge shared by two faces of the
    // list appears once per face). Null with n = 0 for no faces.
    const gml_CoedgeGI** GetCoedges(int& n) const;
    // Every face can be reached from every other across shared edges; true for none or one.
    bool IsConnected() const;
    // The coedge the face shares with the first member it touches, or null.
    const gml_CoedgeGI* GetCommonEdge(const gml_FaceGI& face) const;

private:
    // Moves the faces into a new array of `capacity` entries, leaving `front` free entries first.
    void Reallocate(int capacity, int front);

    int m_Count = 0;
    const gml_FaceGI** m_Faces = nullptr;
    int m_Capacity = 0;
    int m_Cursor = 0;
};
