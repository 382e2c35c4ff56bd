#include "gml/impl/gml_SatFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "app/atr/atr_String.h"
#include "app/uti/uti_IOErrorException.h"

namespace {

constexpr int kHeaderLineCount = 3;

[[noreturn]] void ThrowNotWritable(const std::string& path, const char* why) {
    uti_IOErrorException(atr_String("Cannot write the file \"" + path + "\": " + why)).Throw(__FILE__, __LINE__);
}

// Refuses a path that cannot take a new or rewritten file: a folder, a file or folder without
// write permission, or a folder that does not exist.
void CheckWritable(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) ThrowNotWritable(path, "no file name was given.");
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) ThrowNotWritable(path, "it is a folder.");
    if (fs::exists(status)) {
        if (::access(path.c_str(), W_OK) != 0) ThrowNotWritable(path, "the file is read-only.");
        return;
    }
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) ThrowNotWritable(path, "its folder does not exist.");
    if (::access(folder.c_str(), W_OK) != 0) ThrowNotWritable(path, "its folder cannot be written.");
}

// The first lines of the file (without their line ends); fewer when the file is shorter.
cow_List<cow_String> ReadHeaderLines(std::FILE* fp) {
    cow_List<cow_String> lines;
    std::string line;
    int c = 0;
    while (lines.Size() < kHeaderLineCount && (c = std::fgetc(fp)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.Append(cow_String(line));
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (lines.Size() < kHeaderLineCount && !line.empty()) lines.Append(cow_String(line));
    return lines;
}

// True when the format line names a save version (major * 100 + minor) above the running
// kernel's: such a file is not one this kernel may read.
bool WrittenByNewerKernel(const cow_List<cow_String>& header) {
    if (header.IsEmpty()) return false;
    int version = 0;
    if (std::sscanf(header.ConstGet(0).CStr(), "%d", &version) != 1) return false;
    int major = 0, minor = 0;
    cax_GetMajorVersion(&major);
    cax_GetMinorVersion(&minor);
    return version > major * 100 + minor;
}

}  // namespace

gml_SatFile::gml_SatFile(const cow_String& fileName, const cow_String& mode) : gml_File(fileName, mode) {
    if (std::string(mode.CStr()) == "export") CheckWritable(std::string(fileName.CStr(), fileName.Length()));
}

gml_SatFile::~gml_SatFile() = default;

bool gml_SatFile::ReadBodies(bool removeTranslatorAttributes) {
    ReleaseBodies();
    m_HeaderLines = cow_List<cow_String>();
    m_Legal = true;
    cax_ClearError();
    // A name with a NUL inside would open another file than the one named.
    const std::string path(FileName().CStr(), FileName().Length());
    std::FILE* fp = path.find('\0') == std::string::npos ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!fp) ThrowReadFailure(0);
    m_HeaderLines = ReadHeaderLines(fp);
    m_Legal = !WrittenByNewerKernel(m_HeaderLines);
    std::rewind(fp);
    cax_ENTITY_LIST restored{nullptr, 0};
    const int status = cax_RestoreEntityList(fp, 1, &restored);
    std::fclose(fp);
    if (status != 0) {
        // The failed restore was rolled back by the kernel: the entities handed back are gone.
        int error = 0;
        cax_GetErrorNumber(&error);
        cax_ClearEntityList(&restored);
        m_HeaderLines = cow_List<cow_String>();
        ThrowReadFailure(error);
    }
    TakeRestored(restored, removeTranslatorAttributes);
    cax_ClearEntityList(&restored);
    m_Success = true;
    return NumBodies() > 0;
}

bool gml_SatFile::WriteEntities(cax_ENTITY_LIST& entities) {
    const std::string path(FileName().CStr(), FileName().Length());
    if (path.find('\0') != std::string::npos) {
        cax_SetError("The file name holds a NUL character.");
        return false;
    }
    return cax_WriteEntityList_Sat(&entities, path.c_str(), m_Major, m_Minor) == 0;
}
