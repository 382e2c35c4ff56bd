/*
 * Gives scripts access to the geometry file that the import holder keeps, through two static
 * tables registered by the constructor. A script call enters a static handler, which reads any
 * arguments and forwards to a const method of the object. The object stores no pointer to the held
 * file: each request asks the holder again, so the answer follows whatever is held at that moment.
 */
#include "brp/impl/brp_AcisIntObj.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_IOErrorException.h"
#include "brp/impl/brp_ImportHolder.h"
#include "gml/impl/gml_SatFile.h"

namespace {

struct AcisHandlers {
    static const brp_AcisIntObj& Self(const omu_InterfaceObj& o) { return static_cast<const brp_AcisIntObj&>(o); }
    static omu_Primitive* Write(omu_InterfaceObj& o, omu_Arguments& a) {
        std::string fileName = "acisIntObj.sat";
        double version = 0.0;
        a.Begin("writeAcisFile");
        a.Optional();
        a.Get("fileName", fileName);
        a.Get("version", version);
        a.End();
        Self(o).WriteAcisFile(fileName, version);
        return nullptr;
    }
    static omu_Primitive* Parts(const omu_InterfaceObj& o) { return new omu_PrimInt(Self(o).NumberOfParts()); }
};
const omu_MethodTableEntry kAcisMethods[] = {{"writeAcisFile", &AcisHandlers::Write}, {nullptr, nullptr}};
const omu_MemberTableEntry kAcisMembers[] = {{"numberOfParts", &AcisHandlers::Parts, nullptr}, {nullptr, nullptr, nullptr}};

// Removes the file unless it was handed over (the partial file of a failed write).
struct PendingFile {
    std::string path;
    bool kept = false;
    ~PendingFile() {
        if (!kept) std::remove(path.c_str());
    }
};

}  // namespace

brp_AcisIntObj::brp_AcisIntObj(const cow_String& text) : m_Text(text) {
    DescribeType(TypeName(), kAcisMethods, kAcisMembers, nullptr, nullptr);
}
brp_AcisIntObj::~brp_AcisIntObj() = default;

void brp_AcisIntObj::SplitVersion(double version, int& major, int& minor) {
    // Only the first decimal counts: 7.59 becomes 75, which splits into major 7 and minor 5. The
    // handler's default of 0.0 gives 0 and 0.
    const int n = static_cast<int>(std::trunc(version * 10.0));
    major = n / 10;
    minor = n - 10 * major;
}

int brp_AcisIntObj::NumberOfParts() const {
    const gml_File* file = omi_Singleton<brp_ImportHolder>::Instance().GetFile();
    return file ? file->NumBodies() : 0;
}

void brp_AcisIntObj::WriteAcisFile(const std::string& fileName, double version) const {
    const gml_File* held = omi_Singleton<brp_ImportHolder>::Instance().GetFile();
    if (!held) return;
    // The target's own checks first (a folder, a read-only file or folder raise here).
    gml_SatFile target(cow_String(fileName), cow_String("export"));
    // Declared before the file object that writes, so that object is destroyed first and the
    // partial file is removed after it. For "out.sat" in process 1234 the name is
    // "out.sat.part1234"; staying in the target's folder keeps the rename within one file system.
    PendingFile pending{fileName + ".part" + std::to_string(::getpid())};
    gml_SatFile file(cow_String(pending.path), cow_String("export"));
    file.SetBodies(held->GetBodies());
    int major = 0, minor = 0;
    SplitVersion(version, major, minor);
    file.SetVersion(major, minor);
    file.WriteBodies(omu_Varray<gsl_Matrix*>());
    if (std::rename(pending.path.c_str(), fileName.c_str()) != 0)
        throw uti_IOErrorException(atr_String(("The file " + fileName + " could not be written.").c_str()));
    // Set only once the rename has succeeded; an exception between the declaration and here makes
    // the destructor delete the partial file.
    pending.kept = true;
}
