/*
 * Translates between the datum editor's picks and feature ids, in both directions. SelectFeatures
 * has the editor pick on its visible pages, then maps each resulting hit through the display
 * representation to a feature or instance id. HighlightFeature starts from an id, works out which
 * page shows it, and highlights the matching datums there. Both rely on m_Editor, which may be
 * null and is not deleted here.
 */
#include "dtm/ftr/impl/dtmF_FeatureAdapter.h"

#include <algorithm>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_DatumEditor.h"
#include "app/dtf/dtf_DisplayDatum.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"

namespace {
// The id of the part's own page, as opposed to the page of an instance.
constexpr unsigned kPart = 1000u;
constexpr int kDatumHit = 1001;
}  // namespace

dtmF_FeatureAdapter::dtmF_FeatureAdapter(dtf_DatumEditor* editor) : ftr_FeatureAdapter(editor), m_Editor(editor) {}

dtmF_FeatureAdapter::~dtmF_FeatureAdapter() = default;

omu_Atom dtmF_FeatureAdapter::Atom() {
    // Created at the first call and reused afterwards; module start-up makes that first call.
    static const omu_Atom atom = omu_Atom::CreateAtom("dtmF_FeatureAdapter");
    return atom;
}

void dtmF_FeatureAdapter::EnableMeshPicking(bool on) {
    if (m_Editor) m_Editor->SetPickable(on);
}

omu_Atom dtmF_FeatureAdapter::GetAdapterAtom() const { return Atom(); }

void dtmF_FeatureAdapter::SelectFeatures(int argument) {
    if (!m_Editor) return;
    {
        // The editor collects this call's hits into a set of its own, gone with the call.
        gdy_CompositeHitSet hits;
        gdy_CompositeHitSet* previous = m_Editor->GetCurrentHitSet();
        // The editor keeps a pointer to this local set, so the previous one must be put back
        // before the block ends, or the editor would be left with a dangling pointer.
        m_Editor->SetCurrentHitSet(&hits);
        const gdy_Editor& pages = m_Editor->GetPageEditor();
        // A page number of 0 means there is nothing to pick at this index.
        for (int i = 0; i < pages.GetNumPages(); ++i)
            if (const int page = pages.GetVisiblePage(i)) m_Editor->SelectOnPage(page, argument);
        m_Editor->SetCurrentHitSet(previous);
    }
    const int n = m_Editor->NumSelections();
    ClearSOL();
    gdy_DisplayRep* rep = GetDisplayRep();
    for (int i = 0; i < n; ++i) {
        const dtf_HitRecord* hit = m_Editor->GetSelection(i);
        if (!hit) continue;
        const unsigned d = hit->GetInstanceId();
        const dtf_DisplayDatum* shown = rep ? rep->GetDatum(d) : nullptr;
        const dtu_Datum* record = shown ? shown->GetDatum(hit->GetDatumId()) : nullptr;
        if (!record) continue;  // a pick of a datum the display no longer shows
        // On an instance's page a pick stands for the whole instance; on the part's page (1000, or
        // 0) it stands for the datum's own feature.
        const unsigned f = (d != kPart && d != 0) ? record->InstanceId() : record->DatumId();
        // Several datums picked on one instance give the same id, which is listed once.
        if (FindFeatureId(f)) continue;
        if (f == 1 && !OwnFeatureAllowed()) continue;
        if (!CheckInstanceFeaturePicking(f, d)) continue;
        AppendSelection(new ftr_FeatureHitRecord(f, d, hit->Depth(), g3d_Point()));
    }
    // Cleared only after the loop, because the hits read there come from the editor's selection.
    m_Editor->ClearSelections();
}

void dtmF_FeatureAdapter::HighlightFeature(unsigned id, bool on, unsigned style) {
    gdy_DisplayRep* rep = GetDisplayRep();
    if (!rep || !m_Editor) return;
    std::vector<unsigned> shownIds;
    rep->GetDisplayDataIds(shownIds);
    // An id found among the displayed data is an instance with its own page; otherwise it is taken
    // as a datum on the part's page.
    const bool instance = std::find(shownIds.begin(), shownIds.end(), id) != shownIds.end();
    const unsigned page = instance ? id : kPart;

    std::vector<unsigned> pages;
    m_Editor->GetPageNums(pages);
    // If the page is not open in the editor, the entities listed by the feature are not
    // highlighted either.
    if (std::find(pages.begin(), pages.end(), page) == pages.end()) return;

    if (const dtf_DatumPDO* pdo = m_Editor->GetPDO(page)) {
        const dtf_DisplayDatum* shown = rep->GetDatum(page);
        std::vector<unsigned> datumIds;
        pdo->GetDatumIDs(datumIds);
        for (unsigned datumId : datumIds) {
            if (!instance && datumId != id) continue;
            const dtu_Datum* record = shown ? shown->GetDatum(datumId) : nullptr;
            if (!record) continue;
            m_Editor->HighlightHit(dtf_HitRecord(record->Type(), datumId, page), on, static_cast<int>(style));
            if (!instance) break;  // a datum of the part: that datum only
        }
    }

    ftr_FeatureList* list = GetFeatureList();
    const ftr_Feature* feature = list ? list->Get(id) : nullptr;
    if (!feature) return;
    std::vector<bmg_HitRecord*> first, second;
    feature->GetFeatureEntities(first, second);
    for (bmg_HitRecord* e : first)
        if (e->HitRecType() == kDatumHit) m_Editor->HighlightDatum(*e, on, 1);
    for (bmg_HitRecord* e : second)
        if (e->HitRecType() == kDatumHit) m_Editor->HighlightDatum(*e, on, 2);
    // The records filled in by GetFeatureEntities are freed here, including those that were not
    // datum hits and were skipped.
    for (bmg_HitRecord* e : first) delete e;
    for (bmg_HitRecord* e : second) delete e;
}
