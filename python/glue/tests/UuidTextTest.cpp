/*
 * Checks that UuidText::parse takes the hyphenated text form in either case as the same value, and
 * refuses other text with a Refusal that quotes it.
 */
#include "python/glue/UuidText.h"

#include <gtest/gtest.h>

#include "python/glue/Refusal.h"

namespace {

using KorvoGlue::Refusal;
using KorvoGlue::UuidText;

TEST(UuidText, TheTextFormInEitherCaseIsTheUuidItNames) {
    const std::string text = "0123abcd-4567-89ef-0123-456789abcdef";
    EXPECT_EQ(UuidText::parse(text).str(), text);
    EXPECT_EQ(UuidText::parse("0123ABCD-4567-89EF-0123-456789ABCDEF"), UuidText::parse(text));
    EXPECT_TRUE(UuidText::parse("00000000-0000-0000-0000-000000000000").isNil());
}

TEST(UuidText, AnyOtherTextIsRefusedByName) {
    // In turn: no text, too short, a last digit that is not hexadecimal, one digit too many, the
    // first hyphen moved to the end so that the length is still 36, and a leading space.
    for (const std::string text : {"", "0123abcd", "0123abcd-4567-89ef-0123-456789abcdeg",
                                   "0123abcd-4567-89ef-0123-456789abcdef0", "0123abcd4567-89ef-0123-456789abcdef-",
                                   " 0123abcd-4567-89ef-0123-456789abcdef"}) {
        try {
            UuidText::parse(text);
            ADD_FAILURE() << "'" << text << "' was taken";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.kind, Refusal::Kind::Value);
            EXPECT_EQ(std::string(refusal.what()),
                      "Uuid: '" + text + "' is not a UUID of 8-4-4-4-12 hexadecimal digits");
        }
    }
}

}  // namespace
