#pragma once
// The viewer's hit record: the polymorphic base of every record of a picked entity (mesh
// entities, b-rep entities, interesting points, datums). Callers own the records a
// CreateHitRecord hands them and delete them through this base.
#include <cstdint>

#include "app/g3d/g3d_Point.h"

// The axis of a datum coordinate system a pick names (none, X, Y, Z).
enum gdy_CsysAxisType : int {
    gdy_CSYS_NO_AXIS = 0,
    gdy_CSYS_X_AXIS = 1,
    gdy_CSYS_Y_AXIS = 2,
    gdy_CSYS_Z_AXIS = 3,
};

class gdy_HitRecord {
public:
    // gdy_SurfType of a record without a side.
    static constexpr int kNoSurfType = 116;

    // The kind of a record that does not name one (gdy_HitRecType 1008).
    static constexpr int kNoKind = 1008;

    gdy_HitRecord() = default;
    // A record of the kind (gdy_HitRecType) picked at the point and depth.
    explicit gdy_HitRecord(int kind, float depth = 0.0f, const g3d_Point& point = g3d_Point())
        : m_Kind(kind), m_Point(point), m_Depth(depth) {}
    gdy_HitRecord(const gdy_HitRecord&) = default;
    gdy_HitRecord& operator=(const gdy_HitRecord&) = default;
    virtual ~gdy_HitRecord();

    // A new copy with the record's own type (the caller owns it).
    virtual gdy_HitRecord* CopyRecord() const = 0;
    // Whether the pick excludes the entities of lower dimension on the picked one (false here).
    virtual bool ExcludedLowerDimEntity() const { return false; }
    // The exclusion code the set marks carry for an entity whose lower-dimension entities a pick
    // excluded (1) or not (0).
    static int ExcludedLowerDimEntity(bool excluded) { return excluded ? kExcludedLowerDim : kNotExcluded; }
    static constexpr int kNotExcluded = 0;
    static constexpr int kExcludedLowerDim = 1;
    // The side of the picked entity (gdy_SurfType; 116: no side).
    virtual int GetSurfType() const { return kNoSurfType; }

    // A pick's hit code: the side of the picked entity in its low 16 bits (0 there: no side, as
    // 116) and, in bit 16, whether the pick excludes the entities of lower dimension on it. A
    // plain side (106, 116 ...) is a hit code without the exclusion.
    static constexpr int kExcludedBit = 1 << 16;
    static constexpr int MakeHitCode(int side, bool excluded) { return (side & 0xFFFF) | (excluded ? kExcludedBit : 0); }
    static constexpr int GetSurfType(int hitCode) {
        return (hitCode & 0xFFFF) == 0 ? kNoSurfType : (hitCode & 0xFFFF);
    }
    static constexpr bool IsExcludedLowerDimEntity(int hitCode) { return (hitCode & kExcludedBit) != 0; }
    // Whether the other record names the same picked entity; the picked point and depth never
    // count. A record of another kind is never equal (false here: a kind that can be compared
    // says so).
    virtual bool IsEqual(const gdy_HitRecord& other) const {
        (void)other;
        return false;
    }

    int GetKind() const { return m_Kind; }
    const g3d_Point& GetPoint() const { return m_Point; }
    float GetDepth() const { return m_Depth; }
    void SetPoint(const g3d_Point& point) { m_Point = point; }
    void SetDepth(float depth) { m_Depth = depth; }

private:
    int m_Kind = kNoKind;
    g3d_Point m_Point;
    float m_Depth = 0.0f;
};
