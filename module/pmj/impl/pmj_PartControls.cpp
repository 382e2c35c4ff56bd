/*
 * Puts a global element size on a part through a feature list and checks that the size survives
 * storage. Setting the size inserts a seed feature, regenerates the list so that the seed reaches
 * the model, and records the element count of each edge. The read-back check loads a stored list,
 * regenerates it on the part read back and compares its counts with the recorded ones. So the size
 * must be set before the check, and the model's edges must stay the same in between. Failures come
 * back as text, with an empty string for success.
 */
#include "pmj/impl/pmj_PartControls.h"

#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cax/impl/cax_Enums.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn/ftr/impl/rgnF_PropertyMgr.h"

namespace {

// A list read back is given its geometry under this same number, so it must match the one the list
// was stored with.
constexpr unsigned kPart = 1000;

// Regenerates the list; the failed features with their messages, empty when none failed.
std::string Regenerate(ftr_FeatureList& list) {
    const ftr_RegenerationResult r = list.Regenerate();
    std::string failed;
    for (unsigned id : r.failed)
        failed += (failed.empty() ? "" : "; ") + list.Get(id)->GetName() + ": " + list.Get(id)->GetRegenerationMessage();
    return failed;
}

}  // namespace

PartControls::PartControls(gml_GeometricModel* model) : m_List(std::make_unique<ftr_FeatureList>()), m_Model(model) {
    m_List->AddInstance(kPart, bdo_Theory());
    m_List->EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
}

// Defined here because the header only declares `ftr_FeatureList`, and the unique pointer needs
// the complete type to delete it.
PartControls::~PartControls() = default;

// The counts are taken after the regeneration, since the edges carry the new seed only then. They
// are recorded even when it failed, and a second call replaces them.
std::string PartControls::SetElementSize(double size, double maxRelativeSag, double minSizeFactor) {
    auto* seed = m_List->Insert(new rgnF_PartSeedProp(m_List.get(), kPart, size, maxRelativeSag,
                                                      minSizeFactor > 0.0 ? minSizeFactor : -1.0, SEED_FREE,
                                                      PART_PROPERTY_SEED));
    seed->SetName("Global element size");
    std::string failed = Regenerate(*m_List);
    m_Counts.clear();
    gml_GeometricModel::CompList edges;
    const int n = m_Model->GetEdgeCoedges(edges);
    for (int i = 0; i < n; ++i) m_Counts.push_back(dns_EdgeDensity(static_cast<const gml_CoedgeGI*>(edges[i])).NumElem());
    return failed;
}

void PartControls::DBWrite(const cls_WriteVisitor& visitor) const { m_List->DBWrite(visitor); }

// The steps depend on their order: attach the part, delete its stored seed, regenerate the read
// list, then compare. The first step that fails ends the check with its reason.
std::string PartControls::CheckReadBack(bas_Mdb& mdb, const std::string& root,
                                        std::unique_ptr<gml_GeometricModel> readPart) const {
    if (!readPart) return "the part did not come back";
    std::unique_ptr<ftr_FeatureList> read(mdb.LoadRoot<ftr_FeatureList>(root));
    if (!read) return "the controls did not come back";
    // The list owns the read part from here on.
    gml_GeometricModel* part = readPart.release();
    read->EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, part));
    // The stored body keeps the part seed the job attached: it is deleted first, so the seeds
    // compared below come from the read control alone.
    {
        ftr_FeatureList clear;
        clear.AddInstance(kPart, bdo_Theory());
        clear.EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, part));
        clear.Insert(new rgnF_DelPartSeedProp(&clear, kPart, DEL_PART_PROPERTY_SEED));
        const std::string failed = Regenerate(clear);
        if (!failed.empty()) return "the stored part seed could not be deleted: " + failed;
    }
    bool seeded = false;
    // A list without a seed feature could regenerate without failures, so its absence is reported
    // by itself.
    for (unsigned id : read->GetIds())
        if (dynamic_cast<const rgnF_PartSeedProp*>(read->Get(id))) seeded = true;
    if (!seeded) return "the part seed did not come back";
    const std::string failed = Regenerate(*read);
    if (!failed.empty()) return "the read controls failed: " + failed;
    gml_GeometricModel::CompList edges;
    const int n = m_Model->GetEdgeCoedges(edges);
    // Counts are matched to edges by position, so an unequal number would pair them wrongly or
    // read past the end.
    if (n != static_cast<int>(m_Counts.size())) return "the part's edges changed after the seeds were set";
    for (int i = 0; i < n; ++i) {
        // Found by id, so the read part may list its edges in another order; the cast also turns a
        // component of another type into null.
        const auto* back = dynamic_cast<const gml_CoedgeGI*>(part->ComponentByPersId(edges[i]->GetPersId(), COEDGE_TYPE, false));
        if (!back) return "edge " + std::to_string(i + 1) + " is not found by its persistent id";
        const int count = dns_EdgeDensity(back).NumElem();
        if (count != m_Counts[static_cast<std::size_t>(i)])
            return "edge " + std::to_string(i + 1) + " has " + std::to_string(count) + " elements from the part seed (" +
                   std::to_string(m_Counts[static_cast<std::size_t>(i)]) + " before)";
    }
    return {};
}

std::string PartControls::Summary() const { return rgnF_PropertyMgr(m_List.get()).Summary(); }
