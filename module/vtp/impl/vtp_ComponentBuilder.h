#pragma once
// vtp_ComponentBuilder: turns the soft and child components of one geometric model, gathered in a
// virtual domain, into virtual vertices, coedges, faces and cells and integrates them into the
// model through its virtual-component integrator (made when the model has none).
//
// Three ways in:
// - first creation from a domain the application filled, with the id of the feature that owns
//   the virtual topology: the choice is written on the kernel entities as virtual-topology marks
//   (soft 1, child 2) so that it survives saving and regeneration;
// - rebuilding from those marks (a model that was read or regenerated): the model alone;
// - the integrator's update after a regeneration: the marks are rewritten where they changed.
//
// A builder serves one build: construct, build, read the built list, destroy. The domain given is
// never changed (the builder analyses a copy). Failures are nex_TextException with the text of
// "vtp_FailedSanityCheckInVtpBuild" (a component listed both soft and child, found before any
// mark is written; partner children that cannot be walked) or those the domain's analysis
// throws. Kernel failures inside the builder's brackets are caught and the build goes on.

#include "app/omu/omu_Varray.h"

class gml_GeometricComponent;
class gml_GeometricModel;
class vtp_VirtualDomain;

class vtp_ComponentBuilder {
public:
    using CompList = omu_ObjVarray<gml_GeometricComponent>;

    vtp_ComponentBuilder() = default;
    vtp_ComponentBuilder(const vtp_ComponentBuilder&) = delete;
    vtp_ComponentBuilder& operator=(const vtp_ComponentBuilder&) = delete;
    ~vtp_ComponentBuilder() = default;

    // Rebuilds the model's virtual components from the marks on its kernel entities. Nothing for
    // a null model; a model without marks gets no integrator.
    void BuildVirtualComps(gml_GeometricModel* model);
    // First creation: writes the marks (feature id `featureId`) and builds the domain's virtual
    // components.
    void BuildVirtualComps(const vtp_VirtualDomain& domain, gml_GeometricModel* model, unsigned featureId);
    // The integrator's update: rewrites the marks that changed, rebuilds what the domain lists and
    // integrates again (also for an empty domain). The virtual components the analysis takes
    // apart are deleted after the integration, except those the caller had already taken apart
    // (index -1), which stay on its removed list.
    void UpdateVirtualComps(const vtp_VirtualDomain& domain, gml_GeometricModel* model);

    // Rewrites the mark of every domain member whose mark differs from its listed status (the
    // feature id is taken over from the old mark or recovered from the neighbourhood). Throws on
    // a component listed both soft and child, before any change.
    void RewriteVirtualTopoAttribs(const vtp_VirtualDomain& domain);

    // The virtual components created by the last build, in creation order (vertices, coedges,
    // faces, cells); they belong to the model's integrator once integrated.
    const CompList& BuiltComps() const { return m_Built; }

    // The feature id of the virtual topology around the component: its own mark's, else a
    // neighbour's (see the implementation). False when none of at least 1 is found.
    static bool RecoverFeatureId(const gml_GeometricComponent* component, int& id);

private:
    void CreateVirtualComps(const vtp_VirtualDomain& domain);
    void SetPartnerSenses(bool lowestFirst);
    void OrderBuiltFaces();

    CompList m_Built;
};
