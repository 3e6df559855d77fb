#pragma once
// Answers for many models whether a model or one of its bases holds a name
// in one of its symbol tables, and how long the longest symbol its chain
// introduces is, at a cost that does not grow with the chain: each model's
// depth in its chain and pointers to its bases 1, 2, 4, ... steps up are
// found once, and each name leads to the models that hold it. Serves a pass
// during which no table and no base of the models asked changes.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Korvo {

class ModelDeclaration;

class BaseChainIndex {
public:
    // The table whose names the index looks up.
    enum class Table { NewSymbols, ExtendedSymbols };
    explicit BaseChainIndex(Table table) : table(table) {}

    // Whether the model or one of its bases holds the name
    // (ModelDeclaration::hasNewSymbol, isExtendedSymbol).
    bool holds(const ModelDeclaration& model, const std::string& name);
    // Whether the base of the model, or one of its bases, holds the name;
    // false without a model or a base.
    bool heldAbove(const ModelDeclaration* model, const std::string& name);
    // ModelDeclaration::longestSymbolInChain.
    std::size_t longestSymbol(const ModelDeclaration& model);

private:
    struct Entry {
        std::size_t depth;                       // the number of bases below the model
        std::vector<const ModelDeclaration*> up;  // up[k]: the base 2^k steps up
        std::size_t longest;
    };

    // The model's entry, made with those of its bases; null for a chain that loops.
    const Entry* entryOf(const ModelDeclaration& model);
    void add(const ModelDeclaration& model);
    // Lists the names of the models added since the last call in `holders`.
    void listNames();
    // The base `steps` steps up the chain.
    const ModelDeclaration* baseAbove(const ModelDeclaration& model, std::size_t steps) const;

    Table table;
    std::unordered_map<const ModelDeclaration*, Entry> entries;
    std::unordered_set<const ModelDeclaration*> loops;
    std::unordered_map<std::string, std::vector<const ModelDeclaration*>> holders;
    // The models added whose names `holders` does not list yet: names are
    // listed when holds() first needs them, so that an index asked only for
    // longestSymbol (bundle models hold hundreds of names) lists none.
    std::vector<const ModelDeclaration*> unlisted;
};

}  // namespace Korvo
