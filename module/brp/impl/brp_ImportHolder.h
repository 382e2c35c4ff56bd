#pragma once
// The geometry file of an import in progress, held between the import's steps: the import names
// the file and its kind ("sat" or "vda", exactly), has the bodies read, asks for the header
// lines, the number of bodies and each body's part kinds, and takes the bodies it wants. One
// holder per process (omi_Singleton<brp_ImportHolder>::Instance).
//
// Without a held file every query answers false, 0 or nothing: none reads a body that is not
// there.
#include <memory>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Arguments.h"
#include "cax/impl/cax_Handles.h"

class gml_File;

class brp_ImportHolder : public omi_SingletonBase<brp_ImportHolder>, public mem_AllocationOperators {
public:
    brp_ImportHolder();
    brp_ImportHolder(const brp_ImportHolder&) = delete;
    brp_ImportHolder& operator=(const brp_ImportHolder&) = delete;
    virtual ~brp_ImportHolder();

    // Drops what is held, then holds a file of the kind ("sat" or "vda"; any other kind, even
    // in another case, leaves the holder empty). The file is only named here, not yet read.
    void SetFile(const cow_String& fileName, const cow_String& kind);
    // Deletes the held file, empties the kind and the arguments.
    void Clear();
    // Reads the file's bodies (its exceptions pass to the caller); false without a file.
    bool ReadBodies(bool removeTranslatorAttributes);
    void GetHeaderLines(cow_List<cow_String>& lines) const;

    bool OK() const;
    bool IsFileLegal() const;
    bool isPlanar() const;
    int NumBodies() const;
    bool IsThreeD(int index) const;
    bool IsPlanar2D(int index) const;
    bool IsAxisSym(int index) const;
    bool IsDeformable(int index) const;
    bool IsDiscreteRigidSurf(int index) const;
    bool IsAnalRigidSurf(int index) const;
    bool IsSpecialCase(int index) const;
    bool IsEulerian(int index) const;

    // A new copy of the body (the caller owns it), placed by its transform when either flag is
    // set and by the second as well with the second flag; null without a file or such a body.
    virtual cax_BODY GetBody(bool useTransform, bool useSecondTransform, int index) const;
    virtual gml_File* GetFile() const;
    const cow_String& Kind() const { return m_Kind; }
    omu_Arguments& Arguments() { return *m_Arguments; }

private:
    std::unique_ptr<gml_File> m_File;
    cow_String m_Kind;
    std::unique_ptr<omu_Arguments> m_Arguments;
};
