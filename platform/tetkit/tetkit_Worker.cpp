// The worker process of an engine run: the only place that calls TetGen.
#include "tetkit/tetkit_Worker.h"

#include <tetgen.h>

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "app/uti/uti_WriteWhole.h"

namespace tetkit::detail {
namespace {

// The header goes out as the raw bytes of three ints, so the reading end must use this same
// struct; any payload it announces has to follow on the same descriptor.
void Send(int fd, int type, int a, int b) {
    MessageHeader h{type, a, b};
    uti_WriteWhole(fd, &h, sizeof h);
}

}  // namespace

// Each array is allocated with new[] because tetgenio's destructor frees them with delete[]; io
// must never be given the caller's own pointers.
void Fill(const WorkerInput& in, tetgenio& io, bool withHoles) {
    io.firstnumber = 0;
    io.numberofpoints = in.nodeCount;
    io.pointlist = new REAL[3 * static_cast<std::size_t>(in.nodeCount)];
    std::memcpy(io.pointlist, in.xyz, sizeof(double) * 3 * static_cast<std::size_t>(in.nodeCount));
    io.numberoffacets = in.triangleCount;
    io.facetlist = new tetgenio::facet[in.triangleCount];
    io.facetmarkerlist = new int[in.triangleCount];
    for (int i = 0; i < in.triangleCount; ++i) {
        tetgenio::facet& f = io.facetlist[i];
        // new[] leaves a facet's fields unset, so init clears its counts and pointers, the facet's
        // hole list among them, before TetGen reads them.
        tetgenio::init(&f);
        f.numberofpolygons = 1;
        f.polygonlist = new tetgenio::polygon[1];
        tetgenio::init(&f.polygonlist[0]);
        f.polygonlist[0].numberofvertices = 3;
        f.polygonlist[0].vertexlist = new int[3];
        for (int k = 0; k < 3; ++k) f.polygonlist[0].vertexlist[k] = in.triangles[3 * i + k];
        // Markers start at 1 because TetGen uses 0 for an unmarked face: triangle 6 gets marker 7,
        // and the check subtracts 1 again.
        io.facetmarkerlist[i] = i + 1;
    }
    if (withHoles && in.holeCount > 0) {
        io.numberofholes = in.holeCount;
        io.holelist = new REAL[3 * static_cast<std::size_t>(in.holeCount)];
        std::memcpy(io.holelist, in.holes, sizeof(double) * 3 * static_cast<std::size_t>(in.holeCount));
    }
}

namespace {

}  // namespace

void WorkerMain(const WorkerInput& in, WorkerMode mode, int resultFd, int textFd) {
    // Die by the signal itself, whatever handlers the program had.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE}) std::signal(s, SIG_DFL);
    // TetGen's lines go to the text pipe, nothing to the program's terminal.
    std::fflush(stdout);
    std::FILE* nul = std::fopen("/dev/null", "w");
    if (nul) ::dup2(::fileno(nul), STDERR_FILENO);
    // stdout was flushed before this switch, since text inherited in its buffer would otherwise
    // come out in the text pipe.
    if (textFd >= 0) {
        ::dup2(textFd, STDOUT_FILENO);
        ::close(textFd);
    } else if (nul) {
        ::dup2(::fileno(nul), STDOUT_FILENO);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // Faults act on the meshing alone; a check runs as kWorkerNormal. kWorkerNoTets falls to the
    // default here and takes effect when the result is sent.
    switch (mode == kMeshOnly ? in.fault : kWorkerNormal) {
        case kWorkerSegfault: std::raise(SIGSEGV); break;
        case kWorkerHang:
            for (;;) ::pause();
        case kWorkerExitEarly: std::fflush(stdout); ::_exit(3);
        case kWorkerSlowOptimisation: {
            char lighter[16];
            std::snprintf(lighter, sizeof lighter, "O%d/", kLighterOptimisation);
            // The slash ends the number: with a level of 1 the text is "O1/", which "O10/" does
            // not contain. Switches that hold the text go on to mesh normally.
            if (!std::strstr(in.meshSwitches, lighter)) {
                std::printf("Optimizing mesh...\n");
                std::fflush(stdout);
                for (;;) ::pause();
            }
            break;
        }
        default: break;
    }

    try {
        // Self-intersections: TetGen's meshing does not survive them, so the caller waits for
        // this check before it takes the meshing's result.
        if (mode == kCheckOnly) {
            tetgenio io, out;
            Fill(in, io, false);
            tetrahedralize(const_cast<char*>(in.checkSwitches), &io, &out);
            if (out.numberoftrifaces > 0) {
                Send(resultFd, kMsgIntersections, out.numberoftrifaces, 0);
                for (int i = 0; i < out.numberoftrifaces; ++i) {
                    // Marker 7 gives index 6. Without a marker list each entry is -1, so the
                    // payload still has the length announced.
                    int t = out.trifacemarkerlist ? out.trifacemarkerlist[i] - 1 : -1;
                    uti_WriteWhole(resultFd, &t, sizeof t);
                }
                // _exit does not flush stdio, so buffered progress lines would be lost without
                // this.
                std::fflush(stdout);
                ::_exit(0);
            }
            Send(resultFd, kMsgChecked, 0, 0);
            ::_exit(0);
        }
        tetgenio io, out;
        Fill(in, io, true);
        tetrahedralize(const_cast<char*>(in.meshSwitches), &io, &out);
        std::fflush(stdout);
        int nt = in.fault == kWorkerNoTets ? 0 : out.numberoftetrahedra;
        // The counts size the payload: 5 nodes and 2 tetrahedra mean 15 doubles, then 8 ints.
        Send(resultFd, kMsgResult, out.numberofpoints, nt);
        uti_WriteWhole(resultFd, out.pointlist, sizeof(double) * 3 * static_cast<std::size_t>(out.numberofpoints));
        if (out.numberofcorners == 4) {
            uti_WriteWhole(resultFd, out.tetrahedronlist, sizeof(int) * 4 * static_cast<std::size_t>(nt));
        } else {
            // With more than 4 corners only the first four of each tetrahedron are sent: at 10
            // corners, tetrahedron 2 starts at entry 20.
            for (int i = 0; i < nt; ++i) uti_WriteWhole(resultFd, out.tetrahedronlist + i * out.numberofcorners, sizeof(int) * 4);
        }
    } catch (int code) {
        std::fflush(stdout);
        Send(resultFd, kMsgEngineError, code, 0);
    } catch (...) {
        std::fflush(stdout);
        // Any exception that is not an int is reported as code 2, so the reader still gets a
        // kMsgEngineError.
        Send(resultFd, kMsgEngineError, 2, 0);
    }
    std::fflush(stdout);
    ::_exit(0);
}

}  // namespace tetkit::detail
