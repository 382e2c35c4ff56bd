/*
 * Sends a part's feature list through the model database and checks that it comes back the same.
 * KeepPartInFeatureList builds the list in an inner block, regenerates it, notes the order,
 * summary and datum text, and saves it. It then loads a second list and regenerates that for
 * comparison. The geometry is installed again on the loaded list before it regenerates, because
 * PartSummaryFeature looks it up there. Failures travel as text in the facts' difference, and an
 * empty string means success at each step.
 */
#include "feature_list.h"

#include <memory>
#include <stdexcept>

#include "app/atr/atr_String.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "datum_features.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// A feature that summarises the part's evaluated geometry (instance 1000) when it regenerates:
// the model's own one-line summary. It fails when the part has no geometry.
class PartSummaryFeature : public ftr_Feature {
public:
    PartSummaryFeature(ftr_FeatureList* list, const std::string& name) : ftr_Feature(list) { ftr_Feature::SetName(name); }
    // Reads in the layout DBWrite writes: the base class through a visitor of its own, then field
    // 0. The number and name of that field must stay the same here, in DBWrite and in Build. The
    // uid is kept because DBWrite passes it to StartWrite.
    explicit PartSummaryFeature(const cls_ReadVisitor& v)
        : ftr_Feature(cls_ReadVisitor(v)), m_Summary(v.Read(cls_FieldHandle(0, "summary"), std::string())),
          m_Uid(v.GetUid()) {}

    bool Regenerate(ftr_FeatureList* list, bool) override {
        const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(list ? list->EvaluatedRep().GetGeom(1000) : nullptr);
        const gml_GeometricModel* model = geom ? geom->ConstGetGM() : nullptr;
        // On failure m_Summary keeps its former value; the message is what the Regenerate function
        // below puts in its failure text.
        if (!model) {
            SetRegenerationMessage("the part has no geometry");
            return false;
        }
        atr_String text;
        cow_List<int> counts;
        model->Info(text, counts);
        m_Summary = text.CStr();
        return true;
    }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        // When StartWrite returns false, neither the base part nor the summary is written.
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        {
            cls_WriteVisitor base(v, ftr_Feature::TypeId());
            ftr_Feature::DBWrite(base);
        }
        v.Write(cls_FieldHandle(0, "summary"), m_Summary);
    }
    const std::string& Summary() const { return m_Summary; }

    // A type id of the examples' own component.
    static constexpr std::uint32_t TypeId() { return 0x7E010001u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<PartSummaryFeature>("PartSummaryFeature", 800u, ftr_Feature::TypeId()))
            .AddAttribute(cls_FieldHandle(0, "summary"), cls_AttrString, 1, 0);
    }

private:
    std::string m_Summary;
    cls_Uid m_Uid;
};

// Gives the list the part read from the database as its evaluated geometry.
void InstallPart(ftr_FeatureList& list, bas_Mdb& mdb) {
    // A missing root is thrown rather than reported in the facts, so it ends KeepPartInFeatureList
    // at once.
    auto* model = mdb.LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    list.EvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model));
}

// Regenerates the list; the names in order and the summary of the last summarising feature.
void Regenerate(ftr_FeatureList& list, std::string& order, std::string& summary, std::string& failure) {
    const ftr_RegenerationResult r = list.Regenerate();
    order.clear();
    for (unsigned id : r.order) {
        const ftr_Feature* f = list.Get(id);
        order += (order.empty() ? "" : ", ") + f->GetName();
        // A later summary overwrites an earlier one, so with "Part geometry" ordered before "Model
        // summary" the latter's text is returned.
        if (const auto* s = dynamic_cast<const PartSummaryFeature*>(f)) summary = s->Summary();
    }
    // Appends without clearing, so text already in failure stays and the caller takes it for a
    // failure. Two failed features give "name: message; name: message".
    for (unsigned id : r.failed)
        failure += (failure.empty() ? "" : "; ") + list.Get(id)->GetName() + ": " + list.Get(id)->GetRegenerationMessage();
}

}  // namespace

FeatureListFacts KeepPartInFeatureList(const std::string& database) {
    ftr_EvaluatedData::RegisterClasses();
    // The class is registered before the list is saved or loaded, since its records carry this
    // type id.
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&PartSummaryFeature::Build, 3);

    FeatureListFacts facts;
    std::string summaryBefore, orderBefore, datumsBefore;
    {
        // This list and database handle leave scope before the database is opened again, so the
        // later values come from a separately loaded list.
        ftr_FeatureList list;
        std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
        InstallPart(list, *mdb);
        InstallDatumStore(list);
        // The summary depends on the geometry check, though it comes first in the list: the
        // regeneration order puts the check before it.
        ftr_Feature* summary = list.Insert(new PartSummaryFeature(&list, "Model summary"));
        ftr_Feature* check = list.Insert(new PartSummaryFeature(&list, "Part geometry"));
        summary->AppendParentID(check->GetID(), true);
        summary->AppendParentID(1000, true);
        if (!AddDatumFeatures(list, facts.difference)) return facts;
        Regenerate(list, orderBefore, summaryBefore, facts.difference);
        if (!facts.difference.empty()) return facts;
        datumsBefore = DatumText(list);
        facts.features = static_cast<int>(list.GetIds().size());
        // The callback holds the list by reference, so the save has to happen inside this block.
        mdb->Save({{"features", [&list](const cls_WriteVisitor& v) { list.DBWrite(v); }}});
    }
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    // Declared after mdb, so the list is destroyed before this function lets go of its database
    // handle.
    std::unique_ptr<ftr_FeatureList> read(mdb->LoadRoot<ftr_FeatureList>("features"));
    if (!read) {
        facts.difference = "the feature list did not come back";
        return facts;
    }
    InstallPart(*read, *mdb);
    InstallDatumStore(*read);
    Regenerate(*read, facts.order, facts.summary, facts.difference);
    if (!facts.difference.empty()) return facts;
    facts.datums = DatumText(*read);
    // Only the first mismatch is reported; the text carries the old value, while the new one is
    // already in facts.
    if (facts.order != orderBefore)
        facts.difference = "the regeneration order differs (" + orderBefore + " before)";
    else if (facts.summary != summaryBefore)
        facts.difference = "the model summary differs (" + summaryBefore + " before)";
    else if (facts.datums != datumsBefore)
        facts.difference = "the datums differ (" + datumsBefore + " before)";
    // Each earlier return leaves same at false.
    facts.same = facts.difference.empty();
    return facts;
}
