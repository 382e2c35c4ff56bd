#pragma once
// The viewer's hit record: the polymorphic base of every record of a picked entity (mesh
// entities, b-rep entities, interesting points, datums). Callers own the records a
// CreateHitRecord hands them and delete them through this base.
#include <cstdint>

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

    gdy_HitRecord() = default;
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
};
