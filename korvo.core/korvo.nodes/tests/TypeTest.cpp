/*
 * Checks the display names and keys of types and the rules for assigning one type to another, for
 * primitives, models, arrays and methods. Larger tests put their cases in a table and run one loop
 * over it, so a new rule usually means a new row. Models that need a namespace get a document from
 * modelIn. Tests that tie models to documents or to each other in a loop declare an UnbindOnExit,
 * which breaks the loop when the scope ends.
 */
#include "TreeHelpers.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace KorvoTest;

namespace {

PrimitiveTypePtr prim(PrimitiveTypeType kind) {
    return PrimitiveType::create(kind);
}

// A model in a document of the given namespace, bound to it.
ModelDeclPtr modelIn(const std::vector<std::string>& ns, const std::string& name, DocPtr& docOut) {
    auto m = model(name);
    docOut = Document::create("src.korvo", {m});
    for (const auto& segment : ns) {
        docOut->appendToNamespace(segment);
    }
    // The document lists the model as a member and the model now points back at the document. The
    // caller gets the document through docOut because it must unbind it to free the pair.
    m->setOwningDocument(docOut);
    return m;
}

// Makes an array literal with one element per given type. Each element is the number 1 with its
// type overwritten, so only the given type matters to the checks, not the value. A null entry
// makes an element without a type, and an empty list makes a literal without elements.
ArrayPtr literalOf(std::vector<TypePtr> elementTypes) {
    std::vector<ExprPtr> elements;
    for (auto& type : elementTypes) {
        auto element = number("1");
        element->setType(type);
        elements.push_back(element);
    }
    return Array::create(elements, tok(TokenType::LeftBracket, "["), tok(TokenType::RightBracket, "]"));
}

}  // namespace

TEST(TypeNames, DisplayNamesAndKeys) {
    DocPtr mathDoc, plainDoc, deepDoc;
    auto vec3 = modelIn({"Math"}, "Vec3", mathDoc);
    auto plain = modelIn({}, "Vec3", plainDoc);
    auto body = modelIn({"Physics3D", "Bodies"}, "Body", deepDoc);
    UnbindOnExit unbind{mathDoc, plainDoc, deepDoc};
    auto length = method("length");
    // The owning model goes into the key but not into the display name: this method gives
    // Math_Vec3_length and length. The method without an owner gives length for both.
    length->setOwningModel(vec3);
    auto free = method("length");
    auto real = prim(PrimitiveTypeType::Real);

    struct Case {
        TypePtr type;
        std::string name, key;
    };
    // Display names join the namespace with dots, keys with underscores. Each array level adds []
    // to the name and _arr to the key, so Real[][] becomes Real_arr_arr. The type of a literal and
    // the empty array type share one placeholder name and key, even when the literal's element is
    // typed. A primitive kind without a name gets a placeholder instead of failing.
    const std::vector<Case> cases = {
        {prim(PrimitiveTypeType::Real), "Real", "Real"},
        {prim(PrimitiveTypeType::Int), "Int", "Int"},
        {prim(PrimitiveTypeType::Bool), "Bool", "Bool"},
        {prim(PrimitiveTypeType::String), "String", "String"},
        {prim(static_cast<PrimitiveTypeType>(7)), "<Unknown primitive type>", "<Unknown primitive type>"},
        {vec3, "Math.Vec3", "Math_Vec3"},
        {plain, "Vec3", "Vec3"},
        {body, "Physics3D.Bodies.Body", "Physics3D_Bodies_Body"},
        {ArrayType::create(real), "Real[]", "Real_arr"},
        {ArrayType::create(vec3), "Math.Vec3[]", "Math_Vec3_arr"},
        {ArrayType::create(ArrayType::create(real)), "Real[][]", "Real_arr_arr"},
        {ArrayType::create(literalOf({real})), "<anonymous array - no type known>", "anon_array"},
        {ArrayType::empty(), "<anonymous array - no type known>", "anon_array"},
        {length, "length", "Math_Vec3_length"},
        {free, "length", "length"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->toString(), c.name);
        EXPECT_EQ(c.type->toKey(), c.key);
    }
}

TEST(TypeNames, OperatorOverloadKeys) {
    DocPtr mathDoc;
    auto matrix = modelIn({"Math"}, "Matrix3x3", mathDoc);
    UnbindOnExit unbind{mathDoc};
    auto real = prim(PrimitiveTypeType::Real);
    auto param = [](TypePtr type) {
        auto p = Parameter::create(ident("p"), path("T"));
        p->setType(std::move(type));
        return p;
    };
    auto overload = [](const DocPtr& doc, const std::string& op, std::vector<ParamPtr> params) {
        // The token type is Plus for all operators here. The key takes the operator from the
        // lexeme, which is why "-" still gives operator_-.
        auto o = OperatorOverload::create(tok(TokenType::Plus, op), params, {});
        o->setOwningDocument(doc);
        return o;
    };
    auto emptyNsDoc = Document::create("x.korvo", {});

    struct Case {
        OpOverloadPtr overload;
        std::string key;
    };
    // A key is the namespace, the operator and the parameter types' display names, joined by "::".
    // Only the first two parameters count: (Real, Real, Matrix3x3) ends in ::Real::Real. An empty
    // namespace leaves the part before the first "::" empty, and an overload without a document
    // has an empty key.
    const std::vector<Case> cases = {
        {overload(mathDoc, "+", {param(matrix), param(matrix)}), "Math::operator_+::Math.Matrix3x3::Math.Matrix3x3"},
        {overload(mathDoc, "-", {param(matrix)}), "Math::operator_-::Math.Matrix3x3"},
        {overload(mathDoc, "*", {param(real), param(matrix)}), "Math::operator_*::Real::Math.Matrix3x3"},
        {overload(mathDoc, "*", {param(ArrayType::create(real)), param(real)}), "Math::operator_*::Real[]::Real"},
        {overload(mathDoc, "/", {param(real), param(real), param(matrix)}), "Math::operator_/::Real::Real"},
        {overload(mathDoc, "+", {}), "Math::operator_+"},
        {overload(emptyNsDoc, "+", {param(real)}), "::operator_+::Real"},
        {OperatorOverload::create(tok(TokenType::Plus, "+"), {param(real)}, {}), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.overload->toKey(), c.key);
    }
}

TEST(Assignability, PrimitiveMatrix) {
    using P = PrimitiveTypeType;
    // The order here must match the rows and columns of the table below. Apart from the diagonal
    // only expected[1][0] is true: an Int may go to a Real, but not the other way round.
    const P kinds[] = {P::Real, P::Int, P::Bool, P::String};
    // expected[value][target]
    const bool expected[4][4] = {
        {true, false, false, false},
        {true, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
    };
    for (int v = 0; v < 4; ++v) {
        for (int t = 0; t < 4; ++t) {
            // Both sides are new objects, so even the diagonal compares kinds and not pointers.
            EXPECT_EQ(prim(kinds[v])->isAssignableTo(prim(kinds[t])), expected[v][t]) << v << " -> " << t;
        }
    }
}

TEST(Assignability, AcrossTypeFamilies) {
    auto real = prim(PrimitiveTypeType::Real);
    auto m = model("M");
    auto realArray = ArrayType::create(real);
    auto fn = method("f");
    struct Case {
        TypePtr value, target;
        bool expected;
    };
    // No row crosses from one family into another. A method is not assignable even to itself, and
    // a null target must give false for a primitive, a model and an array.
    const std::vector<Case> cases = {
        {real, m, false},      {real, realArray, false}, {m, real, false},
        {realArray, real, false}, {m, realArray, false},  {realArray, m, false},
        {fn, fn, false},       {fn, real, false},       {m, fn, false},
        {real, nullptr, false}, {m, nullptr, false},    {realArray, nullptr, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].value->isAssignableTo(cases[i].target), cases[i].expected) << "case " << i;
    }
}

TEST(Assignability, ModelsFollowTheBaseChainByIdentity) {
    auto a = model("A");
    auto b = model("B");
    auto c = model("C");
    auto twin = model("A");
    b->setExtends(a);
    c->setExtends(b);
    // Assignment goes up the chain only: C reaches itself, then B, then A, while A does not reach
    // B.
    EXPECT_TRUE(c->isAssignableTo(c));
    EXPECT_TRUE(c->isAssignableTo(b));
    EXPECT_TRUE(c->isAssignableTo(a));
    EXPECT_FALSE(a->isAssignableTo(b));
    EXPECT_FALSE(a->isAssignableTo(twin)) << "equal names are not the same model";
}

TEST(Assignability, ModelWalkEndsOnABaseCycle) {
    auto a = model("A");
    auto b = model("B");
    auto other = model("Other");
    a->setExtends(b);
    b->setExtends(a);
    // Each model holds the other as its base, so the two would never be freed without this.
    UnbindOnExit unbind{a, b};
    EXPECT_TRUE(a->isAssignableTo(b));
    // The walk goes from A to B and back to A without meeting Other. It has to notice the repeat,
    // or this call would not return.
    EXPECT_FALSE(a->isAssignableTo(other));
}

TEST(Assignability, Arrays) {
    DocPtr doc;
    auto vec3 = modelIn({"Math"}, "Vec3", doc);
    UnbindOnExit unbind{doc};
    auto real = prim(PrimitiveTypeType::Real);
    auto integer = prim(PrimitiveTypeType::Int);
    auto text = prim(PrimitiveTypeType::String);
    auto realArray = ArrayType::create(real);
    auto intArray = ArrayType::create(integer);
    auto realArrayArray = ArrayType::create(ArrayType::create(real));
    auto intArrayArray = ArrayType::create(ArrayType::create(integer));
    auto empty = ArrayType::empty();

    auto ints = ArrayType::create(literalOf({integer, integer}));
    auto withString = ArrayType::create(literalOf({integer, text}));
    auto unbound = ArrayType::create(literalOf({nullptr}));
    auto noElements = ArrayType::create(literalOf({}));
    // [[1], [2, 3]]: elements typed by their own anonymous array types.
    auto nested = ArrayType::create(
        literalOf({ArrayType::create(literalOf({integer})), ArrayType::create(literalOf({integer, integer}))}));
    auto otherLiteral = ArrayType::create(literalOf({real}));

    struct Case {
        const char* what;
        TypePtr value, target;
        bool expected;
    };
    // A literal fits a declared array when its elements fit the element type: [1, 2] passes for
    // Real[] because Int goes to Real, while [1, "s"] fails at the String. Without elements
    // nothing can fail. The nested literal applies the same rule once more to each inner literal.
    // The type of another literal accepts only the empty array type here, even where the elements
    // would fit.
    const std::vector<Case> cases = {
        {"[] to Real[]", empty, realArray, true},
        {"[] to Math.Vec3[]", empty, ArrayType::create(vec3), true},
        {"Real[] to []", realArray, empty, true},
        {"Int[] to Real[]", intArray, realArray, true},
        {"Real[] to Int[]", realArray, intArray, false},
        {"Int[][] to Real[][]", intArrayArray, realArrayArray, true},
        {"[1, 2] to Real[]", ints, realArray, true},
        {"[1, \"s\"] to Real[]", withString, realArray, false},
        {"untyped element to Real[]", unbound, realArray, false},
        {"literal without elements to Real[]", noElements, realArray, true},
        {"[[1], [2, 3]] to Real[][]", nested, realArrayArray, true},
        {"Real[] to another literal's type", realArray, otherLiteral, false},
        {"literal to another literal's type", ints, otherLiteral, false},
        {"[] to another literal's type", empty, otherLiteral, true},
        {"Real[] to Real", realArray, real, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value->isAssignableTo(c.target), c.expected) << c.what;
    }
}

TEST(ArrayTypeForms, DeclaredAnonymousAndEmpty) {
    auto real = prim(PrimitiveTypeType::Real);
    auto declared = ArrayType::create(real);
    auto anonymous = ArrayType::create(literalOf({real}));
    auto empty = ArrayType::empty();
    EXPECT_FALSE(declared->isAnonymousArray());
    EXPECT_EQ(declared->getTypeOfArray(), real);
    EXPECT_FALSE(declared->isEmpty());
    EXPECT_TRUE(anonymous->isAnonymousArray());
    // The literal's element is a Real, but its type is not reported as the array's element type.
    EXPECT_EQ(anonymous->getTypeOfArray(), nullptr);
    // The empty array type also counts as anonymous, so isEmpty is needed to tell it from the type
    // of a literal.
    EXPECT_TRUE(empty->isAnonymousArray());
    EXPECT_TRUE(empty->isEmpty());
}
