/*
 * Looks up reference points in an instance's geometric model and works out the node number each
 * one takes next to the mesh's own nodes. Every query needs the instance's model and stops without
 * one. Lookups and numbering rest on the model's ids sorted ascending, rebuilt for each query, so
 * a point's position is its rank in that order. GetRefNodes walks the same order and leaves each
 * number to GetRefNodeNumber, the one place where meshes are read.
 */
#include "ref/impl/ref_Utils.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// Copies the ids out of the model and sorts them, because the binary searches below and the
// positions used for numbering both need ascending order.
std::vector<int> SortedIds(const gml_GeometricModel& model) {
    cow_List<int> ids;
    model.GetRefPointsIds(ids);
    std::vector<int> sorted;
    for (int i = 0; i < ids.Size(); ++i) sorted.push_back(ids[i]);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The mesh of the instance whose feature carries the name; null when none.
const bme_Mesh* MeshOfNamedInstance(const ftr_FeatureList& list, const cow_String& name) {
    // The first instance with a matching name decides, even if a later one carries the same name.
    for (unsigned id : list.ConstEvaluatedRep().GetIds()) {
        const ftr_Feature* feature = list.Get(id);
        if (feature && feature->GetName() == std::string(name.CStr())) return list.ConstGetMesh(id);
    }
    return nullptr;
}

// The highest node label of the mesh: the largest user label when every node has one, else the
// node count - 1; never below 0.
int HighestLabel(const bme_NodeData& nodes) {
    int highest = static_cast<int>(nodes.GetNumNodes()) - 1;
    if (nodes.HasUserNodeLabels()) {
        const int* labels = nodes.GetUserNodeLabels();
        highest = *std::max_element(labels, labels + nodes.GetUserNodeLabelCount());
    }
    // A mesh without nodes or user labels would give 0 - 1 = -1; the clamp makes it 0. With 8
    // unlabelled nodes the result is 7.
    return std::max(highest, 0);
}

}  // namespace

gsl_Point ref_Utils::GetPoint(const ftr_EvaluatedRep& rep, const brp_RefHitRecord& hit) {
    gsl_Point point;
    const gml_GeometricModel* model = brp_ConstGetGM(&rep, hit.InstanceId());
    if (!model) return point;
    // The model's call fills all of these; only the point is used here.
    int label = -1;
    cow_String name, instanceName;
    model->GetRefPoint(point, static_cast<int>(hit.FeatureId()), label, name, instanceName);
    return point;
}

bool ref_Utils::RefPointExists(const ftr_EvaluatedRep& rep, const geu_FeatureDescriptor* descriptor) {
    if (!descriptor) return false;
    const gml_GeometricModel* model = brp_ConstGetGM(&rep, descriptor->InstanceId());
    if (!model) return false;
    const std::vector<int> ids = SortedIds(*model);
    return std::binary_search(ids.begin(), ids.end(), static_cast<int>(descriptor->FeatureId()));
}

bool ref_Utils::UserNodeLabelExists(const ftr_FeatureList& list, int instance, int id) {
    const gml_GeometricModel* model = brp_ConstGetGM(&list.ConstEvaluatedRep(), static_cast<unsigned>(instance));
    if (!model) return false;
    gsl_Point point;
    // -1 marks a point without a node label, so finding the point is not enough: the label must
    // also have been set.
    int label = -1;
    cow_String name, instanceName;
    return model->GetRefPoint(point, id, label, name, instanceName) && label != -1;
}

bool ref_Utils::GetRefNodeNumber(const ftr_FeatureList* list, int instance, int id, int& number,
                                 cow_String& instanceName, gsl_Point& point, bool userLabels) {
    if (!list) return false;
    const gml_GeometricModel* model = brp_ConstGetGM(&list->ConstEvaluatedRep(), static_cast<unsigned>(instance));
    if (!model) return false;
    const bme_Mesh* mesh = list->ConstGetMesh(static_cast<unsigned>(instance));
    const std::vector<int> ids = SortedIds(*model);
    int position = 0;
    if (id != 0) {
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        // lower_bound gives the first id not less than the wanted one, so an unknown id must be
        // ruled out by comparison. With ids 3, 5, 9, asking for 6 lands on 9 and fails.
        if (it == ids.end() || *it != id) return false;
        position = static_cast<int>(it - ids.begin());
        cow_String name;
        model->GetRefPoint(point, id, number, name, instanceName);
    } else {
        int first = 0;
        model->GetFirstRefPoint(point, first, number, instanceName);
    }
    if (!userLabels) {
        // A point tied to a named instance is numbered in that instance's mesh, so its label is
        // turned into that mesh's node index and the position plays no part.
        if (!instanceName.IsEmpty()) {
            const bme_Mesh* named = MeshOfNamedInstance(*list, instanceName);
            if (!named) return false;
            number = named->GetNodeData().NodeIndexFromLabel(number);
        } else {
            // The points whose node is labelled in this instance take no new number.
            int labelled = 0;
            for (int other : ids) {
                gsl_Point p;
                int label = -1;
                cow_String n, inst;
                if (model->GetRefPoint(p, other, label, n, inst) && inst.IsEmpty() && label != -1) ++labelled;
            }
            const int nodes = mesh ? static_cast<int>(mesh->GetNodeData().GetNumNodes()) : 0;
            // With 100 mesh nodes, position 2 and one labelled point this gives 100 + 2 - 1 = 101.
            number = nodes + position - labelled;
        }
    } else if (number == -1) {
        // A label the point already has is kept. Otherwise, with a highest label of 120 and
        // position 2, the number is 123; without a mesh it is the position itself.
        number = mesh ? HighestLabel(mesh->GetNodeData()) + position + 1 : position;
    }
    return true;
}

void ref_Utils::GetRefNodes(const ftr_FeatureList& list, int instance, cow_List<int>& numbers, cow_List<int>& ids,
                            cls_xo1DArrayList<gsl_Point>& points, bool userLabels) {
    const gml_GeometricModel* model = brp_ConstGetGM(&list.ConstEvaluatedRep(), static_cast<unsigned>(instance));
    if (!model || model->NmrRefPoints() == 0) return;
    numbers = cow_List<int>();
    ids = cow_List<int>();
    points.Items().clear();
    for (int id : SortedIds(*model)) {
        // Fresh variables for each id keep one point's number or instance name from reaching the
        // next, where a leftover name would select the named-instance numbering.
        int number = 0;
        cow_String text;
        gsl_Point point;
        GetRefNodeNumber(&list, instance, id, number, text, point, userLabels);
        // Each id adds one entry to all three lists, so the same index means the same point in
        // each.
        numbers.Append(number);
        ids.Append(id);
        points.Items().push_back(point);
    }
}
