#include "core/scan/reader_process.h"

#include "core/scan/reader_stream.h"
#include "core/scan/tree_source.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace ktb {

namespace {

using Clock = std::chrono::steady_clock;
// How often the parent looks at the stop request while it waits for the reader.
constexpr auto kLook = std::chrono::milliseconds(50);
constexpr const char* kProgramName = "ktb-read";

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool executable(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The reader, started on one file in one mode; ended and reaped with its object if it is still there.
class Child {
public:
    Child(const Reader& reader, const char* mode, const std::string& file) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw_failure(file, errno, reader.program);
        out_.reset(fds[0]);
        const Descriptor write_end(fds[1]);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // Its standard output is the pipe, nothing is read or shown elsewhere, and no other descriptor of
        // this process reaches it.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
        // A group of its own: the terminal's Ctrl+C reaches the program alone, which decides. The signals
        // this process holds back or ignores act on the reader as they should.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setflags(&attr,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);

        const std::string parent = std::to_string(::getpid());
        std::vector<char*> argv{const_cast<char*>(kProgramName), const_cast<char*>(mode),
                                const_cast<char*>(file.c_str()), const_cast<char*>(parent.c_str()), nullptr};
        const int spawned =
            ::posix_spawn(&pid_, reader.program.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (spawned != 0) {
            pid_ = -1;
            throw_failure(file, spawned, reader.program);
        }
    }
    ~Child() {
        end();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int out() const {
        return out_.get();
    }

    // Ends the reader now, whatever it is doing.
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        reap(true);
    }

    // Its status once it has ended; nothing while it runs.
    std::optional<int> reap(bool wait) {
        if (pid_ <= 0) return status_;
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == 0) return std::nullopt;
        pid_ = -1;
        // A child the system reaped itself (SIGCHLD ignored) ended as far as can be told, by its stream.
        status_ = r < 0 ? 0 : status;
        return status_;
    }

private:
    [[noreturn]] static void throw_failure(const std::string& file, int error, const std::string& program) {
        throw SourceError(
            WalkFailure{file, error, Msg::reader_unavailable, program + ": " + std::strerror(error)});
    }

    Descriptor out_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What one run of the reader gave.
struct Outcome {
    bool stopped = false;
    std::optional<WalkFailure> failure; // the one the reader sent, or its own crash, hang or senseless stream
    bool fault = false;                 // the failure is the reader's own, not the medium's
};

Outcome reader_fault(const std::string& file, Msg key, std::string reason = {}) {
    return Outcome{false, WalkFailure{file, 0, key, std::move(reason)}, true};
}

// Runs the reader on `file` in `mode`, handing each record to `each` (false when it makes no sense), until
// the stream ends, `stop` is set or the reader falls silent.
template <class Each>
Outcome run(const Reader& reader, const char* mode, const std::string& file, const std::atomic<bool>& stop,
            Each&& each) {
    std::unique_ptr<Child> child;
    try {
        child = std::make_unique<Child>(reader, mode, file);
    } catch (const SourceError& e) {
        return Outcome{false, e.failure(), true};
    }
    Outcome out;
    stream::Parser parser;
    bool ended = false; // the End record came: nothing may follow it
    auto take = [&](const stream::RecordView& r) {
        if (ended) return false;
        if (r.tag == stream::Record::End) ended = true;
        if (r.tag == stream::Record::Failure && !(out.failure = r.failure())) return false;
        return each(r);
    };
    std::vector<char> buffer(64 * 1024);
    auto alive = Clock::now();
    auto silent = [&] { return Clock::now() - alive > reader.silence; };
    auto hung = [&] {
        child->end();
        return reader_fault(
            file, Msg::reader_silent,
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(reader.silence).count()) + " s");
    };
    auto stopped = [&] {
        child->end();
        return Outcome{true, {}, false};
    };
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) return stopped();
        pollfd p{child->out(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(kLook.count()));
        if (ready < 0 && errno != EINTR) {
            child->end();
            return reader_fault(file, Msg::reader_garbled, std::strerror(errno));
        }
        if (ready <= 0) {
            if (silent()) return hung();
            continue;
        }
        const ssize_t got = ::read(child->out(), buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        alive = Clock::now();
        if (!parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), take)) {
            child->end();
            return reader_fault(file, Msg::reader_garbled);
        }
    }
    // The pipe is closed; the reader may linger still, and is waited for as it was read.
    std::optional<int> status;
    while (!(status = child->reap(false))) {
        if (stop.load(std::memory_order_relaxed)) return stopped();
        if (silent()) return hung();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(*status)) {
        const int sig = WTERMSIG(*status);
        const char* name = ::strsignal(sig);
        return reader_fault(file, Msg::reader_crashed,
                            "signal " + std::to_string(sig) + (name ? std::string(": ") + name : ""));
    }
    if (!ended || WEXITSTATUS(*status) != 0)
        return reader_fault(file, Msg::reader_ended_early,
                            "exit status " + std::to_string(WEXITSTATUS(*status)));
    return out;
}

const std::atomic<bool> kNeverStop{false};

} // namespace

std::string reader_program() {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    const std::string dir = n > 0 ? folder_of(self.substr(0, static_cast<std::size_t>(n))) : std::string(".");
    const std::string beside = dir + '/' + kProgramName;
    if (executable(beside)) return beside;
    return dir + "/" KTB_READER_FROM_BIN "/" + kProgramName;
}

WalkResult reader_walk(const std::string& file, const std::atomic<bool>& stop, const FolderVisit& visit,
                       const Reader& reader, const WalkOptions& options) {
    WalkResult result;
    result.medium.scanned = utc_now();
    std::optional<std::int64_t> sent;
    bool figures = true; // every entry came with its figures
    std::int64_t hashed = 0;
    Outcome out = run(reader, options.hash ? "hash" : "walk", file, stop, [&](const stream::RecordView& r) {
        switch (r.tag) {
        case stream::Record::Entry: {
            const std::optional<std::string_view> line = r.text(stream::Field::Line);
            // One entry gives one line: a line end inside it, or a line longer than any a walk forms, is no
            // line of a walk.
            if (!line || line->size() > 4 * kContentsLineLength || line->find_first_of("\r\n") != line->npos)
                return false;
            result.contents.append(*line).append("\r\n");
            ++result.lines;
            if (!r.text(stream::Field::Name)) {
                figures = false; // a reader that gives none
                return true;
            }
            // An entry stands in a folder listed before it.
            const std::optional<Entry> e = r.entry();
            if (!e || (e->parent != Entry::kInRoot && (e->parent >= result.entries.size() ||
                                                       result.entries[e->parent].kind != EntryKind::Folder)))
                return false;
            result.entries.add(*e);
            return true;
        }
        case stream::Record::Progress: {
            const auto lines = r.number(stream::Field::Lines);
            const auto folder = r.text(stream::Field::Folder);
            if (!lines || !folder || *lines < 0) return false;
            if (visit) visit(static_cast<std::size_t>(*lines), *folder);
            if (const auto bytes = r.number(stream::Field::Bytes)) {
                if (*bytes < hashed) return false;
                if (options.hashed && *bytes > hashed)
                    options.hashed(static_cast<std::uint64_t>(*bytes - hashed));
                hashed = *bytes;
            }
            return true;
        }
        case stream::Record::Medium: {
            const auto kind = r.number(stream::Field::Kind);
            if (!kind || (*kind != static_cast<std::int64_t>(MediumKind::Image) &&
                          *kind != static_cast<std::int64_t>(MediumKind::Archive)))
                return false;
            result.medium.kind = static_cast<MediumKind>(*kind);
            result.medium.filesystem = std::string(r.text(stream::Field::Filesystem).value_or(""));
            result.medium.label = std::string(r.text(stream::Field::Label).value_or(""));
            result.medium.uuid = std::string(r.text(stream::Field::Uuid).value_or(""));
            return true;
        }
        case stream::Record::Expect: {
            // Room for all of it at once, rather than grown twice over on the way; a number past any medium
            // leaves the room to grow.
            constexpr std::int64_t kMostEntries = 1 << 24, kMostBytes = std::int64_t{1} << 30;
            const auto entries = r.number(stream::Field::Lines), lines = r.number(stream::Field::Total),
                       names = r.number(stream::Field::Size);
            if (!entries || !lines || !names || *entries < 0 || *lines < 0 || *names < 0) return false;
            if (*entries <= kMostEntries && *lines <= kMostBytes && *names <= kMostBytes) {
                result.contents.reserve(static_cast<std::size_t>(*lines));
                result.entries.reserve(static_cast<std::size_t>(*entries), static_cast<std::size_t>(*names));
            }
            return true;
        }
        case stream::Record::Note: {
            std::optional<WalkFailure> note = r.failure();
            if (note) result.notes.push_back(std::move(*note));
            return note.has_value();
        }
        case stream::Record::End:
            sent = r.number(stream::Field::Lines);
            return sent.has_value() && static_cast<std::size_t>(*sent) == result.lines;
        default:
            return true; // a record of a newer reader
        }
    });
    // Stopped, or the reader itself failing: nothing of what it sent is kept.
    if (out.stopped || out.fault) {
        WalkResult bare;
        bare.stopped = out.stopped;
        bare.failure = std::move(out.failure);
        return bare;
    }
    result.failure = std::move(out.failure);
    if (!figures) result.entries.clear();
    char* real = ::realpath(file.c_str(), nullptr);
    result.medium.source = real ? std::string(real) : file;
    std::free(real);
    result.medium.hashed = options.hash;
    tally(result.medium, result.entries);
    return result;
}

VolumeSpace reader_space(const std::string& file, const Reader& reader) {
    VolumeSpace space;
    bool given = false;
    const Outcome out = run(reader, "space", file, kNeverStop, [&](const stream::RecordView& r) {
        if (r.tag != stream::Record::Medium) return true;
        const auto total = r.number(stream::Field::Total), free = r.number(stream::Field::Free);
        if (!total || !free || given) return false;
        space = VolumeSpace{*total, *free};
        given = true;
        return true;
    });
    return out.failure ? VolumeSpace{} : space;
}

std::optional<WalkFailure> reader_check(const std::string& file, const Reader& reader) {
    return run(reader, "check", file, kNeverStop, [](const stream::RecordView&) { return true; }).failure;
}

} // namespace ktb
