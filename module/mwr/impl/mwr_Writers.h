#pragma once
// The writers of each format. Each checks the element types first (mwr_CheckKinds), writes the
// file whole or not at all (mwr_OutputFile), and appends to notes a line for every set or
// surface it had to leave out, saying why.
#include <string>
#include <vector>

class mwr_ExportMesh;

// The solver deck: *NODE, *ELEMENT by type, *NSET and *ELSET of the sets, *SURFACE of the
// surfaces with element faces as S1..Sn (shells: SPOS). A mesh with solids is written without
// its surface elements, which the solver would take for shells of no section; those stay in the
// sets as their nodes and in the surfaces as the solid faces under them.
void mwr_WriteInp(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>& notes);
// MSH 4.1, text or binary: the part's entities, nodes by entity, elements by entity and type,
// physical groups from the sets and surfaces made of part entities.
void mwr_WriteMsh(const mwr_ExportMesh& mesh, const std::string& path, bool binary, std::vector<std::string>& notes);
// The XML unstructured grid with appended raw data: every element, with its quality and its
// part entity (dimension and number) as cell data.
void mwr_WriteVtu(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>& notes);
// Binary STL of the surface: the surface elements (quads split, mid-side nodes dropped), or for
// a mesh without any, the skin of its solids.
void mwr_WriteStl(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>& notes);

// A set or surface name as a keyword line can hold it: letters, digits, '_' and '-' kept, any
// other character '_', a leading digit prefixed by '_', at most 80 characters.
std::string mwr_SafeName(const std::string& name);
