#include "internal/ObjFile.h"

#include "internal/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace zan::Internal {
namespace {

bool readNumber(std::istringstream& in, Real& value) {
    std::string token;
    if (!(in >> token)) return false;
    std::istringstream number(token);
    number >> value;
    return !number.fail() && number.eof() && isFinite(value);
}

// One corner of a face: "i", "i/t", "i//n" or "i/t/n"; negative counts back
// from the last vertex read so far.
bool readCorner(const std::string& token, std::size_t vertexCount, UInt32& index) {
    std::string head = token.substr(0, token.find('/'));
    std::istringstream in(head);
    long long value;
    in >> value;
    if (in.fail() || !in.eof() || value == 0) return false;
    long long resolved = value > 0 ? value - 1 : static_cast<long long>(vertexCount) + value;
    if (resolved < 0 || resolved >= static_cast<long long>(vertexCount)) return false;
    index = UInt32(resolved);
    return true;
}

bool readLine(const std::string& line, ObjMesh& mesh, std::string& reason) {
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

bool readObjFile(const std::string& path, ObjMesh& mesh, std::string& error) {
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
    std::ofstream file(path);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    file.precision(std::numeric_limits<Real>::max_digits10);
    for (const Vec3& v : vertices) file << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        file << "f " << indices[i] + 1 << ' ' << indices[i + 1] + 1 << ' ' << indices[i + 2] + 1 << '\n';
    file.flush();
    if (!file) {
        error = "the write failed";
        return false;
    }
    return true;
}

} // namespace zan::Internal
