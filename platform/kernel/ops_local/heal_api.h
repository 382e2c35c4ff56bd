#pragma once
// The healing sequence on Open CASCADE's shape fixing: a body is initialised for healing (it
// gets the aggregate healing attributes), pre-processed, analysed for geometry building (gaps
// between faces, edges off their faces), rebuilt (gaps sewn and closed shells made solid),
// post-processed (tolerances settled) and released. The simplification stage turns spline
// geometry that is plane- or line-shaped into the analytic forms. Every api_ function runs in an
// API bracket; calling a stage on a body that was not initialised fails with
// kernel_err::NOT_STARTED.

#include <cstdio>

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

// The largest tolerance healing may give a shape: a gap wider than this is a fault to report,
// not one to cover.
inline constexpr double hh_max_heal_tolerance = 1e-3;

// Aggregate attribute of the geometry-building stage (one per body under healing).
class ATTRIB_HH_AGGR_GEOMBUILD : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_HH_AGGR_GEOMBUILD, ATTRIB, 1, type_number(), "hh_aggr_geombuild")
public:
    explicit ATTRIB_HH_AGGR_GEOMBUILD(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    static int type_number();
    // Whether the analysis found geometry to build (gaps to close, a shell to make solid).
    logical do_geombuild() const { return analysed_ && (free_edges_ > 0 || open_shells_ > 0); }
    logical analysed() const { return analysed_; }
    int free_edges() const { return free_edges_; }
    int open_shells() const { return open_shells_; }
    // The smallest sewing tolerance that closes the body (negative: none up to the limit).
    double gap_tolerance() const { return gap_tol_; }
    void set_analysis(int free_edges, int open_shells, double gap_tol);
    void clear_analysis();
    // Healing attributes stay with the body alone: copies and splits do not take them.
    void split_owner(ENTITY*) override {}
    void copy_owner(ENTITY*) override {}

private:
    bool analysed_ = false;
    int free_edges_ = 0;
    int open_shells_ = 0;
    double gap_tol_ = -1.0;
};

// Aggregate attribute of the simplification stage.
class ATTRIB_HH_AGGR_SIMPLIFY : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_HH_AGGR_SIMPLIFY, ATTRIB, 1, type_number(), "hh_aggr_simplify")
public:
    explicit ATTRIB_HH_AGGR_SIMPLIFY(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    static int type_number();
    // Non-zero when the analysis found geometry to simplify (the number of candidates).
    int do_simplify() const { return candidates_; }
    int candidates() const { return candidates_; }
    logical calculated() const { return calculated_; }
    void set_candidates(int n);
    void set_calculated(logical c);
    void split_owner(ENTITY*) override {}
    void copy_owner(ENTITY*) override {}

private:
    int candidates_ = 0;
    bool calculated_ = false;
};
#define ATTRIB_HH_AGGR_GEOMBUILD_TYPE (ATTRIB_HH_AGGR_GEOMBUILD::type_number())
#define ATTRIB_HH_AGGR_SIMPLIFY_TYPE (ATTRIB_HH_AGGR_SIMPLIFY::type_number())

outcome api_hh_init_body_for_healing(BODY* body, AcisOptions* ao = nullptr);
// Pre-processing: edges and faces are fixed individually (wire order, small edges, missing
// parameter-space curves); the shell structure is left alone.
outcome api_hh_preprocess(BODY* body, AcisOptions* ao = nullptr);
// Analysis of the geometry building: free edges, open shells and the gap tolerance that closes
// them (tried from 1e-6 up to 0.1 model units), recorded in the aggregate attribute.
outcome api_hh_geombuild_analyze(BODY* body, AcisOptions* ao = nullptr);
// Builds the geometry the analysis asked for: sews the gaps with the gap tolerance, makes closed
// shells solid and fixes the result. Spline geometry is never re-approximated, so the option
// "hh_skip_gen_spline_solver" changes nothing here. Fails when the analysis has not run.
outcome api_hh_geombuild_auto(BODY* body, AcisOptions* ao = nullptr);
// Post-processing: tolerances brought down to what the model needs, orientation of solids.
outcome api_hh_postprocess(BODY* body, AcisOptions* ao = nullptr);
// Ends healing: the aggregate attributes are removed.
outcome api_hh_end_body_for_healing(BODY* body, AcisOptions* ao = nullptr);

outcome api_hh_simplify_analyze(BODY* body, AcisOptions* ao = nullptr);
outcome api_hh_simplify_calculate(BODY* body, AcisOptions* ao = nullptr);
outcome api_hh_simplify_fix(BODY* body, AcisOptions* ao = nullptr);
outcome api_hh_simplify_cleanup(BODY* body, AcisOptions* ao = nullptr);

// The body's geometry-building aggregate attribute, or null.
ATTRIB_HH_AGGR_GEOMBUILD* find_aggr_geombuild(BODY* body);
ATTRIB_HH_AGGR_SIMPLIFY* find_aggr_simplify(BODY* body);

// One body made of the listed entities (bodies are combined into the first, free faces join it);
// null when the list holds nothing usable or the kernel failed.
BODY* hh_make_single_body(const ENTITY_LIST& ents);

// The file the healing stages write their log lines to (null: none). The file stays the
// caller's.
void hh_set_bhl_log_file(FILE* fp);
FILE* hh_get_bhl_log_file();
