// Runs the program as its own process, with given bytes on standard input,
// and checks what it writes and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <ostream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// unistd.h declares it only under _GNU_SOURCE.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace {

// An unnamed temporary file, to stand in for one standard stream.
class Temp {
public:
    explicit Temp(std::string_view contents = {})
        : file_(std::tmpfile())
    {
        if (file_ == nullptr
            || ::write(fd(), contents.data(), contents.size())
                != static_cast<ssize_t>(contents.size())
            || ::lseek(fd(), 0, SEEK_SET) != 0) {
            throw std::runtime_error("cannot make a temporary file");
        }
    }
    Temp(Temp const&) = delete;
    Temp& operator=(Temp const&) = delete;
    ~Temp() { (void)std::fclose(file_); }

    [[nodiscard]] int fd() const { return fileno(file_); }

    [[nodiscard]] std::string contents() const
    {
        std::string s;
        std::array<char, 4096> buf {};
        ssize_t got = 0;
        for (off_t at = 0; (got = ::pread(fd(), buf.data(), buf.size(), at)) > 0; at += got) {
            s.append(buf.data(), static_cast<std::size_t>(got));
        }
        return s;
    }

private:
    std::FILE* file_;
};

// Starts the program at `path` with the given descriptors as its standard
// input, output and error (-1 leaves that one closed), and SIGPIPE at its
// default or, where the caller ignores it, ignored.
pid_t start(std::array<int, 3> const& fds, bool sigpipe_default = true, std::string path = A_PATH)
{
    posix_spawn_file_actions_t actions {};
    posix_spawn_file_actions_init(&actions);
    for (int i = 0; i < 3; ++i) {
        int const fd = fds.at(static_cast<std::size_t>(i));
        if (fd < 0) {
            posix_spawn_file_actions_addclose(&actions, i);
        } else {
            posix_spawn_file_actions_adddup2(&actions, fd, i);
        }
    }
    posix_spawnattr_t attr {};
    posix_spawnattr_init(&attr);
    sigset_t defaults {};
    sigemptyset(&defaults);
    if (sigpipe_default) {
        sigaddset(&defaults, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::array<char*, 2> argv { path.data(), nullptr };
    pid_t pid = 0;
    int const rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + path);
    }
    return pid;
}

// Waits for the child and returns its wait status; `usage`, where given,
// receives what the kernel counted of the child's resources.
int wait_for(pid_t pid, rusage* usage = nullptr)
{
    int status = 0;
    if (::wait4(pid, &status, 0, usage) != pid) {
        throw std::runtime_error("wait4 failed");
    }
    return status;
}

struct Result {
    std::string out;
    std::string err;
    int status;
};

// Runs the program with `in` as standard input (-1: closed).
Result run_with_stdin(int in, std::string const& path = A_PATH)
{
    Temp const out;
    Temp const err;
    int const status = wait_for(start({ in, out.fd(), err.fd() }, true, path));
    return { out.contents(), err.contents(), status };
}

Result run(std::string_view input, std::string const& path = A_PATH)
{
    Temp const in(input);
    return run_with_stdin(in.fd(), path);
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// A run that succeeds writes one line and nothing else.
void expect_line(Result const& r, std::string const& line)
{
    EXPECT_EQ(r.out, line + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exited_with(r.status, 0)) << "wait status " << r.status;
}

struct Case {
    std::string input;
    std::string line;
};

void expect_lines(std::vector<Case> const& cases)
{
    for (auto const& c : cases) {
        // Long inputs are shown by their start only.
        SCOPED_TRACE("input \"" + c.input.substr(0, 40) + (c.input.size() > 40 ? "...\"" : "\""));
        expect_line(run(c.input), c.line);
    }
}

// The product 2 * 4 * ... * 2(m - 1) modulo 2^32, by another road than the
// program's: (m - 1)! shifted left by m - 1 places.
std::int32_t closed_form(std::int64_t n)
{
    std::int64_t const m = n / 2;
    if (m <= 1) {
        return 1;
    }
    if (m - 1 >= 32) {
        return 0;
    }
    std::uint64_t f = 1;
    for (std::int64_t i = 2; i < m; ++i) {
        f = (f * static_cast<std::uint64_t>(i)) & 0xffffffffU;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(f << (m - 1)));
}

TEST(Product, KnownValuesIncludingWrapAndWorstCase)
{
    expect_lines({
        { "0", "1" },
        { "1", "1" },
        { "2", "1" },
        { "3", "1" },
        { "-1", "1" },
        { "-5", "1" },
        { "-2147483648", "1" },
        { "4", "2" },
        { "5", "2" },
        { "6", "8" },
        { "7", "8" },
        { "8", "48" },
        { "9", "48" },
        { "10", "384" },
        { "11", "384" },
        { "12", "3840" },
        { "20", "185794560" },
        { "21", "185794560" },
        { "22", "-579076096" },
        { "24", "145227776" },
        { "30", "-905969664" },
        { "32", "-1409286144" },
        { "33", "-1409286144" },
        { "34", "-2147483648" },
        { "35", "-2147483648" },
        { "36", "0" },
        { "100", "0" },
        { "2147483646", "0" },
        { "2147483647", "0" },
    });
}

void expect_closed_form(std::vector<std::int64_t> const& ns, std::string const& path = A_PATH)
{
    for (std::int64_t const n : ns) {
        SCOPED_TRACE("n = " + std::to_string(n));
        expect_line(run(std::to_string(n) + "\n", path), std::to_string(closed_form(n)));
    }
}

struct Range {
    std::int64_t first;
    std::int64_t last;
};

// How CTest names each part of a sweep.
void PrintTo(Range const& r, std::ostream* os) { *os << r.first << ".." << r.last; }

std::vector<std::int64_t> all_of(Range r)
{
    std::vector<std::int64_t> ns;
    for (std::int64_t n = r.first; n <= r.last; ++n) {
        ns.push_back(n);
    }
    return ns;
}

// Every n from -100 to 300, in parts that CTest can run side by side.
class Sweep : public testing::TestWithParam<Range> { };

TEST_P(Sweep, AgreesWithClosedForm) { expect_closed_form(all_of(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Product, Sweep,
    testing::Values(Range { -100, 0 }, Range { 1, 100 }, Range { 101, 200 }, Range { 201, 300 }));

// Large inputs, whose answers are all 0, and the lowest.
TEST(Product, AgreesWithClosedFormForLargeInputs)
{
    expect_closed_form({ 4802, 25857, 65535, 1000001, INT_MIN + 1 });
}

// The lane loop starts only where the answer is already 0, so the program
// is also built with 4 vector lanes and, where SSE2 alone is used, 3
// scalar lanes beside them: here the loop runs more than once, and it, its
// tail and the combining of the lanes give answers that are not 0. One
// build is like a; for a build with SSE4.1, one more is without it.
TEST(Product, SmallLaneBuildsAgreeWithClosedForm)
{
    std::vector<std::string> paths { A_LANES_PATH };
#if defined(A_LANES_SSE2_PATH)
    paths.emplace_back(A_LANES_SSE2_PATH);
#endif
    for (std::string const& path : paths) {
        SCOPED_TRACE(path);
        expect_closed_form(all_of({ -2, 40 }), path);
    }
}

// The processor time of the fastest of five runs on `input`, from the
// kernel's count for the child, which other load on the machine hardly moves.
double cpu_seconds(std::string_view input)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 5; ++i) {
        Temp const in(input);
        Temp const out;
        Temp const err;
        rusage usage {};
        (void)wait_for(start({ in.fd(), out.fd(), err.fd() }), &usage);
        EXPECT_EQ(out.contents(), "0\n");
        auto seconds = [](timeval t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        best = std::min(best, seconds(usage.ru_utime) + seconds(usage.ru_stime));
    }
    return best;
}

// Every answer from n = 36 on is 0, so a loop that stopped once the product
// is 0, or a reader that took a lower limit, would give the same lines.
// Only the work shows it: the worst case's 1,073,741,822 multiplications
// take several times a run that is all start-up, in every build; a
// shortcut takes about as long. This is no speed test: its bound is one
// that no load on the machine can bring a whole run under.
TEST(Product, EveryMultiplicationIsMade)
{
    double const worst = cpu_seconds("2147483647");
    double const start_up = cpu_seconds("36");
    EXPECT_GT(worst, 2 * start_up)
        << "n = 2147483647 took " << worst << " s, n = 36 took " << start_up << " s";
}

TEST(Input, OneDecimalNumberAfterBlanksEndsAtTheFirstOtherCharacter)
{
    expect_lines({
        { "8\n", "48" },
        { " \t\n\v\f\r+6", "8" },
        { "+0012", "3840" },
        { "0008", "48" },
        { "-0", "1" },
        { "7abc", "8" },
        { "8.9", "48" },
        { "1e3", "1" },
        { "0x10", "1" },
        { "12\r\n", "3840" },
        { "6 100", "8" },
        { "6\n100\n", "8" },
        { std::string(100000, '0') + "8", "48" },
    });
}

TEST(Input, NoNumberCountsAsZero)
{
    expect_lines({
        { "", "1" },
        { " \n\t ", "1" },
        { "abc", "1" },
        { "x8", "1" },
        { "+", "1" },
        { "-", "1" },
        { "- 8", "1" },
        { "+-8", "1" },
        { "+ 8", "1" },
        { "\b8", "1" },
        { "\x0e"
          "8",
            "1" },
        { std::string("\0"
                      "8",
              2),
            "1" },
    });
}

TEST(Input, OutOfRangeSaturates)
{
    expect_lines({
        { "2147483648", "0" },
        { "4294967304", "0" },
        { "99999999999999999999abc", "0" },
        { std::string(100000, '9'), "0" },
        { "-2147483649", "1" },
        { "-4294967304", "1" },
        { "-" + std::string(100000, '9'), "1" },
    });
}

// Where a reader that keeps its own count could slip: the last value on
// each side of either limit, after leading zeros, and a number whose value
// only wraps past 2^64 (2^64 + 8 would read as 8).
TEST(Input, SaturatesExactlyAtTheLimits)
{
    expect_lines({
        { "0002147483647", "0" },
        { "0002147483648", "0" },
        { "-0002147483648", "1" },
        { "-0002147483649", "1" },
        { "18446744073709551624", "0" },
    });
}

// A read that fails is no answer, even after some digits: nothing goes to
// standard output, and the error is reported with status 1.
TEST(Input, ReadErrorIsReportedWithStatusOne)
{
    int const dir = ::open("/", O_RDONLY | O_CLOEXEC);
    int const write_only = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    ASSERT_GE(write_only, 0);
    // Non-blocking pipes whose writer stays open: a read past what they
    // hold fails at once instead of waiting.
    std::array<int, 2> empty {};
    std::array<int, 2> digits {};
    ASSERT_EQ(::pipe2(empty.data(), O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(digits.data(), O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::write(digits[1], "12", 2), 2);

    struct Source {
        char const* name;
        int fd; // -1: standard input closed
        std::string error;
    };
    for (auto const& in : { Source { "closed", -1, "Bad file descriptor" },
             Source { "a directory", dir, "Is a directory" },
             Source { "opened write-only", write_only, "Bad file descriptor" },
             Source { "empty pipe", empty[0], "Resource temporarily unavailable" },
             Source { "pipe holding 12", digits[0], "Resource temporarily unavailable" } }) {
        SCOPED_TRACE(in.name);
        Result const r = run_with_stdin(in.fd);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "a: read error: " + in.error + "\n");
        EXPECT_TRUE(exited_with(r.status, 1)) << "wait status " << r.status;
    }
    for (int const fd : { dir, write_only, empty[0], empty[1], digits[0], digits[1] }) {
        ::close(fd);
    }
}

// The answer comes as soon as the number has ended, with the input still
// open: a program that waited for the end of the input, or of the line,
// would hang here.
TEST(Input, DoesNotWaitForMoreInput)
{
    std::array<int, 2> pipe {};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    ASSERT_EQ(::write(pipe[1], "8 more", 6), 6);
    Result const r = run_with_stdin(pipe[0]);
    ::close(pipe[0]);
    ::close(pipe[1]);
    expect_line(r, "48");
}

// A number cut in two by a writer that pauses is read whole: the second
// piece is written only once the program has taken the first from the pipe.
TEST(Input, NumberInTwoPiecesIsReadWhole)
{
    std::array<int, 2> pipe {};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    Temp const out;
    Temp const err;
    pid_t const pid = start({ pipe[0], out.fd(), err.fd() });
    ASSERT_EQ(::write(pipe[1], "1", 1), 1);
    int left = 1;
    while (::ioctl(pipe[0], FIONREAD, &left) == 0 && left > 0) {
        ::usleep(1000);
    }
    ASSERT_EQ(::write(pipe[1], "2\n", 2), 2);
    int const status = wait_for(pid);
    ::close(pipe[0]);
    ::close(pipe[1]);
    expect_line({ out.contents(), err.contents(), status }, "3840");
}

TEST(Output, FailedWriteIsReportedWithStatusOne)
{
    struct Sink {
        char const* path; // nullptr: standard output closed
        std::string error;
    };
    for (auto const& sink : { Sink { "/dev/full", "No space left on device" },
             Sink { nullptr, "Bad file descriptor" } }) {
        SCOPED_TRACE(sink.path != nullptr ? sink.path : "closed");
        Temp const in("8\n");
        Temp const err;
        int const out = sink.path != nullptr ? ::open(sink.path, O_WRONLY | O_CLOEXEC) : -1;
        if (sink.path != nullptr) {
            ASSERT_GE(out, 0);
        }
        int const status = wait_for(start({ in.fd(), out, err.fd() }));
        if (out >= 0) {
            ::close(out);
        }
        EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
        EXPECT_EQ(err.contents(), "a: write error: " + sink.error + "\n");
    }
}

// Some file systems report a lost write only when the file is closed. The
// child runs the program under a filter that makes close(1) fail with EIO:
// the line has reached the file, but the program must still fail.
TEST(Output, FailedCloseIsReportedWithStatusOne)
{
    std::array<sock_filter, 8> filter { {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
    } };
    sock_fprog const program { filter.size(), filter.data() };
    Temp const in("8\n");
    Temp const out;
    Temp const err;
    std::string path = A_PATH;
    std::array<char*, 2> argv { path.data(), nullptr };
    pid_t const pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        if (::dup2(in.fd(), 0) == 0 && ::dup2(out.fd(), 1) == 1 && ::dup2(err.fd(), 2) == 2
            && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0) {
            ::execve(path.c_str(), argv.data(), environ);
        }
        ::_exit(127);
    }
    int const status = wait_for(pid);
    EXPECT_EQ(out.contents(), "48\n");
    EXPECT_EQ(err.contents(), "a: write error: Input/output error\n");
    EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
}

// Like any filter, the program is ended by SIGPIPE when the reader has
// gone, unless its caller ignores that signal: then it is a write error.
TEST(Output, ReaderGone)
{
    for (bool const sigpipe_default : { true, false }) {
        SCOPED_TRACE(sigpipe_default ? "SIGPIPE at its default" : "SIGPIPE ignored");
        std::array<int, 2> pipe {};
        ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
        ::close(pipe[0]);
        Temp const in("8\n");
        Temp const err;
        int const status = wait_for(start({ in.fd(), pipe[1], err.fd() }, sigpipe_default));
        ::close(pipe[1]);
        if (sigpipe_default) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE)
                << "wait status " << status;
            EXPECT_EQ(err.contents(), "");
        } else {
            EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
            EXPECT_EQ(err.contents(), "a: write error: Broken pipe\n");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The runs hand their own files to the program as descriptors 0, 1 and
    // 2; where this process was started without some of those, fill them,
    // so that no temporary file lands on one and is overwritten.
    int fd = 0;
    while ((fd = ::open("/dev/null", O_RDWR)) >= 0 && fd < 3) { }
    if (fd >= 0) {
        ::close(fd);
    }
    // A run whose reader has gone must not take this process with it.
    (void)std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
