/*
 * Writes a mesh as a keyword text deck: nodes, elements class by class, the set of all written
 * elements, then the named sets and surfaces. Only elements of the highest dimension present are
 * written, and a flag per element lets the later sections name just those the deck defines. What
 * is left out is reported in notes. Indices are 0-based in memory and go out plus 1. Commit comes
 * last, after all sections are written.
 */
#include <algorithm>
#include <cctype>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/shp/shp_Topology.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_ExportMesh.h"
#include "mwr/impl/mwr_OutputFile.h"
#include "mwr/impl/mwr_Writers.h"

namespace {

// Keyword data lines take at most 16 entries.
void WriteIds(mwr_OutputFile& out, const std::vector<int>& ids) {
    // A line ends after each sixteenth id and after the last one: 20 ids give lines of 16 and 4,
    // and 32 ids give two full lines with no empty third.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        out.Int(ids[i] + 1);
        out.Text(i + 1 == ids.size() || i % 16 == 15 ? "\n" : ", ");
    }
}

}  // namespace

// Replaces characters other than letters, digits, underscore and hyphen by an underscore, and puts
// one in front of an empty name or a leading digit: "2nd face" becomes "_2nd_face". The cut to 80
// comes last, so the added underscore counts towards the limit.
std::string mwr_SafeName(const std::string& name) {
    std::string out;
    for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out = "_" + out;
    // The solver takes names of up to 80 characters.
    if (out.size() > 80) out.resize(80);
    return out;
}

void mwr_WriteInp(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>& notes) {
    // Runs before the file is opened. It also guarantees that each class with elements has a
    // shape, which the GetShape() calls below use without a null test.
    mwr_CheckKinds(mesh, "the solver deck");
    const bme_ElementData& elements = mesh.Record().GetElementData();
    const int top = mesh.TopDimension();
    const unsigned numNodes = mesh.NumNodes(), numElements = mesh.NumElements();
    // Set to 1 as each element is written. In a solid mesh the surface elements stay 0, which is
    // how sets and surfaces recognise them.
    std::vector<char> written(numElements, 0);
    mwr_OutputFile out(path);
    out.Text("*HEADING\nmesh of ").Int(numNodes).Text(" nodes and ").Int(numElements).Text(" elements\n");
    out.Text("*NODE, NSET=NALL\n");
    for (unsigned n = 0; n < numNodes; ++n) {
        const float* p = mesh.Coord(n);
        out.Int(n + 1).Text(", ").Real(p[0]).Text(", ").Real(p[1]).Text(", ").Real(p[2]).Char('\n');
    }
    // The written classes' element ranges, each consecutive in the record.
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // The element count is tested first because an empty class may have no shape;
        // mwr_CheckKinds lets such a class through.
        if (cls->GetNumElems() == 0 || cls->GetShape()->GetDimension() != top) continue;
        out.Text("*ELEMENT, TYPE=").Text(cls->GetElemType().c_str()).Char('\n');
        const unsigned per = cls->NumNodesPerElem();
        // A class that follows the last one's elements extends its range: a shell mesh of S3 and S4
        // is one line of the generated set, which readers that take a single line read whole.
        const unsigned first = cls->GetFirstElemIndex() + 1, last = cls->GetFirstElemIndex() + cls->GetNumElems();
        // Both ends are 1-based and inclusive: classes holding 1 to 100 and 101 to 150 merge into
        // 1 to 150. A skipped class in between leaves a gap and starts a new range.
        if (!ranges.empty() && ranges.back().second + 1 == first) ranges.back().second = last;
        else ranges.emplace_back(first, last);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const unsigned el = cls->GetFirstElemIndex() + i;
            written[el] = 1;
            // Nodes go out in the record's own order; the order arrays of mwr_Kind are not applied
            // here.
            const int* row = cls->GetElemConnectivity(i);
            out.Int(el + 1);
            // A data line holds 16 entries: the ten-node tetrahedron's id and nodes fit one.
            for (unsigned k = 0; k < per; ++k) out.Text(", ").Int(row[k] + 1);
            out.Char('\n');
        }
    }
    out.Text("*ELSET, ELSET=EALL, GENERATE\n");
    for (const auto& [first, last] : ranges) out.Int(first).Text(", ").Int(last).Text(", 1\n");
    for (const mwr_Set& set : mesh.Sets()) {
        const std::string name = mwr_SafeName(set.name);
        std::vector<int> nodes, elems;
        // An index outside the mesh drops the whole set, while a valid element that was not
        // written is only left out of it.
        bool foreign = false;
        for (int n : set.nodes) {
            if (n < 0 || unsigned(n) >= numNodes) foreign = true;
            else nodes.push_back(n);
        }
        for (int e : set.elements) {
            if (e < 0 || unsigned(e) >= numElements) foreign = true;
            else if (written[e]) elems.push_back(e);
        }
        if (foreign) {
            notes.push_back("set " + set.name + " names nodes or elements of no mesh: left out of " + path);
            continue;
        }
        // One set can give a node set and an element set under the same name; a part with no
        // entries gets no keyword.
        if (!nodes.empty()) {
            out.Text("*NSET, NSET=").Text(name).Char('\n');
            WriteIds(out, nodes);
        }
        if (!elems.empty()) {
            out.Text("*ELSET, ELSET=").Text(name).Char('\n');
            WriteIds(out, elems);
        }
        if (nodes.empty() && elems.empty()) notes.push_back("set " + set.name + " holds no node and no element the deck holds (it leaves the surface "
                                                              "elements of a solid mesh out): left out of " + path);
    }
    for (const mwr_Surface& surface : mesh.Surfaces()) {
        // A surface without faces is left out the same way as one with bad faces; only the wording
        // of the note differs.
        bool foreign = surface.faces.empty();
        for (const auto& [e, f] : surface.faces) {
            // A single unwritten element leaves out the whole surface, unlike in a set. The range
            // test has to come first, since e is used as an index here and in GetElemClass below.
            if (e < 0 || unsigned(e) >= numElements || !written[e]) {
                foreign = true;
                break;
            }
            const shp_Topology* shape = elements.GetElemClass(unsigned(e))->GetShape();
            // The face number is checked for solids only, because a shell's is never written.
            if (shape->GetDimension() == 3 && (f < 0 || f >= shape->GetNumFaces())) foreign = true;
        }
        if (foreign) {
            notes.push_back("surface " + surface.name + (surface.faces.empty() ? " has no element faces" : " names element faces of no mesh") +
                            ": left out of " + path);
            continue;
        }
        out.Text("*SURFACE, NAME=").Text(mwr_SafeName(surface.name)).Text(", TYPE=ELEMENT\n");
        // Face 0 of solid element 11 becomes "12, S1"; shell element 11 becomes "12, SPOS"
        // whatever its face number.
        for (const auto& [e, f] : surface.faces) {
            out.Int(e + 1);
            // The deck numbers a solid's faces as the library does, from 1; a shell's face is its
            // positive side.
            if (elements.GetElemClass(unsigned(e))->GetShape()->GetDimension() == 3)
                out.Text(", S").Int(f + 1).Char('\n');
            else
                out.Text(", SPOS\n");
        }
    }
    // An exception in any section above leaves the function before this call, so an incomplete
    // deck is not committed.
    out.Commit();
}
