/*
 * Writes the per-node coordinate differences of two meshes through a temporary file that is
 * renamed over the target at the end. Nodes are paired by index, so both meshes must number them
 * alike; only the counts are compared.
 */
#include "gme/impl/gme_MeshVariationsWriter.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "app/aio/aio_Streams.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/utl/utl_Stream.h"

namespace {

// A name beside the target that no file holds yet.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    // The process id separates processes and the atomic counter separates threads, so concurrent
    // writers do not pick the same name.
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (;;) {
        std::filesystem::path p = target;
        p += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        if (!std::filesystem::exists(p, ec)) return p;
    }
}

}  // namespace

bool gme_MeshVariationsWriter::WriteShapeVariations(const bme_Mesh* reference, const bme_Mesh* changed,
                                                    cow_String fileName) {
    if (!reference || !changed) return false;
    const bme_NodeData& ref = reference->GetNodeData();
    const bme_NodeData& cur = changed->GetNodeData();
    const unsigned n = ref.GetNumNodes();
    if (n != cur.GetNumNodes()) return false;
    const std::filesystem::path target(fileName.c_str());
    if (target.empty()) return false;
    const std::filesystem::path temp = TemporaryBeside(target);
    bool written = false;
    {
        aio_ofstream file(temp, std::ios::out | std::ios::trunc);
        if (!file.is_open()) return false;
        utl_Stream out(file, 131, 6, 6);
        // Set only once the file is open, so an earlier return keeps the answer of the previous
        // write. Without labels, index 0 is written as 1.
        m_useLabels = ref.HasUserNodeLabels();
        const int* labels = ref.GetUserNodeLabels();
        for (unsigned i = 0; i < n && file.good(); ++i) {
            out.Print(m_useLabels ? labels[i] : static_cast<int>(i) + 1, 7);
            const float* a = ref.Coord(i);
            const float* b = cur.Coord(i);
            for (int d = 0; d < (m_writeZ ? 3 : 2); ++d) {
                out.Print(", ");
                out.Print(static_cast<double>(b[d]) - static_cast<double>(a[d]), 12, 6);
            }
            out.Print("\n");
        }
        // Closing flushes buffered output, so the failure test must come after it to catch a full
        // disk.
        file.close();
        written = !file.fail();
    }
    std::error_code ec;
    if (written) std::filesystem::rename(temp, target, ec);
    if (!written || ec) {
        // Reusing ec drops any removal error; the result is false either way.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
