#pragma once
// gml_SatFile: a kernel save file (text form) as a geometry file. Reading restores the file's
// entity list through the flat interface and keeps its first three lines (the format line, the
// product and date line and the units line) as the header lines; a file whose format line names
// a save version newer than the running kernel's is not legal (and the kernel refuses to read
// it). Writing saves at the version set with SetVersion (0, 0 until then: the kernel's default).

#include "gml/impl/gml_File.h"

class gml_SatFile : public gml_File {
public:
    // With the mode "export" the path is checked now: a folder, or a path that cannot be written
    // (a missing or read-only folder, a read-only file), raises uti_IOErrorException. Nothing
    // is created or changed on disk here.
    gml_SatFile(const cow_String& fileName, const cow_String& mode);
    ~gml_SatFile() override;

    bool ReadBodies(bool removeTranslatorAttributes) override;
    bool WriteEntities(cax_ENTITY_LIST& entities) override;

    // The kernel file version the write passes to the flat interface.
    void SetVersion(int major, int minor) {
        m_Major = major;
        m_Minor = minor;
    }
    int MajorVersion() const { return m_Major; }
    int MinorVersion() const { return m_Minor; }

private:
    int m_Major = 0;
    int m_Minor = 0;
};
