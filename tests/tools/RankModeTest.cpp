// trevlin-fuzzy --rank, run as a program: items on standard input, kept items on standard output.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared for posix_spawn, which takes the environment explicitly; the tool runs with the test's
// own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Tries the nested build layout first, then the flat one, and accepts only a regular file. With
// neither, it returns the nested path, so SetUp's message names where the tool is expected.
fs::path toolPath() {
    const fs::path binary = TREVLIN_BINARY_DIR;
    for (const fs::path& candidate : {binary / "tools" / "trevlin-fuzzy" / "trevlin-fuzzy",
                                      binary / "tools" / "trevlin-fuzzy"}) {
        if (fs::is_regular_file(candidate)) return candidate;
    }
    return binary / "tools" / "trevlin-fuzzy" / "trevlin-fuzzy";
}

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class RankMode : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process and test name, so parallel test processes, and the tests within
        // one, do not share input or output files.
        dir_ = fs::temp_directory_path() /
               ("trevlin-rank-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // ASSERT_TRUE in SetUp ends the test before its body runs when the tool is missing.
        ASSERT_TRUE(fs::exists(toolPath())) << "build trevlin-fuzzy first: " << toolPath();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with `arguments` and `input` on standard input; no shell is involved, so
    // the arguments reach the program exactly as given.
    ToolRun run(const std::vector<std::string>& arguments, const std::string& input) {
        // The same three files serve every run within a test. The child truncates the output files
        // when opening them, so each run reads only its own output.
        const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt", err = dir_ / "err.txt";
        std::ofstream(in, std::ios::binary) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const std::string program = toolPath().string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ToolRun result;
        pid_t pid = 0;
        // status stays -1 when the spawn fails or the tool ends by a signal, so such a run fails
        // the exit-status checks.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
                result.status = WEXITSTATUS(status);
            }
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

private:
    fs::path dir_;
};

// Most recent first.
const std::string kItems = "Safari\tGitHub\n"
                           "Terminal\tzsh\n"
                           "Safari\tApple\n"
                           "Mail\tInbox\n";

TEST_F(RankMode, PrintsTheKeptItemsBestFirst) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // An empty or whitespace-only query is expected to keep every item in input order, which is
    // the recency order. A query nothing matches, or "mial" with --no-mismatch, prints nothing and
    // still exits 0.
    const Case cases[] = {
        {{"--rank", "saf"}, "Safari\tGitHub\nSafari\tApple\n"},
        {{"--rank", "t"}, "Terminal\tzsh\nSafari\tGitHub\n"},
        {{"--rank", "mial"}, "Mail\tInbox\nTerminal\tzsh\n"},
        {{"--rank", "mial", "--no-mismatch"}, ""},
        {{"--rank", "inbx"}, "Mail\tInbox\n"},
        {{"--rank", "xyz"}, ""},
        {{"--rank", ""}, kItems},
        {{"--rank", " \t "}, kItems},
    };
    for (const auto& c : cases) {
        const ToolRun result = run(c.arguments, kItems);
        // arguments[1] is the query in every case, so it labels the failure.
        EXPECT_EQ(result.status, 0) << c.arguments[1] << ": " << result.err;
        EXPECT_EQ(result.out, c.expected) << "query \"" << c.arguments[1] << "\"";
    }
}

TEST_F(RankMode, ReadsLinesWithoutTitlesCrLfAndBlankLines) {
    // "Finder\r\n" is expected back as "Finder" with an empty title, so the carriage return must
    // be dropped. The last line has no newline and must still be kept.
    const std::string input = "Finder\r\n"
                              "\n"
                              "Mail\tInbox\tunread\n"
                              "Safari\tFinder tips"; // no final line break
    const ToolRun result = run({"--rank", "finder"}, input);
    EXPECT_EQ(result.status, 0) << result.err;
    // An app name alone is printed with an empty title; a second tab belongs to the title.
    EXPECT_EQ(result.out, "Finder\t\nSafari\tFinder tips\n");
    // "unread" occurs only after the second tab, so keeping this line shows that part is searched
    // as title.
    EXPECT_EQ(run({"--rank", "unread"}, input).out, "Mail\tInbox\tunread\n");
}

TEST_F(RankMode, EmptyInputPrintsNothing) {
    const ToolRun result = run({"--rank", "saf"}, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

TEST_F(RankMode, RejectsMissingQueryAndStrayArguments) {
    // Each argument list expects exit status 2, nothing on standard output and a usage message;
    // arguments.back() labels which list failed.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--rank"},
                                                      {"--rank", "saf", "--fast"},
                                                      {"--rank", "saf", "--no-mismatch", "more"}}) {
        const ToolRun result = run(arguments, kItems);
        EXPECT_EQ(result.status, 2) << arguments.back();
        EXPECT_EQ(result.out, "") << arguments.back();
        EXPECT_NE(result.err.find("usage"), std::string::npos) << result.err;
    }
}

} // namespace
