#include "attrib_test_util.h"

#include <cstdio>

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_CallFrame.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"

namespace attrib_test {

void Start() {
    kernel_fixtures::start_modeller();
    static const bool registered = [] {
        aci_RegisterAttributeRestoreDefs();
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

void InFailingBracket(const std::function<void()>& work) {
    aci_InModifyBracket([&](outcome& result) {
        work();
        result = outcome(1);
    });
}

ENTITY_LIST Faces(ENTITY* body) {
    ENTITY_LIST l;
    api_get_faces(body, l);
    return l;
}
ENTITY_LIST Edges(ENTITY* body) {
    ENTITY_LIST l;
    api_get_edges(body, l);
    return l;
}
ENTITY_LIST Vertices(ENTITY* body) {
    ENTITY_LIST l;
    api_get_vertices(body, l);
    return l;
}

void AdjacentFaces(BODY* body, FACE*& a, FACE*& b) {
    ENTITY_LIST faces = Faces(body);
    a = static_cast<FACE*>(faces[0]);
    COEDGE* c = a->loop()->start();
    b = c->partner()->loop()->face();
}

}  // namespace attrib_test
