// A host program calling the library: start it, read a STEP part, hand the shape to the kernel,
// build the part's geometric model, seed its edges, print the counts and stop.
#include <cstdio>
#include <cstdlib>

#include <STEPControl_Reader.hxx>

#include "acm/impl/acm_caxMeshProps.h"
#include "cae/impl/CAE_Module.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "kernel/host/host_body.h"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : CAE_EXAMPLES_DIR "/parts/s11o_cube_cyl.stp";
    const double size = argc > 2 ? std::atof(argv[2]) : 2.0;  // element size along the edges
    int components = 0, status = 1;
    CAE_Module_initialize(components);
    STEPControl_Reader reader;
    BODY* body = nullptr;
    if (reader.ReadFile(path) == IFSelect_RetDone && reader.TransferRoots() > 0 &&
        api_body_from_host_shape(reader.OneShape(), body).ok()) {
        cax_BODY part{body};
        gml_GeometricModel model(&part, true, true, PRECISE, 2);  // takes the body
        cax_BODY seeded = model.GetCaxBody();
        cax_PartSeedPropFirstCreation(&seeded, 1, size, 0.1, -1.0, SEED_FREE);
        gml_GeometricModel::CompList edges;
        const int n = model.GetEdgeCoedges(edges);
        int elements = 0;
        for (int i = 0; i < n; ++i) elements += dns_EdgeDensity(static_cast<const gml_CoedgeGI*>(edges[i])).NumElem();
        std::printf("%s: %d faces, %d edges, %d elements along the edges\n", path, model.NumberOfFaces(), n, elements);
        status = 0;
    } else {
        std::fprintf(stderr, "cannot read %s\n", path);
    }
    CAE_Module_finalize(components);
    return status;
}
