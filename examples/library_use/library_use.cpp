// A host program calling the library: start it, read a STEP part, hand the shape to the kernel,
// mesh the part with one call, print what the mesh job made and stop.
#include <cstdio>
#include <cstdlib>

#include <STEPControl_Reader.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "kernel/host/host_body.h"
#include "pmj/pmj_MeshJob.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: library_use PART.step [ELEMENT_SIZE [SMALLEST_SIZE]]\n");
        return 2;
    }
    pmj_JobOptions options;
    options.elementSize = argc > 2 ? std::atof(argv[2]) : 0.0;  // 0: the job's default size
    options.smallestSize = argc > 3 ? std::atof(argv[3]) : 0.0;  // 0: a tenth of the element size
    int components = 0, status = 1;
    CAE_Module_initialize(components);
    STEPControl_Reader reader;
    BODY* body = nullptr;
    if (reader.ReadFile(argv[1]) == IFSelect_RetDone && reader.TransferRoots() > 0 &&
        api_body_from_host_shape(reader.OneShape(), body).ok()) {
        const pmj_JobResult mesh = pmj_MeshBody(cax_BODY{body}, options);  // the job takes the body
        if (mesh.done) {
            std::printf("%s: %d faces, %d triangles, %d tetrahedra, smallest scaled Jacobian %.3f\n", argv[1],
                        mesh.faces, mesh.triangles, mesh.tetrahedra, mesh.quality.minScaledJacobian);
            status = 0;
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", argv[1], mesh.failedStage.c_str(), mesh.error.c_str());
        }
    } else {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
    }
    CAE_Module_finalize(components);
    return status;
}
