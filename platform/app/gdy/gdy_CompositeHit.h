#pragma once
// Picks of the viewer handed to the mesh tools: a composite hit is a set of entity indices of one
// kind with the context of the pick (hit record kind, composite hit kind, surface side, instance
// id); a composite hit set owns several of them.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"

// Kind of a pick's records: the kind every hit record carries and the second field of a
// composite-hit context. What a mesh pick holds (nodes, elements, element faces or edges) is told
// by its composite-hit code, not by this kind.
enum gdy_HitRecType : int {
    gdy_HITREC_GEOMETRY = 1000,   // model geometry; indices are the components' viewer ids
    gdy_HITREC_DATUM = 1001,
    gdy_HITREC_MESH = 1002,
    gdy_HITREC_IP = 1004,         // interesting points
    gdy_HITREC_REFPOINT = 1005,   // reference points
    gdy_HITREC_NONE = 1008,       // a default context; in an array of records, a whole hit set
};

// The composite-hit code of a pick of every element of a mesh.
constexpr int gdy_COMPHIT_ALL_ELEMENTS = 6;

// The record kind of a pick given as `kind` with composite-hit code `code`. Picks of the old form
// carried the mesh entity kind (1000 node, 1001 element edge, 1002 element face, 1003 element)
// where the record kind belongs: with a mesh code (nodes, elements, all elements, element faces
// or edges) any of those four is a mesh pick. Every other pair is kept as given.
gdy_HitRecType gdy_HitRecKindOf(int kind, int code);

// What the indices of a composite hit stand for.
enum gdy_CompHitType : int {
    gdy_COMPHIT_NODES = 1,
    gdy_COMPHIT_ELEMENTS = 3,
    gdy_COMPHIT_ELEMENT_FACES = 4,
    gdy_COMPHIT_ELEMENT_EDGES = 5,
    gdy_COMPHIT_CELLS = 9,
    gdy_COMPHIT_FACES = 10,
    gdy_COMPHIT_EDGES = 11,
    gdy_COMPHIT_VERTICES = 12,
};

// Side of a picked entity (100 + local face or edge number); 106 and 107 name the two sides of a
// face or coedge, 116 means no side (both).
enum gdy_SurfType : int {
    gdy_SURF_SIDE1 = 106,
    gdy_SURF_SIDE2 = 107,
    gdy_SURF_NONE = 116,
};

// How a composite hit holds its indices.
enum gdy_CompositeType : int {
    gdy_COMPOSITE_BITVEC = 3,
};

// The context of a pick, handed by value: composite type, hit-record kind, composite-hit code (a
// gdy_CompHitType for mesh entities), side or end (100 + local face or edge number, 116 none),
// instance id, a flag, a name, two ints, a flag and the soft-virtual-topology flag. A default
// context holds 3, 1008, 0, 116, 0, false, "", 20, 0, false, false.
struct gdy_CompositeHitCTX {
    gdy_CompositeType compositeType = gdy_COMPOSITE_BITVEC;
    int hitRecKind = 1008;
    int compHitCode = 0;
    int side = gdy_SURF_NONE;
    unsigned instanceId = 0;
    bool flag = false;
    cow_String name;
    int limit = 20;
    int value = 0;
    bool flag2 = false;
    bool softVirtualTopology = false;
};

class gdy_CompositeHit {
public:
    // The record kind is read through gdy_HitRecKindOf (an old-form mesh kind becomes 1002).
    gdy_CompositeHit(gdy_HitRecType recType, gdy_CompHitType hitType, gdy_SurfType surfType, unsigned instanceId)
        : m_RecType(gdy_HitRecKindOf(recType, hitType)), m_HitType(hitType), m_SurfType(surfType),
          m_InstanceId(instanceId) {}
    virtual ~gdy_CompositeHit() = default;

    gdy_HitRecType HitRecType() const { return m_RecType; }
    gdy_CompHitType CompHitType() const { return m_HitType; }
    gdy_SurfType SurfType() const { return m_SurfType; }
    unsigned InstanceId() const { return m_InstanceId; }
    // The hit's context: record kind, hit code, side and instance id from the hit, the rest
    // default.
    gdy_CompositeHitCTX Context() const;

    // Adds an index; the four further values of a pick record are not kept by every kind.
    virtual void AddHit(int index, int a = 0, int b = 0, int c = 0, int d = 0) = 0;
    virtual int NumHits() const = 0;
    bool IsEmpty() const { return NumHits() == 0; }
    virtual bool HasHit(int index) const = 0;
    // The indices in ascending order (replaces the list's content).
    virtual void GetIndices(cow_List<int>& out) const = 0;

    // The depth of the pick along the line of sight (0 unless set).
    double Depth() const { return m_Depth; }
    void SetDepth(double depth) { m_Depth = depth; }
    // The hit's record: its lowest index and the depth; false (outputs untouched) for an empty
    // hit.
    bool GetRecord(int& index, double& depth) const;

private:
    double m_Depth = 0.0;
    gdy_HitRecType m_RecType;
    gdy_CompHitType m_HitType;
    gdy_SurfType m_SurfType;
    unsigned m_InstanceId;
};

// A composite hit holding its indices as a bit vector. Negative indices are ignored.
class gdy_BitVecCompHit : public gdy_CompositeHit {
public:
    using gdy_CompositeHit::gdy_CompositeHit;
    void AddHit(int index, int a = 0, int b = 0, int c = 0, int d = 0) override;
    int NumHits() const override { return m_Count; }
    bool HasHit(int index) const override;
    void GetIndices(cow_List<int>& out) const override;

private:
    std::vector<std::uint64_t> m_Bits;
    int m_Count = 0;
};

// Appends the hit's indices, ascending, to the list (nothing for a null hit).
void gdy_ConvertToCowInts(const gdy_CompositeHit* hit, cow_List<int>& out);

// Owns its composite hits, in the order they were added.
class gdy_CompositeHitSet {
public:
    gdy_CompositeHitSet() = default;
    gdy_CompositeHitSet(const gdy_CompositeHitSet&) = delete;
    gdy_CompositeHitSet& operator=(const gdy_CompositeHitSet&) = delete;

    // Takes the hit (null is ignored).
    void AddHit(gdy_CompositeHit* hit) {
        if (hit) m_Hits.emplace_back(hit);
    }
    int NumCompositeHits() const { return static_cast<int>(m_Hits.size()); }
    // The hit at an index, null outside the set.
    gdy_CompositeHit* GetNthHit(int i) const {
        return i >= 0 && i < NumCompositeHits() ? m_Hits[static_cast<std::size_t>(i)].get() : nullptr;
    }
    // The sum of the hits' index counts.
    int NumHits() const;

private:
    std::vector<std::unique_ptr<gdy_CompositeHit>> m_Hits;
};
