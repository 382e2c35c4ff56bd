#pragma once
// Small value types of the mesh record: mesh kinds, entity kinds, the packed references to
// element faces and edges, and element-control parameters.
//
// Encodings (all indices from 0):
//   element face   = element * 8 + face                 (face 0..7)
//   element edge   = element * 32 + face * 4 + edge     (edge of that face 0..3)
//   ElementFaceEdge: element in bits 0-25, face in bits 26-28, edge in bits 29-30, bit 31 a mark
//   inverse-connectivity word: element in bits 0-24, the node's local number in bits 25-31
// An index that an encoding cannot hold is refused with nex_AssertException.
#include <cstdint>

// Kind of mesh: 0 a mesh without geometry, 2 a mesh associated with a part's geometry.
enum bme_MeshType : int {
    bme_MESH_ORPHAN = 0,
    bme_MESH_BOUNDARY = 1,
    bme_MESH_PART = 2,
};

// Mesh entity kinds.
enum bme_CType : int {
    bme_NODE = 1000,
    bme_ELEMENT_EDGE = 1001,
    bme_ELEMENT_FACE = 1002,
    bme_ELEMENT = 1003,
};

// Limits of the encodings: the element indices their element bits can hold.
inline constexpr std::uint32_t bme_MaxEncodedElements = 1u << 25;  // inverse-connectivity word: 25 bits
inline constexpr std::uint32_t bme_MaxFaceEdgeElements = 1u << 26;  // ElementFaceEdge: 26 bits
// An edge code is element * 32 + (0..31): the largest element whose codes fit in 32 bits.
inline constexpr std::uint32_t bme_MaxEdgeListElements = (0xFFFFFFFFu / 32u) + 1u;

// Raises nex_AssertException naming what was out of range.
[[noreturn]] void bme_RaiseIndex(const char* what, std::uint64_t index, std::uint64_t limit);
inline void bme_CheckIndex(const char* what, std::uint64_t index, std::uint64_t limit) {
    if (index >= limit) bme_RaiseIndex(what, index, limit);
}

// Packed reference to an element face or edge (element, face, edge within face, mark bit).
class ElementFaceEdge {
public:
    ElementFaceEdge() = default;
    explicit ElementFaceEdge(std::uint32_t packed) : m_Bits(packed) {}
    ElementFaceEdge(std::uint32_t element, unsigned face, unsigned edge = 0, bool mark = false) {
        Set(element, face, edge);
        if (mark) m_Bits |= 0x80000000u;
    }
    // Sets element, face and edge; the mark bit is kept.
    void Set(std::uint32_t element, unsigned face, unsigned edge = 0) {
        bme_CheckIndex("ElementFaceEdge element", element, bme_MaxFaceEdgeElements);
        bme_CheckIndex("ElementFaceEdge face", face, 8);
        bme_CheckIndex("ElementFaceEdge edge", edge, 4);
        m_Bits = (m_Bits & 0x80000000u) | element | (face << 26) | (edge << 29);
    }
    std::uint32_t Element() const { return m_Bits & 0x03FFFFFFu; }
    unsigned Face() const { return (m_Bits >> 26) & 7u; }
    unsigned Edge() const { return (m_Bits >> 29) & 3u; }
    bool Mark() const { return (m_Bits & 0x80000000u) != 0; }
    void SetMark(bool on) { m_Bits = on ? (m_Bits | 0x80000000u) : (m_Bits & 0x7FFFFFFFu); }
    std::uint32_t Packed() const { return m_Bits; }
    // List numbers of the face and the edge.
    std::uint32_t FaceCode() const { return Element() * 8u + Face(); }
    std::uint32_t EdgeCode() const { return Element() * 32u + Face() * 4u + Edge(); }
    static ElementFaceEdge FromFaceCode(std::uint32_t code) { return ElementFaceEdge(code / 8u, code % 8u, 0); }
    static ElementFaceEdge FromEdgeCode(std::uint32_t code) {
        return ElementFaceEdge(code / 32u, (code % 32u) / 4u, code % 4u);
    }
    bool SameEntity(const ElementFaceEdge& o) const { return ((m_Bits ^ o.m_Bits) & 0x7FFFFFFFu) == 0; }
    bool operator==(const ElementFaceEdge& o) const { return m_Bits == o.m_Bits; }
    bool operator!=(const ElementFaceEdge& o) const { return m_Bits != o.m_Bits; }

private:
    std::uint32_t m_Bits = 0;
};

// An element edge code (element * 32 + face * 4 + edge) with its parts.
class bme_EncodedEdge {
public:
    bme_EncodedEdge() = default;
    explicit bme_EncodedEdge(std::uint32_t code) : m_Code(code) {}
    bme_EncodedEdge(std::uint32_t element, unsigned face, unsigned edge) {
        bme_CheckIndex("edge code element", element, bme_MaxEdgeListElements);
        bme_CheckIndex("edge code face", face, 8);
        bme_CheckIndex("edge code edge", edge, 4);
        m_Code = element * 32u + face * 4u + edge;
    }
    std::uint32_t Code() const { return m_Code; }
    std::uint32_t ElementIndex() const { return m_Code / 32u; }
    unsigned FaceIndex() const { return (m_Code % 32u) / 4u; }
    unsigned EdgeIndex() const { return m_Code % 4u; }

private:
    std::uint32_t m_Code = 0;
};

// Element-control parameters of an element class: eight reals and four integers, all 0 in a
// default record.
class bme_ElemCtrlParams {
public:
    static constexpr int kNumReals = 8;
    static constexpr int kNumInts = 4;
    bme_ElemCtrlParams() = default;
    double Real(int i) const { return (i >= 0 && i < kNumReals) ? m_Reals[i] : 0.0; }
    void SetReal(int i, double v) {
        bme_CheckIndex("element-control real", static_cast<std::uint64_t>(i), kNumReals);
        m_Reals[i] = v;
    }
    int Int(int i) const { return (i >= 0 && i < kNumInts) ? m_Ints[i] : 0; }
    void SetInt(int i, int v) {
        bme_CheckIndex("element-control integer", static_cast<std::uint64_t>(i), kNumInts);
        m_Ints[i] = v;
    }
    bool operator==(const bme_ElemCtrlParams& o) const;
    bool operator!=(const bme_ElemCtrlParams& o) const { return !(*this == o); }

private:
    double m_Reals[kNumReals] = {0, 0, 0, 0, 0, 0, 0, 0};
    int m_Ints[kNumInts] = {0, 0, 0, 0};
};
