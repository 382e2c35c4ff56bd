#pragma once
// gml_File: a geometry file read for import (or written for export) through the flat interface.
// It holds the bodies read (an entity list and their number), two transforms per body (the
// placement that brings a planar body onto the XY plane and the shift that moves it into
// x >= 0), the part kinds each body may become, the file's header lines, a success flag (set
// once the file was opened and read), a legal flag (true unless reading found the file not
// fit), a planar flag (true until a body read is not planar) and the largest gap of the bodies.
//
// Ownership: bodies read by ReadBodies belong to the file and are deleted with it (or by the
// next read). Bodies handed in with SetBodies stay their owner's. GetBody gives a new copy that
// the caller owns.
//
// Paths are opened as given (no shell, no expansion).

#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Types.h"

class gsl_Matrix;

class gml_File : public mem_AllocationOperators {
public:
    gml_File(const cow_String& fileName, const cow_String& mode);
    virtual ~gml_File();
    gml_File(const gml_File&) = delete;
    gml_File& operator=(const gml_File&) = delete;

    // Reads the file's bodies (replacing any held before) and classifies them. True when the
    // read succeeded and gave at least one body. Throws nex_TextException "Failed to read the
    // geometry." for a file that cannot be opened or restored (no body is then kept),
    // nex_OutOfMemoryException when the kernel ran out of memory and uti_InterruptedException
    // when the user interrupted the read. removeTranslatorAttributes also strips the attributes
    // an outside translator left on the bodies, except the part name and the persistent tags.
    virtual bool ReadBodies(bool removeTranslatorAttributes) = 0;
    // Writes the entity list (already prepared) to the file; false on a kernel write error
    // (the error is the flat interface's current error).
    virtual bool WriteEntities(cax_ENTITY_LIST& entities) = 0;
    // Replaces the list's contents by the file's header lines.
    virtual void GetHeaderLines(cow_List<cow_String>& lines) const;

    // A new copy of body `index` (the caller owns it): as read when both flags are false, placed
    // by the body's first transform when either is set, and by the second as well when
    // useSecond is set. moved tells whether a transform other than the identity was applied.
    // Null (moved false) for an index outside the bodies held or when the copy failed.
    cax_BODY GetBody(bool useFirst, bool useSecond, int index, bool& moved) const;

    // Part kinds of body `index`; false for an index outside the bodies held.
    bool IsThreeD(int index) const { return Kind(index, kThreeD); }
    bool IsPlanar2D(int index) const { return Kind(index, kPlanar2D); }
    bool IsAxisSym(int index) const { return Kind(index, kAxisSym); }
    bool IsDeformable(int index) const { return Kind(index, kDeformable); }
    bool IsDiscreteRigidSurf(int index) const { return Kind(index, kDiscreteRigidSurf); }
    bool IsSpecialCase(int index) const { return Kind(index, kSpecialCase); }
    bool IsAnalRigidSurf(int index) const { return Kind(index, kAnalRigidSurf); }
    bool IsEulerian(int index) const { return Kind(index, kEulerian); }

    // Takes the handles of the list as the file's bodies (not owned; the caller keeps them). The
    // bodies held before are released, their transforms reset to the identity and their kinds
    // cleared.
    void SetBodies(const cax_ENTITY_LIST& bodies);
    // Writes the file's bodies: each under the transform of its position when the list is not
    // empty (a missing or null entry leaves its body as it is), untransformed when it is empty;
    // the part name, when set, goes on the first body. The bodies held are not changed: copies
    // are written and deleted afterwards. Throws nex_OutOfMemoryException on the kernel's
    // out-of-memory error and nex_TextException "Failed to write the geometry." on any other
    // kernel error. Returns true.
    bool WriteBodies(const omu_Varray<gsl_Matrix*>& transforms);

    const cax_ENTITY_LIST& GetBodies() const { return m_Bodies; }
    int NumBodies() const { return m_Bodies.count; }
    const cax_Transform& FirstTransform(int index) const { return m_First.at(static_cast<std::size_t>(index)); }
    const cax_Transform& SecondTransform(int index) const { return m_Second.at(static_cast<std::size_t>(index)); }
    const cow_String& FileName() const { return m_FileName; }
    const cow_String& Mode() const { return m_Mode; }
    bool OK() const { return m_Success; }
    bool IsLegal() const { return m_Legal; }
    bool IsPlanar() const { return m_Planar; }
    double MaxGap() const { return m_MaxGap; }
    void SetPartName(const cow_String& name) { m_PartName = name; }
    const cow_String& PartName() const { return m_PartName; }

protected:
    enum KindFlag { kThreeD, kPlanar2D, kAxisSym, kDeformable, kDiscreteRigidSurf, kSpecialCase, kAnalRigidSurf,
                    kEulerian, kKindCount };
    struct BodyKinds {
        bool flags[kKindCount] = {};
    };

    // Deletes the bodies the file owns and forgets every body, transform and kind; success and
    // planar start again (false and true), the gap at 0.
    void ReleaseBodies();
    // Takes the restored entities as the file's own bodies: loose entities are gathered into one
    // body (or one wire body), then each body is cleaned and classified.
    void TakeRestored(cax_ENTITY_LIST& restored, bool removeTranslatorAttributes);
    [[noreturn]] static void ThrowReadFailure(int kernelError);

    cow_List<cow_String> m_HeaderLines;
    bool m_Success = false;
    bool m_Legal = true;

private:
    bool Kind(int index, KindFlag flag) const;
    void AddBody(cax_BODY body, const cax_Transform& first, const cax_Transform& second, const BodyKinds& kinds);

    cow_String m_FileName;
    cow_String m_Mode;
    cow_String m_PartName;
    cax_ENTITY_LIST m_Bodies{nullptr, 0};
    bool m_OwnsBodies = false;
    std::vector<cax_Transform> m_First;
    std::vector<cax_Transform> m_Second;
    std::vector<BodyKinds> m_Kinds;
    bool m_Planar = true;
    double m_MaxGap = 0.0;
};
