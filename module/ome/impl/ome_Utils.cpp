/*
 * Splits a mesh into connected bodies. SplitBodies marks which elements count, then grows a body
 * from each node not yet taken, going from nodes to elements and back. Bodies worth keeping go to
 * BuildBody, which copies them into a new ome_Mesh with its own node numbering. The taken flags
 * last over all seeds, so no node or element enters two bodies.
 */
#include "ome/impl/ome_Utils.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/uti/uti_CoordCont3D.h"
#include "ome/impl/ome_Mesh.h"

// A null shape is not excluded. Shapes of kind 2 are judged by bits 103 to 108 alone; the four
// bits tested at the end apply to the other kinds.
bool ome_Utils::IsExcludedShape(const shp_Topology* shape) {
    if (!shape) return false;
    if (shape->ShapeKind() == 2) {
        for (int bit = 103; bit <= 108; ++bit)
            if (shape->LongKey(bit)) return true;
        return false;
    }
    return shape->LongKey(1) || shape->LongKey(8) || shape->LongKey(65) || shape->LongKey(100);
}

namespace {
// Builds the orphan mesh of one body (nodes and elements ascending).
ome_Mesh* BuildBody(const bme_Mesh& mesh, const std::vector<unsigned>& nodes, const std::vector<unsigned>& elems,
                    std::vector<int>& bodyIndex) {
    const bme_NodeData& nd = mesh.GetNodeData();
    const bme_ElementData& ed = mesh.GetElementData();
    const bool userLabels = nd.HasUserNodeLabels();
    uti_CoordCont3D coords(nodes.size());
    cow_List<int> labels;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Maps an input node to its place in this body: input nodes 4, 7 and 9 become 0, 1 and 2.
        // Entries from earlier bodies need no reset, because the body's own nodes are filled in
        // here before its connectivity is translated.
        bodyIndex[nodes[i]] = static_cast<int>(i);
        coords.SetCoord(i, nd.Coord(nodes[i]));
        labels.Append(userLabels ? nd.GetUserNodeLabels()[nodes[i]] : static_cast<int>(i));
    }
    std::vector<bme_ElementClass*> classes;
    try {
        std::size_t k = 0;
        // Each turn takes a run of elements of one class. As elems ascends and a class covers a
        // consecutive range of indices, each class gives one run and so one new class.
        while (k < elems.size()) {
            unsigned c = 0, first = 0;
            ed.GetClassAndElemIndex(elems[k], c, first);
            const bme_ElementClass* cls = ed.GetClass(c);
            const unsigned n = cls->NumNodesPerElem();
            std::vector<int> conn;
            std::vector<int> elemLabels;
            while (k < elems.size()) {
                unsigned ck = 0, ik = 0;
                ed.GetClassAndElemIndex(elems[k], ck, ik);
                if (ck != c) break;
                const int* row = cls->GetElemConnectivity(ik);
                for (unsigned j = 0; j < n; ++j) conn.push_back(bodyIndex[static_cast<unsigned>(row[j])]);
                elemLabels.push_back(cls->HasLabels() ? cls->GetLabels()[ik] : static_cast<int>(ik));
                ++k;
            }
            bme_ElementClass* nc = bme_ElementClass::ConstructObject(static_cast<int>(elemLabels.size()),
                                                                     cls->GetElemType(), conn.data(), n);
            // Listed before SetLabels, so that the catch below deletes it if that call throws.
            classes.push_back(nc);
            nc->SetLabels(elemLabels.data(), static_cast<unsigned>(elemLabels.size()));
        }
    } catch (...) {
        for (bme_ElementClass* c : classes) delete c;
        throw;
    }
    auto* body = new ome_Mesh(1000u, static_cast<unsigned>(nodes.size()), coords, static_cast<unsigned>(classes.size()),
                              classes.data(), 3u, nullptr);
    body->GetNodeDataToModify().SetUserNodeLabels(labels);
    return body;
}
}  // namespace

int ome_Utils::SplitBodies(const bme_Mesh* mesh, omu_Varray<void*>& bodies) {
    if (!mesh) return bodies.length();
    const unsigned numNodes = mesh->GetNumNodes();
    const unsigned numElems = mesh->GetNumElems();
    const bme_ElementData& ed = mesh->GetElementData();

    // Counted elements: one test per class, every element once.
    std::vector<char> counted(numElems, 0);
    unsigned countedLeft = 0;
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        if (IsExcludedShape(cls->GetShape())) continue;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) counted[cls->GetFirstElemIndex() + i] = 1;
        countedLeft += cls->GetNumElems();
    }

    const bme_FEMConnect* connect = numElems ? mesh->CreateInverseConnectivity() : nullptr;
    std::vector<char> nodeTaken(numNodes, 0);
    std::vector<char> elemTaken(numElems, 0);
    std::vector<int> bodyIndex(numNodes, -1);
    std::vector<unsigned> bodyNodes, bodyElems;

    for (unsigned seed = 0; seed < numNodes; ++seed) {
        if (nodeTaken[seed]) continue;
        // Grow the body from the seed: every element at a body node, every node of those
        // elements, until nothing is added (a breadth-first walk over the inverse connectivity).
        bodyNodes.clear();
        bodyElems.clear();
        bodyNodes.push_back(seed);
        nodeTaken[seed] = 1;
        // bodyNodes is queue and result in one. It grows while it is read, so the loop goes by
        // index and checks the size anew at each turn.
        for (std::size_t q = 0; q < bodyNodes.size(); ++q) {
            if (!connect) break;
            unsigned count = 0;
            const std::uint32_t* words = connect->NodeElems(bodyNodes[q], count);
            for (unsigned w = 0; w < count; ++w) {
                const unsigned e = bme_FEMConnect::WordElement(words[w]);
                if (elemTaken[e]) continue;
                // Marked when found, so that an element reached through several of its nodes
                // enters the body once.
                elemTaken[e] = 1;
                bodyElems.push_back(e);
                const bme_ElementClass* cls = ed.GetElemClass(e);
                const int* row = cls->GetElemConnectivity(e - cls->GetFirstElemIndex());
                for (unsigned j = 0; j < cls->NumNodesPerElem(); ++j) {
                    const int nn = row[j];
                    if (nn >= 0 && !nodeTaken[static_cast<unsigned>(nn)]) {
                        nodeTaken[static_cast<unsigned>(nn)] = 1;
                        bodyNodes.push_back(static_cast<unsigned>(nn));
                    }
                }
            }
        }
        unsigned bodyCounted = 0;
        for (unsigned e : bodyElems) bodyCounted += counted[e] ? 1u : 0u;
        // The body's elements, excluded ones included, are compared with the counted ones left:
        // with 10 connected elements of which 2 are excluded, 10 is not 8 and a copy is built. On
        // a match the entry is the caller's own mesh, not a new object, which matters to whoever
        // deletes the entries.
        if (bodyElems.size() == countedLeft && bodies.length() == 0) {
            bodies.append(const_cast<bme_Mesh*>(mesh));
            return 1;
        }
        countedLeft -= bodyCounted;
        // A body dropped here has already been taken off countedLeft, and its nodes stay taken, so
        // no later seed finds it again.
        if (bodyElems.empty() || bodyNodes.size() < 3) continue;
        // The walk finds nodes and elements in the order they connect. BuildBody needs them
        // ascending, for its class runs and for labels that follow the input order.
        std::sort(bodyNodes.begin(), bodyNodes.end());
        std::sort(bodyElems.begin(), bodyElems.end());
        bodies.append(BuildBody(*mesh, bodyNodes, bodyElems, bodyIndex));
    }
    return bodies.length();
}
