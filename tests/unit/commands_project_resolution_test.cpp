/*
 * Resolves project choices against a stubbed listing and checks the ID or error returned, the text
 * on the error stream and the number of requests. resolve() passes on the command's words, where
 * none or an empty one stands for the account's only project; resolveProjectByIDOrName() searches
 * the listing for a given value.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "commands/project_resolution.hpp"
#include "support/client_test_env.hpp"
#include "support/command_bed.hpp"
#include "support/stub_service.hpp"

namespace orvex::commands {
namespace {

using testsupport::messageOf;
using testsupport::StubService;

class ProjectResolution : public ::testing::Test {
protected:
    // The listing, expected `times` times.
    void projects(const std::string& json, int times = 1) {
        stub.expect("GET", "/v1/me/projects").repeated(times).reply(200, json);
    }

    Result<std::string> resolve(const std::vector<std::string>& selector) {
        return resolveProjectID(services(), selector);
    }

    commands::Services services() {
        bed.config = {.ServerURL = StubService::kURL, .APIKey = "key-1"};
        return bed.services();
    }

    size_t requestCount() const { return stub.requests().size(); }

    // stub comes first because bed is built from it, and err refers to a stream inside bed.
    StubService stub;
    testsupport::CommandBed bed{stub};
    std::ostringstream& err = bed.err;
};

// The count of 1 contradicts the three entries: the length of the list decides, not count.
const char* const kThree =
    R"({"projects":[{"id":"p-1","name":"dev"},{"id":"p-2","name":"prod"},{"id":"p-3","name":"x y"}],"count":1})";

TEST_F(ProjectResolution, OnlyProjectSilently) {
    // Two listings are expected because each call asks again; no result is kept between them.
    projects(R"({"projects":[{"id":"p-1","name":"dev"}],"count":5})", 2);
    EXPECT_EQ(resolve({}).value_or("<failed>"), "p-1");
    EXPECT_EQ(resolve({""}).value_or("<failed>"), "p-1");  // an empty choice is none
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(requestCount(), 2u);
}

TEST_F(ProjectResolution, SeveralAreListedOnErr) {
    projects(kThree);
    EXPECT_EQ(messageOf(resolve({})), "multiple projects found, specify project-id");
    EXPECT_EQ(err.str(),
              "Multiple projects found. Please specify one:\n"
              "  p-1  dev\n"
              "  p-2  prod\n"
              "  p-3  x y\n");
}

TEST_F(ProjectResolution, NoneIsAnError) {
    projects(R"({"projects":null,"count":3})");
    EXPECT_EQ(messageOf(resolve({})),
              "no projects found. This is unexpected - your account should have a default "
              "project. Please try logging out and back in, or contact support");
}

TEST_F(ProjectResolution, ListingFailureIsWrapped) {
    stub.expect("GET", "/v1/me/projects").repeated(2).reply(401, R"({"error":"bad key"})");
    EXPECT_EQ(messageOf(resolve({})), "list projects: API error 401: bad key");
    EXPECT_EQ(messageOf(resolve({"dev"})), "list projects: API error 401: bad key");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ProjectResolution, IDShapeNeedsNoRequest) {
    // Both values have 36 characters and four dashes, the second without a UUID's grouping, and
    // come back unchanged. Only the first word of the selector is used.
    for (const std::string v :
         {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "team-alpha-production-eu-west1234567"}) {
        EXPECT_EQ(resolve({v, "ignored"}).value_or("<failed>"), v);
    }
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(ProjectResolution, ByNameOrIDInListOrder) {
    projects(R"({"projects":[{"id":"p-a","name":"x"},{"id":"x","name":"b"},)"
             R"({"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f","name":"short"}]})",
             8);
    // An ID has no precedence over a name: "x" stops at the first project's name and gives "p-a",
    // though the second project has the ID "x". The last value has 35 characters, one short of the
    // ID shape, so it is looked up.
    const struct {
        std::string value, want;
    } cases[] = {
        {"x", "p-a"},  // A's name comes before B's ID
        {"b", "x"},
        {"p-a", "p-a"},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveProjectByIDOrName(services(), c.value).value_or("<failed>"), c.want)
            << c.value;
    }
    // Matching is exact in case, spaces and length. These four misses and the four matches above
    // each fetch the listing, hence the eight.
    for (const std::string v : {"X", " x", "p-", "short "}) {
        EXPECT_EQ(messageOf(resolveProjectByIDOrName(services(), v)), "project not found: " + v);
    }
}

}  // namespace
}  // namespace orvex::commands
