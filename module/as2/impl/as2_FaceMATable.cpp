/*
 * Keeps the medial axis, settled flag, class and coedge count of each face in parallel arrays,
 * where one index stands for the same face throughout. Callers get the index from Find and pass it
 * to the accessors, which throw on an index out of range, including the -1 Find gives for an
 * unknown face. The table owns the medial axes it is given and deletes them when they are replaced
 * or removed, or when the table goes. Faces are only referred to.
 */
#include "as2/impl/as2_FaceMATable.h"

#include "app/atr/atr_String.h"
#include "gml/impl/gml_Functions.h"
#include "max/impl/max_MedialAxis.h"
#include "mut/impl/mut_MesException.h"

namespace {
constexpr const char* kSource = "as2/impl/as2_FaceMATable";
constexpr int kUnclassified = 9;

[[noreturn]] void Fail(const char* reason, int line) { mut_MesException(atr_String(reason), false).Throw(kSource, line); }
}  // namespace

// The capacity is at least 1 because Grow doubles it, and doubling 0 would never make room.
as2_FaceMATable::as2_FaceMATable(int capacity) : m_Capacity(capacity > 0 ? capacity : 1) {
    m_Faces = new const gml_FaceGI*[m_Capacity];
    m_MedialAxes = new max_MedialAxis*[m_Capacity];
    m_Settled = new bool[m_Capacity];
    m_Classes = new int[m_Capacity];
    m_CoedgeCounts = new int[m_Capacity];
    for (int i = 0; i < m_Capacity; ++i) {
        m_Faces[i] = nullptr;
        m_MedialAxes[i] = nullptr;
        m_Settled[i] = false;
        m_Classes[i] = kUnclassified;
        m_CoedgeCounts[i] = 0;
    }
}

as2_FaceMATable::~as2_FaceMATable() {
    for (int i = 0; i < m_Count; ++i) delete m_MedialAxes[i];
    delete[] m_Faces;
    delete[] m_MedialAxes;
    delete[] m_Settled;
    delete[] m_Classes;
    delete[] m_CoedgeCounts;
}

// Compares pointers, not geometry, and returns the first match. A null face is never found, even
// if an entry holds one.
int as2_FaceMATable::Find(const gml_FaceGI* face) const {
    if (!face) return -1;
    for (int i = 0; i < m_Count; ++i)
        if (m_Faces[i] == face) return i;
    return -1;
}

// Growing from 4 to 8 copies slots 0 to 3 and gives slots 4 to 7 the same empty values as the
// constructor. The medial axes themselves are not copied; their pointers move over, so only the
// old arrays are deleted.
void as2_FaceMATable::Grow() {
    const int capacity = m_Capacity * 2;
    auto faces = new const gml_FaceGI*[capacity];
    auto axes = new max_MedialAxis*[capacity];
    auto settled = new bool[capacity];
    auto classes = new int[capacity];
    auto counts = new int[capacity];
    for (int i = 0; i < capacity; ++i) {
        const bool old = i < m_Capacity;
        faces[i] = old ? m_Faces[i] : nullptr;
        axes[i] = old ? m_MedialAxes[i] : nullptr;
        settled[i] = old ? m_Settled[i] : false;
        classes[i] = old ? m_Classes[i] : kUnclassified;
        counts[i] = old ? m_CoedgeCounts[i] : 0;
    }
    delete[] m_Faces;
    delete[] m_MedialAxes;
    delete[] m_Settled;
    delete[] m_Classes;
    delete[] m_CoedgeCounts;
    m_Faces = faces;
    m_MedialAxes = axes;
    m_Settled = settled;
    m_Classes = classes;
    m_CoedgeCounts = counts;
    m_Capacity = capacity;
}

// Returns the coedge count of the face, not its index. It does not look for an existing entry: a
// face added twice would be found only at its first index, which is why Set searches before it
// adds.
int as2_FaceMATable::Add(const gml_FaceGI* face, max_MedialAxis* medialAxis, bool settled, int faceClass) {
    if (m_Count == m_Capacity) Grow();
    const int i = m_Count++;
    m_Faces[i] = face;
    m_MedialAxes[i] = medialAxis;
    m_Settled[i] = settled;
    m_Classes[i] = faceClass;
    m_CoedgeCounts[i] = face ? gml_GetNumCoedgesInFace(face) : 0;
    return m_CoedgeCounts[i];
}

void as2_FaceMATable::Set(const gml_FaceGI* face, max_MedialAxis* medialAxis, bool settled, int faceClass) {
    const int i = Find(face);
    if (i < 0) {
        Add(face, medialAxis, settled, faceClass);
        return;
    }
    // When the same axis is passed again it must survive, or the entry would be left pointing at a
    // deleted object.
    if (m_MedialAxes[i] != medialAxis) delete m_MedialAxes[i];
    m_Faces[i] = face;
    m_MedialAxes[i] = medialAxis;
    m_Settled[i] = settled;
    m_Classes[i] = faceClass;
    m_CoedgeCounts[i] = face ? gml_GetNumCoedgesInFace(face) : 0;
}

// The entry and its face stay in place, so the indices of other faces remain valid and a later Set
// on this face fills the same slot again.
void as2_FaceMATable::RemoveMedialAxis(const gml_FaceGI* face) {
    const int i = Find(face);
    if (i < 0) return;
    delete m_MedialAxes[i];
    m_MedialAxes[i] = nullptr;
    m_Classes[i] = kUnclassified;
    m_Settled[i] = false;
    m_CoedgeCounts[i] = 0;
}

void as2_FaceMATable::ClearMedialAxes() {
    for (int i = 0; i < m_Count; ++i) delete m_MedialAxes[i];
    for (int i = 0; i < m_Capacity; ++i) {
        m_Faces[i] = nullptr;
        // The destructor goes over these slots again, so a pointer left here would be deleted
        // twice.
        m_MedialAxes[i] = nullptr;
        m_Classes[i] = kUnclassified;
        m_CoedgeCounts[i] = 0;
    }
}

// The bound is the number of entries, not the capacity, so unused slots cannot be read. The line
// reported is the same for each accessor; the reason text tells them apart.
void as2_FaceMATable::CheckIndex(int index, const char* reason) const {
    if (index < 0 || index >= m_Count) Fail(reason, __LINE__);
}

const gml_FaceGI* as2_FaceMATable::GetFace(int index) const {
    CheckIndex(index, "Error: Failed to locate face");
    return m_Faces[index];
}

max_MedialAxis* as2_FaceMATable::GetMedialAxisAt(int index) const {
    CheckIndex(index, "Error: Failed to locate medial axis");
    return m_MedialAxes[index];
}

int as2_FaceMATable::GetClass(int index) const {
    CheckIndex(index, "Error: Failed to find face classification");
    return m_Classes[index];
}

namespace {
constexpr const char* kRelation = "Error: Failed to locate face/medial axis relationship";
}

bool as2_FaceMATable::IsSettled(int index) const {
    CheckIndex(index, kRelation);
    return m_Settled[index];
}

int as2_FaceMATable::GetCoedgeCount(int index) const {
    CheckIndex(index, kRelation);
    return m_CoedgeCounts[index];
}

void as2_FaceMATable::SetFace(int index, const gml_FaceGI* face) {
    CheckIndex(index, kRelation);
    m_Faces[index] = face;
    // A null face leaves the earlier coedge count in place, whereas Add stores 0 for one.
    if (face) m_CoedgeCounts[index] = gml_GetNumCoedgesInFace(face);
}

void as2_FaceMATable::SetSettled(int index, bool settled) {
    CheckIndex(index, kRelation);
    m_Settled[index] = settled;
}

void as2_FaceMATable::SetClass(int index, int faceClass) {
    CheckIndex(index, kRelation);
    m_Classes[index] = faceClass;
}

// Does nothing unless m_UpdateAfterSplit is set.
void as2_FaceMATable::UpdateMedialAxesAfterSplit() {
    if (!m_UpdateAfterSplit) return;
    for (int i = 0; i < m_Count; ++i) {
        // Each entry must hold an axis here. A slot emptied by RemoveMedialAxis and not refilled
        // ends the pass with an exception, after the entries before it have already been updated.
        if (!m_MedialAxes[i]) Fail("Error: Failed to locate MA", __LINE__);
        m_MedialAxes[i]->UpdateAfterSplit();
    }
}
