// The one source of the example that sees Open CASCADE and the kernel layer: the STEP reader is
// the host's, the conversion is the library's entry for outside bodies.
#include "step_part.h"

#include <filesystem>

#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/host/host_body.h"
#include "kernel/kernel_base.h"

cax_BODY ReadStepPart(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "the STEP file " + path + " does not exist";
        return cax_BODY{nullptr};
    }
    TopoDS_Shape shape;
    try {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            error = "the STEP file " + path + " is damaged or is not a STEP file";
            return cax_BODY{nullptr};
        }
        if (reader.TransferRoots() <= 0) {
            error = "the STEP file " + path + " holds no shape the reader can transfer";
            return cax_BODY{nullptr};
        }
        shape = reader.OneShape();
    } catch (const Standard_Failure& e) {
        error = "the STEP file " + path + " could not be read: " + (e.GetMessageString() ? e.GetMessageString() : "");
        return cax_BODY{nullptr};
    }
    BODY* body = nullptr;
    const outcome result = api_body_from_host_shape(shape, body);
    if (!result.ok()) {
        error = "the library refused the part of " + path + ": " + find_err_mess(result.error_number());
        return cax_BODY{nullptr};
    }
    return cax_BODY{body};
}
