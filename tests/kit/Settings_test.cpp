/*
 * Checks kit::Settings::load, which reads a host, an access key id and a secret from a JSON file
 * and lets the three WORDCAPTURE_ environment variables override each field separately. Before
 * each test the fixture clears those variables and moves the user directories aside, so only what
 * the test itself writes or sets is seen. A load yields either Settings or a SettingsError that
 * names the offending setting, and the error message must never contain the secret. A file that
 * others can read draws a log warning that mentions chmod 600.
 */
#include "kit/Settings.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const std::string goodId = "0123456789abcdef0123456789abcdef";
const std::string goodSecret = "fedcba9876543210fedcba9876543210";

// Clears the three environment variables for the test and restores them after.
class SettingsTest : public testing::Test {
protected:
    // Each ScopedEnvironment lives as long as the fixture, so the variables stay unset through the
    // test and get their old values back when it ends.
    void SetUp() override
    {
        for (const char* name : variables)
            cleared.push_back(std::make_unique<testing_support::ScopedEnvironment>(name, std::nullopt));
    }
    // The default mode 0600 keeps the file private, so only the permission test, which passes
    // 0644, should see a warning.
    std::string writeSettings(const std::string& json, unsigned mode = 0600)
    {
        return temp.write("settings.json", json, mode);
    }

    static constexpr const char* variables[] = {"WORDCAPTURE_HOST", "WORDCAPTURE_ACCESS_KEY_ID",
                                                "WORDCAPTURE_SECRET_ACCESS_KEY"};
    std::vector<std::unique_ptr<testing_support::ScopedEnvironment>> cleared;
    testing_support::ScopedUserDirectories userDirectories; // keeps the user's own settings out of reach
    testing_support::TempDirectory temp;
};

// Builds the JSON by plain concatenation with no escaping, so the values passed in must not
// contain quotes or backslashes.
std::string settingsJson(const std::string& host, const std::string& id, const std::string& secret)
{
    return R"({"host":")" + host + R"(","access_key_id":")" + id + R"(","secret_access_key":")" + secret + R"("})";
}

TEST_F(SettingsTest, ReadsTheFile)
{
    auto result = kit::Settings::load(writeSettings(settingsJson("127.0.0.1:8080", goodId, goodSecret)));
    ASSERT_TRUE(std::holds_alternative<kit::Settings>(result));
    const auto& settings = std::get<kit::Settings>(result);
    EXPECT_EQ(settings.host, "127.0.0.1:8080");
    EXPECT_EQ(settings.hostName(), "127.0.0.1");
    EXPECT_EQ(settings.accessKeyId, goodId);
    EXPECT_EQ(settings.secretAccessKey, goodSecret);
}

// The id is not set in the environment, so it must still come from the file: the override works
// field by field, not for the whole file.
TEST_F(SettingsTest, EnvironmentWinsOverTheFile)
{
    const std::string path = writeSettings(settingsJson("file.example", goodId, goodSecret));
    ::setenv("WORDCAPTURE_HOST", "env.example:9", 1);
    ::setenv("WORDCAPTURE_SECRET_ACCESS_KEY", std::string(32, '7').c_str(), 1);
    auto result = kit::Settings::load(path);
    ASSERT_TRUE(std::holds_alternative<kit::Settings>(result));
    EXPECT_EQ(std::get<kit::Settings>(result).host, "env.example:9");
    EXPECT_EQ(std::get<kit::Settings>(result).accessKeyId, goodId);
    EXPECT_EQ(std::get<kit::Settings>(result).secretAccessKey, std::string(32, '7'));
}

TEST_F(SettingsTest, EnvironmentAloneIsEnough)
{
    ::setenv("WORDCAPTURE_HOST", "localhost", 1);
    ::setenv("WORDCAPTURE_ACCESS_KEY_ID", goodId.c_str(), 1);
    ::setenv("WORDCAPTURE_SECRET_ACCESS_KEY", goodSecret.c_str(), 1);
    // The path does not exist, yet the load still succeeds because all three values come from the
    // environment.
    EXPECT_TRUE(std::holds_alternative<kit::Settings>(kit::Settings::load(temp.path() + "/absent.json")));
}

struct InvalidCase {
    const char* name;
    std::string json;
    std::string setting;
};

// It has the length of a secret but is not lowercase hex, so it is refused, and the test can check
// that the refusal does not repeat it.
const std::string secretLike = "SECRETSECRETSECRETSECRETSECRET12";

// Each case gives the setting the error must name; text that is not a JSON object at all is
// reported as "settings file".
const InvalidCase invalidCases[] = {
    {"host_missing", R"({"access_key_id":")" + goodId + R"(","secret_access_key":")" + goodSecret + R"("})", "host"},
    {"host_with_path", settingsJson("host/path", goodId, goodSecret), "host"},
    {"host_with_scheme", settingsJson("http://host", goodId, goodSecret), "host"},
    {"host_bad_port", settingsJson("host:99999", goodId, goodSecret), "host"},
    {"host_empty_port", settingsJson("host:", goodId, goodSecret), "host"},
    {"host_space", settingsJson("my host", goodId, goodSecret), "host"},
    {"id_uppercase", settingsJson("host", "0123456789ABCDEF0123456789ABCDEF", goodSecret), "access_key_id"},
    {"id_short", settingsJson("host", "0123", goodSecret), "access_key_id"},
    {"secret_not_hex", settingsJson("host", goodId, secretLike), "secret_access_key"},
    {"secret_missing", R"({"host":"h","access_key_id":")" + goodId + R"("})", "secret_access_key"},
    {"secret_not_string", R"({"host":"h","access_key_id":")" + goodId + R"(","secret_access_key":5})", "secret_access_key"},
    {"not_json", "host=h", "settings file"},
    {"array", "[]", "settings file"},
};

class InvalidSettings : public SettingsTest, public testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidSettings, NameTheSettingAndNeverEchoTheSecret)
{
    const InvalidCase& c = GetParam();
    auto result = kit::Settings::load(writeSettings(c.json));
    ASSERT_TRUE(std::holds_alternative<kit::SettingsError>(result));
    const auto& error = std::get<kit::SettingsError>(result);
    EXPECT_EQ(error.setting, c.setting);
    EXPECT_FALSE(error.message.empty());
    // Both the refused secret and a valid one are searched for, so neither a rejected value nor a
    // good one from the same file may appear in the message.
    EXPECT_EQ(error.message.find(secretLike), std::string::npos);
    EXPECT_EQ(error.message.find(goodSecret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, InvalidSettings, testing::ValuesIn(invalidCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, AcceptsHostForms)
{
    // A bare name with a hyphen and digits, IPv4 with the highest port, and bracketed IPv6 with or
    // without a port are all valid.
    for (const char* host : {"localhost", "aip.baidubce.com", "127.0.0.1:65535", "[::1]:8080", "[::1]", "a-b.c1"})
        EXPECT_TRUE(kit::isValidServiceHost(host)) << host;
    kit::Settings v6 {"[::1]:8080", goodId, goodSecret};
    // hostName drops both the port and the brackets, so "[::1]:8080" gives "::1".
    EXPECT_EQ(v6.hostName(), "::1");
}

TEST_F(SettingsTest, WarnsWhenOthersCanReadTheFile)
{
    testing_support::LogCapture log;
    kit::Settings::load(writeSettings(settingsJson("host", goodId, goodSecret), 0644));
    EXPECT_TRUE(log.contains("chmod 600"));
    // A fresh capture for the second load, so the first load's warning cannot break the emptiness
    // check.
    testing_support::LogCapture quiet;
    kit::Settings::load(writeSettings(settingsJson("host", goodId, goodSecret), 0600));
    EXPECT_TRUE(quiet.lines().empty());
}

} // namespace
