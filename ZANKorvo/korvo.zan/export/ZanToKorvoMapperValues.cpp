// The scene export's values: reals in fixed notation, and assignments of
// reals, booleans and symbols to dotted member paths.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <spdlog/spdlog.h>

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"

namespace KorvoZan {

// Replaces NaN and the infinities before formatting, since to_chars would spell them as words. The
// member name is used only in the log message. The resulting text has exactly as many digits after
// the point as the precision asks for.
Korvo::Token ZanToKorvoMapper::numberToken(double value, const std::string& member) const {
    // Fixed notation has no word for these that the language reads back.
    if (std::isnan(value)) {
        SPDLOG_ERROR("{} {} is not a number and is written as 0", exporting, member);
        value = 0;
    } else if (std::isinf(value)) {
        // An infinity keeps its sign and becomes the largest finite double, which has 309 digits
        // before the point. Unlike NaN, it is not logged.
        value = std::copysign(std::numeric_limits<double>::max(), value);
    }
    // What printf's "%.*f" gives, without a locale: a double has no digit
    // past the 1074th after the point, so further digits are zeros.
    constexpr std::uint32_t kLastDigit = 1074;
    // With a precision of 2000, to_chars writes 1074 digits and the append below adds the other
    // 926 as zeros; with 6 it writes all six and nothing is appended.
    const int digits = static_cast<int>(std::min(precision, kLastDigit));
    // Besides the digits after the point, the longest text needs a sign, 309 digits and the point,
    // 311 characters, so to_chars cannot run out of room and its error code need not be checked.
    char text[kLastDigit + 320];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    std::string lexeme(text, written.ptr);
    lexeme.append(precision - static_cast<std::uint32_t>(digits), '0');
    return token(Korvo::TokenType::Number, std::move(lexeme));
}

Korvo::ExprPtr ZanToKorvoMapper::numberValue(double value, const std::string& member) const {
    return Korvo::Constant::create(numberToken(value, member));
}

// For a real with no member path at hand; a NaN is then logged under the placeholder text.
Korvo::Token ZanToKorvoMapper::realToken(double value) const { return numberToken(value, "a value"); }

Korvo::VarAssignPtr ZanToKorvoMapper::realAssignment(const std::string& name, double value) {
    return valueMember(dottedPath(name), numberValue(value, name));
}

// Puts the name's segments after the prefix tokens: prefix a, b with name e00 targets a.b.e00.
Korvo::VarAssignPtr ZanToKorvoMapper::realAssignmentIn(const std::vector<Korvo::Token>& prefix,
                                                       const std::string& name, double value) const {
    std::vector<Korvo::Token> target = prefix;
    // The dotted text is built only so that a NaN is logged under its full path; the assignment
    // itself uses the tokens.
    std::string path;
    for (const auto& token : prefix) {
        path += token.lexeme + ".";
    }
    for (auto& token : dottedPath(name)) {
        target.push_back(std::move(token));
    }
    return valueMember(target, numberValue(value, path + name));
}

Korvo::VarAssignPtr ZanToKorvoMapper::boolAssignment(const std::string& name, bool value) {
    return valueMember(dottedPath(name),
                       Korvo::Constant::create(keyword(value ? Korvo::TokenType::True : Korvo::TokenType::False)));
}

Korvo::VarAssignPtr ZanToKorvoMapper::symbolAssignment(const std::string& name, std::string symbol) {
    return valueMember(dottedPath(name), Korvo::Constant::create(identifier(std::move(symbol))));
}

// Writes all nine entries, both halves of the symmetric matrix included, each named e, row, column
// from zero: row 1, column 0 becomes e10.
std::vector<Korvo::VarAssignPtr> ZanToKorvoMapper::mapSPDMatrix3x3(const std::vector<Korvo::Token>& prefix,
                                                                   const zan::SPDMatrix3x3& matrix) const {
    // This sequence fixes the order of the returned assignments, which is neither by row nor by
    // column.
    static const std::pair<std::size_t, std::size_t> order[] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1},
                                                                {0, 2}, {2, 2}, {1, 2}, {2, 1}};
    std::vector<Korvo::VarAssignPtr> entries;
    for (const auto& [row, column] : order) {
        const std::string name = "e" + std::to_string(row) + std::to_string(column);
        entries.push_back(realAssignmentIn(prefix, name, matrix(row, column)));
    }
    return entries;
}

// The translation is read from row 3, as the matrix holds it in its last row, and the rotation is
// extracted as a quaternion with w written last.
std::vector<Korvo::VarAssignPtr> ZanToKorvoMapper::mapLocalTransform(const zan::AffineMatrix4x4& matrix) {
    zan::Quat rotation(0, 0, 0, 1);
    matrix.get(rotation);
    return {realAssignment("local_transform.position.x", matrix(3, 0)),
            realAssignment("local_transform.position.y", matrix(3, 1)),
            realAssignment("local_transform.position.z", matrix(3, 2)),
            realAssignment("local_transform.rotation.x", rotation.x()),
            realAssignment("local_transform.rotation.y", rotation.y()),
            realAssignment("local_transform.rotation.z", rotation.z()),
            realAssignment("local_transform.rotation.w", rotation.w())};
}

// Writes the frame's pose relative to its parent, not its world pose. The prefix must not be
// empty, or the paths would begin with a dot.
std::vector<Korvo::VarAssignPtr> ZanToKorvoMapper::mapFrame(const zan::ref_ptr<zan::Frame>& frame,
                                                            const std::string& prefix) {
    const zan::Vec3 position = frame->getLocalMatrix().getTranslate();
    const zan::Quat rotation = frame->getLocalRotate();
    return {realAssignment(prefix + ".position.x", position.x()),
            realAssignment(prefix + ".position.y", position.y()),
            realAssignment(prefix + ".position.z", position.z()),
            realAssignment(prefix + ".rotation.x", rotation.x()),
            realAssignment(prefix + ".rotation.y", rotation.y()),
            realAssignment(prefix + ".rotation.z", rotation.z()),
            realAssignment(prefix + ".rotation.w", rotation.w())};
}

}  // namespace KorvoZan
