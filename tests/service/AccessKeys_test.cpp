/*
 * Covers how the service loads access keys: fromJSON returns a variant holding either the keys or
 * an error, and the table of bad inputs checks that each error names the problem and never
 * contains a secret. Loading from a file adds a warning for a file other users can read, and names
 * the path when the file is missing or unparsable.
 */
#include "service/AccessKeys.h"

#include "tests/service/RequestSigning.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using ocrd::AccessKeys;

const std::string idA = "0123456789abcdef0123456789abcdef";
const std::string secretA = "fedcba9876543210fedcba9876543210";
const std::string idB = "11112222333344445555666677778888";
const std::string secretB = "99990000aaaabbbbccccddddeeeeffff";

TEST(AccessKeys, ReadsEveryPair)
{
    // keysFileText builds the JSON text for the given id and secret pairs.
    auto keys = AccessKeys::fromJSON(service_testing::keysFileText({{idA, secretA}, {idB, secretB}}));
    ASSERT_TRUE(std::holds_alternative<AccessKeys>(keys));
    const auto& k = std::get<AccessKeys>(keys);
    EXPECT_EQ(k.size(), 2u);
    EXPECT_EQ(k.secretFor(idA), secretA);
    EXPECT_EQ(k.secretFor(idB), secretB);
    // Lookup is by id only, so a secret used as an id and the empty string both find nothing.
    EXPECT_EQ(k.secretFor(secretA), std::nullopt);
    EXPECT_EQ(k.secretFor(""), std::nullopt);
}

struct InvalidKeysCase {
    const char* name;
    std::string json;
    std::string fragment; // of the error description
};

void PrintTo(const InvalidKeysCase& c, std::ostream* os)
{
    *os << c.name;
}


// The cases range from a wrong top-level type to a single bad field and a repeated id, including
// an upper-case secret; each fragment is text the description must contain.
const InvalidKeysCase invalidCases[] = {
    {"not_json", "keys", "not a JSON object"},
    {"top_level_array", "[]", "not a JSON object"},
    {"no_keys", "{}", "one or more"},
    {"empty_keys", "{\"keys\": []}", "one or more"},
    {"pair_not_object", "{\"keys\": [\"" + idA + "\"]}", "key pair 0 is not an object"},
    {"id_missing", "{\"keys\": [{\"secret_access_key\": \"" + secretA + "\"}]}", "\"access_key_id\""},
    {"secret_missing", "{\"keys\": [{\"access_key_id\": \"" + idA + "\"}]}", "\"secret_access_key\""},
    {"secret_upper_case", service_testing::keysFileText({{idA, "FEDCBA9876543210FEDCBA9876543210"}}), "\"secret_access_key\""},
    {"id_too_short", service_testing::keysFileText({{"abc", secretA}}), "\"access_key_id\""},
    {"second_pair_bad", service_testing::keysFileText({{idA, secretA}, {idB, "short"}}), "key pair 1"},
    {"duplicate_id", service_testing::keysFileText({{idA, secretA}, {idA, secretB}}), "appears twice"},
};

class InvalidKeysFile : public testing::TestWithParam<InvalidKeysCase> {};

TEST_P(InvalidKeysFile, IsRefusedWithoutShowingASecret)
{
    auto keys = AccessKeys::fromJSON(GetParam().json);
    ASSERT_TRUE(std::holds_alternative<kit::Error>(keys));
    const std::string& description = std::get<kit::Error>(keys).description;
    EXPECT_NE(description.find(GetParam().fragment), std::string::npos) << description;
    // The table's upper-case secret is checked as well, so a refused value is not echoed back.
    for (const std::string& secret : {secretA, secretB, std::string("FEDCBA9876543210FEDCBA9876543210")})
        EXPECT_EQ(description.find(secret), std::string::npos) << description;
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidKeysFile, testing::ValuesIn(invalidCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AccessKeysFile, PrivateFileLoadsQuietly)
{
    testing_support::TempDirectory folder;
    testing_support::LogCapture log;
    // Mode 0600 gives access to the owner only, and loading then logs nothing at all.
    auto keys = AccessKeys::load(folder.write("keys.json", service_testing::keysFileText({{idA, secretA}}), 0600));
    ASSERT_TRUE(std::holds_alternative<AccessKeys>(keys));
    EXPECT_TRUE(log.lines().empty());
}

TEST(AccessKeysFile, FileReadableByOthersLoadsWithAWarning)
{
    testing_support::TempDirectory folder;
    testing_support::LogCapture log;
    // Mode 0644 lets other users read the file, which still loads but logs a warning without the
    // secret.
    auto keys = AccessKeys::load(folder.write("keys.json", service_testing::keysFileText({{idA, secretA}}), 0644));
    ASSERT_TRUE(std::holds_alternative<AccessKeys>(keys));
    EXPECT_TRUE(log.contains("can be read by other users"));
    EXPECT_FALSE(log.contains(secretA));
}

TEST(AccessKeysFile, MissingOrBrokenFileNamesThePath)
{
    testing_support::TempDirectory folder;
    auto missing = AccessKeys::load(folder.path() + "/absent.json");
    ASSERT_TRUE(std::holds_alternative<kit::Error>(missing));
    EXPECT_NE(std::get<kit::Error>(missing).description.find("absent.json"), std::string::npos);

    // A JSON file that is cut short must also be named by its full path in the error.
    const std::string broken = folder.write("broken.json", "{\"keys\": [", 0600);
    auto invalid = AccessKeys::load(broken);
    ASSERT_TRUE(std::holds_alternative<kit::Error>(invalid));
    EXPECT_NE(std::get<kit::Error>(invalid).description.find(broken), std::string::npos);
}

} // namespace
