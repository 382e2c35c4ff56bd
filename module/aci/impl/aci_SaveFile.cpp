/*
 * Writes kernel entities to text files, reads them back, and attaches tags, part names and option
 * values. The write functions end in cax_WriteEntityList_Sat, which sets the product id, units and
 * save version before the kernel saves. aci_WriteEntitySat and cax_PrepareWrite work on copies of
 * bodies, so that the system's own attributes can be stripped without touching the originals. The
 * readers switch the cell validity check off while restoring and on again afterwards. Tagging of
 * faces, edges and vertices shares TagAtPoints, which finds the entity for a point and hands it to
 * AttachTag.
 */
#include "aci/impl/aci_SaveFile.h"

#include <string>
#include <vector>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "cax/impl/cax_KernelValues.h"
#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/io/file_info.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

constexpr const char* kMakerForFiles = "CAE Systems - ";
constexpr const char* kMakerForHeader = "CAE Systems Inc. - ";

void SetFileInfo(const cax_String& productId) {
    FileInfo info;
    info.set_product_id(productId.ConstGetString());
    info.set_units(1.0);
    api_set_file_info(FileInfo::product_id_mask | FileInfo::units_mask, info);
    info.reset();
}

// Loses every attribute of the system's family on the entity and below it.
void DeleteSystemAttribs(ENTITY* root) {
    ENTITY_LIST list;
    list.add(root);
    api_get_entities(root, list, topo_filter::ALL_TOPOLOGY);
    for (ENTITY* e : list) {
        ATTRIB* a = e->attrib();
        while (a) {
            // Read before lose, which destroys the attribute and its link.
            ATTRIB* next = a->next();
            if (is_AttribWPJ(a)) a->lose();
            a = next;
        }
    }
}

// Returns 1 so that callers can pass it straight on as their status; a caller that has only a file
// handle gives a null path, shown as (null).
int FileError(const char* path) {
    aci_StoreAcisError(kernel_io_err::NO_FILE);
    std::string text = "Cannot open file ";
    text += path ? path : "(null)";
    aci_StoreErrorMessage(text.c_str());
    return 1;
}

double DistanceToEntity(ENTITY* entity, const SPAposition& p) {
    double d = -1.0;
    aci_InQueryBracket([&](outcome& result) {
        SPAposition closest;
        result = api_entity_point_distance(entity, p, closest, d);
        if (!result.ok()) d = -1.0;
    });
    return d;
}

enum class TagKind { Face, Edge, Vertex };

// With attribName the tag becomes the value of an attribute of that name. Without it the tag goes
// into the name itself: the tag inlet gives the prefix followed by :inlet, with no value.
void AttachTag(ENTITY* e, const char* tag, const char* attribName, const cax_VoidArray* secondValues,
               const char* secondName, int i) {
    const char* t = tag ? tag : "";
    if (attribName) {
        api_add_generic_named_attribute(e, attribName, t, SplitKeep, MergeKeepKept, TransIgnore, CopyCopy);
    } else {
        // The name is built without a fixed buffer, so a tag of any length is kept whole.
        const std::string name = std::string(aci_kTagAttribPrefix) + ":" + t;
        api_add_generic_named_attribute(e, name.c_str(), SplitKeep, MergeKeepKept, TransIgnore, CopyCopy);
    }
    // The second value is optional per entry: a list shorter than the tags leaves the later
    // entities without it, and a null item is stored as an empty text.
    if (secondValues && secondName && secondValues->count > 0 && secondValues->items && i < secondValues->count) {
        const char* v = static_cast<const char*>(secondValues->items[i]);
        api_add_generic_named_attribute(e, secondName, v ? v : "", SplitKeep, MergeKeepKept, TransIgnore, CopyCopy);
    }
}

// Gives a point the first candidate that matches and takes that entity out of the list, so an
// entity is tagged for at most one point per call, and a second point on the same face has to find
// another one or goes without. Missing input and unmatched points are not reported; the status is
// 0 in these cases too.
int TagAtPoints(TagKind kind, cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags, const char* attribName,
                cax_VoidArray* secondValues, const char* secondName) {
    aci_CallFrame frame;
    BODY* b = body ? Acis(body) : nullptr;
    if (!b || !points || !points->values || !tags || !tags->items) return 0;
    ENTITY_LIST candidates;
    if (kind == TagKind::Face)
        api_get_faces(b, candidates);
    else if (kind == TagKind::Edge)
        api_get_edges(b, candidates);
    else
        api_get_vertices(b, candidates);
    // values is a flat run of x, y, z, so 7 numbers make 2 points and the rest is ignored.
    const int n = points->count / 3;
    for (int i = 0; i < n && i < tags->count; ++i) {
        const SPAposition p(points->values[3 * i], points->values[3 * i + 1], points->values[3 * i + 2]);
        ENTITY* match = nullptr;
        if (kind == TagKind::Vertex) {
            for (ENTITY* e : candidates) {
                const SPAvector d = static_cast<VERTEX*>(e)->position() - p;
                // d % d is the squared length, so the limit of 1e-12 means a distance below 1e-6.
                if (d % d < 1e-12) {
                    match = e;
                    break;
                }
            }
        } else if (kind == TagKind::Face) {
            // Two passes: the first takes a face whose classification is anything but 1; the
            // kernel's own containment test is asked only if no face passed, and there a point
            // counts only when reported as inside.
            for (ENTITY* e : candidates)
                if (aci_Entity::ClassifyPoint(e, cax_Point{p.x(), p.y(), p.z()}) != 1) {
                    match = e;
                    break;
                }
            if (!match)
                for (ENTITY* e : candidates) {
                    point_face_containment cont = point_unknown_face;
                    const outcome o = api_point_in_face(p, static_cast<FACE*>(e), nullptr, cont, nullptr, 0, 10);
                    if (o.ok() && cont == point_inside_face) {
                        match = e;
                        break;
                    }
                }
        } else {
            for (ENTITY* e : candidates)
                if (aci_Coedge::ClassifyPoint(static_cast<EDGE*>(e)->coedge(), cax_Point{p.x(), p.y(), p.z()}) != 1) {
                    match = e;
                    break;
                }
            // The fallback takes the first edge within 0.005 in list order, which need not be the
            // nearest; a failed measurement gives -1 and is passed over.
            if (!match)
                for (ENTITY* e : candidates) {
                    const double d = DistanceToEntity(e, p);
                    if (d >= 0.0 && d <= 0.005) {
                        match = e;
                        break;
                    }
                }
        }
        if (!match) continue;
        candidates.remove(match);
        AttachTag(match, static_cast<const char*>(tags->items[i]), attribName, secondValues, secondName, i);
    }
    return 0;
}

}  // namespace

// The version digits are joined without a separator: 17 and 0 end the id in 170, and a point
// version is added only above 0.
cax_String aci_BuildProductId(const char* maker, int major, int minor, int point) {
    cax_String id = cax_String(maker) + cax_String(aci_GetProductName()) + cax_String(" ") +
                    cax_String(aci_GetVersionNumber()) + cax_String(" - ") + cax_String(major) + cax_String(minor);
    if (point > 0) id += cax_String(point);
    return id;
}

// Sets the product id and save version without writing a file; the id names version 17.0 here and
// not the running kernel's version as in cax_WriteEntityList_Sat.
bool aci_SetSatFileHeader() {
    aci_CallFrame frame;
    SetFileInfo(aci_BuildProductId(kMakerForHeader, 17, 0, 0));
    const outcome o = api_save_version(17, 0);
    if (!o.ok()) {
        aci_StoreAcisError(o.error_number());
        return false;
    }
    return true;
}

// Wraps the entity in a one-item list on the stack; the two zeros choose the default save version.
// The status is dropped, so a failed debug write is not reported to the caller.
void aci_DebugSaveEntity(const char* path, ENTITY* entity) {
    if (aci_GetDebugFlag() < 1 || !entity || !path) return;
    ENTITY* items[1] = {entity};
    cax_ENTITY_LIST list{items, 1};
    cax_WriteEntityList_Sat(&list, path, 0, 0);
}

int cax_WriteEntityList_Sat(cax_ENTITY_LIST* entities, const char* path, int saveMajor, int saveMinor) {
    {
        aci_CallFrame frame;
        SetFileInfo(aci_BuildProductId(kMakerForFiles, get_major_version(), get_minor_version(), get_point_version()));
    }
    {
        aci_CallFrame frame;
        // Only 0 and 0 together choose the default 17.0; 12 and 0, as aci_WriteEntitySat passes,
        // save as 12.0.
        if (saveMajor == 0 && saveMinor == 0)
            api_save_version(17, 0);
        else
            api_save_version(saveMajor, saveMinor);
    }
    ENTITY_LIST list;
    if (entities) Acis(entities, list);
    if (!path) return FileError(path);
    FILE* fp = std::fopen(path, "w");
    if (!fp) return FileError(path);
    outcome result;
    {
        aci_CallFrame frame;
        result = api_save_entity_list(fp, TRUE, list);
    }
    std::fseek(fp, 0, SEEK_END);
    std::fputc('\n', fp);
    // Closed before the outcome is tested, so a failed save does not leave the handle open.
    std::fclose(fp);
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return 1;
    }
    return 0;
}

int cax_GetMajorVersion(int* version) {
    aci_CallFrame frame;
    if (version) *version = get_major_version();
    return 0;
}

int cax_GetMinorVersion(int* version) {
    aci_CallFrame frame;
    if (version) *version = get_minor_version();
    return 0;
}

int cax_RestoreEntityList(FILE* file, int textForm, cax_ENTITY_LIST* entities) {
    aci_CallFrame frame;
    if (!file) return FileError(nullptr);
    aci_SetCellValidityCheck(0);
    ENTITY_LIST list;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) {
        aci_EnableInterruptState();
        result = api_restore_entity_list(file, cax_IntToBool(textForm), list);
        cax_WipInterruptedFunc interrupted = aci_GetWipInterrupted();
        if (interrupted && interrupted()) {
            // Disabled here as well, because sys_error does not return and the call below would be
            // skipped.
            aci_DisableInterruptState();
            sys_error(spaacis_errorbase_errmod.message_code(12));
        }
        aci_DisableInterruptState();
    });
    aci_SetCellValidityCheck(1);
    if (entities) Cax(list, entities);
    if (bracket.Failed()) {
        aci_StoreAcisError(bracket.Result().error_number());
        return 1;
    }
    return 0;
}

int cax_SimpleRead(const char* path, cax_BODY* body) {
    aci_CallFrame frame;
    // Cleared first, so that when the file cannot be opened or holds no body the caller sees a
    // null body and not an old value.
    if (body) *body = CaxBody(nullptr);
    FILE* fp = path ? std::fopen(path, "rb") : nullptr;
    if (!fp) return FileError(path);
    aci_SetCellValidityCheck(0);
    ENTITY_LIST list;
    {
        aci_CallFrame inner;
        api_restore_entity_list(fp, TRUE, list);
    }
    std::fclose(fp);
    aci_SetCellValidityCheck(1);
    for (ENTITY* e : list)
        if (is_BODY(e)) {
            if (body) *body = CaxBody(static_cast<BODY*>(e));
            break;
        }
    return 0;
}

int aci_WriteEntitySat(const char* path, ENTITY* entity) {
    ENTITY* toWrite = entity;
    BODY* copy = nullptr;
    // Only bodies are copied and stripped; other entities are written as they are, with their
    // attributes.
    if (is_BODY(entity)) {
        aci_InModifyBracket([&](outcome& result) {
            result = api_copy_body(static_cast<BODY*>(entity), copy);
            if (result.ok() && copy) DeleteSystemAttribs(copy);
        });
        if (copy) toWrite = copy;
    }
    ENTITY* items[1] = {toWrite};
    cax_ENTITY_LIST list{items, toWrite ? 1 : 0};
    const int status = cax_WriteEntityList_Sat(&list, path, 12, 0);
    if (copy) aci_InModifyBracket([&](outcome& result) { result = api_del_entity(copy); });
    return status;
}

int cax_SimpleWrite(const char* path, cax_BODY* body) {
    aci_CallFrame frame;
    return aci_WriteEntitySat(path, body ? Acis(body) : nullptr);
}

int cax_PrepareWrite(cax_ENTITY_LIST* bodies, const cax_Transform* transforms, int transformCount, int noTransform,
                     cax_ENTITY_LIST* copies) {
    aci_CallFrame frame;
    ENTITY_LIST made;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) {
        if (!bodies || !bodies->items) return;
        for (int i = 0; i < bodies->count; ++i) {
            BODY* copy = nullptr;
            result = api_copy_body(static_cast<BODY*>(bodies->items[i]), copy);
            if (!result.ok() || !copy) {
                // An ok outcome without a copy is turned into an error, so that the bracket fails
                // and rolls back.
                if (result.ok()) result = outcome(kernel_err::NULL_ENTITY);
                aci_StoreAcisError(result.error_number());
                return;
            }
            // transforms is indexed by body, so it must hold at least as many entries as bodies;
            // noTransform equal to 1 switches it off.
            if (noTransform != 1 && transforms) {
                result = aci_ApplyTransform(copy, &transforms[i]);
                // A null transform makes the kernel work the body's transform into the geometry,
                // so the copy is left without one.
                if (result.ok()) result = api_change_body_trans(copy, nullptr, FALSE);
            }
            DeleteSystemAttribs(copy);
            made.add(copy);
        }
    });
    // A failed bracket (a failed copy, or a failed transformation of the last body) is rolled
    // back with every copy made in it: no copy is handed back then, never a deleted one.
    if (copies) Cax(bracket.Failed() ? ENTITY_LIST() : made, copies);
    return bracket.Failed() ? 1 : 0;
}

// Only the first entity of the list gets the name; an empty list or a null name changes nothing.
void cax_AttachPartName(cax_ENTITY_LIST* bodies, const char* partName) {
    if (!bodies || bodies->count <= 0 || !bodies->items || !partName) return;
    aci_CallFrame frame;
    aci_InModifyBracket([&](outcome& result) {
        result = api_add_generic_named_attribute(bodies->items[0], aci_kPartNameAttrib, partName, SplitKeep,
                                                 MergeKeepKept, TransIgnore, CopyCopy);
    });
}

namespace {

// A template, so that int and double values reach the option's set with their own type; an unknown
// or null name stores BAD_OPTION.
template <class V>
int SetOption(const char* name, V value) {
    aci_CallFrame frame;
    option_header* o = name ? find_option(name) : nullptr;
    if (!o) {
        aci_StoreAcisError(kernel_err::BAD_OPTION);
        return 1;
    }
    o->set(value);
    return 0;
}

}  // namespace

// Only 1 means on; any other value, 2 for example, sets 0.
int cax_Find_BoolOptions(const char* name, int value) { return SetOption(name, value == 1 ? 1 : 0); }
int cax_Find_IntOptions(const char* name, int value) { return SetOption(name, value); }
int cax_Find_FloatOptions(const char* name, double value) { return SetOption(name, value); }

int cax_Set_StrOption(const char* name, const char* value) {
    aci_CallFrame frame;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) { api_set_str_option(name, value); });
    return bracket.Failed() ? 1 : 0;
}

int cax_SysError() {
    aci_CallFrame frame;
    // sys_error does not come back, so no return follows.
    sys_error(spaacis_api_errmod.message_code(0));
}

int cax_Body_TagFacesAtPoints(cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags, const char* attribName,
                              cax_VoidArray* secondValues, const char* secondAttribName) {
    return TagAtPoints(TagKind::Face, body, points, tags, attribName, secondValues, secondAttribName);
}

int cax_Body_TagEdgesAtPoints(cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags, const char* attribName,
                              cax_VoidArray* secondValues, const char* secondAttribName) {
    return TagAtPoints(TagKind::Edge, body, points, tags, attribName, secondValues, secondAttribName);
}

int cax_Body_TagVerticesAtPoints(cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags,
                                 const char* attribName, cax_VoidArray* secondValues, const char* secondAttribName) {
    return TagAtPoints(TagKind::Vertex, body, points, tags, attribName, secondValues, secondAttribName);
}
