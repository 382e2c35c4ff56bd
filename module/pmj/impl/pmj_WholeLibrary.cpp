// The anchor a host's files refer to through cae/impl/CAE_Module.h: it lives in libcae, the top
// layer's library, so a host that includes that header needs libcae and loads every layer below.
extern "C" {
extern const int cae_whole_library;
const int cae_whole_library = 1;
}
