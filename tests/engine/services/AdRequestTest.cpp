// Advert requests as the game builds them: extras in order, a later value of a key replacing the
// earlier one where it stood.

#include <gtest/gtest.h>

#include "engine/services/AdNetwork.h"

namespace {

using engine::AdRequest;

TEST(AdRequest, ExtrasKeepTheirOrderAndALaterValueReplacesInPlace) {
    const AdRequest request =
        AdRequest::Builder().addExtra("a", "1").addExtra("npa", "0").addExtra("npa", "1").build();
    ASSERT_EQ(request.extras().size(), 2u);
    EXPECT_EQ(request.extras()[0].first, "a");
    EXPECT_EQ(request.extras()[1].first, "npa");
    EXPECT_EQ(request.extra("npa"), "1");
    EXPECT_EQ(request.extra("missing"), "");
    EXPECT_TRUE(request.nonPersonalised());
    EXPECT_FALSE(AdRequest::Builder().addExtra("npa", "0").build().nonPersonalised());
    EXPECT_FALSE(AdRequest().nonPersonalised());
}

}  // namespace
