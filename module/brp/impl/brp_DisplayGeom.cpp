/*
 * Keeps the bodies displayed for one part instance and answers questions about them. Bodies enter
 * through AddBody and live as long as this object; the lookups hand out plain pointers into that
 * list. The two box methods take a box in each model's own frame and move it by the body's
 * transform before adding it to the caller's box, which they do not reset. The instance id decides
 * which hits and reinforcements belong here.
 */
#include "brp/impl/brp_DisplayGeom.h"

#include "app/ftr/ftr_FeatureList.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

brp_DisplayGeom::brp_DisplayGeom(int instanceId, int timeStamp, gdy_DisplayRep* rep)
    : m_InstanceId(instanceId), m_TimeStamp(static_cast<double>(timeStamp)), m_Rep(rep) {}

brp_DisplayGeom::~brp_DisplayGeom() = default;

omu_Atom brp_DisplayGeom::Type() const {
    static const omu_Atom atom = omu_Atom::CreateAtom("brp_DisplayGeom");
    return atom;
}

omu_Atom brp_DisplayGeom::EvaluatedType() const {
    static const omu_Atom atom = omu_Atom::CreateAtom("brp_EvaluatedGeom");
    return atom;
}

void brp_DisplayGeom::AddBody(brp_Body* body) {
    if (body) m_Bodies.emplace_back(body);
}

void brp_DisplayGeom::GetBodies(omu_Varray<void*>& bodies) const {
    for (const auto& body : m_Bodies) bodies.append(body.get());
}

brp_Body* brp_DisplayGeom::GetBody(unsigned id) const {
    for (const auto& body : m_Bodies)
        if (body->Id() == static_cast<int>(id)) return body.get();
    return nullptr;
}

// The list is kept only if it has reinforcements for this instance, so a non-null pointer is all
// that HasReinforcements needs to test.
void brp_DisplayGeom::SetReinforcements(const ftr_FeatureList* list) {
    m_Reinforcements = list && list->Reinforcements(static_cast<unsigned>(m_InstanceId)) ? list : nullptr;
}

cow_List<cow_String> brp_DisplayGeom::GetReinforcementNames(const gml_GeometricComponent* component) const {
    if (!m_Reinforcements) return {};
    return brp_GetReinforcementsOnGC(component, m_InstanceId, *m_Reinforcements, true);
}

// The hit's index counts from 1, so index 5 on this instance gives 4. Index 0 gives -1, the same
// as a hit on another instance.
int brp_DisplayGeom::GetJournalNum(const brp_HitRecord& hit) const {
    return hit.InstanceId() == static_cast<unsigned>(m_InstanceId) ? static_cast<int>(hit.Index()) - 1 : -1;
}

void brp_DisplayGeom::ComputeBBox(gsl_BBox& box, const omi_BlkBitVect* edges, const omi_BlkBitVect* faces) const {
    for (const auto& body : m_Bodies) {
        const gml_GeometricModel* model = body->Model();
        if (!model) continue;
        gsl_BBox own;
        // Equal counts are taken to mean that everything is selected, and the model's whole box is
        // used. With 12 edges and 6 faces, sets of 12 and 6 take that path, while 12 and 5 go face
        // by face and edge by edge.
        if (edges && faces &&
            (edges->Count() != model->NumberOfEdges() || faces->Count() != model->NumberOfFaces())) {
            for (int f = 1; f <= model->NumberOfFaces(); ++f) {
                const gml_FaceGI* face = model->GetFace(f);
                if (face && faces->Test(face->GetGdyGCId())) own.Add(face->GetBBox());
            }
            gml_GeometricModel::CompList coedges;
            model->GetGMCoedges(coedges);
            for (int i = 0; i < coedges.length(); ++i) {
                const auto* coedge = static_cast<const gml_CoedgeGI*>(coedges.at(i));
                if (coedge && edges->Test(coedge->GetGdyGCId())) own.Add(coedge->GetBBox());
            }
        } else {
            own = model->GetBBox();
        }
        // An empty box is dropped, so a body with nothing selected leaves the caller's box as it
        // was.
        if (!own.IsEmpty()) box.Add(own.Transform(body->Transform()));
    }
}

void brp_DisplayGeom::ComputeRefPtBBox(gsl_BBox& box, const omi_BlkBitVect* refPoints) const {
    // Reference points count towards the box only while the representation shows them.
    if (m_Bodies.empty() || !m_Rep ||
        !(m_Rep->GetDisplayFlag(gdy_DISPLAY_REF_POINTS) || m_Rep->GetDisplayFlag(gdy_DISPLAY_REF_POINT_NAMES)))
        return;
    for (const auto& body : m_Bodies) {
        const gml_GeometricModel* model = body->Model();
        if (!model) continue;
        const gsl_BBox own = model->GetRefPointsBBox(refPoints);
        if (!own.IsEmpty()) box.Add(own.Transform(body->Transform()));
    }
}
