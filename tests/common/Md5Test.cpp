/*
 * Checks md5Hex against known digests, and constantTimeEquals on equal, differing, shorter and
 * empty strings.
 */
#include "common/Md5.h"

#include <gtest/gtest.h>

namespace volandra {
namespace {

TEST(Md5, MatchesKnownDigestsInLowercaseHex) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // A digest beginning with a byte below 16 keeps its leading zero.
    EXPECT_EQ(md5Hex("jk8ssl"), "0000000018e6137ac2caab16074784a6");
}

// The unequal pairs differ only at the very end, in the last character or by its absence, so a
// comparison that stops short would be caught.
TEST(Md5, ConstantTimeEqualsComparesWholeStrings) {
    EXPECT_TRUE(constantTimeEquals("0123abcd", "0123abcd"));
    EXPECT_FALSE(constantTimeEquals("0123abcd", "0123abce"));
    EXPECT_FALSE(constantTimeEquals("0123abcd", "0123abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
}

}  // namespace
}  // namespace volandra
