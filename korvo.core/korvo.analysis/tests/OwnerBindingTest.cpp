// The owner-binding pass: the owning document, model and enclosing
// declaration it gives each kind of node.

#include <functional>

#include <gmock/gmock.h>

#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

// Runs two documents of model text through the owner binding stage and compares the owners that
// nodes report with a table. The helper below puts a node's three owners into one line, with "-"
// for an owner that is not set and "missing" for a null node, so a failed lookup shows up as a
// plain mismatch. Nodes whose owners are not asked for as a trio are queried directly in their
// rows.
template <typename NodeT>
std::string ownersOf(const std::shared_ptr<NodeT>& node) {
    if (!node)
        return "missing";
    auto document = node->getOwningDocument();
    auto model = node->getOwningModel();
    auto declaration = node->getOwningDeclaration();
    return "doc=" + (document ? document->getSourceId() : "-") + " model=" + (model ? model->getName() : "-") +
           " decl=" + (declaration ? declaration->targetSegmentsAsString() : "-");
}

TEST(OwnerBindingTest, GivesEachNodeItsOwners) {
    auto run = runUpTo({{"car.korvo",
                         "Car:\n"
                         "    .doc: \"car\"\n"
                         "    a is A:\n"
                         "        .tag: 1\n"
                         "        b is B:\n"
                         "            c: 1\n"
                         "    fn go() -> Real\n"
                         "x is Real: 2\n"
                         "operator +(a: Real, b: Real) -> Real\n"
                         "import \"file.korvo\"\n"},
                        {"bike.korvo", "Bike:\n    d: 1\n"}},
                       Stage::OwnerBinding);
    // The order follows the text: 0 is Car, 1 the variable x, 2 the operator and 3 the import, so
    // new top-level lines belong at the end.
    const auto& members = run.documents[0]->getMembers();
    auto car = modelNamed(run.documents[0], "Car");
    auto bike = modelNamed(run.documents[1], "Bike");
    ASSERT_TRUE(car && bike);
    auto a = memberNamed(car, "a");
    auto b = memberNamed(car, "b");
    // The method is taken as the last member of Car, so it has to stay last in the text above.
    auto method = car->getMembers().back()->asMethodDeclaration();
    auto top = members[1]->asVarAssignment();
    auto overload = members[2]->asOperatorOverload();
    auto import = members[3]->asImport();
    // The rows dereference these pointers without a check, so the test stops here if a lookup
    // fails.
    ASSERT_TRUE(a && b && method && top && overload && import);

    // The enclosing declaration is the nearest one: c lies in b, which lies in a, and c names b.
    // An annotation names the declaration it is written on, so .tag gives a although a itself has
    // no enclosing declaration.
    const struct {
        const char* what;
        std::function<std::string()> actual;
        std::string expected;
    } rows[] = {
        {"top-level model", [&] { return car->getOwningDocument()->getSourceId(); }, "car.korvo"},
        {"direct member", [&] { return ownersOf(a); }, "doc=car.korvo model=Car decl=-"},
        {"member of a block", [&] { return ownersOf(b); }, "doc=car.korvo model=Car decl=a"},
        {"member two blocks deep", [&] { return ownersOf(memberNamed(car, "c")); }, "doc=car.korvo model=Car decl=b"},
        {"annotation of a member", [&] { return ownersOf(a->getAnnotations().front()); },
         "doc=car.korvo model=Car decl=a"},
        {"annotation of a model", [&] { return ownersOf(car->getAnnotations().front()); },
         "doc=car.korvo model=Car decl=-"},
        {"method", [&] { return method->getOwningModel()->getName(); }, "Car"},
        {"top-level variable", [&] { return ownersOf(top); }, "doc=car.korvo model=- decl=-"},
        {"operator overload", [&] { return overload->getOwningDocument()->getSourceId(); }, "car.korvo"},
        {"import", [&] { return std::string(import->getOwningDocument() ? "bound" : "unbound"); }, "unbound"},
        {"a second document", [&] { return ownersOf(memberNamed(bike, "d")); }, "doc=bike.korvo model=Bike decl=-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.actual(), row.expected) << row.what;
    EXPECT_TRUE(run.analysisErrors().empty());
}

}  // namespace
}  // namespace Korvo::Testing
