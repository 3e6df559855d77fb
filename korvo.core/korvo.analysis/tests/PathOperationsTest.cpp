// Topological paths: construction, mutation, the this-path, the elements,
// the comparisons, the texts and the queries, each a table of rows named
// after the behaviour they pin.

#include <algorithm>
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

using Path = TopologicalPath;
using PathPtr = std::shared_ptr<TopologicalPath>;

// Exercises topological paths on nodes built in code, without parsing or analysis. Small factories
// make tokens, models, assignments and annotations at fixed positions, and further helpers turn a
// path into text, so that most tests are tables pairing a behaviour with a function and its
// expected result. A path is a row of elements: a model gives one element without a symbol, an
// assignment one symbol element for each segment. The tests build paths from nodes, copy, extend,
// shorten and rebase them, and then compare elements, edges, types and texts.
Token id(const std::string& lexeme, size_t line = 1, size_t column = 1) {
    return Token(TokenType::Identifier, lexeme, line, column);
}

// Makes a model without base or members. Two calls with the same name give two different
// declarations, which several tests rely on, since model elements are compared by declaration.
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
    auto path = Path::fromEmpty();
    // The running number keeps the names apart: "MsMs" becomes M0, s1, M2, s3. Two elements of one
    // shape thus cannot be equal by accident.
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
    // Getting the same object back counts as a failure, because callers must be able to change the
    // result without changing the source.
    auto result = path->calculateThisPath();
    if (result.get() == path.get() || result->getPath().size() > path->getPath().size())
        return -1;
    // copyUntil is used because it takes 0 as an empty path, which is what a lone variable gives;
    // copy would take 0 as the whole path.
    auto prefix = Path::copyUntil(*path, result->getPath().size());
    // The nodes are compared by identity, as the path comparison below passes over details such as
    // the index.
    for (size_t i = 0; i < result->getPath().size(); ++i)
        if (result->getPath()[i].getNode() != path->getPath()[i].getNode())
            return -1;
    // The symbol count is compared as well, since it is kept beside the elements and could
    // disagree with them.
    return Path::compare(*prefix, *result) && result->getSymbolCount() == prefix->getSymbolCount()
               ? static_cast<int>(result->getPath().size())
               : -1;
}

// Writes a model as M whatever its name, and a symbol with its index, so a path of Car and wheel
// reads "2 elements, 1 symbols [M@0] [wheel@0]".
std::string describe(const PathPtr& path) {
    std::ostringstream out;
    out << path->getPath().size() << " elements, " << path->getSymbolCount() << " symbols";
    for (const auto& element : path->getPath())
        out << " [" << (element.isModel() ? "M" : element.getSymbol()) << "@" << element.getIndex() << "]";
    return out.str();
}

// The bookkeeping the dependency ordering keeps on a path.
std::string flags(const PathPtr& path) {
    std::ostringstream out;
    out << "edges " << path->getEdges().size() << ", degree " << path->getDegree() << ", valid "
        << path->isValid();
    return out.str();
}

std::string where(const Token& token) {
    return token.lexeme + "@" + std::to_string(token.line) + ":" + std::to_string(token.column);
}

bool isAbsent(const Token& token) {
    return token.type == TokenType::Absent && token.line == 0;
}

// The path of the nodes after appending more and popping once.
PathPtr appendedThenPopped(const std::vector<NodePtr>& nodes, const std::vector<NodePtr>& appended) {
    // Takes the starting nodes and the appended ones apart, so a row shows which elements a single
    // pop has to take away again.
    auto path = Path::fromNodes(nodes);
    for (const auto& node : appended)
        path->appendNode(node);
    path->pop();
    return path;
}

// Collects what the action logs through the default logger by adding a sink for its duration. The
// sink is taken off again from the back of the list, so the action must leave the list of sinks as
// it found it.
std::string captureErrorLog(const std::function<void()>& action) {
    std::ostringstream stream;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
    // The pattern keeps the bare message, without time or level, so that the text can be compared
    // exactly; the line end is still added.
    sink->set_pattern("%v");
    auto logger = spdlog::default_logger();
    logger->sinks().push_back(sink);
    action();
    logger->sinks().pop_back();
    return stream.str();
}

// One row of a table: the behaviour, what the code gives, what it should give.
template <typename T>
struct Case {
    const char* behaviour;
    // Held as a function, so the value is computed inside the loop of expectEach and not while the
    // table is being built.
    std::function<T()> actual;
    T expected;
};

// Uses an expectation that does not stop the test, so one failing row still lets the rows after it
// run, and the behaviour names the row.
template <typename T>
void expectEach(const std::vector<Case<T>>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.behaviour;
}

// The nodes the tables share: a model Car, its member wheel of type Wheel,
// an assignment a.b.c, the path A.b.C.d of the namespace N.P, and members
// and a constant whose types are set.
class TopologicalPathTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the nodes exist and only need
    // their links. Owners and types are set by hand because no analysis pass runs here.
    TopologicalPathTest() {
        // Two appends build the namespace N.P, which the text tests expect in front of the models
        // of this document.
        space->appendToNamespace("N");
        space->appendToNamespace("P");
        modelA->setOwningDocument(space);
        modelC->setOwningDocument(space);
        b->setOwningDocument(space);
        // Four elements, A, b, C and d, of which b and d are symbols. The last node is given no
        // document.
        nested = Path::fromNodes({modelA, b, modelC, assign({"d"})});
        typedMember->setType(real);
        // One target for each of the two segments x and y, so either element can find a type
        // through its target.
        resolvedMember->setTargetTypes({typedMember, typedMember});
        typedValue->setType(integer);
    }

    // The three-segment assignment, used wherever one node has to give several elements.
    VarAssignPtr abc = assign({"a", "b", "c"});
    ModelDeclPtr car = model("Car");
    VarAssignPtr wheel = assign({"wheel"}, {"Wheel"});

    DocPtr space = Document::create("space.korvo", {});
    ModelDeclPtr modelA = model("A");
    ModelDeclPtr modelC = model("C");
    VarAssignPtr b = assign({"b"});
    PathPtr nested;

    std::shared_ptr<PrimitiveType> real = PrimitiveType::create(PrimitiveTypeType::Real);
    std::shared_ptr<PrimitiveType> integer = PrimitiveType::create(PrimitiveTypeType::Int);
    // Has the type name in its tokens, but its resolved type comes from the constructor.
    VarAssignPtr typedMember = assign({"x"}, {"Real"});
    VarAssignPtr resolvedMember = assign({"x", "y"});
    std::shared_ptr<Constant> typedValue = Constant::create(Token(TokenType::Number, "1", 1, 1));
};

TEST_F(TopologicalPathTest, TheThisPathKeepsTheElementsUpToTheOwnerOfTheLastSymbol) {
    // Shapes are read from the left. In "MsMMs" the last symbol lies under two models, and passing
    // over both leads to s1, so M0 and s1 stay. In "sMs" the symbol above the model is a top-level
    // variable, which does not own the member, so the model is kept with it. In "MssMs" the nearer
    // of two members owns, which keeps three.
    const struct {
        const char* behaviour;
        const char* shape;
        int keeps;  // leading elements kept; 0 is the empty path
    } rows[] = {
        {"a lone top-level variable has no owner", "v", 0},
        {"a lone annotation is its own owner", "a", 1},
        {"a lone model is its own owner", "M", 1},
        {"a member's owner is its model", "Ms", 1},
        {"a two-segment member's owner is its model", "MS", 1},
        {"a member of a model within a member is owned by that member", "MsMs", 2},
        {"of two members above a model the nearer owns", "MssMs", 3},
        {"a member under two models is owned by the member above both", "MsMMs", 2},
        {"a model below a member, with no member after it, gives the root", "MsM", 1},
        {"a member of a nested model is owned by the nested model", "MMs", 2},
        {"a member of a model under a top-level variable is owned by that model", "sMs", 2},
        {"a path of models alone is its own owner", "MM", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.behaviour) + " (" + row.shape + ")");
        auto path = shape(row.shape);
        // Taken before the calls, to show below that neither computing the this-path nor appending
        // to it alters the source, even where the this-path keeps the whole of it.
        const auto before = describe(path);
        EXPECT_EQ(thisPrefix(path), row.keeps);
        path->calculateThisPath()->appendNode(model("Extra"));
        EXPECT_EQ(describe(path), before) << "the this-path is a new path";
    }
}

TEST_F(TopologicalPathTest, APathHasTheElementsOfItsNodes) {
    // Elements and symbols are counted apart: car, wheel and a.b.c give 1 + 1 + 3 = 5 elements but
    // 4 symbols, as the model has none. The index is the position of a segment within its own
    // node, so it starts again at 0 for each assignment; an annotation has index 1 although it is
    // a single element.
    const std::vector<Case<std::string>> cases = {
        {"a three-segment assignment gives one element a segment", [&] { return describe(Path::fromNode(abc)); },
         "3 elements, 3 symbols [a@0] [b@1] [c@2]"},
        {"a model gives a model element", [&] { return describe(Path::fromNode(car)); }, "1 elements, 0 symbols [M@0]"},
        {"a constant gives no element", [&] { return describe(Path::fromNode(typedValue)); }, "0 elements, 0 symbols"},
        {"an annotation gives one symbol element", [&] { return describe(Path::fromNode(annotation("doc"))); },
         "1 elements, 1 symbols [doc@1]"},
        {"several nodes give their elements in turn", [&] { return describe(Path::fromNodes({car, wheel, abc})); },
         "5 elements, 4 symbols [M@0] [wheel@0] [a@0] [b@1] [c@2]"},
    };
    expectEach(cases);
    const auto elements = Path::fromNode(abc)->getPath();
    EXPECT_TRUE(elements[0].getNode() == abc && elements[2].getNode() == abc) << "the elements of a node share it";
}

TEST_F(TopologicalPathTest, CopiesAndAppendsMakeNewPaths) {
    auto source = Path::fromNode(car);
    // The degree, the validity and the edge are moved away from their defaults, so that a path
    // made by fromAppend shows whether it took them over.
    source->updateDegree(4);
    source->setValid(false);
    // Kept in a local for the whole test, because an edge does not keep its path alive and a row
    // below expects the source to have one edge.
    auto dependent = Path::fromEmpty();
    source->addEdge(dependent);
    const auto appended = Path::fromAppend(source, wheel);
    const auto two = Path::fromNodes({car, wheel});
    const auto three = Path::fromNodes({car, wheel, abc});

    // A pop works by node and not by element: it takes off all trailing elements of the last node.
    // After a.b.c is appended twice, the six elements belong to the same node and go in one step,
    // leaving only the model.
    const std::vector<Case<std::string>> cases = {
        {"copyUntil with 0 is empty", [&] { return describe(Path::copyUntil(*two, 0)); }, "0 elements, 0 symbols"},
        {"a copy of two elements counts their symbols", [&] { return describe(Path::copy(*three, 2)); },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"fromAppend leaves its source alone", [&] { return describe(source) + "; " + flags(source); },
         "1 elements, 0 symbols [M@0]; edges 1, degree 4, valid 0"},
        {"fromAppend starts with fresh bookkeeping", [&] { return describe(appended) + "; " + flags(appended); },
         "2 elements, 1 symbols [M@0] [wheel@0]; edges 0, degree 0, valid 1"},
        {"pop undoes one append of a three-segment assignment",
         [&] { return describe(appendedThenPopped({car, wheel}, {abc})); }, "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"one pop undoes two appends of the same node",
         [&] { return describe(appendedThenPopped({car}, {abc, abc})); }, "1 elements, 0 symbols [M@0]"},
    };
    expectEach(cases);
    // The two copying functions differ at 0: copyUntil gives an empty path, copy gives the whole.
    EXPECT_TRUE(Path::compare(*Path::copy(*three, 0), *three)) << "copy with 0 is a full copy";
}

// Copies one rebasing makes share a link exactly where their sources do:
// an outer type set on a shared element is seen by every path through it.
// The sources branch, end inside one another, repeat a path, and reach
// links held by one owner only by way of another path.
TEST_F(TopologicalPathTest, RebasedCopiesShareTheLinksTheirSourcesShare) {
    // The base has two elements, M and s. On top of it x has length 3, y and z branch from x with
    // length 4, and w extends y to 5, while q adds two elements at once and r one more.
    const auto base = shape("Ms");
    const auto x = Path::fromAppend(base, assign({"x"}));
    const auto y = Path::fromAppend(x, assign({"y"}));
    const auto z = Path::fromAppend(x, assign({"z"}));
    const auto w = Path::fromAppend(y, assign({"w"}));
    const auto q = Path::fromAppend(base, assign({"q", "qb"}));
    const auto r = Path::fromAppend(q, assign({"r"}));
    // Three elements end between q and qb, in the middle of a node, so rebasing also has to handle
    // a path that stops inside an assignment.
    const auto withinQ = Path::copyUntil(*r, 3);
    // The same elements as w in another path object, for the case of a repeated path.
    const auto sameTailAsW = Path::copy(*w, 0);
    // In the order rebased: a later source often ends inside an earlier one.
    const std::vector<PathPtr> sources = {w, y, z, x, r, withinQ, z, sameTailAsW, base};
    // Four elements, since S gives two. With a base of two, the rebased paths grow by two: w goes
    // from 5 to 7.
    const auto prefix = shape("MSs");

    // One object rebases all the sources, because the sharing tested here is among the copies made
    // by the same rebasing. It is given the new prefix and the number of leading elements to
    // replace.
    TopologicalPath::Rebasing rebase(*prefix, base->length());
    std::vector<PathPtr> copies;
    for (const auto& source : sources)
        copies.push_back(rebase(*source));

    const std::size_t from = base->length();
    const std::size_t to = prefix->length();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto& source = *sources[i];
        const auto& copy = *copies[i];
        // Stops the test on a wrong length, since the loops below index the copy by positions
        // worked out from the source.
        ASSERT_EQ(copy.length(), source.length() - from + to) << i;
        EXPECT_TRUE(copy.startsWith(*prefix)) << i;
        // Element k of the source has to turn up at k - 2 + 4 in the copy; k starts at from, so
        // the unsigned subtraction cannot wrap.
        for (std::size_t k = from; k < source.length(); ++k)
            EXPECT_EQ(copy.at(k - from + to), source.at(k)) << i << " at " << k;
        // Each pair, a path with itself included, is compared at each length above the base, and
        // the copies must agree exactly when the sources do. For y and z the answer is yes at
        // length 3, where both run through x, and no at length 4. The base itself has no such
        // length, so the inner loop does nothing for it.
        for (std::size_t j = 0; j < sources.size(); ++j) {
            const std::size_t shorter = std::min(source.length(), sources[j]->length());
            for (std::size_t n = from + 1; n <= shorter; ++n)
                EXPECT_EQ(copy.startsWith(*Path::copyUntil(*copies[j], n - from + to)),
                          source.startsWith(*Path::copyUntil(*sources[j], n)))
                    << i << " and " << j << " up to " << n;
        }
    }
}

TEST_F(TopologicalPathTest, AnEdgeAddedTwiceIsHeldOnceAndEdgesKeepTheirOrder) {
    auto path = Path::fromNode(car);
    auto toWheel = Path::fromNode(wheel);
    auto toAbc = Path::fromNode(abc);
    path->addEdge(toAbc);
    path->addEdge(toWheel);
    path->addEdge(toAbc);
    const auto edges = path->getEdges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0]->toString(), "a.b.c");
    EXPECT_EQ(edges[1]->toString(), "wheel");
}

// Past the number of edges found by a scan, repeats are found by an index.
TEST_F(TopologicalPathTest, ManyEdgesAddedTwiceAreHeldOnceInTheOrderOfTheirFirstAdding) {
    // The 40 targets are separate paths over only two nodes, so many have equal contents. All 40
    // must be kept, which shows that a repeat means the same path object and not an equal one. The
    // second round adds the same objects again and must change nothing.
    auto path = Path::fromNode(car);
    std::vector<PathPtr> targets;
    for (int k = 0; k < 40; ++k)
        targets.push_back(Path::fromNode(k % 2 ? wheel : abc));
    for (int round = 0; round < 2; ++round)
        for (const auto& target : targets)
            path->addEdge(target);
    EXPECT_EQ(path->getEdges(), targets);
}

TEST_F(TopologicalPathTest, EdgesDoNotKeepTheirPathsAlive) {
    auto path = Path::fromNode(car);
    std::weak_ptr<TopologicalPath> watch;
    {
        // The local variable is the only lasting owner of this path. The edges run both ways, so
        // if they owned their paths, the one from path would keep other alive past the block.
        auto other = Path::fromNode(wheel);
        other->addEdge(path);
        path->addEdge(other);
        watch = other;
    }
    EXPECT_TRUE(watch.expired());
    // An edge whose path is gone is left out of the result, so callers do not get a null entry for
    // it.
    EXPECT_EQ(path->getEdges().size(), 0u);
}

TEST_F(TopologicalPathTest, TheDegreeMayGoBelowZero) {
    auto path = Path::fromEmpty();
    // Starts from a degree of 0, so one subtraction already gives -1; the value is not held at
    // zero.
    path->updateDegree(-1);
    EXPECT_EQ(path->getDegree(), -1);
}

TEST_F(TopologicalPathTest, ElementsCompareByDeclarationOrSymbolAndNameTheirSource) {
    // The constant does have a token of its own, "1" at 1:1, but it does not serve as a name.
    const auto constantToken = PathNode(typedValue, "", 0).getNameToken();
    const auto secondSegment = Path::fromNode(abc)->getPath()[1];
    // Symbol elements are equal when their symbols are, even from two different assignments,
    // whereas model elements are equal only for the same declaration; two models both called M
    // differ.
    const std::vector<Case<bool>> equal = {
        {"assignment elements with one symbol are equal",
         [&] { return PathNode(assign({"x"}), "x", 0) == PathNode(assign({"x"}), "x", 0); }, true},
        {"model elements of two declarations of one name differ",
         [&] { return PathNode(model("M"), "", 0) == PathNode(model("M"), "", 0); }, false},
        {"a model element never equals a symbol element",
         [&] { return PathNode(car, "", 0) == PathNode(wheel, "wheel", 0); }, false},
        {"a const model's element is a const model", [&] { return PathNode(model("K", true), "", 0).isConstModel(); },
         true},
        {"a plain model's element is no const model", [&] { return PathNode(car, "", 0).isConstModel(); }, false},
        {"a member's element is no const model", [&] { return PathNode(wheel, "wheel", 0).isConstModel(); }, false},
        {"a constant's element is named by the absent token", [&] { return isAbsent(constantToken); }, true},
    };
    expectEach(equal);
    // The wheel is not bound to a document and so gives the placeholder text, while the b of the
    // nested path was given one in the fixture. The position 3:7 follows from the columns set by
    // assign, 5 + 2 * 1.
    const std::vector<Case<std::string>> named = {
        {"an element of no document has no source id", [&] { return PathNode(wheel, "wheel", 0).getSourceId(); },
         "<null>"},
        {"an element has its document's source id", [&] { return nested->getPath()[1].getSourceId(); }, "space.korvo"},
        {"a second segment is named by its own token", [&] { return where(secondSegment.getNameToken()); }, "b@3:7"},
    };
    expectEach(named);
}

TEST_F(TopologicalPathTest, TheCommonPrefixIsTheLongestRunOfLeadingElementsAllShare) {
    const auto carWheel = Path::fromNodes({car, wheel});
    // The root has the name Car but is another declaration, so the shared run already ends before
    // the first element although wheel is the same node in both.
    const auto otherCarWheel = Path::fromNodes({model("Car"), wheel});
    const auto carWheelAbc = Path::fromNodes({car, wheel, abc});
    // Covers the overload that takes a set; the rows with two paths use a vector.
    std::unordered_set<PathPtr> one{Path::fromNodes({car, wheel})};

    const std::vector<Case<std::string>> cases = {
        {"the common prefix of one path is that path", [&] { return describe(Path::commonPrefix(one)); },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
        {"paths that differ at the root share nothing",
         [&] { return describe(Path::commonPrefix(std::vector<PathPtr>{carWheel, otherCarWheel})); },
         "0 elements, 0 symbols"},
        {"a path and its extension share the path",
         [&] { return describe(Path::commonPrefix(std::vector<PathPtr>{carWheelAbc, carWheel})); },
         "2 elements, 1 symbols [M@0] [wheel@0]"},
    };
    expectEach(cases);
}

TEST_F(TopologicalPathTest, ComparisonsLookAtTheSymbols) {
    // b at index 1 of one assignment against b at index 0 of another, with an outer type.
    const auto ab = Path::fromNodes({car, assign({"a", "b"})});
    // Built to have the same symbols as ab from other nodes: b has index 0 here and 1 there, and
    // only this path gets outer types, one for each of its two symbols.
    const auto aThenB = Path::fromNodes({car, assign({"a"}), assign({"b"})});
    aThenB->setOuterTypes({real, integer});
    const auto ac = Path::fromNodes({car, assign({"a", "c"})});
    const auto shorter = Path::fromNodes({car, wheel});
    const auto longer = Path::fromNodes({car, wheel, abc});
    // The same symbols as longer, with a model put between wheel and a.b.c.
    const auto throughModel = Path::fromNodes({car, wheel, model("Wheel"), abc});
    const auto otherRoot = Path::fromNodes({model("Car"), wheel, abc});

    // Between symbols, models are passed over, but the root still counts: the path starting at
    // another Car differs although its symbols are the same. As a member function, compareSymbols
    // asks whether the symbols of this path begin those of the argument, so swapping the two paths
    // changes the answer.
    const std::vector<Case<bool>> cases = {
        {"compare passes over index and outer type", [&] { return Path::compare(*ab, *aThenB); }, true},
        {"compare tells another last symbol", [&] { return Path::compare(*ab, *ac); }, false},
        {"compareSymbols passes over model elements between symbols",
         [&] { return Path::compareSymbols(*longer, *throughModel); }, true},
        {"compareSymbols tells another root model", [&] { return Path::compareSymbols(*longer, *otherRoot); }, false},
        {"a path's symbols prefix a longer path's", [&] { return shorter->compareSymbols(*throughModel); }, true},
        {"a longer path's symbols are no prefix of a shorter's", [&] { return throughModel->compareSymbols(*shorter); },
         false},
    };
    expectEach(cases);
}

TEST_F(TopologicalPathTest, TextsNameTheSymbolsWithTheirNamespaces) {
    const auto st = Path::fromNodes({car, assign({"s"}), assign({"t"})});
    // symbolAt counts from 0 and skips models, so in Car.s.t the index 1 is t. toString writes the
    // namespace before each model, hence N.P twice in the nested path, whereas toSymbolString
    // keeps it only at the root and leaves out the inner model C.
    const std::vector<Case<std::string>> cases = {
        {"symbolAt names the n-th symbol", [&] { return st->symbolAt(1); }, "t"},
        {"symbolAt past the last symbol is empty", [&] { return st->symbolAt(2); }, ""},
        {"toString names every element with its namespace", [&] { return nested->toString(); }, "N.P.A.b.N.P.C.d"},
        {"toSymbolString names the root and the symbols", [&] { return nested->toSymbolString(); }, "N.P.A.b.d"},
        {"toSymbolString of a model alone", [&] { return Path::fromNode(modelA)->toSymbolString(); }, "N.P.A"},
        {"toSymbolString of a path rooted at a variable",
         [&] { return Path::fromNodes({assign({"g"}), modelC, assign({"h"})})->toSymbolString(); }, "g.h"},
        {"toString of an empty path is empty", [&] { return Path::fromEmpty()->toString(); }, ""},
        {"the root is the first element with its namespace", [&] { return nested->getRoot(); }, "N.P.A"},
        {"an empty path has no root", [&] { return Path::fromEmpty()->getRoot(); }, ""},
    };
    expectEach(cases);
}

TEST_F(TopologicalPathTest, OuterTypesGoToTheSymbolElementsInTurn) {
    // Elements 1 and 3 are the symbols and 0 and 2 the models, so the second type has to skip A
    // and land on e.
    const auto typed = Path::fromNodes({car, wheel, modelA, assign({"e"})});
    typed->setOuterTypes({real, integer});
    const auto e = typed->getPath();
    // Three symbols are given two types. The mismatch must leave the path without outer types
    // instead of filling the first two, and the call is wrapped so that its message can be
    // compared below.
    const auto mismatched = Path::fromNodes({car, abc});
    const auto log = captureErrorLog([&] { mismatched->setOuterTypes({real, real}); });

    const std::vector<Case<bool>> cases = {
        {"model elements get no outer type", [&] { return !e[0].getOuterType() && !e[2].getOuterType(); }, true},
        {"the symbol elements get the types in turn",
         [&] { return e[1].getOuterType() == real && e[3].getOuterType() == integer; }, true},
        {"a wrong count of types sets none", [&] { return mismatched->getPath()[1].getOuterType() == nullptr; }, true},
    };
    expectEach(cases);
    EXPECT_EQ(log, "Mismatching length in TopologicalPath::setOuterTypes (2 != 3) for Car.a.b.c\n")
        << "a wrong count of types is logged";
}

TEST_F(TopologicalPathTest, QueriesReadTheLastElement) {
    // Five elements come out of four nodes, because resolvedMember has two segments: 0 is car, 1
    // the typed x, 2 and 3 the x and y of the resolved member, and 4 the annotation.
    const auto typedPath = Path::fromNodes({car, typedMember, resolvedMember, annotation("k", typedValue)});
    const auto e = typedPath->getPath();
    const auto valued = assign({"v"}, {}, typedValue);
    const auto empty = model("Empty");
    const auto declaredEmpty = assign({"e"}, {"Empty"});
    // The tokens only name the type; without this call the declaration would have no type to judge
    // as empty.
    declaredEmpty->setType(empty);
    // The same declaration with a value, to show that a value alone makes it not empty.
    const auto valuedEmpty = assign({"f"}, {"Empty"}, typedValue);
    valuedEmpty->setType(empty);
    const auto endsInDeclaration = Path::fromNodes({car, wheel});
    const auto endsInAssignment = Path::fromNodes({car, abc});
    const auto endsInModel = Path::fromNodes({wheel, car});
    const auto endsInAnnotation = Path::fromNodes({car, annotation("doc")});
    const auto endsInValue = Path::fromNodes({car, valued});
    // The value stands on the first element and a model ends the path, so a query that searched
    // backwards for a value would be found out.
    const auto valueThenModel = Path::fromNodes({valued, car});

    // A loop is judged from the last element: car, wheel, car ends at a node already on the path.
    // An empty path and a path whose declaration is of an empty model are different things, and
    // isEmpty is true only for the second of them.
    const std::vector<Case<bool>> cases = {
        {"a path ending in a typed declaration is a default", [&] { return endsInDeclaration->isDefault(); }, true},
        {"a path ending in an untyped assignment is no default", [&] { return endsInAssignment->isDefault(); }, false},
        {"a path ending in a model is no default", [&] { return endsInModel->isDefault(); }, false},
        {"a path ending in an annotation is no default", [&] { return endsInAnnotation->isDefault(); }, false},
        {"a model element's type is the model", [&] { return e[0].getType() == car; }, true},
        {"a typed member's element has its type", [&] { return e[1].getType() == real; }, true},
        {"a resolved segment's element has its target's type", [&] { return e[3].getType() == real; }, true},
        {"an annotation's element has its value's type", [&] { return e[4].getType() == integer; }, true},
        {"a path's type is its last element's", [&] { return typedPath->getType() == integer; }, true},
        {"an untyped assignment's path has no type", [&] { return Path::fromNode(abc)->getType() == nullptr; }, true},
        {"a path's value is its last element's", [&] { return endsInValue->getValue() == typedValue; }, true},
        {"a path ending in a model has no value", [&] { return valueThenModel->getValue() == nullptr; }, true},
        {"a path back to a node on it is a loop", [&] { return Path::fromNodes({car, wheel, car})->detectLoop(); },
         true},
        {"a path through other nodes is no loop", [&] { return Path::fromNodes({car, wheel, modelA})->detectLoop(); },
         false},
        {"a path of one element is no loop", [&] { return Path::fromNode(car)->detectLoop(); }, false},
        {"a declaration typed with an empty model is empty",
         [&] { return Path::fromNodes({car, declaredEmpty})->isEmpty(); }, true},
        {"a declaration of an empty model with a value is not empty",
         [&] { return Path::fromNodes({car, valuedEmpty})->isEmpty(); }, false},
        {"a member of a primitive type is not empty", [&] { return Path::fromNodes({car, typedMember})->isEmpty(); },
         false},
        {"an empty path is not empty", [&] { return Path::fromEmpty()->isEmpty(); }, false},
    };
    expectEach(cases);
}

}  // namespace
}  // namespace Korvo
