// Runs the program as its own process, with given bytes on standard input,
// and checks what it writes and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// unistd.h declares it only under _GNU_SOURCE.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace {

// A descriptor that this process owns and closes, also when an assertion
// returns early.
class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    Fd(Fd&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    Fd& operator=(Fd&&) = delete;
    ~Fd() { close(); }

    [[nodiscard]] int get() const { return fd_; }

    void close()
    {
        if (fd_ >= 0) {
            ::close(std::exchange(fd_, -1));
        }
    }

private:
    int fd_;
};

struct Pipe {
    Fd read;
    Fd write;
};

Pipe make_pipe(int flags = 0)
{
    std::array<int, 2> fds {};
    if (::pipe2(fds.data(), O_CLOEXEC | flags) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    return { Fd(fds[0]), Fd(fds[1]) };
}

// An unnamed temporary file, to stand in for one standard stream.
class Temp {
public:
    // The file's offset is left at `at`.
    explicit Temp(std::string_view contents = {}, off_t at = 0)
        : file_(std::tmpfile())
    {
        if (file_ == nullptr
            || ::write(fd(), contents.data(), contents.size())
                != static_cast<ssize_t>(contents.size())
            || ::lseek(fd(), at, SEEK_SET) != at) {
            throw std::runtime_error("cannot make a temporary file");
        }
    }
    Temp(Temp const&) = delete;
    Temp& operator=(Temp const&) = delete;
    ~Temp() { (void)std::fclose(file_); }

    [[nodiscard]] int fd() const { return fileno(file_); }

    // What the file holds from `at` on.
    [[nodiscard]] std::string contents(off_t at = 0) const
    {
        std::string s;
        std::array<char, 4096> buf {};
        ssize_t got = 0;
        for (; (got = ::pread(fd(), buf.data(), buf.size(), at)) > 0; at += got) {
            s.append(buf.data(), static_cast<std::size_t>(got));
        }
        return s;
    }

    // What the file holds from its offset on, which it shares with the
    // program that had it as a standard stream.
    [[nodiscard]] std::string unread() const { return contents(::lseek(fd(), 0, SEEK_CUR)); }

private:
    std::FILE* file_;
};

// One run of the program. Standard input is a file holding `input`, and
// standard output a file, unless `in` or `out` gives a descriptor of the
// caller's instead (-1: that stream closed); standard error is always a
// file.
struct Setup {
    std::string input {};
    // Where standard input's offset is when the program starts: the bytes
    // of `input` before it count as read already, as by the shell's `read`.
    std::size_t start = 0;
    std::optional<int> in {};
    std::optional<int> out {};
    std::vector<std::string> args {}; // after the program's path
    bool sigpipe_ignored = false;
    // The most bytes that the program may write to a file (ulimit -f), and
    // whether it ignores SIGXFSZ, which a write past that raises.
    std::optional<rlim_t> file_size_limit {};
    bool sigxfsz_ignored = false;
    // Runs the program under a filter that makes close(1) fail with EIO.
    bool close_stdout_fails = false;
    // Runs the program under a filter that hands its reads of standard
    // input to this process, which fails this one of them (counted from 1)
    // with EINTR and lets the others go ahead; 0: no filter.
    int interrupted_read = 0;
    std::string path = A_PATH;
    // Run before the program's path, as qemu runs it: {qemu, -cpu, model}.
    std::vector<std::string> prefix {};
    // Added to this process's environment for the program.
    std::vector<std::string> env {};
};

struct Result {
    std::string out; // empty where `out` was the caller's
    std::string err;
    int status;
    std::string unread; // what the program left of `input`
    rusage usage; // what the kernel counted of the program's resources
    int reads; // of standard input, counted only where one was interrupted
};

// A filter that lets every system call through but `call` on descriptor
// `fd`, which it answers with `action`.
using Filter = std::array<sock_filter, 8>;
Filter filter_for(std::uint32_t call, std::uint32_t fd, std::uint32_t action)
{
    // A jump names how many instructions to skip: on true, then on false.
    return { {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 4), // else allow
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 2), // else allow
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, fd, 1, 0), // then `action`
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, action),
    } };
}

// A message of one byte with room for one descriptor beside it, as
// sendmsg and recvmsg take it. Its header points into it, so it is never
// copied.
struct FdMessage {
    char byte = 0;
    iovec data { &byte, 1 };
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control {};
    msghdr header { .msg_name = nullptr,
        .msg_namelen = 0,
        .msg_iov = &data,
        .msg_iovlen = 1,
        .msg_control = control.data(),
        .msg_controllen = control.size(),
        .msg_flags = 0 };
};

// Sends descriptor `fd` through the socket `to`; safe between fork and
// exec.
bool send_fd(Fd const& to, int fd)
{
    FdMessage m;
    cmsghdr* const c = CMSG_FIRSTHDR(&m.header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fd);
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    return ::sendmsg(to.get(), &m.header, 0) == 1;
}

// The descriptor sent through the socket `from`; none where the sender
// closed it first.
Fd receive_fd(Fd const& from)
{
    FdMessage m;
    int fd = -1;
    cmsghdr const* const c = ::recvmsg(from.get(), &m.header, MSG_CMSG_CLOEXEC) == 1
        ? CMSG_FIRSTHDR(&m.header)
        : nullptr;
    if (c != nullptr && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    }
    return Fd(fd);
}

// Between fork and exec: puts this process under `program`. Where
// `listener_to` is a socket, the filter hands calls on, and its listener,
// through which they are answered, is sent there.
bool enter_filter(sock_fprog const& program, Fd const& listener_to)
{
    bool const hands_on = listener_to.get() >= 0;
    unsigned const flags = hands_on ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    long const listener = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program);
    return listener >= 0 && (!hands_on || send_fd(listener_to, static_cast<int>(listener)));
}

// Answers the reads that the filter of the program `pid` hands on through
// `listener` until the program has ended: the `interrupted`th, counted
// from 1, fails with EINTR, and the others go ahead. Returns how many there
// were.
int answer_reads(pid_t pid, Fd const& listener, int interrupted)
{
    Fd const ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (ended.get() < 0) {
        throw std::runtime_error("cannot open a pidfd");
    }
    int reads = 0;
    for (;;) {
        std::array<pollfd, 2> ready { { { listener.get(), POLLIN, 0 },
            { ended.get(), POLLIN, 0 } } };
        if (::poll(ready.data(), ready.size(), -1) < 0) {
            throw std::runtime_error("poll failed");
        }
        // A read waits for its answer, so the program cannot end before
        // its last read is answered.
        if ((ready[0].revents & POLLIN) == 0) {
            return reads;
        }
        seccomp_notif call {};
        if (::ioctl(listener.get(), SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
            throw std::runtime_error("cannot take a read handed on");
        }
        ++reads;
        seccomp_notif_resp answer { .id = call.id, .val = 0, .error = 0, .flags = 0 };
        if (reads == interrupted) {
            answer.error = -EINTR;
        } else {
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        if (::ioctl(listener.get(), SECCOMP_IOCTL_NOTIF_SEND, &answer) != 0) {
            throw std::runtime_error("cannot answer a read handed on");
        }
    }
}

// execve's arguments or environment: each string, then a null pointer.
std::vector<char*> pointers_to(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Between fork and exec: SIGPIPE and SIGXFSZ ignored or at their default,
// and the file-size limit, as set up; no core dumps, which qemu writes for
// a program that it runs and that dies.
bool set_signals_and_limits(Setup const& setup)
{
    rlim_t const bytes = setup.file_size_limit.value_or(RLIM_INFINITY);
    rlimit const file_size { bytes, bytes };
    rlimit const no_core { 0, 0 };
    return ::setrlimit(RLIMIT_CORE, &no_core) == 0
        && (setup.sigpipe_ignored || std::signal(SIGPIPE, SIG_DFL) != SIG_ERR)
        && std::signal(SIGXFSZ, setup.sigxfsz_ignored ? SIG_IGN : SIG_DFL) != SIG_ERR
        && (!setup.file_size_limit || ::setrlimit(RLIMIT_FSIZE, &file_size) == 0);
}

// The program's environment: this process's, with the setup's settings in
// place of any of the same names.
std::vector<std::string> environment_of(Setup const& setup)
{
    std::vector<std::string> environment = setup.env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view const name = std::string_view(*e).substr(0, std::strcspn(*e, "="));
        if (std::none_of(setup.env.begin(), setup.env.end(), [&](std::string const& set) {
                return set.starts_with(name) && set[name.size()] == '=';
            })) {
            environment.emplace_back(*e);
        }
    }
    return environment;
}

// Runs the program as set up; `while_running`, where given, is called
// once it has started.
Result run(Setup const& setup, std::function<void()> const& while_running = {})
{
    Temp const in(setup.input, static_cast<off_t>(setup.start));
    Temp const out;
    Temp const err;
    std::array<int, 3> const fds { setup.in.value_or(in.fd()), setup.out.value_or(out.fd()),
        err.fd() };
    std::vector<std::string> command = setup.prefix;
    command.push_back(setup.path);
    command.insert(command.end(), setup.args.begin(), setup.args.end());
    std::vector<char*> const argv = pointers_to(command);
    std::vector<std::string> environment = environment_of(setup);
    std::vector<char*> const envp = pointers_to(environment);
    Filter filter {};
    if (setup.close_stdout_fails) {
        filter = filter_for(SYS_close, STDOUT_FILENO, SECCOMP_RET_ERRNO | EIO);
    } else if (setup.interrupted_read > 0) {
        filter = filter_for(SYS_read, STDIN_FILENO, SECCOMP_RET_USER_NOTIF);
    }
    bool const filtered = setup.close_stdout_fails || setup.interrupted_read > 0;
    sock_fprog const program { filter.size(), filter.data() };
    // Where the filter hands reads on, the child sends its listener
    // through the second socket to the first.
    std::array<int, 2> sockets { -1, -1 };
    if (setup.interrupted_read > 0
        && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets.data()) != 0) {
        throw std::runtime_error("cannot make a socket pair");
    }
    Fd const listener_from(sockets[0]);
    Fd listener_to(sockets[1]);

    pid_t const pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec. This process's
        // own descriptors are all 3 or above (see main).
        bool ready = true;
        for (int i = 0; i < 3; ++i) {
            int const fd = fds.at(static_cast<std::size_t>(i));
            ready = ready && (fd < 0 ? ::close(i) == 0 : ::dup2(fd, i) == i);
        }
        ready = ready && set_signals_and_limits(setup);
        ready = ready && (!filtered || enter_filter(program, listener_to));
        if (ready) {
            ::execve(argv[0], argv.data(), envp.data());
        }
        ::_exit(127);
    }
    int reads = 0;
    if (setup.interrupted_read > 0) {
        listener_to.close();
        Fd const listener = receive_fd(listener_from);
        if (listener.get() >= 0) {
            reads = answer_reads(pid, listener, setup.interrupted_read);
        }
    }
    if (while_running) {
        while_running();
    }
    Result r { {}, {}, 0, {}, {}, reads };
    if (::wait4(pid, &r.status, 0, &r.usage) != pid) {
        throw std::runtime_error("wait4 failed");
    }
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 127) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    r.out = out.contents();
    r.err = err.contents();
    r.unread = in.unread();
    return r;
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// A run that succeeds writes one line and nothing else.
void expect_line(Result const& r, std::string const& line)
{
    EXPECT_EQ(r.out, line + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exited_with(r.status, 0)) << "wait status " << r.status;
}

// A run that fails writes nothing to standard output, one message to
// standard error, and ends with status 1.
void expect_error(Result const& r, std::string const& message)
{
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "a: " + message + "\n");
    EXPECT_TRUE(exited_with(r.status, 1)) << "wait status " << r.status;
}

// Long strings of bytes are shown by their start and their length.
std::string shown(std::string const& bytes)
{
    std::string s(1, '"');
    s.append(bytes, 0, 40);
    if (bytes.size() > 40) {
        s.append("...\" of ").append(std::to_string(bytes.size())).append(" bytes");
    } else {
        s.push_back('"');
    }
    return s;
}

struct Case {
    std::string input {};
    std::string line;
};

void expect_lines(std::vector<Case> const& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE("input " + shown(c.input));
        expect_line(run({ .input = c.input }), c.line);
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

// Each n's line from the program as set up, a's by default.
void expect_closed_form(std::vector<std::int64_t> const& ns, Setup setup = {})
{
    for (std::int64_t const n : ns) {
        SCOPED_TRACE("n = " + std::to_string(n));
        setup.input = std::to_string(n) + "\n";
        expect_line(run(setup), std::to_string(closed_form(n)));
    }
}

struct Range {
    std::int64_t first;
    std::int64_t last;
};

// How CTest names each part of a sweep.
void PrintTo(Range const& r, std::ostream* os) { *os << r.first << ".." << r.last; }

std::vector<std::int64_t> all_of(Range r, std::int64_t step = 1)
{
    std::vector<std::int64_t> ns;
    for (std::int64_t n = r.first; n <= r.last; n += step) {
        ns.push_back(n);
    }
    return ns;
}

// Every n from -100 to 300, in parts that CTest can run side by side.
class Sweep : public testing::TestWithParam<Range> { };

TEST_P(Sweep, AgreesWithClosedForm) { expect_closed_form(all_of(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Product, Sweep,
    testing::Values(Range { -100, 0 }, Range { 1, 100 }, Range { 101, 200 }, Range { 201, 300 }));

// Every n from -2 on, until the m - 1 factors have taken the lane loop
// through zero, one and two whole rounds of `lanes`, each followed by every
// length of tail, and on to the first answer of 0, after which all are 0.
Range rounds_and_tails(std::int64_t lanes)
{
    std::int64_t last = 2 * (3 * lanes + 1) + 1;
    while (closed_form(last) != 0) {
        ++last;
    }
    return { -2, last };
}

// From the last n whose factors are multiplied one after another
// (A_LANES_FROM, a.cpp's shipped_lanes_from), through every tail of
// as many lanes as any build can deal the factors to (A_MOST_LANES, a.cpp's
// most_lanes), three times over, for the sanitizers to watch the
// lanes and their tail; the answers are all 0 there. Even n alone, as
// n + 1 has the same m: n = 2f + 2 has f factors. In parts of about 100
// runs, as the sweep above, which CTest runs side by side, each well inside
// the sanitized build's time limit on a busy machine.
std::vector<Range> lane_start_parts()
{
    constexpr std::int64_t most_lanes = A_MOST_LANES;
    constexpr std::int64_t first = std::int64_t { A_LANES_FROM } - 1;
    constexpr std::int64_t last = first + 1 + 3 * most_lanes;
    constexpr std::int64_t parts = 8;
    constexpr std::int64_t per = (last - first + parts) / parts; // rounded up
    std::vector<Range> ranges;
    for (std::int64_t f = first; f <= last; f += per) {
        ranges.push_back({ 2 * f + 2, 2 * std::min(f + per - 1, last) + 2 });
    }
    return ranges;
}

class LaneStart : public testing::TestWithParam<Range> { };

TEST_P(LaneStart, AgreesWithClosedForm) { expect_closed_form(all_of(GetParam(), 2)); }

INSTANTIATE_TEST_SUITE_P(Product, LaneStart, testing::ValuesIn(lane_start_parts()));

TEST(Product, AgreesWithClosedFormForLargeInputs) { expect_closed_form({ 65535, 1000001 }); }

// The instruction sets whose loops a may take, widest first: how many
// 32-bit lanes a vector holds, and the C library's setting that hides the
// wider sets from the features a reads, so that a takes this set's path.
struct InstructionSet {
    std::string_view name;
    std::int64_t lanes_per_vector;
    std::string_view hidden;
    std::int64_t number; // as a.cpp numbers it
};

void PrintTo(InstructionSet const& s, std::ostream* os) { *os << s.name; }

constexpr std::array<InstructionSet, 4> instruction_sets { {
    { "AVX512", 16, "", 3 },
    { "AVX2", 8, "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F", 2 },
    { "SSE4_1", 4, "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX2", 1 },
    { "SSE2", 2, "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX2,-SSE4_1", 0 },
} };

bool runs_here(InstructionSet const& s)
{
    return s.name == "SSE2" || (s.name == "SSE4_1" && __builtin_cpu_supports("sse4.1"))
        || (s.name == "AVX2" && __builtin_cpu_supports("avx2"))
        || (s.name == "AVX512" && __builtin_cpu_supports("avx512f"));
}

std::vector<std::string> env_of(InstructionSet const& s)
{
    return s.hidden.empty() ? std::vector<std::string> {}
                            : std::vector<std::string> { std::string(s.hidden) };
}

// The product 3 * 5 * ... * (2m - 1) modulo 2^32, one factor after another:
// what the builds whose factors are odd print.
std::int32_t odd_product(std::int64_t n)
{
    std::uint32_t p = 1;
    for (std::int64_t k = 1; k < n / 2; ++k) {
        p *= static_cast<std::uint32_t>(2 * k + 1);
    }
    return static_cast<std::int32_t>(p);
}

// Each n's line from the program as set up, as `answer` gives it. Standard
// error is not read: under qemu some models' warnings go there.
void expect_answers(
    Setup setup, std::vector<std::int64_t> const& ns, std::int32_t (*answer)(std::int64_t))
{
    for (std::int64_t const n : ns) {
        SCOPED_TRACE("n = " + std::to_string(n));
        setup.input = std::to_string(n) + "\n";
        Result const r = run(setup);
        EXPECT_EQ(r.out, std::to_string(answer(n)) + "\n");
        EXPECT_TRUE(exited_with(r.status, 0)) << "wait status " << r.status;
    }
}

// The builds in which the trial finds each candidate the fastest in turn
// (A_PICK_PATHS, a.cpp's candidates in order, separated by commas).
std::vector<std::string> pick_paths()
{
    std::vector<std::string> paths;
    std::string_view rest = A_PICK_PATHS;
    for (std::size_t comma = 0; comma != std::string_view::npos; rest.remove_prefix(comma + 1)) {
        comma = rest.find(',');
        paths.emplace_back(rest.substr(0, comma));
    }
    return paths;
}

// n = 2f + 2 has f factors: every `step`th count of factors from 0 through
// the lead-in and the trial's slices of one round each (A_TURNS of every
// candidate) and three rounds of as many lanes as any path can deal them
// to after them.
std::vector<std::int64_t> through_the_trial(std::int64_t step)
{
    std::vector<std::int64_t> ns { -3, -2 };
    for (std::int64_t f = 0; f <= ((A_TURNS * A_CANDIDATES) + 4) * std::int64_t { A_MOST_LANES };
         f += step) {
        ns.push_back(2 * f + 2);
    }
    return ns;
}

// Each path that this processor runs, started from the first factor with
// odd factors: every round of every lane shows, in every slice.
class EachPathHere : public testing::TestWithParam<InstructionSet> {
protected:
    void SetUp() override
    {
        if (!runs_here(GetParam())) {
            GTEST_SKIP() << "this processor lacks " << GetParam().name;
        }
    }
};

TEST_P(EachPathHere, EachCandidatePickedAgreesWithItsProduct)
{
    for (std::string const& path : pick_paths()) {
        SCOPED_TRACE(path);
        expect_answers(
            { .path = path, .env = env_of(GetParam()) }, through_the_trial(23), odd_product);
    }
}

// One slice as a test build says it on standard error.
struct Slice {
    std::int64_t factors;
    std::int64_t from;
    std::int64_t path;
};

std::vector<Slice> slices_said(std::string const& err)
{
    std::string_view rest = err;
    auto literal = [&rest](std::string_view text) {
        bool const there = rest.starts_with(text);
        if (there) {
            rest.remove_prefix(text.size());
        }
        return there;
    };
    auto number = [&rest](std::int64_t& value) {
        auto const [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return error == std::errc {};
    };
    std::vector<Slice> slices;
    Slice s {};
    std::int64_t ticks = 0;
    while (literal("a: slice of ") && number(s.factors) && literal(" factors from ")
        && number(s.from) && literal(": path ") && number(s.path) && literal(", ") && number(ticks)
        && literal(" ticks\n")) {
        slices.push_back(s);
    }
    EXPECT_TRUE(rest.empty()) << "standard error: " << err;
    return slices;
}

// The trial's lead-in takes the first candidate of the path's instruction
// set; then the trial gives each candidate its slices in turn, A_TURNS
// times over, and the rest of the factors, but for the tail, to the
// fastest; the slices follow one another from the first factor with
// neither gap nor overlap.
TEST_P(EachPathHere, TrialTimesEachCandidateInTurnThenTheFastestRunsTheRest)
{
    constexpr std::int64_t factors = 100000;
    std::vector<std::string> const paths = pick_paths();
    for (std::size_t fastest = 0; fastest < paths.size(); ++fastest) {
        SCOPED_TRACE(paths[fastest]);
        Result const r = run({ .input = std::to_string((2 * factors) + 2),
            .path = paths[fastest],
            .env = env_of(GetParam()) });
        EXPECT_EQ(r.out, std::to_string(odd_product((2 * factors) + 2)) + "\n");
        std::vector<Slice> const slices = slices_said(r.err);
        ASSERT_EQ(slices.size(), (A_TURNS * A_CANDIDATES) + 2);
        std::int64_t next = 1;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            SCOPED_TRACE("slice " + std::to_string(i));
            bool const trial = i > 0 && i + 1 < slices.size();
            std::int64_t const candidate = trial ? static_cast<std::int64_t>((i - 1) % A_CANDIDATES)
                : i == 0                         ? 0
                                                 : static_cast<std::int64_t>(fastest);
            EXPECT_EQ(slices[i].path, (A_CANDIDATES * GetParam().number) + candidate);
            EXPECT_EQ(slices[i].from, next);
            EXPECT_GT(slices[i].factors, 0);
            if (trial) {
                EXPECT_LE(slices[i].factors, A_MOST_LANES) << "a trial's slice is one round here";
            }
            next += slices[i].factors;
        }
        EXPECT_LE(next - 1, factors);
        EXPECT_GT(next - 1, factors - A_MOST_LANES) << "the tail is a round or longer";
    }
}

// The small-lane builds, whose factors are a's own: here the lanes'
// products are combined into answers that are not 0.
TEST_P(EachPathHere, SmallLaneBuildsAgreeWithClosedForm)
{
    std::int64_t const vector_lanes = A_SMALL_VECTORS * GetParam().lanes_per_vector;
    for (auto const& [path, lanes] : { std::pair { A_LANES_PATH, vector_lanes },
             std::pair { A_LANES_STEPPED_PATH, vector_lanes + A_SMALL_SCALAR_LANES } }) {
        SCOPED_TRACE(path);
        expect_closed_form(
            all_of(rounds_and_tails(lanes)), { .path = path, .env = env_of(GetParam()) });
    }
}

// a as shipped, on each path: the known values, the lanes' start, the
// worst case.
std::vector<std::int64_t> past_the_lanes_start()
{
    constexpr std::int64_t lanes_start = 2 * std::int64_t { A_LANES_FROM } + 2; // its first n
    return { 8, 22, 34, 36, lanes_start - 2, lanes_start, lanes_start + 599, 1000001, 2147483647 };
}

TEST_P(EachPathHere, ShippedBuildAgreesWithClosedForm)
{
    expect_closed_form(past_the_lanes_start(), { .env = env_of(GetParam()) });
}

// The program as set up, a-says-set, takes `set`: the last line it writes
// on standard error, after any of qemu's warnings.
void expect_takes(Setup setup, std::string_view set)
{
    setup.input = "100\n";
    Result const r = run(setup);
    EXPECT_TRUE(r.err.ends_with("a: takes " + std::string(set) + "\n")) << r.err;
    EXPECT_TRUE(exited_with(r.status, 0)) << "wait status " << r.status;
}

// The widest set that the processor has, with the wider ones hidden.
TEST_P(EachPathHere, WidestSetLeftIsTaken)
{
    expect_takes({ .path = A_SAYS_SET_PATH, .env = env_of(GetParam()) }, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Paths, EachPathHere, testing::ValuesIn(instruction_sets),
    [](testing::TestParamInfo<InstructionSet> const& info) {
        return std::string(info.param.name);
    });

// qemu's models of processors that this one may not be, each with the C
// library's setting for it, where one is needed: every one lacks AVX-512,
// so a takes a narrower path, and a wrong choice dies with SIGILL.
struct Model {
    std::string name; // as qemu's -cpu takes it
    std::string env; // a setting for the C library, or ""
    std::string set; // the widest instruction set it leaves visible, with env
};

void PrintTo(Model const& m, std::ostream* os)
{
    *os << m.name << (m.env.empty() ? "" : " " + m.env);
}

class EachModel : public testing::TestWithParam<Model> {
protected:
    [[nodiscard]] static ::Setup setup(std::string const& path)
    {
        ::Setup s { .path = path, .prefix = { A_QEMU, "-cpu", GetParam().name } };
        if (!GetParam().env.empty()) {
            s.env.push_back(GetParam().env);
        }
        return s;
    }
    void SetUp() override
    {
        if (std::string_view(A_QEMU).empty()) {
            GTEST_SKIP() << "qemu runs only a build for any x86-64, not sanitized";
        }
    }
};

// With the trial's own timings, and with each candidate picked.
TEST_P(EachModel, OddFactorBuildsTakeTheModelsPathAndAgreeWithTheirProduct)
{
    expect_answers(setup(A_ODD_PATH), through_the_trial(97), odd_product);
    for (std::string const& path : pick_paths()) {
        SCOPED_TRACE(path);
        expect_answers(setup(path), through_the_trial(331), odd_product);
    }
}

TEST_P(EachModel, ShippedBuildAgreesWithClosedForm)
{
    expect_answers(setup(A_PATH), past_the_lanes_start(), closed_form);
}

TEST_P(EachModel, WidestSetLeftIsTaken) { expect_takes(setup(A_SAYS_SET_PATH), GetParam().set); }

// What makes the tests above worth running: a build that takes a path the
// model lacks dies, where the lanes start and not before.
TEST_P(EachModel, WidestPathTakenAnywayDies)
{
    ::Setup s = setup(A_WIDEST_PATH);
    s.input = "36\n";
    EXPECT_EQ(run(s).out, "0\n");
    s.input = "2147483647\n";
    Result const r = run(s);
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGILL)
        << "wait status " << r.status;
}

INSTANTIATE_TEST_SUITE_P(Paths, EachModel,
    testing::Values(Model { "qemu64", "", "SSE2" }, // AMD's vendor name
        Model { "Conroe", "", "SSE2" }, // Intel
        Model { "Nehalem", "", "SSE4_1" }, // Intel
        Model { "EPYC-Rome", "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2", "SSE4_1" }, // AMD
        Model { "Haswell", "", "AVX2" }, // Intel
        Model { "EPYC-Rome", "", "AVX2" }), // AMD
    [](testing::TestParamInfo<Model> const& info) {
        return info.param.name.substr(0, info.param.name.find('-'))
            + (info.param.env.empty() ? "" : "WithoutAVX2");
    });

// The processor time of the fastest of five runs on `input` with `env`,
// from the kernel's count for the child, which other load on the machine
// hardly moves.
double cpu_seconds(std::string const& input, std::vector<std::string> const& env)
{
    auto seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 5; ++i) {
        Result const r = run({ .input = input, .env = env });
        EXPECT_EQ(r.out, "0\n");
        best = std::min(best, seconds(r.usage.ru_utime) + seconds(r.usage.ru_stime));
    }
    return best;
}

// Every answer from n = 36 on is 0, so a loop that stopped once the product
// is 0, or a reader that took a lower limit, would give the same lines.
// Only the work shows it. Both runs take SSE2's path, the narrowest, which
// every x86-64 has: there the worst case's 1,073,741,822 multiplications
// took 14 to 18 times a run that is all start-up in the sanitized build,
// whose start-up is the longest, and 140 to 220 times in the release build,
// on an Intel Xeon (Ice Lake-SP class, a KVM guest) with every core busy;
// a shortcut takes about as long as start-up. This is no speed test: its
// bound lies far from both.
TEST(Product, WorstCaseCostsFarMoreThanStartUp)
{
    std::vector<std::string> const narrowest = env_of(instruction_sets.back());
    double const worst = cpu_seconds("2147483647", narrowest);
    double const start_up = cpu_seconds("36", narrowest);
    EXPECT_GT(worst, 4 * start_up) << "on SSE2's path, n = 2147483647 took " << worst
                                   << " s, n = 36 took " << start_up << " s";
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
        { "8/", "48" }, // the bytes on either side of the digits
        { "8:", "48" },
        { "1e3", "1" },
        { "0x10", "1" },
        { "12\r\n", "3840" },
        { "6 100", "8" },
        { "6\n100\n", "8" },
        { std::string(100000, '0') + "8", "48" },
        // Where a read of the buffer (A_BUFFER_BYTES, a.cpp's) ends: in the
        // white space, after it, on the sign, inside the digits.
        { std::string(A_BUFFER_BYTES, '\n') + "8", "48" },
        { std::string(A_BUFFER_BYTES - 1, ' ') + "+6", "8" },
        { std::string(A_BUFFER_BYTES - 1, ' ') + "12", "3840" },
        { std::string(A_BUFFER_BYTES - 2, ' ') + "-12", "1" },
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
        { "\b8", "1" }, // the bytes on either side of the white space
        { "\x0e"
          "8",
            "1" },
        { std::string("\0"
                      "8",
              2),
            "1" },
    });
}

// A number beyond the 32-bit range gives the answer of the nearest limit:
// 0 above, 1 below. A reader that let it wrap would answer otherwise:
// 2^31 wraps to -2^31 in 32 bits, 2^32 + 8 to 8, 2^64 + 8 to 8 in 64 bits,
// and on the other side -(2^31 + 1) to 2^31 - 1, -(2^64 - 8) to 8.
TEST(Input, OutOfRangeNeverWraps)
{
    expect_lines({
        { "2147483648", "0" },
        { "4294967304", "0" },
        { "18446744073709551624", "0" },
        { "99999999999999999999abc", "0" },
        { std::string(100000, '9'), "0" },
        { "-2147483649", "1" },
        { "-18446744073709551608", "1" },
        { std::string("-").append(100000, '9'), "1" },
    });
}

// The byte that ends the number, and all after it, are left for whoever
// reads standard input next: a seekable file is left just before that
// byte, wherever its offset stood when the program started, as in
// `{ read -r header; a; cat; } <file`, where the shell's read leaves it
// after the first line. End of input leaves nothing. The program reads
// A_BUFFER_BYTES at a time: the rows that end the number on the first byte of the
// second read, or in it, or cut its digits between the two, or start after
// a header, are where a seek to the number's end in the buffer, rather
// than back from where the file stands, goes wrong.
TEST(Input, TheByteAfterTheNumberIsLeftUnread)
{
    struct Unread {
        std::string input;
        std::string unread;
        std::string header {}; // before the input, read already when the program starts
    };
    std::size_t const one_read = A_BUFFER_BYTES;
    std::string const digits_cut = std::string(one_read - 3, ' ') + "123456;rest";
    for (auto const& c : std::vector<Unread> {
             { "7abc", "abc" },
             { "8\nhello", "\nhello" },
             { "  22;rest", ";rest" },
             { "6 100", " 100" },
             { "+x", "x" },
             { "x8", "x8" },
             { "99999999999999999999 9", " 9" },
             { "8", "" },
             { " \n", "" },
             { std::string(one_read - 1, '0') + "8;rest", ";rest" },
             { std::string(one_read, ' ') + "8;rest", ";rest" },
             { digits_cut, ";rest" },
             { "8;rest", ";rest", "header\n" },
             { digits_cut, ";rest", "header\n" },
         }) {
        SCOPED_TRACE(
            "input " + shown(c.header + c.input) + " from byte " + std::to_string(c.header.size()));
        std::string const unread
            = run({ .input = c.header + c.input, .start = c.header.size() }).unread;
        EXPECT_TRUE(unread == c.unread) << "left " << shown(unread) << ", not " << shown(c.unread);
    }
}

// EINTR is no read error: a read that fails so, as one may under a
// tracer, is tried again, before the number or inside it. The program's
// filter hands its reads of standard input to this process, which fails
// one of them with EINTR.
TEST(Input, InterruptedReadIsTriedAgain)
{
    struct Interrupted {
        std::string input;
        int read; // the one that fails, counted from 1
        std::string line;
    };
    for (auto const& c : std::vector<Interrupted> {
             { "8\n", 1, "48" },
             { std::string(A_BUFFER_BYTES - 1, ' ') + "12\n", 2,
                 "3840" }, // the first read ends on "1"
         }) {
        SCOPED_TRACE(
            "input " + shown(c.input) + ", read " + std::to_string(c.read) + " interrupted");
        Result const r = run({ .input = c.input, .interrupted_read = c.read });
        expect_line(r, c.line);
        EXPECT_GT(r.reads, c.read) << "the interrupted read was not tried again";
    }
}

// A read that fails is no answer, even after some digits: nothing goes to
// standard output, and the error is reported with status 1.
TEST(Input, ReadErrorIsReportedWithStatusOne)
{
    Fd const dir(::open("/", O_RDONLY | O_CLOEXEC));
    Fd const write_only(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(dir.get(), 0);
    ASSERT_GE(write_only.get(), 0);
    // Non-blocking pipes whose writer stays open: a read past what they
    // hold fails at once instead of waiting.
    Pipe const empty = make_pipe(O_NONBLOCK);
    Pipe const digits = make_pipe(O_NONBLOCK);
    ASSERT_EQ(::write(digits.write.get(), "12", 2), 2);

    struct Source {
        char const* name;
        int fd; // -1: standard input closed
        std::string error;
    };
    for (auto const& source :
        { Source { "closed", -1, "Bad file descriptor" },
            Source { "a directory", dir.get(), "Is a directory" },
            Source { "opened write-only", write_only.get(), "Bad file descriptor" },
            Source { "empty pipe", empty.read.get(), "Resource temporarily unavailable" },
            Source { "pipe holding 12", digits.read.get(), "Resource temporarily unavailable" } }) {
        SCOPED_TRACE(source.name);
        expect_error(run({ .in = source.fd }), "read error: " + source.error);
    }
}

// The answer comes as soon as the number has ended, with the input still
// open: a program that waited for the end of the input, or of the line,
// would hang here.
TEST(Input, DoesNotWaitForMoreInput)
{
    Pipe const pipe = make_pipe();
    ASSERT_EQ(::write(pipe.write.get(), "8 more", 6), 6);
    expect_line(run({ .in = pipe.read.get() }), "48");
}

// The number comes from standard input alone: arguments are neither read
// as the number nor taken as options.
TEST(Input, ArgumentsAreIgnored)
{
    for (auto const& args : std::vector<std::vector<std::string>> {
             { "8" }, { "--help" }, { "--version" }, { "-" }, { "6", "/" } }) {
        SCOPED_TRACE("arguments " + testing::PrintToString(args));
        expect_line(run({ .input = "10\n", .args = args }), "384");
    }
}

// A number cut in two by a writer that pauses is read whole: the second
// piece is written only once the program has taken the first from the pipe.
TEST(Input, NumberInTwoPiecesIsReadWhole)
{
    Pipe const pipe = make_pipe();
    Result const r = run({ .in = pipe.read.get() }, [&pipe] {
        ASSERT_EQ(::write(pipe.write.get(), "1", 1), 1);
        int left = 1;
        while (::ioctl(pipe.read.get(), FIONREAD, &left) == 0 && left > 0) {
            ::usleep(1000);
        }
        ASSERT_EQ(::write(pipe.write.get(), "2\n", 2), 2);
    });
    expect_line(r, "3840");
}

// The slave side of a pseudo-terminal whose master is closed: a terminal
// that has hung up, where every write fails with EIO.
Fd hung_up_terminal()
{
    Fd const master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    std::array<char, 64> name {};
    if (master.get() < 0 || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0
        || ::ptsname_r(master.get(), name.data(), name.size()) != 0) {
        throw std::runtime_error("cannot make a pseudo-terminal");
    }
    Fd slave(::open(name.data(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) {
        throw std::runtime_error(std::string("cannot open ") + name.data());
    }
    return slave;
}

// Where standard output is no terminal the line waits in the stream until
// standard output is closed, so a failed write shows as a failed close. A
// terminal takes its output a line at a time: printf writes the line
// itself, and where that write fails the stream drops the line, so the
// close, with nothing left to write, succeeds and only printf's result
// tells.
TEST(Output, FailedWriteIsReportedWithStatusOne)
{
    Fd const full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    Fd const hung_up = hung_up_terminal();
    struct Sink {
        char const* name;
        int fd; // -1: standard output closed
        std::string error;
    };
    for (auto const& sink : { Sink { "/dev/full", full.get(), "No space left on device" },
             Sink { "closed", -1, "Bad file descriptor" },
             Sink { "a terminal that has hung up", hung_up.get(), "Input/output error" } }) {
        SCOPED_TRACE(sink.name);
        expect_error(run({ .input = "8\n", .out = sink.fd }), "write error: " + sink.error);
    }
}

// Some file systems report a lost write only when the file is closed: the
// line has reached the file, but the program must still fail.
TEST(Output, FailedCloseIsReportedWithStatusOne)
{
    Result const r = run({ .input = "8\n", .close_stdout_fails = true });
    EXPECT_EQ(r.out, "48\n");
    EXPECT_EQ(r.err, "a: write error: Input/output error\n");
    EXPECT_TRUE(exited_with(r.status, 1)) << "wait status " << r.status;
}

// Like any filter, the program is ended by SIGPIPE when the reader has
// gone, unless its caller ignores that signal: then it is a write error.
TEST(Output, ReaderGoneEndsBySigpipeOrWriteError)
{
    for (bool const sigpipe_ignored : { false, true }) {
        SCOPED_TRACE(sigpipe_ignored ? "SIGPIPE ignored" : "SIGPIPE at its default");
        Pipe pipe = make_pipe();
        pipe.read.close();
        Result const r
            = run({ .input = "8\n", .out = pipe.write.get(), .sigpipe_ignored = sigpipe_ignored });
        if (sigpipe_ignored) {
            expect_error(r, "write error: Broken pipe");
        } else {
            EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGPIPE)
                << "wait status " << r.status;
            EXPECT_EQ(r.err, "");
        }
    }
}

// A file-size limit (ulimit -f) that the line would pass ends the program
// by SIGXFSZ, unless its caller ignores that signal: then it is a write
// error. Either way the file holds the part of the line below the limit.
// Standard output is a file of 100 bytes, written on from its end, with a
// limit 2 bytes further on, so that standard error's message, written
// from its start, is below it.
TEST(Output, FileSizeLimitEndsBySigxfszOrWriteError)
{
    for (bool const sigxfsz_ignored : { false, true }) {
        SCOPED_TRACE(sigxfsz_ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
        std::string const before(100, '.');
        Temp const out(before, static_cast<off_t>(before.size()));
        Result const r = run({ .input = "8\n",
            .out = out.fd(),
            .file_size_limit = before.size() + 2,
            .sigxfsz_ignored = sigxfsz_ignored });
        EXPECT_EQ(out.contents(), before + "48");
        if (sigxfsz_ignored) {
            EXPECT_EQ(r.err, "a: write error: File too large\n");
            EXPECT_TRUE(exited_with(r.status, 1)) << "wait status " << r.status;
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGXFSZ)
                << "wait status " << r.status;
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
