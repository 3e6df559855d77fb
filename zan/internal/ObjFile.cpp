#include "internal/ObjFile.h"

#include "internal/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>

namespace zan::Internal {
namespace {

// A whole token as a number, the same in every locale: "0.25" is a quarter
// whatever decimal mark the process's locale writes.
template <typename Number>
bool readWhole(const std::string& token, Number& value) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    // Other tools write an explicit plus sign, which from_chars does not take.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    const auto read = std::from_chars(begin, end, value);
    return read.ec == std::errc() && read.ptr == end;
}

bool readNumber(std::istringstream& in, Real& value) {
    std::string token;
    if (!(in >> token)) return false;
    return readWhole(token, value) && isFinite(value);
}

// One corner of a face: "i", "i/t", "i//n" or "i/t/n"; negative counts back
// from the last vertex read so far.
bool readCorner(const std::string& token, std::size_t vertexCount, UInt32& index) {
    long long value = 0;
    if (!readWhole(token.substr(0, token.find('/')), value) || value == 0) return false;
    long long resolved = value > 0 ? value - 1 : static_cast<long long>(vertexCount) + value;
    if (resolved < 0 || resolved >= static_cast<long long>(vertexCount)) return false;
    index = UInt32(resolved);
    return true;
}

bool readLine(const std::string& line, MeshTriangles& mesh, std::string& reason) {
    std::istringstream in(line);
    std::string kind;
    if (!(in >> kind) || kind[0] == '#') return true;
    if (kind == "v") {
        Vec3 v;
        for (int i = 0; i < 3; ++i) {
            if (!readNumber(in, v[i])) {
                reason = "a vertex needs three numbers";
                return false;
            }
        }
        mesh.vertices.push_back(v);
        return true;
    }
    if (kind != "f") return true;
    UInt32Vector corners;
    std::string token;
    while (in >> token) {
        UInt32 index;
        if (!readCorner(token, mesh.vertices.size(), index)) {
            reason = "face corner '" + token + "' names no vertex read before it";
            return false;
        }
        corners.push_back(index);
    }
    if (corners.size() < 3) {
        reason = "a face needs at least three corners";
        return false;
    }
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
    return true;
}

} // namespace

bool readObjFile(const std::string& path, MeshTriangles& mesh, std::string& error) {
    std::string text;
    if (!readRegularFile(path, text, error)) return false;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size(); ) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        std::string reason;
        if (!readLine(line, mesh, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    if (mesh.indices.empty()) {
        error = "no faces";
        return false;
    }
    return true;
}

bool writeObjFile(const std::string& path, const Vec3Vector& vertices, const UInt32Vector& indices,
                  std::string& error) {
    errno = 0;
    std::ofstream file(path);
    // Why a write failed is the system's error of the moment it failed (a
    // full disk fails a buffer's write, or at the latest the last one's).
    auto failed = [&error] {
        error = errno != 0 ? std::strerror(errno) : "the write failed";
        return false;
    };
    if (!file) return failed();
    // A decimal point and no thousands separators, whatever the global locale.
    file.imbue(std::locale::classic());
    file.precision(std::numeric_limits<Real>::max_digits10);
    for (const Vec3& v : vertices) {
        if (!(file << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n')) return failed();
    }
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (!(file << "f " << indices[i] + 1 << ' ' << indices[i + 1] + 1 << ' ' << indices[i + 2] + 1 << '\n'))
            return failed();
    }
    file.close();
    return file ? true : failed();
}

} // namespace zan::Internal
