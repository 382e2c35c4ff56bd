#pragma once
// Picks of the viewer handed to the mesh tools: a composite hit is a set of entity indices of one
// kind with the context of the pick (hit record kind, composite hit kind, surface side, instance
// id); a composite hit set owns several of them.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Point.h"

class omi_BlkBitVect;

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

// How a composite hit holds its indices (its storage form): depth-sorted entries, a bit vector
// or a single entry. The bit-vector form keeps the number 3 of the default context.
enum gdy_CompositeType : int {
    gdy_COMPOSITE_ZSORT = 0,
    gdy_COMPOSITE_SINGLE = 2,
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

    // Whether two picks are of one kind of entity on one instance: record kind, hit code, side,
    // instance, name and the virtual-topology flag agree (the storage form and the viewer's
    // settings do not count).
    bool SameTarget(const gdy_CompositeHitCTX& o) const {
        return hitRecKind == o.hitRecKind && compHitCode == o.compHitCode && side == o.side &&
               instanceId == o.instanceId && name == o.name && softVirtualTopology == o.softVirtualTopology;
    }
};

class gdy_CompositeHit {
public:
    // The record kind is read through gdy_HitRecKindOf (an old-form mesh kind becomes 1002).
    gdy_CompositeHit(gdy_HitRecType recType, gdy_CompHitType hitType, gdy_SurfType surfType, unsigned instanceId);
    // A hit of the context (its record kind read through gdy_HitRecKindOf as well).
    explicit gdy_CompositeHit(const gdy_CompositeHitCTX& context);
    virtual ~gdy_CompositeHit() = default;

    gdy_HitRecType HitRecType() const { return static_cast<gdy_HitRecType>(m_Ctx.hitRecKind); }
    gdy_CompHitType CompHitType() const { return static_cast<gdy_CompHitType>(m_Ctx.compHitCode); }
    gdy_SurfType SurfType() const { return static_cast<gdy_SurfType>(m_Ctx.side); }
    unsigned InstanceId() const { return m_Ctx.instanceId; }
    // The hit's context, its composite type the hit's storage form.
    gdy_CompositeHitCTX Context() const;
    virtual gdy_CompositeType StorageForm() const = 0;
    // A copy of the same form (the caller owns it).
    virtual gdy_CompositeHit* Clone() const = 0;

    // Entry k (0 to NumHits() - 1) in the hit's own order: its index and point (the origin for a
    // form that keeps no points); false outside.
    virtual bool GetEntry(int k, int& index, gsl_Point& point) const = 0;
    // Removes an index; false when the hit does not hold it.
    virtual bool RemoveHit(int index) = 0;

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
    gdy_CompositeHitCTX m_Ctx;
};

// A composite hit holding its indices as a bit vector. Negative indices are ignored.
class gdy_BitVecCompHit : public gdy_CompositeHit {
public:
    using gdy_CompositeHit::gdy_CompositeHit;
    void AddHit(int index, int a = 0, int b = 0, int c = 0, int d = 0) override;
    int NumHits() const override { return m_Count; }
    bool HasHit(int index) const override;
    void GetIndices(cow_List<int>& out) const override;
    gdy_CompositeType StorageForm() const override { return gdy_COMPOSITE_BITVEC; }
    gdy_CompositeHit* Clone() const override { return new gdy_BitVecCompHit(*this); }
    // Entries run in ascending index order.
    bool GetEntry(int k, int& index, gsl_Point& point) const override;
    bool RemoveHit(int index) override;

private:
    std::vector<std::uint64_t> m_Bits;
    int m_Count = 0;
};

// Appends the hit's indices, ascending, to the list (nothing for a null hit).
void gdy_ConvertToCowInts(const gdy_CompositeHit* hit, cow_List<int>& out);

// Owns its composite hits, in the order they were added. Picks are counted entity by entity: a
// composite hit of k entities holds k picks, and pick n is the n-th entity in hit order.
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

    // Unites the hit with the set's first hit of the same target (SameTarget): that hit takes its
    // entries (a single hit becomes a bit-vector hit to hold more than one) and the given hit is
    // deleted; with none, the hit is appended. The set takes the hit; null is ignored.
    void AddCompositeHit(gdy_CompositeHit* hit);
    // A bit-vector hit of the context (its storage form made the bit vector's) holding the set
    // bits, added with AddCompositeHit. An empty bit set still adds its hit (empty), so a caller
    // that reports one hit per kind of entity keeps one per kind.
    void AddBitVecHit(const gdy_CompositeHitCTX& context, const omi_BlkBitVect& bits);
    // Appends the hit as it is (the set takes it; null is ignored).
    void AppendCompositeHit(gdy_CompositeHit* hit) { AddHit(hit); }
    // Copies of every hit of the other set, added with AddCompositeHit.
    void AddCompositeHitSet(const gdy_CompositeHitSet& other);
    // Removes from each hit the entities that a hit of the other set with the same target holds;
    // hits left empty are dropped.
    void SubtractCompositeHitSet(const gdy_CompositeHitSet& other);
    // Pick n: its hit's context, its index and its point; false, outputs untouched, when n is
    // negative or beyond the picks.
    bool GetNthHit(int n, gdy_CompositeHitCTX& context, int& index, gsl_Point& point) const;
    // Sorts every depth-sorted hit by depth.
    void Sort();
    void Clear() { m_Hits.clear(); }

private:
    std::vector<std::unique_ptr<gdy_CompositeHit>> m_Hits;
};
