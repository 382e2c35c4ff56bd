#pragma once
// gml_BaseSketch: the abstract sketch through which features reach a sketch's profiles, paths,
// centre lines and twist centres. The sketch classes (the old sketch and the constrained sketch)
// implement it; features hold sketches through intrusive counted handles.
//
// The base part holds the intrusive reference count and the record id of its own class level,
// nothing else: its stored record (type id and record id) carries no attribute. A concrete sketch
// must have gml_BaseSketch as its first (primary) base, because the generic deep copy hands the
// new object back as an untyped pointer to the dynamic type.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/mem/mem_AllocationOperatorsTiny.h"

class atr_String;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gml_GeometricModel;
class gml_ToolGeometry;
class gsl_Matrix;
class gsl_Point;
class gsl_StLine;
class gsl_Vector;

class gml_BaseSketch : public cow_IntrusiveCountedBase, public mem_AllocationOperatorsTiny {
public:
    // Why a sketch request failed (carried as an int, no name table). The values are stored and
    // compared by number; the comments say what the old sketch reports under each.
    enum Failure : int {
        NoFailure = 0,
        NoProfile = 1,               // no FOREGROUND geometry: no profile (section or path)
        OpenProfile = 2,             // a profile of a section is not closed
        ProfilesIntersect = 3,       // two taking-part curves cross or branch
        SeveralProfiles = 4,         // a path was asked for and more than one chain was made
        NoCenterLine = 5,
        SectionAcrossCenterLine = 6,  // the section is not entirely on one side of the centre line
        NoCenterLineOnVerticalAxis = 7,  // no centre line on the sketch's x axis
        SeveralFlaggedCenterLines = 8,
        SeveralCenterLineCandidates = 9,
        PathNotSmooth = 10,          // a closed sweep path has a corner where it closes
        CurveWithoutEdge = 11,       // the profiles (or a curve's kernel edge) could not be built
        SeveralTwistCenterSpots = 12,
        SeveralFlaggedTwistCenters = 13,
        NoTwistCenter = 14,
        WireConstructionFailed = 15,
    };
    // Options of MakePaths (carried as an int, no name table).
    enum MakePathsOptions : int {
        TestSelfIntersection = 0,  // check the chains; a branch or contact makes every curve a path
        NoSplit = 1,               // the chains as built, unchecked
    };

    static constexpr std::uint32_t TypeId() { return 0x032E000Du; }  // component 814, class 13

    // The count starts at 0 and the base part gets a fresh record id.
    gml_BaseSketch();
    // The count starts at 0; the record id is a copy of the source's.
    gml_BaseSketch(const gml_BaseSketch& source);
    // The count starts at 0; the record id is the stored record's. No attribute is read.
    explicit gml_BaseSketch(const cls_ReadVisitor& visitor);
    // Copies the record id only; the count stays as it is.
    gml_BaseSketch& operator=(const gml_BaseSketch& source);
    ~gml_BaseSketch() override;

    // An independent copy of the sketch made through the model database's generic deep copy of
    // its dynamic type (every object and record id new); the caller owns it.
    virtual gml_BaseSketch* DeepCopy() const;
    // A copy that carries the given id; the base makes none (null).
    virtual gml_BaseSketch* DeepCopy(int id);
    virtual unsigned int GetID() const;
    virtual void SetID(unsigned int id);
    // The transform from sketch to model coordinates; the base has none (null).
    virtual const gsl_Matrix* RigidTransform() const;
    virtual void SetRigidTransform(const gsl_Matrix& transform) = 0;
    virtual double GetSheetSize() const = 0;
    virtual int NmrProfiles() const = 0;
    virtual double GetTimeStamp() const = 0;
    // Whether the section may become an analytic rigid surface; message says why not.
    virtual bool CheckSection(atr_String& message, bool flag) = 0;
    virtual bool PointAtProfileStart(gsl_Point& point) = 0;
    virtual bool FindVertex(int id, gsl_Point& point) = 0;
    // Start point and tangent of the first profile in sketch coordinates; false when there is no
    // profile start. The base answers true and writes nothing.
    virtual bool TangentAtProfileStart(gsl_Point& point, gsl_Vector& tangent) const;
    virtual gml_ToolGeometry* WireFromSketch1(int profile, bool checkIntersections) = 0;
    virtual gml_GeometricModel* WireFromSketch(int profile, bool checkIntersections) = 0;
    virtual gml_ToolGeometry* ShellFromSketch() = 0;
    virtual bool MakeProfile(int geomId) = 0;
    virtual bool MakeSection(Failure* failure) = 0;
    virtual bool MakePath(Failure* failure) = 0;
    virtual bool MakeSweepPath(Failure* failure) = 0;
    virtual int MakePaths(MakePathsOptions options) = 0;
    virtual bool IsUniqueCenterLine(Failure* failure) const = 0;
    virtual bool MakeCenterLine(gsl_Point& start, gsl_Point& end, bool& side, Failure* failure, bool onXAxis) = 0;
    virtual bool TestValidCenterLine(const gsl_Point& start, const gsl_Point& end, bool& side,
                                     Failure* failure) const = 0;
    virtual bool MakeTwistCenter(gsl_Point& center, Failure* failure) = 0;
    virtual bool IsUniqueTwistCenter(Failure* failure) const = 0;
    // A point of the profiles that does not lie on the line.
    virtual bool PointOffLine(const gsl_StLine& line, gsl_Point& point) = 0;
    // Deletes the reference curves nothing uses; the first `keep` stay.
    virtual void DeleteUnusedReferences(int keep) = 0;
    virtual std::uint32_t DynTypeId() const;
    // Starts the base part's record (type id and record id) and writes no attribute.
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    // Sketches are compared by their own classes; the base never takes two as identical.
    bool IsIdenticalTo(const gml_BaseSketch& other) const;

    const cls_Uid& BaseUid() const { return m_Uid; }

private:
    cls_Uid m_Uid;
};

// The stored schema of the base part (an abstract class: read only as the base level of a
// concrete sketch's record).
void gml_BaseSketch_BuildMetadata(cls_ClassRegistrar& registrar);
