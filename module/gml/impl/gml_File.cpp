/*
 * Holds the bodies of a geometry file as an entity list with two transforms and a set of kinds per
 * body, and supplies what the derived classes' ReadBodies and WriteEntities build on. Bodies come
 * in through TakeRestored, which makes the file their owner, or through SetBodies, which only
 * borrows them; both store them with AddBody, so one index fits the list and the three vectors.
 * GetBody and WriteBodies work on copies and leave the held bodies alone. ReleaseBodies must
 * precede a new set of bodies, because m_OwnsBodies is one flag for the whole list.
 */
#include "gml/impl/gml_File.h"

#include <algorithm>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxImport.h"
#include "aci/impl/aci_caxModeling.h"
#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_GslConvert.h"
#include "cax/impl/cax_Transform.h"

namespace {

// Kernel error numbers the file turns into the application's exceptions.
constexpr int kKernelOutOfMemory = 8008;
// Looked at for reads only; ThrowWriteFailure has no case for it, so 2012 during a write ends as
// the general text exception.
constexpr int kKernelInterrupt = 2012;
// Flatness tolerance of the planar analysis of a body read.
constexpr double kPlanarTolerance = 1e-6;
constexpr int kBodyCode = 0;   // cax_Entity_Identity's code of a body

cax_Transform Identity() {
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    return t;
}

int CurrentKernelError() {
    int number = 0;
    cax_GetErrorNumber(&number);
    return number;
}

// Deletes every body of the list and releases the list.
void DeleteBodies(cax_ENTITY_LIST& list) {
    for (int i = 0; i < list.count; ++i) {
        cax_BODY body = CaxBodyFromEntity(list.items[i]);
        // A null entry has no body to delete and is passed over; the list's array is released
        // either way.
        if (body.body) cax_Modeling_Delete(&body);
    }
    cax_ClearEntityList(&list);
}

[[noreturn]] void ThrowWriteFailure(int kernelError) {
    if (kernelError == kKernelOutOfMemory) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    nex_TextException(atr_String("Failed to write the geometry.")).Throw(__FILE__, __LINE__);
}

}  // namespace

gml_File::gml_File(const cow_String& fileName, const cow_String& mode) : m_FileName(fileName), m_Mode(mode) {}

gml_File::~gml_File() { ReleaseBodies(); }

void gml_File::GetHeaderLines(cow_List<cow_String>& lines) const { lines = m_HeaderLines; }

void gml_File::ReleaseBodies() {
    // Borrowed bodies lose only the array that lists them, while owned ones are deleted in the
    // kernel first. The flag has to be read before it is reset below.
    if (m_OwnsBodies)
        DeleteBodies(m_Bodies);
    else
        cax_ClearEntityList(&m_Bodies);
    m_OwnsBodies = false;
    m_First.clear();
    m_Second.clear();
    m_Kinds.clear();
    // m_Legal, the header lines and the part name are not reset here and keep their values across
    // a release.
    m_Success = false;
    m_Planar = true;
    m_MaxGap = 0.0;
}

// Keeps m_Bodies, m_First, m_Second and m_Kinds equally long, which GetBody relies on when it
// indexes the vectors after checking only the list's count. Ownership is left to the caller
// through m_OwnsBodies.
void gml_File::AddBody(cax_BODY body, const cax_Transform& first, const cax_Transform& second,
                       const BodyKinds& kinds) {
    // The flat list has no spare room, so each call builds an array one entry longer: adding a
    // third body copies two handles and writes the new one at index 2. The old array is released
    // only after its handles are copied.
    cax_ENTITY_LIST grown = cax_CreateEntityList(m_Bodies.count + 1);
    std::copy(m_Bodies.items, m_Bodies.items + m_Bodies.count, grown.items);
    grown.items[m_Bodies.count] = CaxEntity(body).entity;
    cax_ClearEntityList(&m_Bodies);
    m_Bodies = grown;
    m_First.push_back(first);
    m_Second.push_back(second);
    m_Kinds.push_back(kinds);
}

void gml_File::ThrowReadFailure(int kernelError) {
    if (kernelError == kKernelOutOfMemory) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    if (kernelError == kKernelInterrupt) uti_InterruptedException().Throw(__FILE__, __LINE__);
    nex_TextException(atr_String("Failed to read the geometry.")).Throw(__FILE__, __LINE__);
}

// Appends to whatever is held, so ReleaseBodies has to run first; bodies borrowed through
// SetBodies would otherwise become owned and be deleted later. The array of the restored list is
// not released here and stays with the caller.
void gml_File::TakeRestored(cax_ENTITY_LIST& restored, bool removeTranslatorAttributes) {
    std::vector<ENTITY*> bodies, loose;
    for (int i = 0; i < restored.count; ++i) {
        cax_ENTITY e{restored.items[i]};
        if (!e.entity) continue;
        // Starting at -1 sends an entity to the loose ones when the identity call writes no code,
        // since a body's code is 0.
        int code = -1;
        cax_Entity_Identity(&e, 1, &code);
        (code == kBodyCode ? bodies : loose).push_back(e.entity);
    }
    // A file of loose faces or edges: one body of them, else one wire body.
    if (bodies.empty() && !loose.empty()) {
        // The list borrows the vector's storage, so it must not be passed to cax_ClearEntityList.
        // The same holds for the one-entry lists over local arrays further down.
        cax_ENTITY_LIST list{loose.data(), static_cast<int>(loose.size())};
        cax_BODY single{nullptr};
        cax_Make_SingleBody(&list, &single);
        if (!single.body) cax_MakeWireBody(&list, &single);
        if (single.body) bodies.push_back(CaxEntity(single).entity);
    }
    // Set before the first AddBody, so that an exception part way through the loop still leaves
    // the bodies already added to be deleted with the file.
    m_OwnsBodies = true;
    for (ENTITY* e : bodies) {
        cax_BODY body = CaxBodyFromEntity(e);
        if (removeTranslatorAttributes) {
            ENTITY* one[1] = {e};
            cax_ENTITY_LIST list{one, 1};
            cax_Body_DeleteImportedAttr(&list);
        }
        cax_ENTITY entity{e};
        cax_UpdateAttributes(&entity);
        cax_FixCorvaneFaceCont(&body);

        int flags[7] = {0, 1, 0, 1, 1, 0, 0};   // what the analysis answers for a body that is not planar
        int planar = 0;
        cax_Transform placement = Identity();
        cax_Transform shift = Identity();
        // On a failed analysis every output is set again, because the call may have written some
        // of them before it failed. The body is then kept as a non-planar one with identity
        // transforms.
        if (cax_AnalyzeBody(kPlanarTolerance, flags, &body, &placement, &shift, &planar) != 0) {
            const int notPlanar[7] = {0, 1, 0, 1, 1, 0, 0};
            std::copy(notPlanar, notPlanar + 7, flags);
            planar = 0;
            placement = Identity();
            shift = Identity();
        }
        // The part kinds a body may become, from the analysis flags.
        BodyKinds kinds;
        // The analysis order differs from the KindFlag order (planar is its entry 0, but kPlanar2D
        // is 1), so the flags are assigned by name and cannot be copied straight across. The
        // fallback 0,1,0,1,1,0,0 gives three-dimensional, deformable and discrete rigid surface.
        kinds.flags[kPlanar2D] = flags[0] != 0;
        kinds.flags[kThreeD] = flags[1] != 0;
        kinds.flags[kAxisSym] = flags[2] != 0;
        kinds.flags[kDeformable] = flags[3] != 0;
        kinds.flags[kDiscreteRigidSurf] = flags[4] != 0;
        kinds.flags[kSpecialCase] = flags[5] != 0;
        kinds.flags[kAnalRigidSurf] = flags[6] != 0;
        kinds.flags[kEulerian] = false;
        if (!planar) m_Planar = false;

        double gap = 0.0;
        // A body whose gap cannot be found leaves the maximum as it was.
        if (cax_Body_GetMaxGapValue(&body, &gap) == 0) m_MaxGap = std::max(m_MaxGap, gap);
        AddBody(body, placement, shift, kinds);
    }
}

bool gml_File::Kind(int index, KindFlag flag) const {
    // Only the index is checked; flag must be below kKindCount.
    if (index < 0 || index >= static_cast<int>(m_Kinds.size())) return false;
    return m_Kinds[static_cast<std::size_t>(index)].flags[flag];
}

cax_BODY gml_File::GetBody(bool useFirst, bool useSecond, int index, bool& moved) const {
    moved = false;
    if (index < 0 || index >= m_Bodies.count || !m_Bodies.items || !m_Bodies.items[index]) return cax_BODY{nullptr};
    cax_Transform t = Identity();
    if (useFirst || useSecond) {
        t = m_First[static_cast<std::size_t>(index)];
        // The second transform is joined to the first, so useSecond alone still applies both.
        if (useSecond) cax_Transform_Concatenate(&t, m_Second[static_cast<std::size_t>(index)]);
    }
    // Tested on the resulting transform and not on the flags: a body whose transforms are the
    // identity is reported as not moved even when both were asked for.
    const bool transform = !cax_Transform_Is_Identity(t);
    ENTITY* one[1] = {m_Bodies.items[index]};
    cax_ENTITY_LIST source{one, 1};
    cax_ENTITY_LIST copies{nullptr, 0};
    const int status = cax_PrepareWrite(&source, &t, 1, transform ? 0 : 1, &copies);
    // Anything but exactly one copy counts as failure, and whatever copies were made are deleted
    // so that none is left without an owner.
    if (status != 0 || copies.count != 1) {
        DeleteBodies(copies);
        return cax_BODY{nullptr};
    }
    cax_BODY copy = CaxBodyFromEntity(copies.items[0]);
    // Releases only the array; the copied body lives on and passes to the caller.
    cax_ClearEntityList(&copies);
    moved = transform;
    return copy;
}

void gml_File::SetBodies(const cax_ENTITY_LIST& bodies) {
    ReleaseBodies();
    // A null handle still takes a position, so indices here match those of the caller's list.
    for (int i = 0; i < bodies.count; ++i)
        AddBody(CaxBodyFromEntity(bodies.items ? bodies.items[i] : nullptr), Identity(), Identity(),
                BodyKinds());
    m_OwnsBodies = false;
}

bool gml_File::WriteBodies(const omu_Varray<gsl_Matrix*>& transforms) {
    const bool noTransform = transforms.isEmpty();
    // Every body starts with the identity. With three bodies and one matrix, body 0 gets the
    // matrix and bodies 1 and 2 stay in place; matrices beyond the last body are ignored.
    std::vector<cax_Transform> placed(static_cast<std::size_t>(m_Bodies.count), Identity());
    if (!noTransform)
        for (int i = 0; i < m_Bodies.count && i < transforms.length(); ++i)
            if (const gsl_Matrix* m = transforms.at(i)) placed[static_cast<std::size_t>(i)] = GslToCax(*m);

    // Clears an error left by earlier kernel calls, so that a number read after a failure belongs
    // to this write.
    cax_ClearError();
    cax_ENTITY_LIST copies{nullptr, 0};
    if (cax_PrepareWrite(&m_Bodies, placed.data(), static_cast<int>(placed.size()), noTransform ? 1 : 0, &copies) !=
        0) {
        const int error = CurrentKernelError();
        DeleteBodies(copies);
        ThrowWriteFailure(error);
    }
    if (!m_PartName.IsEmpty()) cax_AttachPartName(&copies, m_PartName.CStr());
    const bool written = WriteEntities(copies);
    // Read before the copies are deleted, since deleting calls the kernel again and could change
    // the current error. The copies are deleted before any throw for the same reason they are on
    // success: nobody else holds them.
    const int error = written ? 0 : CurrentKernelError();
    DeleteBodies(copies);
    if (!written) ThrowWriteFailure(error);
    return true;
}
