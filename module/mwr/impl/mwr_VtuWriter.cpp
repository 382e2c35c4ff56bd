/*
 * Writes an XML unstructured grid whose numbers follow the markup as raw blocks. The sizes of the
 * seven arrays are worked out first, since the markup names each block's offset before any data is
 * written. The blocks must then come in the order of the arrays table, each with exactly the bytes
 * announced there, or the offsets after it would point to the wrong place. Cell blocks go through
 * the elements in the same order, so entry e means the same cell in each.
 */
#include <cstdint>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_ExportMesh.h"
#include "mwr/impl/mwr_OutputFile.h"
#include "mwr/impl/mwr_Writers.h"

namespace {

// An appended array: its bytes, each block preceded by its byte count (header_type UInt64).
struct Array {
    // Null for connectivity and offsets, whose attributes depend on the integer width and are put
    // together at the call.
    const char* xml;     // the DataArray's attributes before its offset
    std::uint64_t bytes;
};

}  // namespace

void mwr_WriteVtu(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>&) {
    mwr_CheckKinds(mesh, "VTU");
    const bme_ElementData& elements = mesh.Record().GetElementData();
    const unsigned numNodes = mesh.NumNodes(), numElements = mesh.NumElements();
    std::uint64_t connectivity = 0;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c)
        connectivity += std::uint64_t(elements.GetClass(c)->GetNumElems()) * elements.GetClass(c)->NumNodesPerElem();
    // Connectivity and offsets go as 64-bit integers once they would not fit 32 bits.
    const bool wide = connectivity >= (1ull << 31);
    const unsigned intBytes = wide ? 8 : 4;
    const char* intType = wide ? "Int64" : "Int32";
    const Array arrays[] = {
        {"<DataArray type=\"Float32\" Name=\"Points\" NumberOfComponents=\"3\"", 12ull * numNodes},
        {nullptr, connectivity * intBytes},
        {nullptr, std::uint64_t(numElements) * intBytes},
        {"<DataArray type=\"UInt8\" Name=\"types\"", numElements},
        {"<DataArray type=\"Float32\" Name=\"quality\"", 4ull * numElements},
        {"<DataArray type=\"Int32\" Name=\"entity_dim\"", 4ull * numElements},
        {"<DataArray type=\"Int32\" Name=\"entity\"", 4ull * numElements},
    };
    std::uint64_t offsets[7], at = 0;
    // Each block takes 8 bytes for its count plus its data. For one ten-node tetrahedron on ten
    // nodes, the points (120 bytes) start at 0, connectivity (40) at 128, offsets (4) at 176,
    // types (1) at 188, and the last three at 197, 209 and 221.
    for (int i = 0; i < 7; ++i) offsets[i] = at, at += 8 + arrays[i].bytes;

    mwr_OutputFile out(path);
    auto array = [&](int i, const std::string& head) {
        out.Text(head).Text(" format=\"appended\" offset=\"").Int(static_cast<long long>(offsets[i])).Text("\"/>\n");
    };
    out.Text("<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" "
             "header_type=\"UInt64\">\n<UnstructuredGrid>\n<Piece NumberOfPoints=\"")
        .Int(numNodes)
        .Text("\" NumberOfCells=\"")
        .Int(numElements)
        .Text("\">\n<Points>\n");
    array(0, arrays[0].xml);
    out.Text("</Points>\n<Cells>\n");
    array(1, std::string("<DataArray type=\"") + intType + "\" Name=\"connectivity\"");
    array(2, std::string("<DataArray type=\"") + intType + "\" Name=\"offsets\"");
    array(3, arrays[3].xml);
    out.Text("</Cells>\n<CellData Scalars=\"quality\">\n");
    for (int i = 4; i < 7; ++i) array(i, arrays[i].xml);
    // The underscore marks the start of the raw data. Offsets count from the byte after it, so
    // nothing may be written in between.
    out.Text("</CellData>\n</Piece>\n</UnstructuredGrid>\n<AppendedData encoding=\"raw\">\n_");

    auto integer = [&](std::uint64_t v) {
        if (wide) out.Binary(static_cast<std::int64_t>(v));
        else out.Binary(static_cast<std::int32_t>(v));
    };
    out.Binary(arrays[0].bytes);
    // Taken in one piece from node 0, which needs the coordinates to lie together in memory, three
    // floats per node.
    out.Bytes(mesh.Coord(0), 12ull * numNodes);
    // Elements go class by class, which is the record's global order.
    out.Binary(arrays[1].bytes);
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const mwr_Kind* kind = mwr_KindOf(*cls);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            // vtkOrder[k] is the row position of the node that goes out k-th. kind->nodes has to
            // equal NumNodesPerElem, from which the block's size was computed.
            for (int k = 0; k < kind->nodes; ++k) integer(static_cast<std::uint64_t>(row[kind->vtkOrder[k]]));
        }
    }
    out.Binary(arrays[2].bytes);
    std::uint64_t end = 0;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // Stores where each cell ends in the connectivity, not where it starts: two ten-node
        // tetrahedra give 10 and 20.
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) integer(end += cls->NumNodesPerElem());
    }
    out.Binary(arrays[3].bytes);
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // The kind is read only for a class with elements; for an empty one the 0 is never
        // written.
        const auto type = static_cast<std::uint8_t>(cls->GetNumElems() ? mwr_KindOf(*cls)->vtk : 0);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) out.Binary(type);
    }
    out.Binary(arrays[4].bytes);
    out.Bytes(mesh.Quality().data(), 4ull * numElements);
    out.Binary(arrays[5].bytes);
    for (unsigned e = 0; e < numElements; ++e) out.Binary(static_cast<std::int32_t>(mesh.Entities()[mesh.ElementEntity(e)].dim));
    out.Binary(arrays[6].bytes);
    for (unsigned e = 0; e < numElements; ++e) out.Binary(static_cast<std::int32_t>(mesh.Entities()[mesh.ElementEntity(e)].tag));
    out.Text("\n</AppendedData>\n</VTKFile>\n");
    out.Commit();
}
