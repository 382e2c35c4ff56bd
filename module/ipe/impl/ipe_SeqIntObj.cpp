/*
 * Presents the interesting points of one model as a script sequence. It stores only entry numbers
 * and the count at construction; Index and FindAt build an element on request through Element,
 * which joins the subscript's path with the record from Record. Index compares the stored count
 * with the model's present one to notice a change.
 */
#include "ipe/impl/ipe_SeqIntObj.h"

#include <cstdlib>
#include <string>

#include "app/cmdC/cmdC_WIP.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_SimpleSeqShortcutImpl.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_InterfaceObj.h"

namespace {

omu_Primitive* FindAtMethod(omu_InterfaceObj& o, omu_Arguments& a) { return static_cast<ipe_SeqIntObj&>(o).FindAt(a); }
const omu_MethodTableEntry kMethods[] = {{"findAt", &FindAtMethod}, {nullptr, nullptr}};
const omu_MemberTableEntry kNoMembers[] = {{nullptr, nullptr, nullptr}};

}  // namespace

ipe_SeqIntObj::ipe_SeqIntObj(const brp_Owner& part, unsigned instanceId) : m_Part(part), m_InstanceId(instanceId) {
    DescribeType(TypeName(), kMethods, kNoMembers, nullptr, nullptr);
    DoNotJournal("findAt");
    Fill();
}

ipe_SeqIntObj::ipe_SeqIntObj(const omu_Shortcut& own, const brp_Owner& part, unsigned instanceId)
    : m_Own(own), m_Part(part), m_InstanceId(instanceId) {
    DescribeType(TypeName(), kMethods, kNoMembers, nullptr, nullptr);
    DoNotJournal("findAt");
    Fill();
}

ipe_SeqIntObj::~ipe_SeqIntObj() = default;

void ipe_SeqIntObj::Fill() {
    // The flag must be set before Length is called, otherwise a stored length could be returned in
    // place of the model's count.
    m_Live = true;
    m_StoredLength = Length();
    m_Entries.clear();
    // A model with three points gets entries 0, 1 and 2, which name points 1, 2 and 3.
    for (int e = 0; e < m_StoredLength; ++e) m_Entries.push_back(e);
}

const gml_GeometricModel* ipe_SeqIntObj::Model() const { return brp_ConstGetGM(brp_OwnerRep(m_Part), m_InstanceId); }

int ipe_SeqIntObj::Length() const {
    if (m_StoredLength != -1 && !m_Live) return m_StoredLength;
    const gml_GeometricModel* model = Model();
    // Without a model the sequence is simply empty.
    return model ? model->GetNumIPs() : 0;
}

ipe_HitRecord ipe_SeqIntObj::Record(int entry) const {
    const gml_GeometricModel* model = Model();
    const int number = entry + 1;
    // The check uses the present count, so an entry whose point has since gone yields the empty
    // record.
    if (!model || number < 1 || number > model->GetNumIPs()) return {};
    return ipe_HitRecord(m_InstanceId, static_cast<unsigned>(model->GetPID()), static_cast<unsigned>(number), 0.0f);
}

omu_Primitive* ipe_SeqIntObj::Element(long subscript, int entry) const {
    const omu_SimpleSeqShortcutImpl path(m_Own, subscript, "");
    return new ipe_InterfaceObj(path.AsShortcut(), m_Part, Record(entry));
}

omu_Primitive* ipe_SeqIntObj::Index(int position) const {
    if (Length() != m_StoredLength) {
        // The model changed since this sequence was made: index what it holds now.
        const ipe_SeqIntObj fresh(m_Own, m_Part, m_InstanceId);
        return fresh.Index(position);
    }
    const int count = static_cast<int>(m_Entries.size());
    // With five entries, position -2 becomes 3, while -6 becomes -1 and raises the error.
    const int at = position < 0 ? position + count : position;
    if (at < 0 || at >= count)
        throw omu_IndexErrorException(atr_String(("index out of range: " + std::to_string(position)).c_str()));
    // The path keeps the subscript as it was given, and the record uses the resolved entry:
    // position -1 of three prints -1 but names point 3.
    omu_Primitive* element = Element(position, m_Entries[static_cast<std::size_t>(at)]);
    if (std::getenv("CONVERT_ID")) cmdC_WIP::Get().Warning(atr_String("skip"));
    return element;
}

omu_Primitive* ipe_SeqIntObj::FindAt(omu_Arguments& args) const {
    double x = 0, y = 0, z = 0;
    args.Begin("findAt");
    args.Get("x", x);
    args.Get("y", y);
    args.Get("z", z);
    args.End();
    const gsl_Point wanted(x, y, z);
    const gml_GeometricModel* model = Model();
    if (!model) return nullptr;
    for (int i = 0; i < m_StoredLength && i < static_cast<int>(m_Entries.size()); ++i) {
        const int entry = m_Entries[static_cast<std::size_t>(i)];
        const gml_Interesting_point* ip = model->FindInterestingPoint(entry + 1);
        // The first match wins, so where several points share one place the lowest subscript is
        // returned.
        if (ip && ip->point == wanted) return Element(i, entry);
    }
    return nullptr;
}
