/*
 * Builds three regions over a copy of the surface mesh record and later checks that they survive a
 * trip through the model database. The constructor does all the selecting, and works on element
 * indices that mean the same in the record, the face list and the shape factors. Roots names the
 * regions for storage, and Check loads by those same names, so the regions must have been saved to
 * the database before Check runs.
 */
#include "pmj/impl/pmj_MeshRegions.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "gme/impl/gme_Mesh.h"
#include "pmj/impl/pmj_PartJob.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"

namespace {
constexpr int kPart = 1000;
constexpr int kNoSide = 116;
constexpr int kWorst = 10;
}  // namespace

PartMeshRegions::PartMeshRegions(const gme_Mesh& record, const SurfaceMesh& surface,
                                 const std::vector<float>& shapeFactors)
    : m_List(std::make_unique<ftr_FeatureList>()) {
    m_List->AddInstance(kPart, bdo_Theory());
    auto* mesh = new gme_Mesh(record, 0u);
    m_List->SetMesh(kPart, mesh);

    // The face of each element, in the record's order.
    std::vector<int> faceOf(surface.faceOfTriangle);
    // Quads follow triangles, as in the record, so with 5 triangles the first quad is element 5.
    faceOf.insert(faceOf.end(), surface.faceOfQuad.begin(), surface.faceOfQuad.end());
    const int elements = static_cast<int>(std::min<std::size_t>(faceOf.size(), mesh->GetNumElems()));

    std::vector<int> order(static_cast<std::size_t>(elements));
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not values; equal factors keep the lower element first, which makes the
    // cut at kWorst repeatable. shapeFactors needs an entry for each index below elements.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return shapeFactors[static_cast<std::size_t>(a)] < shapeFactors[static_cast<std::size_t>(b)];
    });
    order.resize(std::min<std::size_t>(order.size(), kWorst));
    // Back to ascending element order once the worst are chosen.
    std::sort(order.begin(), order.end());
    std::vector<int> worst;
    // Four integers make one member: element 7 gives bme_ELEMENT, 1000, 7, 116.
    for (int e : order) worst.insert(worst.end(), {bme_ELEMENT, kPart, e, kNoSide});

    std::map<int, int> perFace;
    for (int e = 0; e < elements; ++e) ++perFace[faceOf[static_cast<std::size_t>(e)]];
    // On a tie the lowest face number wins, since max_element returns the first maximum of an
    // ordered map: counts 2:5, 4:9, 6:9 give face 4. Without elements the face is 0.
    m_Face = perFace.empty() ? 0
                             : std::max_element(perFace.begin(), perFace.end(), [](const auto& a, const auto& b) {
                                   return a.second < b.second;
                               })->first;
    // Neighbouring elements share nodes; the set keeps each once, in ascending order.
    std::set<int> nodes;
    std::vector<int> skin;
    for (int e = 0; e < elements; ++e) {
        if (faceOf[static_cast<std::size_t>(e)] != m_Face) continue;
        const int* row = mesh->GetElementData().GetElemConnectivity(static_cast<unsigned>(e));
        const unsigned n = mesh->GetElementData().GetElemClass(static_cast<unsigned>(e))->NumNodesPerElem();
        nodes.insert(row, row + n);
        // The element index is stored times 8, so element 3 is entered as 24.
        skin.insert(skin.end(), {bme_ELEMENT_FACE, kPart, e * 8, 100});
    }
    std::vector<int> nodeMembers;
    for (int n : nodes) nodeMembers.insert(nodeMembers.end(), {bme_NODE, kPart, n, kNoSide});

    const std::string face = "face " + std::to_string(m_Face);
    // The cast gives the braced list a single pointer type. The pointer kept is the one Insert
    // returns.
    for (rgnF_MeshSet* region :
         {new rgnF_MeshSet(m_List.get(), "worst elements", worst, 1, 2),
          new rgnF_MeshSet(m_List.get(), face + " nodes", nodeMembers, 1, 0),
          static_cast<rgnF_MeshSet*>(new rgnF_MeshSidedSet(m_List.get(), face + " element faces", skin, 1, 2))})
        m_Regions.push_back(static_cast<rgnF_MeshSet*>(m_List->Insert(region)));
}

// Defined here because the header only forward-declares ftr_FeatureList, which unique_ptr must see
// complete to delete.
PartMeshRegions::~PartMeshRegions() = default;

std::vector<PartMeshRegions::Root> PartMeshRegions::Roots() const {
    std::vector<Root> roots;
    for (const rgnF_MeshSet* region : m_Regions) roots.push_back({"mesh regions: " + region->GetName(), region});
    return roots;
}

MeshRegionFacts PartMeshRegions::Check(bas_Mdb& mdb) const {
    MeshRegionFacts facts;
    facts.face = m_Face;
    for (const Root& root : Roots()) {
        std::unique_ptr<rgnF_MeshSet> back(mdb.LoadRoot<rgnF_MeshSet>(root.name));
        // The first region that fails ends the check, leaving same false and counts holding only
        // the regions before it.
        if (!back || back->Members() != root.region->Members() || back->DynTypeId() != root.region->DynTypeId()) {
            facts.difference = root.region->GetName() + (back ? " has other members" : " did not come back");
            return facts;
        }
        std::ostringstream counts;
        back->PrintCounts(counts);
        // One line per count, joined; PrintCounts ends each with a blank and a line break.
        std::string text;
        std::istringstream lines(counts.str());
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            text += (text.empty() ? "" : "; ") + line;
        }
        facts.counts.push_back(root.region->GetName() + " (" + std::to_string(back->GetNumEntities()) +
                               " members): " + (text.empty() ? "-" : text));
    }
    facts.same = true;
    return facts;
}
