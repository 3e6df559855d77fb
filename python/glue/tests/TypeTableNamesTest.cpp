// The names by which the shared type table is searched: they must be the
// ones SWIG records, or a result comes back as a base class.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "python/glue/SwigTypeNames.h"
#include "python/glue/TypeCache.h"

using KorvoGlue::SwigTypeNames;

namespace Outer::Inner {
// The virtual destructor makes Leaf polymorphic; without it typeid of a reference would give the
// declared type, not the run-time one.
struct Leaf {
    virtual ~Leaf() = default;
};
}  // namespace Outer::Inner

TEST(SwigTypeNames, AreTheNamesSwigRecords) {
    EXPECT_EQ(SwigTypeNames::sharedPointerMangled("Korvo::Core::Object"), "_p_std__shared_ptrT_Korvo__Core__Object_t");
    EXPECT_EQ(SwigTypeNames::sharedPointerSpelled("Korvo::Core::Object"), "std::shared_ptr< Korvo::Core::Object > *");
    EXPECT_EQ(SwigTypeNames::pointerMangled(typeid(Outer::Inner::Leaf)), "_p_Outer__Inner__Leaf");
    const Outer::Inner::Leaf leaf;
    const Outer::Inner::Leaf& object = leaf;
    EXPECT_EQ(SwigTypeNames::pointerMangled(typeid(object)), "_p_Outer__Inner__Leaf") << "the run-time type";
}

TEST(SwigTypeNames, SpellingsOfAnEntryDropThePointer) {
    // An entry lists its spellings with '|' between them. Each loses its trailing stars and
    // spaces, as "char **" becomes "char", and a piece with nothing left is dropped, so "|*| "
    // yields no spelling.
    const std::vector<std::pair<std::string, std::vector<std::string>>> entries = {
        {"zanSDK::Simulation *", {"zanSDK::Simulation"}},
        {"zanSDK::Simulation *|Simulation *", {"zanSDK::Simulation", "Simulation"}},
        {"std::shared_ptr< Korvo::Core::Object > *", {"std::shared_ptr< Korvo::Core::Object >"}},
        {"char **|", {"char"}},
        {"", {}},
        {"|*| ", {}},
    };
    for (const auto& [entry, spellings] : entries) {
        EXPECT_EQ(SwigTypeNames::spellings(entry), spellings) << "'" << entry << "'";
    }
}

TEST(TypeCache, RemembersALookUpUntilTheGenerationChanges) {
    KorvoGlue::TypeCache<int, int> cache;
    int lookUps = 0;
    // The result tells which look-up made it: key * 10 plus the number of calls so far. Key 1
    // gives 11 on the first call and 13 on the third, so a remembered value cannot pass for a new
    // one.
    const auto lookUp = [&lookUps](int key) {
        ++lookUps;
        return key * 10 + lookUps;
    };
    EXPECT_EQ(cache.get(1, 1, lookUp), 11);
    EXPECT_EQ(cache.get(1, 1, lookUp), 11) << "remembered";
    EXPECT_EQ(cache.get(2, 1, lookUp), 22) << "another key is looked up";
    EXPECT_EQ(cache.get(1, 2, lookUp), 13) << "a module joined: looked up anew";
    // The fourth look-up, 2 * 10 + 4: the new generation also outdates key 2, whose remembered
    // value was 22.
    EXPECT_EQ(cache.get(2, 2, lookUp), 24);
    EXPECT_EQ(lookUps, 4);
}
