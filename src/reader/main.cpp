// ktb-read: reads one disk image or archive for Kartabel, in a process of its own, confined to reading it,
// and tells what it reads on its standard output. The programs start it; a person has no use for it.
//
//   ktb-read walk  FILE [PARENT]   the walk's lines and entries, its progress, the parts that were not read
//   ktb-read hash  FILE [PARENT]   the same, each file read for its content hash
//   ktb-read space FILE [PARENT]   the medium's capacity and free bytes
//   ktb-read check FILE [PARENT]   whether the file is a medium Kartabel reads
//
// PARENT is the process id of the program that started it: the reader ends with that program.
#include "core/scan/walk.h"
#include "reader/medium_file.h"
#include "reader/reply.h"
#include "reader/sandbox.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace ktb {
namespace {

void send_failure(Reply& reply, stream::Record tag, const WalkFailure& failure) {
    reply.record(stream::failure_record(tag, failure));
}

void end(Reply& reply) {
    stream::RecordWriter r(stream::Record::End);
    r.number(stream::Field::Lines, static_cast<std::int64_t>(reply.entries()));
    reply.record(r);
    reply.flush();
}

void send_medium(Reply& reply, const Medium& medium) {
    stream::RecordWriter r(stream::Record::Medium);
    r.number(stream::Field::Kind, static_cast<std::int64_t>(medium.kind))
        .text(stream::Field::Filesystem, medium.filesystem)
        .text(stream::Field::Label, medium.label)
        .text(stream::Field::Uuid, medium.uuid);
    reply.record(r);
}

void walk(Reply& reply, const std::string& file, bool hash) {
    // Where the walk is, for the progress the hashing tells.
    std::size_t lines = 0;
    std::string folder = file;
    std::uint64_t hashed = 0;
    const std::atomic<bool> never{false};
    Hashing hashing;
    if (hash)
        hashing = Hashing{&never, [&](std::uint64_t bytes) {
                              hashed += bytes;
                              reply.progress(lines, folder, hashed);
                          }};
    const auto told = [&]() -> std::optional<std::uint64_t> {
        return hash ? std::optional<std::uint64_t>(hashed) : std::nullopt;
    };
    const Alive alive = [&] { reply.progress(0, file, told()); };
    const MediumFile medium = open_medium_file(file, alive, hashing);
    for (const WalkFailure& note : medium.unread)
        send_failure(reply, stream::Record::Note, note);
    if (const std::size_t entries = medium.source->entries_hint()) {
        stream::RecordWriter expect(stream::Record::Expect);
        expect.number(stream::Field::Lines, static_cast<std::int64_t>(entries))
            .number(stream::Field::Total, static_cast<std::int64_t>(medium.source->size_hint()))
            .number(stream::Field::Size, static_cast<std::int64_t>(medium.source->names_hint()));
        reply.record(expect);
    }
    const WalkResult r = walk_tree(
        *medium.source, never,
        [&](std::size_t n, std::string_view at) {
            lines = n;
            folder = at;
            reply.progress(lines, folder, told());
        },
        [&](std::string_view line, const Entry& entry) { reply.entry(line, entry); });
    send_medium(reply, medium.medium ? *medium.medium : r.medium);
    if (r.failure) send_failure(reply, stream::Record::Failure, *r.failure);
    end(reply);
}

void space(Reply& reply, const std::string& file) {
    const VolumeSpace s = medium_file_space(file, [&] { reply.progress(0, file); });
    stream::RecordWriter r(stream::Record::Medium);
    r.number(stream::Field::Total, s.total).number(stream::Field::Free, s.free);
    reply.record(r);
    end(reply);
}

int serve(std::string_view mode, const std::string& file) {
    Reply reply(STDOUT_FILENO);
    try {
        if (mode == "walk" || mode == "hash")
            walk(reply, file, mode == "hash");
        else if (mode == "space")
            space(reply, file);
        else if (mode == "check") {
            probe_medium_file(file);
            end(reply);
        } else
            return 2;
    } catch (const SourceError& e) {
        send_failure(reply, stream::Record::Failure, e.failure());
        end(reply);
    } catch (const std::bad_alloc&) {
        send_failure(reply, stream::Record::Failure, WalkFailure{file, ENOMEM, Msg::unreadable_medium});
        end(reply);
    } catch (const std::exception& e) {
        send_failure(reply, stream::Record::Failure, WalkFailure{file, 0, Msg::unreadable_medium, e.what()});
        end(reply);
    }
    return 0;
}

} // namespace
} // namespace ktb

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return 2;
    // The reader ends with the program that started it, also when that one has already gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc == 4 && std::to_string(::getppid()) != argv[3]) return 3;
    // FAT keeps its times with no zone; the library turns them into moments in the process's own zone. They
    // are read as UTC, as most systems mount FAT, so that an image reads the same on any machine.
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    ktb::confine();
    return ktb::serve(argv[1], argv[2]);
}
