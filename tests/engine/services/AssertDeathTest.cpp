// An HTTP handle's wrong call where the checks for programmer errors are on (the sanitizer
// build): reading the response before the request is done, or of a handle that has no request,
// stops the program.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Assert.h"
#include "engine/services/HttpClient.h"

#if VOLANDRA_ASSERTS

namespace {

TEST(AssertDeath, AnHttpResponseReadBeforeTheRequestIsDone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* message = "assertion failed: done\\(\\): an HTTP response read before";
    engine::HttpRequest empty;
    EXPECT_DEATH(empty.response(), message);

    auto transfer = std::make_shared<engine::HttpTransfer>();
    engine::HttpRequest request(transfer, nullptr);
    EXPECT_DEATH(request.response(), message);
    transfer->finish({.ok = true, .status = 200, .body = "hola", .error = ""});
    EXPECT_EQ(request.response().body, "hola");
}

}  // namespace

#endif
