/*
 * Picks a mesh writer from a path's extension and hands the mesh to it. The early path check and
 * the write both go through mwr_FormatOfPath, so they judge an extension alike.
 */
#include "mwr/impl/mwr_Export.h"

#include <algorithm>
#include <cctype>

#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_OutputFile.h"
#include "mwr/impl/mwr_Writers.h"

namespace {

bool EndsWith(const std::string& s, const char* end) {
    const std::string e(end);
    // The strict comparison refuses a string that is nothing but the extension, such as ".stl"
    // alone.
    return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

bool mwr_FormatOfPath(const std::string& path, mwr_Format& format, std::string& why) {
    std::string lower(path);
    // Matching is done on a lower-case copy, so PART.STL is accepted. Taking each char as unsigned
    // keeps std::tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // A name ending in .bin.msh also ends in .msh, so the longer extension has to be tested first
    // or the binary format would never be chosen.
    if (EndsWith(lower, ".bin.msh")) format = mwr_Format::kMshBinary;
    else if (EndsWith(lower, ".msh")) format = mwr_Format::kMsh;
    else if (EndsWith(lower, ".inp")) format = mwr_Format::kInp;
    else if (EndsWith(lower, ".vtu")) format = mwr_Format::kVtu;
    else if (EndsWith(lower, ".stl")) format = mwr_Format::kStl;
    else {
        why = "cannot tell the format of " + path + ": the extension is none of .inp, .msh, .bin.msh, .vtu, .stl";
        return false;
    }
    return true;
}

bool mwr_CheckExportPath(const std::string& path, std::string& why) {
    mwr_Format format;
    // The trial beside the path is made only once the extension is known, so a bad extension
    // touches no file.
    return mwr_FormatOfPath(path, format, why) && mwr_CanWriteBeside(path, why);
}

void mwr_WriteMesh(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>& notes) {
    mwr_Format format;
    std::string why;
    // Thrown before any writer is called, so an unknown extension creates no output.
    if (!mwr_FormatOfPath(path, format, why)) throw mwr_Error(why);
    switch (format) {
    case mwr_Format::kInp: mwr_WriteInp(mesh, path, notes); break;
    case mwr_Format::kMsh: mwr_WriteMsh(mesh, path, false, notes); break;
    case mwr_Format::kMshBinary: mwr_WriteMsh(mesh, path, true, notes); break;
    case mwr_Format::kVtu: mwr_WriteVtu(mesh, path, notes); break;
    case mwr_Format::kStl: mwr_WriteStl(mesh, path, notes); break;
    }
}
