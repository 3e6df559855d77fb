// Topological paths: construction, mutation, the this-path table and the
// queries, each pinned by a row of a table.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "korvo.analysis/TopologicalPath.h"
#include "korvo.nodes/Nodes.h"

namespace Korvo {
namespace {

using PathPtr = std::shared_ptr<TopologicalPath>;

Token id(const std::string& lexeme, size_t line = 1, size_t column = 1) {
    return Token(TokenType::Identifier, lexeme, line, column);
}

ModelDeclPtr model(const std::string& name, bool isConst = false) {
    return ModelDeclaration::create(isConst ? Token::Keyword(TokenType::Const) : Token::None(), id(name),
                                    Token::None(), {}, {}, {});
}

VarAssignPtr assign(const std::vector<std::string>& target, const std::vector<std::string>& type = {},
                    ExprPtr value = nullptr) {
    std::vector<Token> segments;
    for (size_t i = 0; i < target.size(); ++i)
        segments.push_back(id(target[i], 3, 5 + 2 * i));
    std::vector<Token> typeSegments;
    for (const auto& t : type)
        typeSegments.push_back(id(t));
    return VarAssignment::create(segments, type.empty() ? Token::None() : Token::Keyword(TokenType::Is),
                                 typeSegments, {}, {}, std::move(value));
}

AnnotationPtr annotation(const std::string& name, ExprPtr value = nullptr) {
    return Annotation::create(id(name, 7, 9), std::move(value));
}

// Builds a path from a shape: M a model, s a one-segment assignment, S a
// two-segment assignment, v a lone top-level variable, a an annotation.
PathPtr shape(const std::string& kinds) {
    auto path = TopologicalPath::fromEmpty();
    int n = 0;
    for (char kind : kinds) {
        const auto name = std::string(1, kind) + std::to_string(n++);
        switch (kind) {
            case 'M': path->appendNode(model(name)); break;
            case 's': case 'v': path->appendNode(assign({name})); break;
            case 'S': path->appendNode(assign({name, name + "b"})); break;
            case 'a': path->appendNode(annotation(name)); break;
        }
    }
    return path;
}

// The this-path as the number of leading elements of the source it keeps,
// or -1 when it is not such a prefix.
int thisPrefix(const PathPtr& path) {
    auto result = path->calculateThisPath();
    if (result.get() == path.get() || result->getPath().size() > path->getPath().size())
        return -1;
    auto prefix = TopologicalPath::copyUntil(*path, result->getPath().size());
    for (size_t i = 0; i < result->getPath().size(); ++i)
        if (result->getPath()[i].getNode() != path->getPath()[i].getNode())
            return -1;
    return TopologicalPath::compare(*prefix, *result) && result->getSymbolCount() == prefix->getSymbolCount()
               ? static_cast<int>(result->getPath().size())
               : -1;
}

std::string describe(const PathPtr& path) {
    std::ostringstream out;
    out << path->getPath().size() << " elements, " << path->getSymbolCount() << " symbols";
    for (const auto& element : path->getPath())
        out << " [" << (element.isModel() ? "M" : element.getSymbol()) << "@" << element.getIndex() << "]";
    return out.str();
}

std::string flags(const PathPtr& path) {
    std::ostringstream out;
    out << "edges " << path->getEdges().size() << ", degree " << path->getDegree() << ", valid "
        << path->isValid();
    return out.str();
}

std::string yes(bool value) {
    return value ? "true" : "false";
}

std::string captureErrorLog(const std::function<void()>& action) {
    std::ostringstream stream;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
    sink->set_pattern("%v");
    auto logger = spdlog::default_logger();
    logger->sinks().push_back(sink);
    action();
    logger->sinks().pop_back();
    return stream.str();
}

TEST(TopologicalPathTest, OperationsFollowTheTables) {
    // The this-path by the shape of the path.
    const struct {
        const char* shape;
        int keeps;  // leading elements kept; 0 is the empty path
    } rows[] = {
        {"v", 0},     {"a", 1},     {"M", 1},     {"Ms", 1},    {"MS", 1},    {"MsMs", 2},
        {"MssMs", 3}, {"MsMMs", 2}, {"MsM", 1},   {"MMs", 2},   {"sMs", 2},   {"MM", 2},
    };
    for (const auto& row : rows) {
        auto path = shape(row.shape);
        const auto before = describe(path);
        EXPECT_EQ(thisPrefix(path), row.keeps) << row.shape;
        auto result = path->calculateThisPath();
        result->appendNode(model("Extra"));
        EXPECT_EQ(describe(path), before) << row.shape << ": the this-path is a new path";
    }

    // Every other operation, one case a row.
    auto abc = assign({"a", "b", "c"});
    auto car = model("Car");
    auto wheel = assign({"wheel"}, {"Wheel"});
    auto other = TopologicalPath::fromNode(car);
    other->updateDegree(4);
    other->setValid(false);
    auto dependent = TopologicalPath::fromEmpty();
    other->addEdge(dependent);

    auto nsDocument = Document::create("space.korvo", {});
    nsDocument->appendToNamespace("N");
    nsDocument->appendToNamespace("P");
    auto modelA = model("A");
    auto modelC = model("C");
    modelA->setOwningDocument(nsDocument);
    modelC->setOwningDocument(nsDocument);
    auto b = assign({"b"});
    b->setOwningDocument(nsDocument);
    auto nested = TopologicalPath::fromNodes({modelA, b, modelC, assign({"d"})});

    auto real = PrimitiveType::create(PrimitiveTypeType::Real);
    auto integer = PrimitiveType::create(PrimitiveTypeType::Int);
    auto typedMember = assign({"x"}, {"Real"});
    typedMember->setType(real);
    auto resolvedMember = assign({"x", "y"});
    resolvedMember->setTargetTypes({typedMember, typedMember});
    auto typedValue = Constant::create(Token(TokenType::Number, "1", 1, 1));
    typedValue->setType(integer);

    const struct {
        const char* what;
        std::function<std::string()> actual;
        std::string expected;
    } cases[] = {
        {"fromNode of a three-segment assignment", [&] { return describe(TopologicalPath::fromNode(abc)); },
         "3 elements, 3 symbols [a@0] [b@1] [c@2]"},
        {"its elements share one node",
         [&] {
             auto p = TopologicalPath::fromNode(abc);
             return yes(p->getPath()[0].getNode() == abc && p->getPath()[2].getNode() == abc);
         },
         "true"},
        {"fromNode of a model", [&] { return describe(TopologicalPath::fromNode(car)); }, "1 elements, 0 symbols [M@0]"},
        {"fromNode of a constant", [&] { return describe(TopologicalPath::fromNode(typedValue)); },
         "0 elements, 0 symbols"},
        {"an annotation element", [&] { return describe(TopologicalPath::fromNode(annotation("doc"))); },
         "1 elements, 1 symbols [doc@1]"},
        {"fromNodes", [&] { return describe(TopologicalPath::fromNodes({car, wheel, abc})); },
         "5 elements, 4 symbols [M@0] [wheel@0] [a@0] [b@1] [c@2]"},
        {"copy with 0 is a full copy",
         [&] {
             auto p = TopologicalPath::fromNodes({car, wheel, abc});
             return yes(TopologicalPath::compare(*TopologicalPath::copy(*p, 0), *p));
         },
         "true"},
        {"copyUntil with 0 is empty",
         [&] { return describe(TopologicalPath::copyUntil(*TopologicalPath::fromNodes({car, wheel}), 0)); },
         "0 elements, 0 symbols"},
        {"copy of two elements counts its symbols",
         [&] { return describe(TopologicalPath::copy(*TopologicalPath::fromNodes({car, wheel, abc}), 2)); },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"fromAppend leaves its source alone",
         [&] {
             TopologicalPath::fromAppend(other, wheel);
             return describe(other) + "; " + flags(other);
         },
         "1 elements, 0 symbols [M@0]; edges 1, degree 4, valid 0"},
        {"fromAppend starts with fresh bookkeeping",
         [&] {
             auto p = TopologicalPath::fromAppend(other, wheel);
             return describe(p) + "; " + flags(p);
         },
         "2 elements, 1 symbols [M@0] [wheel@0]; edges 0, degree 0, valid 1"},
        {"pop undoes one append of a three-segment assignment",
         [&] {
             auto p = TopologicalPath::fromNodes({car, wheel});
             p->appendNode(abc);
             p->pop();
             return describe(p);
         },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"one pop undoes two appends of the same node",
         [&] {
             auto p = TopologicalPath::fromNode(car);
             p->appendNode(abc);
             p->appendNode(abc);
             p->pop();
             return describe(p);
         },
         "1 elements, 0 symbols [M@0]"},
        {"an edge added twice is held once, edges keep their order",
         [&] {
             auto p = TopologicalPath::fromNode(car);
             auto q = TopologicalPath::fromNode(wheel);
             auto r = TopologicalPath::fromNode(abc);
             p->addEdge(r);
             p->addEdge(q);
             p->addEdge(r);
             return std::to_string(p->getEdges().size()) + " " + p->getEdges()[0]->toString() + " " +
                    p->getEdges()[1]->toString();
         },
         "2 a.b.c wheel"},
        {"many edges added twice are held once, in the order of their first adding",
         [&] {
             auto p = TopologicalPath::fromNode(car);
             std::vector<std::shared_ptr<TopologicalPath>> targets;
             for (int k = 0; k < 40; ++k)
                 targets.push_back(TopologicalPath::fromNode(k % 2 ? wheel : abc));
             for (int round = 0; round < 2; ++round)
                 for (const auto& target : targets)
                     p->addEdge(target);
             const auto edges = p->getEdges();
             bool inOrder = edges.size() == targets.size();
             for (std::size_t k = 0; inOrder && k < edges.size(); ++k)
                 inOrder = edges[k] == targets[k];
             return std::to_string(edges.size()) + " " + yes(inOrder);
         },
         "40 true"},
        {"edges do not keep their paths alive",
         [&] {
             auto p = TopologicalPath::fromNode(car);
             std::weak_ptr<TopologicalPath> watch;
             {
                 auto q = TopologicalPath::fromNode(wheel);
                 q->addEdge(p);
                 p->addEdge(q);
                 watch = q;
             }
             return std::to_string(watch.expired()) + " " + std::to_string(p->getEdges().size());
         },
         "1 0"},
        {"updateDegree below zero",
         [&] {
             auto p = TopologicalPath::fromEmpty();
             p->updateDegree(-1);
             return std::to_string(p->getDegree());
         },
         "-1"},
        {"assignment elements with one symbol are equal",
         [&] { return yes(PathNode(assign({"x"}), "x", 0) == PathNode(assign({"x"}), "x", 0)); }, "true"},
        {"model elements of two declarations of one name differ",
         [&] { return yes(PathNode(model("M"), "", 0) == PathNode(model("M"), "", 0)); }, "false"},
        {"a model element never equals a symbol element",
         [&] { return yes(PathNode(car, "", 0) == PathNode(wheel, "wheel", 0)); }, "false"},
        {"source id without owning document", [&] { return PathNode(wheel, "wheel", 0).getSourceId(); }, "<null>"},
        {"source id with owning document", [&] { return nested->getPath()[1].getSourceId(); }, "space.korvo"},
        {"name token of the second segment",
         [&] {
             auto token = TopologicalPath::fromNode(abc)->getPath()[1].getNameToken();
             return token.lexeme + "@" + std::to_string(token.line) + ":" + std::to_string(token.column);
         },
         "b@3:7"},
        {"name token of a constant element is the absent token",
         [&] {
             auto token = PathNode(typedValue, "", 0).getNameToken();
             return std::to_string(static_cast<int>(token.type)) + "@" + std::to_string(token.line);
         },
         "33@0"},
        {"commonPrefix of one path", [&] {
             std::unordered_set<PathPtr> set{TopologicalPath::fromNodes({car, wheel})};
             return describe(TopologicalPath::commonPrefix(set));
         },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"commonPrefix of paths that differ at the root",
         [&] {
             return describe(TopologicalPath::commonPrefix(
                 std::vector<PathPtr>{TopologicalPath::fromNodes({car, wheel}),
                                      TopologicalPath::fromNodes({model("Car"), wheel})}));
         },
         "0 elements, 0 symbols"},
        {"commonPrefix of a path and its extension",
         [&] {
             return describe(TopologicalPath::commonPrefix(std::vector<PathPtr>{
                 TopologicalPath::fromNodes({car, wheel, abc}), TopologicalPath::fromNodes({car, wheel})}));
         },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"compare ignores index and outer type",
         [&] {
             // b at index 1 of one assignment against b at index 0 of another, with an outer type.
             auto p = TopologicalPath::fromNodes({car, assign({"a", "b"})});
             auto q = TopologicalPath::fromNodes({car, assign({"a"}), assign({"b"})});
             q->setOuterTypes({real, integer});
             auto r = TopologicalPath::fromNodes({car, assign({"a", "c"})});
             return yes(TopologicalPath::compare(*p, *q)) + " " + yes(TopologicalPath::compare(*p, *r));
         },
         "true false"},
        {"compareSymbols passes over model elements between symbols",
         [&] {
             auto p = TopologicalPath::fromNodes({car, wheel, abc});
             auto q = TopologicalPath::fromNodes({car, wheel, model("Wheel"), abc});
             return yes(TopologicalPath::compareSymbols(*p, *q)) + " " +
                    yes(TopologicalPath::compareSymbols(*p, *TopologicalPath::fromNodes({model("Car"), wheel, abc})));
         },
         "true false"},
        {"compareSymbols as a prefix test",
         [&] {
             auto p = TopologicalPath::fromNodes({car, wheel});
             auto q = TopologicalPath::fromNodes({car, wheel, model("Wheel"), abc});
             return yes(p->compareSymbols(*q)) + " " + yes(q->compareSymbols(*p));
         },
         "true false"},
        {"symbolAt", [&] {
             auto p = TopologicalPath::fromNodes({car, assign({"s"}), assign({"t"})});
             return p->symbolAt(1) + "|" + p->symbolAt(2);
         },
         "t|"},
        {"toString and toSymbolString with namespaces",
         [&] { return nested->toString() + " " + nested->toSymbolString(); }, "N.P.A.b.N.P.C.d N.P.A.b.d"},
        {"toSymbolString of a model alone", [&] { return TopologicalPath::fromNode(modelA)->toSymbolString(); },
         "N.P.A"},
        {"toSymbolString of a path rooted at a variable",
         [&] { return TopologicalPath::fromNodes({assign({"g"}), modelC, assign({"h"})})->toSymbolString(); },
         "g.h"},
        {"toString of an empty path", [&] { return TopologicalPath::fromEmpty()->toString(); }, ""},
        {"getRoot", [&] { return nested->getRoot() + "|" + TopologicalPath::fromEmpty()->getRoot(); }, "N.P.A|"},
        {"setOuterTypes gives each symbol element its type",
         [&] {
             auto p = TopologicalPath::fromNodes({car, wheel, modelA, assign({"e"})});
             p->setOuterTypes({real, integer});
             const auto& e = p->getPath();
             return yes(e[0].getOuterType() == nullptr && e[1].getOuterType() == real &&
                        e[2].getOuterType() == nullptr && e[3].getOuterType() == integer);
         },
         "true"},
        {"setOuterTypes with a wrong count logs and sets nothing",
         [&] {
             auto p = TopologicalPath::fromNodes({car, abc});
             auto log = captureErrorLog([&] { p->setOuterTypes({real, real}); });
             return log + yes(p->getPath()[1].getOuterType() == nullptr);
         },
         "Mismatching length in TopologicalPath::setOuterTypes (2 != 3) for Car.a.b.c\ntrue"},
        {"isDefault", [&] {
             return yes(TopologicalPath::fromNodes({car, wheel})->isDefault()) +
                    yes(TopologicalPath::fromNodes({car, abc})->isDefault()) +
                    yes(TopologicalPath::fromNodes({wheel, car})->isDefault()) +
                    yes(TopologicalPath::fromNodes({car, annotation("doc")})->isDefault());
         },
         "truefalsefalsefalse"},
        {"types of the elements",
         [&] {
             auto p = TopologicalPath::fromNodes({car, typedMember, resolvedMember, annotation("k", typedValue)});
             const auto& e = p->getPath();
             return yes(e[0].getType() == car) + yes(e[1].getType() == real) + yes(e[3].getType() == real) +
                    yes(e[4].getType() == integer) + yes(p->getType() == integer) +
                    yes(TopologicalPath::fromNode(abc)->getType() == nullptr);
         },
         "truetruetruetruetruetrue"},
        {"value of a path", [&] {
             auto valued = assign({"v"}, {}, typedValue);
             return yes(TopologicalPath::fromNodes({car, valued})->getValue() == typedValue) +
                    yes(TopologicalPath::fromNodes({valued, car})->getValue() == nullptr);
         },
         "truetrue"},
        {"detectLoop", [&] {
             return yes(TopologicalPath::fromNodes({car, wheel, car})->detectLoop()) +
                    yes(TopologicalPath::fromNodes({car, wheel, modelA})->detectLoop()) +
                    yes(TopologicalPath::fromNode(car)->detectLoop());
         },
         "truefalsefalse"},
        {"isEmpty of a declaration typed with an empty model", [&] {
             auto empty = model("Empty");
             auto declared = assign({"e"}, {"Empty"});
             declared->setType(empty);
             auto valued = assign({"f"}, {"Empty"}, typedValue);
             valued->setType(empty);
             return yes(TopologicalPath::fromNodes({car, declared})->isEmpty()) +
                    yes(TopologicalPath::fromNodes({car, valued})->isEmpty()) +
                    yes(TopologicalPath::fromNodes({car, typedMember})->isEmpty()) +
                    yes(TopologicalPath::fromEmpty()->isEmpty());
         },
         "truefalsefalsefalse"},
        {"const model elements", [&] {
             return yes(PathNode(model("K", true), "", 0).isConstModel()) + yes(PathNode(car, "", 0).isConstModel()) +
                    yes(PathNode(wheel, "wheel", 0).isConstModel());
         },
         "truefalsefalse"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.what;
}

}  // namespace
}  // namespace Korvo
