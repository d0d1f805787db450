// Runs every kept fuzz input (the seed corpus and the inputs that once made a
// target crash or hang) through the target's own entry point, so that what
// the fuzzers found stays fixed. A target aborts on a broken invariant, which
// fails the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern "C" {
int wc_fuzz_json_reading(const uint8_t* data, size_t size);
int wc_fuzz_authorization(const uint8_t* data, size_t size);
int wc_fuzz_form_body(const uint8_t* data, size_t size);
int wc_fuzz_picture_decoder(const uint8_t* data, size_t size);
int wc_fuzz_url_encoding(const uint8_t* data, size_t size);
}

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

const Target targets[] = {
    {"json_reading", wc_fuzz_json_reading},       {"authorization", wc_fuzz_authorization},
    {"form_body", wc_fuzz_form_body},             {"picture_decoder", wc_fuzz_picture_decoder},
    {"url_encoding", wc_fuzz_url_encoding},
};

struct Input {
    Target target;
    fs::path file;
    friend void PrintTo(const Input& input, std::ostream* out) { *out << input.file.string(); }
};

fs::path fuzzFolder()
{
    return fs::path(WC_SOURCE_DIR) / "fuzz";
}

std::vector<Input> keptInputs()
{
    std::vector<Input> inputs;
    for (const Target& target : targets)
        for (const char* kind : {"corpus", "regressions"}) {
            fs::path folder = fuzzFolder() / kind / target.name;
            if (!fs::is_directory(folder))
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files)
                inputs.push_back({target, file});
        }
    return inputs;
}

std::string caseName(const testing::TestParamInfo<Input>& info)
{
    std::string name = std::string(info.param.target.name) + "_" + info.param.file.parent_path().filename().string()
        + "_" + info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class KeptFuzzInput : public testing::TestWithParam<Input> {};

TEST_P(KeptFuzzInput, PassesTheTargetsChecks)
{
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().file;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().target.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptFuzzInput, testing::ValuesIn(keptInputs()), caseName);

// Guards against a moved folder silently turning the cases above into none.
TEST(FuzzCorpus, EveryTargetHasSeeds)
{
    for (const Target& target : targets) {
        fs::path folder = fuzzFolder() / "corpus" / target.name;
        EXPECT_TRUE(fs::is_directory(folder) && !fs::is_empty(folder)) << folder;
    }
}

} // namespace
