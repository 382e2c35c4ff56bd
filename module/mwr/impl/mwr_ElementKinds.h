#pragma once
// The element shapes the mesh writers carry (linear and quadratic triangles, quadrilaterals and
// tetrahedra) with each format's code and node order. The library's node order is the one of
// its element vocabulary (corners, then mid-side nodes edge by edge: a ten-node tetrahedron's
// are on 01, 12, 20, 03, 13, 23); the other formats' orders are written as the library node
// each file position takes.
#include <stdexcept>
#include <string>

class bme_ElementClass;
class mwr_ExportMesh;

class mwr_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct mwr_Kind {
    const char* shape;  // "TET10" ...
    int dim;            // 2 surface, 3 solid
    int nodes;
    int corners;
    int gmsh;           // MSH element type
    int vtk;            // VTK cell type
    int gmshOrder[10];  // file position -> library node
    int vtkOrder[10];
};

// The kind of a class's elements, null when its shape is none of the six (or a gasket's).
const mwr_Kind* mwr_KindOf(const bme_ElementClass& cls);
// Refuses (mwr_Error naming the element type and the format) a mesh with a class of a shape the
// formats do not hold.
void mwr_CheckKinds(const mwr_ExportMesh& mesh, const std::string& format);
