/*
 * Implements annotations, an identifier token with an optional constant-like value, and the typed
 * reading of that value. The is methods test the kind of the value without throwing, and asString
 * and asReal convert it or throw. Both sides rest on the helpers below, which look at the value's
 * node and token. An annotation also refers to its owner, from which it takes its source id until
 * unbind clears the link.
 */
#include "korvo.nodes/Annotation.h"

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Unary.h"
#include "korvo.nodes/VarAssignment.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <system_error>

namespace Korvo {

namespace {

// Gives null for a missing value as well as for any other kind of expression, so callers need no
// null check of their own.
const Constant* asConstantNode(const ExprPtr& value) {
    return value && value->isConstant() ? static_cast<const Constant*>(value.get()) : nullptr;
}

bool constantOfKind(const ExprPtr& value, TokenType kind) {
    const Constant* constant = asConstantNode(value);
    return constant && constant->getToken().type == kind;
}

// The number constant of the value itself or of a unary over it; null otherwise.
const Constant* numberConstant(const ExprPtr& value, bool& negated) {
    negated = false;
    ExprPtr candidate = value;
    // Looks through a single unary only: -5 yields the constant 5 with negated set, but a unary
    // over another unary yields null.
    if (candidate && candidate->isUnary()) {
        candidate = static_cast<const Unary*>(candidate.get())->getOperand();
        negated = true;
    }
    const Constant* constant = asConstantNode(candidate);
    return constant && constant->getToken().type == TokenType::Number ? constant : nullptr;
}

// Reads the longest leading number of the lexeme, independently of the
// locale. Fails for text that does not start with a number and for values
// outside the range of a double.
std::errc parseNumber(const std::string& lexeme, double& result) {
    const char* begin = lexeme.data();
    const char* end = begin + lexeme.size();
    if (begin == end) {
        return std::errc::invalid_argument;
    }
    // Success does not mean that the whole lexeme was read, and on failure result keeps its former
    // value.
    return std::from_chars(begin, end, result).ec;
}

}  // namespace

Annotation::Annotation(CreateKey, Token identifier, ExprPtr value)
    : Node(NodeType::Annotation), identifier(identifier), value(std::move(value)) {}

Annotation::~Annotation() = default;

AnnotationPtr Annotation::create(Token identifier, ExprPtr value) {
    return NodePool::make<Annotation>(CreateKey(), std::move(identifier), std::move(value));
}

AnnotationPtr Annotation::asAnnotation() { return shared_from_this(); }

void Annotation::accept(NodeVisitor& visitor) {
    visitor.visitAnnotation(shared_from_this());
}

// Drops the references to the owners and does the same for the value, which itself stays in place.
// From then on getSourceIdOrDefault returns an empty string.
void Annotation::unbind() {
    owningDocument.reset();
    owningModel.reset();
    owningDeclaration.reset();
    if (value) {
        value->unbind();
    }
}

// Asks the document first, then the model, then the declaration, and stops at the first that is
// set.
std::string Annotation::getSourceIdOrDefault() const {
    if (owningDocument) {
        return owningDocument->getSourceId();
    }
    if (owningModel) {
        return owningModel->getSourceIdOrDefault();
    }
    if (owningDeclaration) {
        return owningDeclaration->getSourceIdOrDefault();
    }
    return std::string();
}

bool Annotation::isTrue() const {
    return constantOfKind(value, TokenType::True);
}

bool Annotation::isFalse() const {
    return constantOfKind(value, TokenType::False);
}

bool Annotation::isString() const {
    return constantOfKind(value, TokenType::StringLiteral) || constantOfKind(value, TokenType::MultilineString);
}

// Stricter than isString() without an argument: a multiline string never matches, even if its text
// is equal.
bool Annotation::isString(const std::string& text) const {
    return constantOfKind(value, TokenType::StringLiteral) && asConstantNode(value)->asString() == text;
}

bool Annotation::isStringCaseInsensitive(const std::string& text) const {
    if (!constantOfKind(value, TokenType::StringLiteral)) {
        return false;
    }
    const std::string lexeme = asConstantNode(value)->getToken().lexeme;
    // The lexeme still has its two quotes, so for the text unit (4 characters) it must be 6 long.
    // Escapes are compared as written, not decoded.
    if (lexeme.size() != text.size() + 2) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // The index i + 1 skips the opening quote. The cast is needed because tolower is undefined
        // for negative char values other than EOF.
        const int a = std::tolower(static_cast<unsigned char>(lexeme[i + 1]));
        const int b = std::tolower(static_cast<unsigned char>(text[i]));
        if (a != b) {
            return false;
        }
    }
    return true;
}

// If this returns true, asReal does not throw, since both use the same lookup and the same parser.
bool Annotation::isNumber() const {
    bool negated = false;
    const Constant* constant = numberConstant(value, negated);
    double parsed = 0.0;
    // A lexeme whose value does not fit a double is no usable number.
    return constant && parseNumber(constant->getToken().lexeme, parsed) == std::errc();
}

// Any constant is accepted, not only strings; it throws when the value is missing or is another
// kind of expression.
std::string Annotation::asString() const {
    const Constant* constant = asConstantNode(value);
    if (!constant) {
        throw std::runtime_error("token xxx was not a string");
    }
    return constant->asString();
}

// The exception tells the cause: runtime_error if there is no number constant, out_of_range if it
// does not fit a double, such as 1e999, and invalid_argument if the lexeme does not start with a
// number.
double Annotation::asReal() const {
    bool negated = false;
    const Constant* constant = numberConstant(value, negated);
    if (!constant) {
        throw std::runtime_error("token xxx was not a number");
    }
    double parsed = 0.0;
    const std::errc ec = parseNumber(constant->getToken().lexeme, parsed);
    if (ec == std::errc::result_out_of_range) {
        throw std::out_of_range("stod");
    }
    if (ec != std::errc()) {
        throw std::invalid_argument("stod");
    }
    // The sign is not part of the lexeme: -2.5 is parsed as 2.5 and negated here.
    return negated ? -parsed : parsed;
}

}  // namespace Korvo
