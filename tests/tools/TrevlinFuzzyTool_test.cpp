// Black-box tests of the trevlin-fuzzy program: input lines in, one result line out per input line.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A fixed build path. ScoresEachLine asserts it exists; for the other tests a missing tool shows
// up as an exit code of -1, because the spawn fails.
const std::string toolPath = TREVLIN_BINARY_DIR "/tools/trevlin-fuzzy/trevlin-fuzzy";

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool with `input` on standard input, capturing both output streams through files.
RunResult runTool(const std::string& input, const std::vector<std::string>& args = {}) {
    // counter and the pid give every call, within and across test processes, its own folder, which
    // is removed again before returning.
    static int counter = 0;
    const fs::path dir =
        fs::temp_directory_path() /
        ("trevlin-fuzzy-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    const fs::path in = dir / "in.tsv", out = dir / "out.txt", err = dir / "err.txt";
    std::ofstream(in, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argvStrings{toolPath};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, toolPath.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Follows the shell convention: a normal exit gives its code, and death by a signal gives
        // 128 plus the signal number, e.g. 139 for SIGSEGV (11).
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(out);
    result.err = readFile(err);
    fs::remove_all(dir);
    return result;
}

// getline drops each newline and adds no empty element after a final one, so "a\n\nb\n" gives
// {"a", "", "b"}.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TrevlinFuzzyTool, ScoresEachLine) {
    ASSERT_TRUE(fs::exists(toolPath)) << toolPath;
    // Each input line is a query, a candidate and allowMismatch; each output line is a
    // four-decimal score and a match kind, or none. The flag decides lines two and three: safri
    // against Safari scores 0.9703 with 1 and none with 0.
    const RunResult r = runTool("saf\tSafari\t1\n"
                                "safri\tSafari\t1\n"
                                "safri\tSafari\t0\n"
                                "mial\tMail\t1\n"
                                "term\tiTerm2\t1\n"
                                "gc\tGoogle Chrome\t1\n"
                                "vsc\tVisual Studio Code\t0\n"
                                "s\tS\t0\n"
                                "xyz\tSafari\t1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(linesOf(r.out),
              (std::vector<std::string>{"0.9991 prefix", "0.9703 prefix", "none", "0.9500 prefix",
                                        "0.9940 substring", "0.8005 substring", "0.9500 acronym",
                                        "1.0000 exact", "none"}));
}

// A mismatch is allowed only from four user-perceived characters of the trimmed query: "mia" and
// "mi" + combining accent + "a" (five bytes, three characters) get no budget; a no-break space
// around the query is trimmed away.
TEST(TrevlinFuzzyTool, MismatchNeedsFourCharacters) {
    const RunResult r = runTool("mia\tMai\t1\n"
                                "mi\xCC\x81"
                                "a\tMai\t1\n"
                                "mial\tMail\t1\n"
                                "\xC2\xA0mial \tMail\t1\n"
                                "mial\tMail\t0\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(linesOf(r.out),
              (std::vector<std::string>{"none", "none", "0.9500 prefix", "0.9500 prefix", "none"}));
}

TEST(TrevlinFuzzyTool, ReportsMalformedLinesAndKeepsAlignment) {
    // Every malformed line still gets a none, so output line N answers input line N. Errors number
    // lines from 1, and any error makes the exit status 2. The CRLF line still scores, and the
    // last line is read without a final newline.
    const RunResult r = runTool("saf\tSafari\t1\n"
                                "only two\tfields\n"
                                "\n"
                                "a\tb\tc\td\n"
                                "saf\tSafari\tyes\n"
                                "saf\tSafari\t1\r\n"
                                "notes\tNotes\t0"); // no final newline
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(linesOf(r.out), (std::vector<std::string>{"0.9991 prefix", "none", "none", "none",
                                                        "none", "0.9991 prefix", "1.0000 exact"}));
    EXPECT_EQ(linesOf(r.err),
              (std::vector<std::string>{"error: line 2: expected 3 tab-separated fields (query, "
                                        "candidate, allowMismatch), found 2",
                                        "error: line 3: expected 3 tab-separated fields (query, "
                                        "candidate, allowMismatch), found 1",
                                        "error: line 4: expected 3 tab-separated fields (query, "
                                        "candidate, allowMismatch), found 4",
                                        "error: line 5: allowMismatch must be 0 or 1"}));
}

TEST(TrevlinFuzzyTool, SurvivesJunkAndHugeLines) {
    std::string input;
    input += "\xFF\xFE\xC3\tcaf\xC3\t1\n"; // invalid UTF-8, lone lead bytes
    input += "\xE2\x80\tx\xCC\tx\n";       // a malformed mismatch flag
    input += "q\xCE\t\xCE\xD0\xE2\x80\xC3\t0\n";
    const std::string run(500000, 'a');
    input += run + "\t" + run + "b\t1\n"; // a line of a megabyte, near-equal fields
    input += "x" + run.substr(0, 300000) + "x\tx" + run.substr(0, 300100) + "x\t1\n";
    input += "abc\t" + std::string(1000000, 'z') + "\t1\n";
    std::string junk;
    for (int i = 0; i < 4000; ++i) {
        // Bytes 1 to 250 cycling in steps of 37 (i = 0 gives 1, i = 1 gives 38). Tabs and newlines
        // become x, so the block stays one line with a single field and is therefore malformed.
        const char ch = static_cast<char>(1 + (i * 37) % 250);
        junk += (ch == '\n' || ch == '\t') ? 'x' : ch; // binary junk as one malformed line
    }
    input += junk + "\n";
    input += "ok\tok\t0\n";
    const RunResult r = runTool(input);
    // The exit status 2 comes from the malformed lines; eight output lines confirm no input line
    // was split or dropped.
    EXPECT_EQ(r.exitCode, 2);
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 8u);
    // Index 3 is the 500000-character query against itself plus b; index 5 is abc against a
    // million z; index 7 is the final ok line with the flag 0.
    EXPECT_EQ(lines[3], "0.9997 prefix");
    EXPECT_EQ(lines[5], "none");
    EXPECT_EQ(lines[7], "1.0000 exact");
}

TEST(TrevlinFuzzyTool, RejectsUnknownOptions) {
    // An unknown option aborts before any input line is scored, so standard output stays empty;
    // --help with empty input exits 0.
    const RunResult r = runTool("saf\tSafari\t1\n", {"--frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("unknown option --frobnicate"), std::string::npos);
    EXPECT_EQ(runTool("", {"--help"}).exitCode, 0);
}

// The sample the demo runs: every line scores or is rejected cleanly.
TEST(TrevlinFuzzyTool, SampleQueries) {
    // Reads the sample from the source tree when the test runs. Equal line counts show one output
    // line per input line, and exit 0 with empty standard error means no line was malformed.
    const std::string sample = readFile(TREVLIN_SOURCE_DIR "/resources/sample-queries.tsv");
    const RunResult r = runTool(sample);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(linesOf(r.out).size(), linesOf(sample).size());
}

} // namespace
