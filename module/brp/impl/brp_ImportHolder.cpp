/*
 * Owns at most one geometry file object and forwards the import's questions to it after testing
 * that one is held. SetFile picks the reader class from the kind, ReadBodies then has that object
 * read the bodies, and the queries and GetBody go to the same object afterwards. Clear brings the
 * holder back to its empty state; SetFile and the destructor both go through it.
 */
#include "brp/impl/brp_ImportHolder.h"

#include "gml/impl/gml_File.h"
#include "gml/impl/gml_SatFile.h"
#include "gml/impl/gml_VdaFile.h"

brp_ImportHolder::brp_ImportHolder() : m_Arguments(std::make_unique<omu_Arguments>()) {}

brp_ImportHolder::~brp_ImportHolder() { Clear(); }

void brp_ImportHolder::SetFile(const cow_String& fileName, const cow_String& kind) {
    // Clearing comes first, so an unknown kind leaves no earlier file behind. Arguments filled in
    // before this call are lost with it.
    Clear();
    if (kind == cow_String("sat")) {
        m_File = std::make_unique<gml_SatFile>(fileName, cow_String("import"));
        m_Kind = cow_String("sat");
    } else if (kind == cow_String("vda")) {
        m_File = std::make_unique<gml_VdaFile>(fileName, cow_String("import"));
        m_Kind = cow_String("vda");
    }
}

void brp_ImportHolder::Clear() {
    m_File.reset();
    m_Kind = cow_String();
    // A fresh object rather than a null pointer, because Arguments() dereferences m_Arguments
    // without a test. References it returned earlier are invalid from here on.
    m_Arguments = std::make_unique<omu_Arguments>();
}

bool brp_ImportHolder::ReadBodies(bool removeTranslatorAttributes) {
    return m_File && m_File->ReadBodies(removeTranslatorAttributes);
}

void brp_ImportHolder::GetHeaderLines(cow_List<cow_String>& lines) const {
    if (m_File)
        m_File->GetHeaderLines(lines);
    else
        lines = cow_List<cow_String>();
}

bool brp_ImportHolder::OK() const { return m_File && m_File->OK(); }
bool brp_ImportHolder::IsFileLegal() const { return m_File && m_File->IsLegal(); }
bool brp_ImportHolder::isPlanar() const { return m_File && m_File->IsPlanar(); }
int brp_ImportHolder::NumBodies() const { return m_File ? m_File->NumBodies() : 0; }
bool brp_ImportHolder::IsThreeD(int index) const { return m_File && m_File->IsThreeD(index); }
bool brp_ImportHolder::IsPlanar2D(int index) const { return m_File && m_File->IsPlanar2D(index); }
bool brp_ImportHolder::IsAxisSym(int index) const { return m_File && m_File->IsAxisSym(index); }
bool brp_ImportHolder::IsDeformable(int index) const { return m_File && m_File->IsDeformable(index); }
bool brp_ImportHolder::IsDiscreteRigidSurf(int index) const { return m_File && m_File->IsDiscreteRigidSurf(index); }
bool brp_ImportHolder::IsAnalRigidSurf(int index) const { return m_File && m_File->IsAnalRigidSurf(index); }
bool brp_ImportHolder::IsSpecialCase(int index) const { return m_File && m_File->IsSpecialCase(index); }
bool brp_ImportHolder::IsEulerian(int index) const { return m_File && m_File->IsEulerian(index); }

cax_BODY brp_ImportHolder::GetBody(bool useTransform, bool useSecondTransform, int index) const {
    if (!m_File) return cax_BODY{};
    bool moved = false;
    return m_File->GetBody(useTransform, useSecondTransform, index, moved);
}

// The holder keeps ownership: the pointer is null when nothing is held and must not be used after
// the next SetFile or Clear.
gml_File* brp_ImportHolder::GetFile() const { return m_File.get(); }
