#pragma once
// The kernel-file scripting object ("Acis", path "mdb.acis"): writes the bodies of the geometry
// file being imported (the import holder's) to a kernel save file, "writeAcisFile", and counts
// them, "numberOfParts". With no file held nothing is written and the count is 0.
#include "app/omu/omu_InterfaceObj.h"

class brp_AcisIntObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "Acis"; }
    explicit brp_AcisIntObj(const cow_String& text);
    brp_AcisIntObj(const brp_AcisIntObj&) = default;
    ~brp_AcisIntObj() override;
    omu_Primitive* Copy() const override { return new brp_AcisIntObj(*this); }
    cow_String FullRepr() const override { return cow_String("mdb.acis"); }

    // Writes the held bodies at the version (7.5 gives kernel version 7, minor 5). The file is
    // written beside its name and renamed over it once complete, so a failed write leaves no
    // partial file; the file object's refusals (a folder, an unwritable path) pass to the caller.
    void WriteAcisFile(const std::string& fileName, double version) const;
    int NumberOfParts() const;
    // The kernel version asked for a product version: n = trunc(version * 10), (n / 10, n % 10).
    static void SplitVersion(double version, int& major, int& minor);

private:
    cow_String m_Text;
};
