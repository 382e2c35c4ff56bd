// The one source of the example that sees Open CASCADE and the kernel layer: the STEP reader is
// the host's, the conversion is the library's entry for outside bodies.
#include "step_part.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/host/host_body.h"
#include "kernel/kernel_base.h"

namespace {

// Collects the reader's messages of the current read.
class Collector : public Message_Printer {
public:
    mutable std::vector<std::string> lines;

protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override {
        if (gravity >= Message_Warning) lines.emplace_back(text.ToCString());
    }
};

Handle(Collector) g_collector;
bool g_verbose = false;

// The parser's complaint in a sentence of our own: where the syntax broke, or that the file ends
// before its data does.
std::string Reason() {
    if (!g_collector) return "";
    for (const std::string& raw : g_collector->lines) {
        std::smatch m;
        const bool end = raw.find("end of file") != std::string::npos;
        if (std::regex_search(raw, m, std::regex("Line ([0-9]+)")))
            return end ? " (it ends at line " + m[1].str() + " before its data is complete)"
                       : " (the reader found text that is not STEP near line " + m[1].str() + ")";
        if (end) return " (it ends before its data is complete)";
    }
    return "";
}

void ShowRaw() {
    if (!g_verbose || !g_collector) return;
    for (const std::string& line : g_collector->lines) std::fprintf(stderr, "STEP reader: %s\n", line.c_str());
}

}  // namespace

void SetStepMessages(bool verbose) {
    g_verbose = verbose;
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    messenger->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    if (!g_collector) {
        g_collector = new Collector();
        messenger->AddPrinter(g_collector);
    }
}

cax_BODY ReadStepPart(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder, not a STEP file";
        return cax_BODY{nullptr};
    }
    if (!std::filesystem::exists(path, ec)) {
        error = "the STEP file " + path + " does not exist";
        return cax_BODY{nullptr};
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + " is not a file";
        return cax_BODY{nullptr};
    }
    if (g_collector) g_collector->lines.clear();
    TopoDS_Shape shape;
    try {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            error = "the STEP file " + path + " is damaged or is not a STEP file" + Reason();
            ShowRaw();
            return cax_BODY{nullptr};
        }
        if (reader.TransferRoots() <= 0) {
            error = "the STEP file " + path + " holds no shape the reader can transfer";
            ShowRaw();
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
