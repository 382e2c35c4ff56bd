#pragma once
// Start and stop of the library and of each of its modules. Every pair takes the caller's
// counter, which rises by one for each component that really starts and falls by one for
// each that really stops.

void CAE_Module_initialize(int& counter);
void CAE_Module_finalize(int& counter);

// A host program that includes this header keeps libcae, and with it every layer library, among
// the libraries it loads, whatever its linker does with a library it calls nothing of by name
// (`--as-needed` drops it): every file of the host refers to the anchor that libcae alone
// defines, so the start finds every module and a stored model reads back with all its classes.
// The library's own sources and its test programs, which link only the layers they use, are
// built with CAE_IN_TREE and leave the anchor out.
#ifndef CAE_IN_TREE
extern "C" const int cae_whole_library;
namespace {
[[gnu::used]] const int* const cae_keeps_the_whole_library = &cae_whole_library;
}
#endif

// Number of components a start brings up: the library itself, its application libraries and
// the modules whose layer libraries the program loads (all of them in a host linking libcae).
int CAE_Module_ComponentCount();

// Modules left out of the start because their layer library is not loaded (0 with libcae).
int CAE_Module_AbsentCount();

// The modules, in start-up order (finalize runs them in reverse). The order carries their
// dependencies: the kernel (aciH) starts before the kernel attribute classes register (aci), the
// mesh-control attributes (acm) after those, and the geometric model (gml) once the kernel
// interface is open; a new module goes after every module it uses.
void tgr_initialize(int& counter);
void tgr_finalize(int& counter);
void gme_initialize(int& counter);
void gme_finalize(int& counter);
void ghs_initialize(int& counter);
void ghs_finalize(int& counter);
void cax_initialize(int& counter);
void cax_finalize(int& counter);
void att_initialize(int& counter);
void att_finalize(int& counter);
void aciH_initialize(int& counter);
void aciH_finalize(int& counter);
void ome_initialize(int& counter);
void ome_finalize(int& counter);
void mes_initialize(int& counter);
void mes_finalize(int& counter);
void btr_initialize(int& counter);
void btr_finalize(int& counter);
void aci_initialize(int& counter);
void aci_finalize(int& counter);
void acm_initialize(int& counter);
void acm_finalize(int& counter);
void gml_initialize(int& counter);
void gml_finalize(int& counter);
void vtp_initialize(int& counter);
void vtp_finalize(int& counter);
void mut_initialize(int& counter);
void mut_finalize(int& counter);
void geu_initialize(int& counter);
void geu_finalize(int& counter);
void tet_initialize(int& counter);
void tet_finalize(int& counter);
void ske_initialize(int& counter);
void ske_finalize(int& counter);
void ips_initialize(int& counter);
void ips_finalize(int& counter);
void brp_initialize(int& counter);
void brp_finalize(int& counter);
void bgm_initialize(int& counter);
void bgm_finalize(int& counter);
void tri_initialize(int& counter);
void tri_finalize(int& counter);
void rgnF_initialize(int& counter);
void rgnF_finalize(int& counter);
void ref_initialize(int& counter);
void ref_finalize(int& counter);
void ipe_initialize(int& counter);
void ipe_finalize(int& counter);
void dns_initialize(int& counter);
void dns_finalize(int& counter);
void msh_initialize(int& counter);
void msh_finalize(int& counter);
void gmu_initialize(int& counter);
void gmu_finalize(int& counter);
void sktF_initialize(int& counter);
void sktF_finalize(int& counter);
void dtr_initialize(int& counter);
void dtr_finalize(int& counter);
void dtmF_initialize(int& counter);
void dtmF_finalize(int& counter);
void max_initialize(int& counter);
void max_finalize(int& counter);
void gcu_initialize(int& counter);
void gcu_finalize(int& counter);
void psl_initialize(int& counter);
void psl_finalize(int& counter);
void as2_initialize(int& counter);
void as2_finalize(int& counter);
void skc_initialize(int& counter);
void skc_finalize(int& counter);
