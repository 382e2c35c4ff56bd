#pragma once
// The main job's datum plane, in a translation unit of its own (the model's component kinds and
// the kernel's entity-kind constants share names): a part's feature list over a geometric model
// of the part, with a datum plane feature whose plane is read back from the part's datum store.
#include <memory>

#include "cax/impl/cax_Handles.h"

class DemoDatumPlane {
public:
    // The feature list over a model of the body (the model takes it), with the part's datum
    // store and one datum plane feature: the principal YZ plane at offset 0.
    explicit DemoDatumPlane(cax_BODY body);
    ~DemoDatumPlane();
    DemoDatumPlane(const DemoDatumPlane&) = delete;
    DemoDatumPlane& operator=(const DemoDatumPlane&) = delete;

    // Sets the feature's "offset", regenerates the list and reads the plane the feature wrote
    // into the store of instance 1000; prints it. False when the feature failed or the store
    // holds no plane of it.
    bool Regenerate(double offset, double point[3], double normal[3]);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
