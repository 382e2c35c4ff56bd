#pragma once
// vtp_RestoreIgnoredGCsBuilder: undoes virtual topology for a list of ignored (soft) vertices
// and coedges of one geometric model. GetHostGCs reports the virtual coedges and faces that
// absorbed them; RestoreIgnoredGCs deletes their virtual-topology marks and has the model
// recreated, all virtual components rebuilt from the marks that remain, so that the listed
// components are real again.
//
// One builder serves one restore. After RestoreIgnoredGCs the model's components are new
// objects: the pointers in the builder's list must not be used again.

#include <cstdint>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_GeometricComponent;
class gml_GeometricModel;

class vtp_RestoreIgnoredGCsBuilder {
public:
    using CompList = omu_ObjVarray<gml_GeometricComponent>;

    // Copies the list (pointers only, in order).
    vtp_RestoreIgnoredGCsBuilder(gml_GeometricModel* model, const CompList& ignored, std::uint32_t instance);
    vtp_RestoreIgnoredGCsBuilder(const vtp_RestoreIgnoredGCsBuilder&) = delete;
    vtp_RestoreIgnoredGCsBuilder& operator=(const vtp_RestoreIgnoredGCsBuilder&) = delete;
    ~vtp_RestoreIgnoredGCsBuilder();

    // Appends (host, instance) for the virtual coedge or face that absorbed each listed
    // component, each host once, in list order; components without a host are passed over.
    void GetHostGCs(cow_List<gml_InstanceGC>& hosts) const;

    // Deletes the marks of the listed coedges, of their end vertices where the model lists
    // another object at the vertex's index (a vertex absorbed into a virtual one), and of the
    // listed vertices (each vertex once); releases the virtual components and recreates the
    // model, rebuilding every virtual component from the marks; then relinks the integrator's
    // soft vertices. The result is the recreation's; false, with nothing changed, when the model
    // has no virtual-component integrator.
    bool RestoreIgnoredGCs();

    // The components whose marks RestoreIgnoredGCs deletes, in order: each listed coedge (as
    // often as listed) with its end vertices where the model lists another object at the
    // vertex's index, each listed vertex; every vertex once.
    std::vector<const gml_GeometricComponent*> MarkedComponents() const;

private:
    gml_GeometricModel* m_Model;
    CompList m_Ignored;
    std::uint32_t m_Instance;
};
