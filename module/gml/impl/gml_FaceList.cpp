/*
 * Keeps an ordered, growable array of pointers to faces and answers questions about the faces as a
 * group: membership, shared edges, connectedness, and their vertices and coedges. The array
 * belongs to the list but the faces do not, so they must outlive it. Slots past the count are kept
 * null, and a cursor index moves as faces are added or removed. Adding goes through a single
 * reallocation routine, while the topology queries walk the faces and ask each one for its loops
 * or common edges.
 */
#include "gml/impl/gml_FaceList.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "app/gsl/gsl_Graph.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

constexpr int kFirstCapacity = 128;

// Doubles a full list: 128 faces grow to 256, and a list made with capacity 5 grows to 10. Zero
// needs its own case because doubling it would give no room.
int Grown(int count) { return count == 0 ? kFirstCapacity : 2 * count; }

// A mem_Malloc copy of the pointers (null for none).
template <class T>
const T** MallocArray(const std::vector<const T*>& items, int& n) {
    n = static_cast<int>(items.size());
    if (items.empty()) return nullptr;
    // Allocated with mem_Malloc so that the caller releases it with mem_Free, as with the arrays
    // gml_GetFaceVertices and gml_GetFaceCoedges return.
    auto** out = static_cast<const T**>(mem_Malloc(items.size() * sizeof(const T*)));
    std::copy(items.begin(), items.end(), out);
    return out;
}

}  // namespace

gml_FaceList::gml_FaceList(int capacity) {
    if (capacity > 0) {
        m_Faces = new const gml_FaceGI*[capacity]();
        m_Capacity = capacity;
    }
}

gml_FaceList::gml_FaceList(const gml_FaceGI& face) : gml_FaceList(kFirstCapacity) {
    m_Faces[0] = &face;
    m_Count = 1;
}

gml_FaceList::gml_FaceList(const gml_FaceList& other) : gml_FaceList(other.m_Capacity) {
    std::copy(other.m_Faces, other.m_Faces + other.m_Count, m_Faces);
    m_Count = other.m_Count;
    m_Cursor = other.m_Cursor;
}

gml_FaceList::~gml_FaceList() { delete[] m_Faces; }

// Moves the faces to a new array, leaving `front` null slots before them. The capacity must be at
// least m_Count + front; the count is left to the caller.
void gml_FaceList::Reallocate(int capacity, int front) {
    auto** faces = new const gml_FaceGI*[capacity]();
    if (m_Faces) std::copy(m_Faces, m_Faces + m_Count, faces + front);
    delete[] m_Faces;
    m_Faces = faces;
    m_Capacity = capacity;
}

const gml_FaceGI& gml_FaceList::operator[](int i) const {
    const gml_FaceGI* face = GetFace(i);
    if (!face) throw gml_NOT_FOUND;
    return *face;
}

const gml_FaceGI* gml_FaceList::GetFace(int i) const { return i < 0 || i >= m_Count ? nullptr : m_Faces[i]; }

void gml_FaceList::Append(const gml_FaceGI& face) {
    if (m_Count >= m_Capacity) Reallocate(Grown(m_Count), 0);
    m_Faces[m_Count] = &face;
    m_Cursor = m_Count++;
}

void gml_FaceList::Insert(const gml_FaceGI& face) {
    // Reallocates even when there is room, since the copy into a new array is what shifts the
    // faces up by one.
    Reallocate(m_Count >= m_Capacity ? Grown(m_Count) : m_Capacity, 1);
    m_Faces[0] = &face;
    ++m_Count;
    m_Cursor = 0;
}

bool gml_FaceList::Remove(const gml_FaceGI& face) {
    const gml_FaceGI** end = m_Faces + m_Count;
    const gml_FaceGI** at = std::find(m_Faces, end, &face);
    if (m_Count == 0 || at == end) return false;
    // Closes the gap, keeping the order. Only the first occurrence goes: removing A from A, B, A
    // leaves B, A.
    std::copy(at + 1, end, at);
    m_Faces[--m_Count] = nullptr;
    --m_Cursor;
    return true;
}

// Check the result before using index: it is untouched for an empty list and 0 when a non-empty
// list lacks the face.
bool gml_FaceList::Member(const gml_FaceGI& face, int& index) const {
    if (m_Count == 0) return false;
    index = 0;
    for (int i = 0; i < m_Count; ++i)
        if (m_Faces[i] == &face) {
            index = i;
            return true;
        }
    return false;
}

void gml_FaceList::Clear() {
    if (m_Faces) std::fill(m_Faces, m_Faces + m_Capacity, nullptr);
    m_Count = 0;
    m_Cursor = 0;
}

// Order counts: A, B differs from B, A. Capacity and cursor are not compared.
bool gml_FaceList::operator==(const gml_FaceList& other) const {
    if (this == &other) return true;
    return m_Count == other.m_Count && std::equal(m_Faces, m_Faces + m_Count, other.m_Faces);
}

gml_FaceList& gml_FaceList::operator=(const gml_FaceList& other) {
    // Also covers self-assignment, where the fill below would wipe the source before it is copied.
    if (*this == other) return *this;
    if (m_Capacity < other.m_Capacity) {
        delete[] m_Faces;
        m_Faces = new const gml_FaceGI*[other.m_Capacity]();
        m_Capacity = other.m_Capacity;
    }
    if (m_Faces) std::fill(m_Faces, m_Faces + m_Capacity, nullptr);
    std::copy(other.m_Faces, other.m_Faces + other.m_Count, m_Faces);
    m_Count = other.m_Count;
    m_Cursor = other.m_Cursor;
    return *this;
}

// Puts the face in front of those already held, which stay; assigning a list replaces them.
gml_FaceList& gml_FaceList::operator=(const gml_FaceGI& face) {
    Insert(face);
    return *this;
}

bool gml_FaceList::IsVertexInFaceList(const gml_VertexGI& vertex) const {
    for (int i = 0; i < m_Count; ++i) {
        const gml_FaceGI* face = m_Faces[i];
        const int loops = face->LoopCount();
        for (int l = 1; l <= loops; ++l) {
            const gml_CoedgeGI* first = face->LoopFirstCoedge(l);
            // A loop without a first coedge can still be a vertex loop, so its single vertex is
            // compared instead.
            if (!first) {
                if (face->LoopVertex(l) == &vertex) return true;
                continue;
            }
            // The loop closes on its first coedge; the bound guards a loop whose walk does not.
            const int bound = face->LoopCoedgeCount(l) + 1;
            const gml_CoedgeGI* c = first;
            for (int k = 0; c && k < bound; ++k) {
                // Start vertices are enough, because in a closed loop each coedge ends where the
                // next one starts.
                if (c->StartVertex() == &vertex) return true;
                c = c->Next();
                if (c == first) break;
            }
        }
    }
    return false;
}

const gml_VertexGI** gml_FaceList::GetVertices(int& n) const {
    n = 0;
    // A single face's array is passed on as it comes; the null and duplicate filtering below
    // applies only to several faces.
    if (m_Count == 1) return gml_GetFaceVertices(m_Faces[0], n);
    std::vector<const gml_VertexGI*> all;
    std::unordered_set<const gml_VertexGI*> seen;
    for (int i = 0; i < m_Count; ++i) {
        int count = 0;
        const gml_VertexGI** vertices = gml_GetFaceVertices(m_Faces[i], count);
        for (int k = 0; k < count; ++k)
            if (vertices[k] && seen.insert(vertices[k]).second) all.push_back(vertices[k]);
        mem_Free(vertices);
    }
    return MallocArray(all, n);
}

// Unlike GetVertices, nothing is filtered: the faces' coedges are joined in list order.
const gml_CoedgeGI** gml_FaceList::GetCoedges(int& n) const {
    n = 0;
    if (m_Count == 1) return gml_GetFaceCoedges(m_Faces[0], n);
    std::vector<const gml_CoedgeGI*> all;
    for (int i = 0; i < m_Count; ++i) {
        int count = 0;
        const gml_CoedgeGI** coedges = gml_GetFaceCoedges(m_Faces[i], count);
        all.insert(all.end(), coedges, coedges + count);
        mem_Free(coedges);
    }
    return MallocArray(all, n);
}

bool gml_FaceList::IsConnected() const {
    if (m_Count == 1) return true;
    const gml_CoedgeGI* shared = nullptr;
    if (m_Count == 2) return m_Faces[0]->CommonEdge(*m_Faces[1], shared);
    const int n = m_Count;
    std::vector<unsigned char> table(static_cast<size_t>(n) * n, 0);
    std::vector<const unsigned char*> rows(n);
    for (int i = 0; i < n; ++i) {
        unsigned char* row = table.data() + static_cast<size_t>(i) * n;
        rows[i] = row;
        row[i] = 1;
        // Each pair is tested once and mirrored, so 4 faces take 6 tests. With A-B and B-C
        // adjacent but not A-C, the search still finds one component, and the list is connected.
        for (int j = i + 1; j < n; ++j)
            if (m_Faces[i]->CommonEdge(*m_Faces[j], shared))
                row[j] = table[static_cast<size_t>(j) * n + i] = 1;
    }
    std::vector<int> component(n);
    int count = 0;
    gsl_DepthFirstSearch(rows.data(), n, component.data(), count);
    return count < 2;
}

// The coedge returned lies on `face`, not on the list's face, and comes from the first listed face
// that shares an edge with it.
const gml_CoedgeGI* gml_FaceList::GetCommonEdge(const gml_FaceGI& face) const {
    for (int i = 0; i < m_Count; ++i) {
        const gml_CoedgeGI* coedge = nullptr;
        if (face.CommonEdge(*m_Faces[i], coedge)) return coedge;
    }
    return nullptr;
}
