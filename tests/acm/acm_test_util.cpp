#include "acm_test_util.h"

#include <cstdio>

#include "aci/impl/aci_AttribRegistry.h"
#include "acm/impl/acm_AttribRegistry.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"

namespace acm_test {

void Start() {
    kernel_fixtures::start_modeller();
    static const bool registered = [] {
        aci_RegisterAttributeRestoreDefs();
        acm_RegisterAttributeRestoreDefs();
        return true;
    }();
    (void)registered;
    api_save_version(17, 0);
}

std::string Save(const ENTITY_LIST& list, bool text) {
    std::FILE* fp = std::tmpfile();
    if (!fp) return {};
    const outcome o = api_save_entity_list(fp, text ? TRUE : FALSE, list);
    std::string data;
    if (o.ok()) {
        std::fflush(fp);
        std::rewind(fp);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) data.append(buf, n);
    }
    std::fclose(fp);
    return data;
}

outcome Restore(const std::string& data, bool text, ENTITY_LIST& out) {
    std::FILE* fp = std::tmpfile();
    if (!fp) return outcome(1);
    std::fwrite(data.data(), 1, data.size(), fp);
    std::fflush(fp);
    std::rewind(fp);
    const outcome o = api_restore_entity_list(fp, text ? TRUE : FALSE, out);
    std::fclose(fp);
    return o;
}

BODY* FirstBody(const ENTITY_LIST& list) {
    for (ENTITY* e : list)
        if (is_BODY(e)) return static_cast<BODY*>(e);
    return nullptr;
}

EDGE* LineEdge(double length) {
    const SPAposition pts[2] = {SPAposition(0, 0, 0), SPAposition(length, 0, 0)};
    BODY* body = nullptr;
    if (!api_make_wire(nullptr, 2, pts, body).ok()) return nullptr;
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    return static_cast<EDGE*>(edges[0]);
}

}  // namespace acm_test
