// The one source of the example that sees Open CASCADE and the kernel layer: the STEP reader is
// the host's, the conversion is the library's entry for outside bodies.
#include "step_part.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include "app/uti/uti_WriteWhole.h"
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

namespace {

// Reads the file and transfers its shape, in the process that calls it, and hands the shape to
// take while the reader still holds it. False with the reason.
bool ReadAndTransfer(const std::string& path, const std::function<void(const TopoDS_Shape&)>& take,
                     std::string& error) {
    try {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            error = "the STEP file " + path + " is damaged or is not a STEP file" + Reason();
            ShowRaw();
            return false;
        }
        if (reader.TransferRoots() <= 0) {
            error = "the STEP file " + path + " holds no shape the reader can transfer";
            ShowRaw();
            return false;
        }
        take(reader.OneShape());
    } catch (const Standard_Failure& e) {
        error = "the STEP file " + path + " could not be read: " + (e.GetMessageString() ? e.GetMessageString() : "");
        return false;
    }
    return true;
}

bool ReadAndTransfer(const std::string& path, TopoDS_Shape& shape, std::string& error) {
    return ReadAndTransfer(path, [&shape](const TopoDS_Shape& read) { shape = read; }, error);
}

// The entities the reader could not read (a damaged file names types it does not know, or gives
// an entity parameters it cannot take); counted only to explain a failed transfer.
int EntitiesReadWithErrors(const std::string& path) {
    int count = 0;
    try {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return 0;
        const Handle(Interface_InterfaceModel) model = reader.Model();
        for (int i = 1; model && i <= model->NbEntities(); ++i)
            if (model->IsErrorEntity(i)) ++count;
    } catch (const Standard_Failure&) {
    }
    return count;
}

// An output stream's buffer that writes to a file descriptor (the worker's end of the pipe).
class PipeBuffer : public std::streambuf {
public:
    explicit PipeBuffer(int fd) : m_Fd(fd), m_Buffer(std::size_t{1} << 16) {
        setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        if (n > 0 && !uti_WriteWhole(m_Fd, pbase(), n)) return false;
        setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
        return true;
    }
    int m_Fd;
    std::vector<char> m_Buffer;
};

// What the worker's first byte says it sends.
constexpr char kShapeFollows = 'S';
constexpr char kReasonFollows = 'E';
// The worker's exit when the shape could not be written whole.
constexpr int kHandOverFailed = 3;

// The reader's transfer follows the file's references without checking every one: a damaged
// entity can make it read through a null and end the process. So the reading runs in a worker
// process, which hands the shape back through a pipe in the engine's binary form (or the reason
// it failed); the worker's end by a signal is a damaged file, not a crash of the job. The worker
// ends as soon as the shape is written, without taking the reader's session and the shape apart
// (the process's memory goes with it).
bool ReadInWorker(const std::string& path, TopoDS_Shape& shape, std::string& error) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return ReadAndTransfer(path, shape, error);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return ReadAndTransfer(path, shape, error);
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        const int out = pipeFds[1];
        std::string why;
        const bool read = ReadAndTransfer(
            path,
            [out](const TopoDS_Shape& read) {
                bool sent = uti_WriteWhole(out, &kShapeFollows, 1);
                try {
                    PipeBuffer buffer(out);
                    std::ostream stream(&buffer);
                    if (sent) BinTools::Write(read, stream);
                    sent = sent && stream.flush().good();
                } catch (const Standard_Failure&) {
                    sent = false;
                }
                std::fflush(nullptr);
                ::_exit(sent ? 0 : kHandOverFailed);
            },
            why);
        (void)read;
        uti_WriteWhole(out, &kReasonFollows, 1);
        uti_WriteWhole(out, why.data(), why.size());
        ::close(out);
        std::fflush(nullptr);
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    std::string sent = uti_ReadToEnd(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const int bad = EntitiesReadWithErrors(path);
        error = "the STEP file " + path + " is damaged: the reader stopped while transferring its shape" +
                (bad > 0 ? " (" + std::to_string(bad) + " of its entities could not be read)" : std::string());
        return false;
    }
    const bool exited = WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == kHandOverFailed) {
        error = "the STEP file " + path + " was read, but its shape could not be handed over";
        return false;
    }
    if (!exited || WEXITSTATUS(status) != 0 || sent.empty() || sent[0] != kShapeFollows) {
        const std::string why = !sent.empty() && sent[0] == kReasonFollows ? sent.substr(1) : std::string();
        error = why.empty() ? "the STEP file " + path + " could not be read" : why;
        return false;
    }
    try {
        sent.erase(0, 1);
        std::istringstream stream(std::move(sent));
        BinTools::Read(shape, stream);
        if (!stream || shape.IsNull()) {
            error = "the STEP file " + path + " was read, but its shape could not be taken back";
            return false;
        }
    } catch (const Standard_Failure& e) {
        error = "the STEP file " + path + " was read, but its shape could not be taken back: " +
                (e.GetMessageString() ? e.GetMessageString() : "");
        return false;
    }
    return true;
}

// A shell closes a volume when every edge of it that is not degenerate bounds two of its faces
// (a seam twice the same one).
bool IsClosedShell(const TopoDS_Shape& shell) {
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(shell, TopAbs_EDGE, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(faces.FindKey(i))) && faces(i).Extent() != 2) return false;
    return true;
}

int CountShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind, TopAbs_ShapeEnum outside) {
    int n = 0;
    for (TopExp_Explorer e(shape, kind, outside); e.More(); e.Next()) ++n;
    return n;
}

std::string Things(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Empty when the shape holds a solid or a closed shell, the volumes this job meshes; else what
// it holds instead.
std::string NotAVolume(const TopoDS_Shape& shape) {
    if (CountShapes(shape, TopAbs_SOLID, TopAbs_SHAPE) > 0) return "";
    int open = 0, shellFaces = 0;
    for (TopExp_Explorer e(shape, TopAbs_SHELL); e.More(); e.Next()) {
        if (IsClosedShell(e.Current())) return "";
        ++open;
        shellFaces += CountShapes(e.Current(), TopAbs_FACE, TopAbs_SHAPE);
    }
    std::vector<std::string> parts;
    if (open > 0) parts.push_back(Things(open, "open shell", "open shells") + " of " + Things(shellFaces, "face", "faces"));
    if (const int faces = CountShapes(shape, TopAbs_FACE, TopAbs_SHELL)) parts.push_back(Things(faces, "face", "faces"));
    if (open == 0 && parts.empty()) {
        if (const int curves = CountShapes(shape, TopAbs_EDGE, TopAbs_FACE)) parts.push_back(Things(curves, "curve", "curves"));
        if (const int points = CountShapes(shape, TopAbs_VERTEX, TopAbs_EDGE)) parts.push_back(Things(points, "point", "points"));
    } else if (const int curves = CountShapes(shape, TopAbs_EDGE, TopAbs_FACE)) {
        parts.push_back(Things(curves, "loose curve", "loose curves"));
    }
    std::string what;
    for (std::size_t i = 0; i < parts.size(); ++i)
        what += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return what.empty() ? "nothing" : "only " + what;
}

}  // namespace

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
    if (std::filesystem::file_size(path, ec) == 0 && !ec) {
        error = "the STEP file " + path + " is empty";
        return cax_BODY{nullptr};
    }
    if (g_collector) g_collector->lines.clear();
    TopoDS_Shape shape;
    if (!ReadInWorker(path, shape, error)) return cax_BODY{nullptr};
    // Faces held loose or each in a shell of its own may still close once sewn, and faces that
    // close nothing are a sheet the job meshes as a shell: the library's entry sews them, so only
    // a shape without a face (curves, points) is refused here.
    if (CountShapes(shape, TopAbs_FACE, TopAbs_SHAPE) == 0) {
        error = "the STEP file " + path + " holds no solid and no closed shell (it holds " + NotAVolume(shape) +
                "): the job meshes a part's volume";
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
