#pragma once
// The mesh writers' entry for a host: the format a file name asks for, the check of a path
// before any work, and the write itself. Formats by extension: ".inp" the solver deck, ".msh"
// MSH 4.1 text and ".bin.msh" MSH 4.1 binary, ".vtu" the XML unstructured grid, ".stl" binary
// STL of the surface. A file is written whole or not at all.
#include <string>
#include <vector>

#include "mwr/impl/mwr_ExportMesh.h"

enum class mwr_Format { kInp, kMsh, kMshBinary, kVtu, kStl };

// The format of a path by its extension; false with the reason for any other extension.
bool mwr_FormatOfPath(const std::string& path, mwr_Format& format, std::string& why);
// The format, and that a file can be made at the path (tried beside it and removed again):
// what a caller checks before it starts the work whose result it will write.
bool mwr_CheckExportPath(const std::string& path, std::string& why);
// Writes the mesh in the path's format. mwr_Error (mwr_ElementKinds.h) on an unknown extension,
// an element type the format cannot hold (named) or a failed write; lines about the sets and
// surfaces left out go to notes.
void mwr_WriteMesh(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>& notes);
