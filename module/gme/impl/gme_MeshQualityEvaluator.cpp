// The quality evaluator's arrays: their making and copying, the setters, the element's shape and
// corners, and the bulk updates that run the measures over classes or packed records. The measures
// are in gme_MeshQualityEvaluatorProportions.cpp (aspect ratio, shape factor),
// gme_MeshQualityEvaluatorAngles.cpp (small and large angles) and
// gme_MeshQualityEvaluatorDeviation.cpp (angular deviation), its rules in
// gme_AngularDeviationRules.cpp.
#include "gme/impl/gme_MeshQualityEvaluator.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/shp/shp_Topology.h"

namespace {
// Both tables are indexed by Slot, so a change to the order of that enum must be made here too.
// The 360 belongs to kSmall.
const float kFill[8] = {1.0f, 0.0f, 1.0f, 360.0f, 0.0f, 0.0f, 0.0f, 0.0f};
// Floats per element; only the nodal slot holds four, one for each corner.
const unsigned kWidth[8] = {1, 1, 1, 1, 1, 4, 1, 1};

// Does not return, so callers can go on after a failed check without handling the bad case.
[[noreturn]] void Fail(const std::string& text) {
    NEX_THROW(nex_AssertException(atr_String("gme_MeshQualityEvaluator: " + text)));
}
}  // namespace

// Keeps only a pointer, so the element data must outlive the evaluator. No array is made yet.
gme_MeshQualityEvaluator::gme_MeshQualityEvaluator(const bme_ElementData& elements) : m_Elements(&elements) {}

// Leaves the evaluator unbound: ElementCount and ClassOf then throw, while the packed bulk update
// takes its size from the record count instead.
gme_MeshQualityEvaluator::gme_MeshQualityEvaluator() = default;

// A source that is unbound or bound to no elements gives a copy without arrays. Otherwise each
// array is duplicated, since both destructors free their own.
gme_MeshQualityEvaluator::gme_MeshQualityEvaluator(gme_MeshQualityEvaluator& other) : m_Elements(other.m_Elements) {
    if (!m_Elements || m_Elements->GetNumElems() == 0) return;
    for (int s = 0; s < kSlots; ++s) {
        // Without the nodal array, SetNodalAngDev does nothing on the copy until that array is
        // made.
        if (s == kNodal || !other.m_Arrays[s]) continue;
        float* a = static_cast<float*>(mem_Malloc(other.m_Sizes[s] * sizeof(float)));
        std::memcpy(a, other.m_Arrays[s], other.m_Sizes[s] * sizeof(float));
        m_Arrays[s] = a;
        m_Sizes[s] = other.m_Sizes[s];
    }
}

gme_MeshQualityEvaluator::~gme_MeshQualityEvaluator() {
    // The arrays come from mem_Malloc and so have to go back through mem_Free, not delete.
    for (float* a : m_Arrays) mem_Free(a);
}

unsigned gme_MeshQualityEvaluator::ElementCount() const {
    if (!m_Elements) Fail("the evaluator is not bound to element data");
    return m_Elements->GetNumElems();
}

// The count matters only when the array is first made: a later call with another count returns the
// existing array, neither resized nor refilled. For kNodal, 10 elements give 40 floats.
float* gme_MeshQualityEvaluator::Array(Slot s, std::size_t count) {
    if (!m_Arrays[s]) {
        const std::size_t n = count * kWidth[s];
        // At least one float is requested, so that an array for zero elements still has storage;
        // its recorded size stays 0 and Existing refuses every index.
        float* a = static_cast<float*>(mem_Malloc(std::max<std::size_t>(n, 1) * sizeof(float)));
        std::fill(a, a + n, kFill[s]);
        m_Arrays[s] = a;
        m_Sizes[s] = n;
    }
    return m_Arrays[s];
}

float* gme_MeshQualityEvaluator::Existing(Slot s, unsigned element, unsigned width) {
    // Compared in floats and in size_t, so large indices do not wrap in 32 bits. With width 4 and
    // 40 floats, element 9 ends at 40 and passes, while element 10 ends at 44 and throws. An array
    // never made has size 0 and is refused too.
    if (static_cast<std::size_t>(element) * width + width > m_Sizes[s])
        Fail("element " + std::to_string(element) + " is outside the measure array of " +
             std::to_string(m_Sizes[s] / width) + " elements");
    return m_Arrays[s] + static_cast<std::size_t>(element) * width;
}

// The public measure numbers do not follow the slot order: aspect ratio is 3 there but slot 0
// here. On false, slot is left untouched.
bool gme_MeshQualityEvaluator::SlotOf(gme_MQMType type, Slot& slot) {
    switch (type) {
        case MQM_ANGULAR_DEVIATION: slot = kAD; return true;
        case MQM_SMALL_ANGLE: slot = kSmall; return true;
        case MQM_LARGE_ANGLE: slot = kLarge; return true;
        case MQM_ASPECT_RATIO: slot = kAR; return true;
        case MQM_SHAPE_FACTOR: slot = kSF; return true;
        case MQM_SHORTEST_EDGE: slot = kShort; return true;
        case MQM_LONGEST_EDGE: slot = kLong; return true;
        default: return false;
    }
}

const float* gme_MeshQualityEvaluator::GetMetric(gme_MQMType type) const {
    // The starting value only initialises the variable; it is not used when SlotOf returns false.
    Slot s = kAR;
    return SlotOf(type, s) ? m_Arrays[s] : nullptr;
}

std::size_t gme_MeshQualityEvaluator::MetricSize(gme_MQMType type) const {
    Slot s = kAR;
    return SlotOf(type, s) ? m_Sizes[s] : 0;
}

// Makes the whole array if needed, so the other elements read as the fill value. The index is
// checked afterwards, against the size the array really has. The next two setters work the same
// way.
void gme_MeshQualityEvaluator::SetAspectRatio(unsigned element, float value) {
    Array(kAR, ElementCount());
    *Existing(kAR, element) = value;
}

void gme_MeshQualityEvaluator::SetAngularDeviation(unsigned element, float value) {
    Array(kAD, ElementCount());
    *Existing(kAD, element) = value;
}

void gme_MeshQualityEvaluator::SetLargeAngle(unsigned element, float value) {
    Array(kLarge, ElementCount());
    *Existing(kLarge, element) = value;
}

void gme_MeshQualityEvaluator::SetNodalAngDev(unsigned element, unsigned start, const float* values) {
    // Unlike the setters above, this one does not create its array. With start 1 it takes
    // values[1..4], which matches the corner part of the out layout of the trial methods.
    if (!m_Arrays[kNodal]) return;
    float* d = Existing(kNodal, element, 4);
    for (unsigned k = 0; k < 4; ++k) d[k] = values[start + k];
}

// First- and second-order variants give the same Shape, as the order makes no difference to the
// corners. A null or unlisted topology gives kNone.
gme_MeshQualityEvaluator::Shape gme_MeshQualityEvaluator::Recognise(const shp_Topology* s) {
    if (!s) return kNone;
    switch (s->Primitive()) {
        case shp_TRI3:
        case shp_TRI6: return kTri;
        case shp_QUAD4:
        case shp_QUAD8:
        case shp_QUAD9: return kQuad;
        case shp_TET4:
        case shp_TET10: return kTet;
        case shp_WEDGE6:
        case shp_WEDGE15: return kPrism;
        case shp_HEX8:
        case shp_HEX20: return kHex;
        default: return kNone;
    }
}

// The caller's buffer must hold all corners of the shape, up to 8 for a hex. Going through
// CornerNode leaves out mid-side nodes.
int gme_MeshQualityEvaluator::Corners(const bme_ElementClass& cls, unsigned indexInClass, int* out) {
    const shp_Topology* s = cls.GetShape();
    const int* row = cls.GetElemConnectivity(indexInClass);
    const int n = s->GetNumCorners();
    for (int k = 0; k < n; ++k) out[k] = row[s->CornerNode(k)];
    return n;
}

const bme_ElementClass& gme_MeshQualityEvaluator::ClassOf(unsigned element, unsigned& indexInClass) const {
    unsigned c = 0;
    if (!m_Elements) Fail("the evaluator is not bound to element data");
    // Turns the mesh-wide index into a class and a position within it; indexInClass is filled by
    // this call.
    if (!m_Elements->GetClassAndElemIndex(element, c, indexInClass))
        Fail("element " + std::to_string(element) + " is not in the element data of " +
             std::to_string(m_Elements->GetNumElems()) + " elements");
    return *m_Elements->GetClass(c);
}

// Offsets count ints, not records: 10 is the start of the third record, 12 lies inside it and
// throws.
void gme_MeshQualityEvaluator::CheckPacked(unsigned offset) const {
    if (offset % 5 != 0) Fail("packed offset " + std::to_string(offset) + " is not the start of a record");
}

// ---- bulk updates

void gme_MeshQualityEvaluator::UpdateClasses(const bme_ElementClass* const* classes, unsigned n,
                                             const bme_NodeData& nodes, gme_MQMType type, signed char dim) {
    // Measures computed together are requested together: asking for the shortest edge also runs
    // the aspect ratio, and asking for the small angle also runs the large one.
    const bool ar = type == MQM_ASPECT_RATIO || type == MQM_SHORTEST_EDGE || type == MQM_LONGEST_EDGE || type == MQM_ALL;
    const bool ad = type == MQM_ANGULAR_DEVIATION || type == MQM_ALL;
    const bool sf = type == MQM_SHAPE_FACTOR || type == MQM_ALL;
    const bool angles = type == MQM_SMALL_ANGLE || type == MQM_LARGE_ANGLE || type == MQM_ALL;
    if (!(ar || ad || sf || angles)) return;
    // Called only for its check, so an unbound evaluator throws even when the class list is empty.
    ElementCount();
    if (ar)
        for (unsigned k = 0; k < n; ++k) UpdateAspectRatio(*classes[k], nodes, dim);
    if (ad)
        for (unsigned k = 0; k < n; ++k) UpdateAngularDeviation(*classes[k], nodes, dim);
    if (sf)
        for (unsigned k = 0; k < n; ++k) UpdateShapeFactor(*classes[k], nodes, dim);
    if (angles)
        for (unsigned k = 0; k < n; ++k) UpdateSmallLargeAngles(*classes[k], nodes);
}

void gme_MeshQualityEvaluator::UpdateQualityMetrics(const bme_NodeData& nodes, gme_MQMType type, signed char dim) {
    if (!m_Elements) Fail("the evaluator is not bound to element data");
    std::vector<const bme_ElementClass*> classes;
    for (unsigned k = 0; k < m_Elements->GetNumClasses(); ++k) classes.push_back(m_Elements->GetClass(k));
    UpdateClasses(classes.data(), static_cast<unsigned>(classes.size()), nodes, type, dim);
}

void gme_MeshQualityEvaluator::UpdateQualityMetrics(const bme_ElementClass* const* classes, unsigned numClasses,
                                                    const bme_NodeData& nodes, gme_MQMType type, signed char dim) {
    // The whole list is checked before the first measure runs, so a bad entry leaves the arrays as
    // they were.
    for (unsigned k = 0; k < numClasses; ++k)
        if (!classes[k] || !m_Elements || m_Elements->GetClassIndex(classes[k]) < 0)
            Fail("class " + std::to_string(k) + " of the list is not a class of the element data");
    UpdateClasses(classes, numClasses, nodes, type, dim);
}

void gme_MeshQualityEvaluator::UpdateQualityMetrics(const int* packed, unsigned numRecords, const bme_NodeData& nodes,
                                                    gme_MQMType type, signed char dim) {
    // Packed records support only these two groups; for any other type the call returns without
    // doing anything.
    const bool ar = type == MQM_ASPECT_RATIO || type == MQM_SHORTEST_EDGE || type == MQM_LONGEST_EDGE || type == MQM_ALL;
    const bool ad = type == MQM_ANGULAR_DEVIATION || type == MQM_ALL;
    if (!(ar || ad)) return;
    if (numRecords && !packed) Fail("no packed records");
    if (ar) {
        // Sized by the number of records, not by the bound elements. If the arrays already exist
        // and are shorter, Existing throws at the first record beyond them.
        Array(kAR, numRecords);
        Array(kShort, numRecords);
        Array(kLong, numRecords);
        for (unsigned e = 0; e < numRecords; ++e) {
            const int* r = packed + 5 * static_cast<std::size_t>(e);
            // Records with another node count are skipped and keep the value they had, which is
            // the fill value in a new array.
            if (r[0] != 3 && r[0] != 4) continue;
            // Edges are listed as pairs of end nodes, closing back to the first: nodes 7, 8, 9
            // give 7-8, 8-9, 9-7. Both lists can be built for either kind, as each record has five
            // ints.
            const int tri[6] = {r[1], r[2], r[2], r[3], r[3], r[1]};
            const int quad[8] = {r[1], r[2], r[2], r[3], r[3], r[4], r[4], r[1]};
            float s = 0, l = 0;
            const float v = CalcElemAspectRatio(nodes, r[0] == 3 ? tri : quad, r[0] == 3 ? 3 : 4, dim, s, l);
            *Existing(kAR, e) = v;
            *Existing(kShort, e) = s;
            *Existing(kLong, e) = l;
        }
    }
    if (ad) {
        Array(kAD, numRecords);
        for (unsigned e = 0; e < numRecords; ++e) {
            const int* r = packed + 5 * static_cast<std::size_t>(e);
            // The evaluation below takes an offset in ints, hence 5 * e, which is always the start
            // of a record.
            if (r[0] != 3 && r[0] != 4) continue;
            *Existing(kAD, e) = EvaluateAngularDeviation(packed, 5 * e, nodes, dim);
        }
    }
}

// Counts the object and the floats in its arrays; the bound element data is not included.
std::size_t gme_MeshQualityEvaluator::MemoryBytes() const {
    std::size_t b = sizeof(*this);
    for (std::size_t s : m_Sizes) b += s * sizeof(float);
    return b;
}
