#pragma once
// The skinning and lofting interfaces: a session object that holds the sections of a loft while
// the caller aligns them, adds mapping and guide curves and sets tangent factors, and then
// builds the body (or the section edges) from them. Created by api_create_si / api_create_li,
// freed by api_delete_sli. The sections are held as private copies: the caller's wires and
// coedges are never changed.

#include <memory>
#include <vector>

#include "kernel/geom/spa_values.h"
#include "kernel/ops_build/skin_options.h"

class BODY;
class COEDGE;
class EDGE;
class law;
struct sli_state;   // Open CASCADE data, kernel sources only

// A section of the lofting interface: its coedges in chain order, whether the cross tangent
// follows the coedges' faces (kept for callers), the tangent factor and one tangent law per
// coedge (or none).
struct Loft_Connected_Coedge_List {
    int n_list = 0;
    COEDGE** coedge_list = nullptr;
    int cross_tg_attr = 0;
    double tangent_factor = 1.0;
    law** law_list = nullptr;
};

class AcisSLInterface {
public:
    virtual ~AcisSLInterface();
    AcisSLInterface(const AcisSLInterface&) = delete;
    AcisSLInterface& operator=(const AcisSLInterface&) = delete;

    int num_sections() const;
    const skin_options& options() const { return opts_; }
    sli_state& state() { return *state_; }
    virtual bool is_lofting() const = 0;

protected:
    explicit AcisSLInterface(const skin_options* opts);
    skin_options opts_;
    std::unique_ptr<sli_state> state_;
};

class AcisSkinningInterface : public AcisSLInterface {
public:
    explicit AcisSkinningInterface(const skin_options* opts) : AcisSLInterface(opts) {}
    bool is_lofting() const override { return false; }
};

class AcisLoftingInterface : public AcisSLInterface {
public:
    explicit AcisLoftingInterface(const skin_options* opts) : AcisSLInterface(opts) {}
    bool is_lofting() const override { return true; }
};
