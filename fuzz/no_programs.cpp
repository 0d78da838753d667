// Media come from strangers: nothing that reads one may start a program. The C library's ways to start one
// (a new process, or another program run in this one) stop the fuzz target here as a crash does, so the
// fuzzer keeps the input that led to it. The libraries find these before the C library's own: the fuzz
// targets export their symbols.
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <unistd.h>

namespace {

[[noreturn]] void started_a_program(const char* how) {
    std::fprintf(stderr, "a reader of a medium tried to start a program (%s)\n", how);
    std::abort();
}

} // namespace

extern "C" {

int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                char* const[], char* const[]) {
    started_a_program("posix_spawn");
}
int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                 char* const[], char* const[]) {
    started_a_program("posix_spawnp");
}
pid_t fork() noexcept {
    started_a_program("fork");
}
pid_t vfork() noexcept {
    started_a_program("vfork");
}
int execve(const char*, char* const[], char* const[]) noexcept {
    started_a_program("execve");
}
int execv(const char*, char* const[]) noexcept {
    started_a_program("execv");
}
int execvp(const char*, char* const[]) noexcept {
    started_a_program("execvp");
}
int execvpe(const char*, char* const[], char* const[]) noexcept {
    started_a_program("execvpe");
}
int system(const char*) {
    started_a_program("system");
}
FILE* popen(const char*, const char*) {
    started_a_program("popen");
}

} // extern "C"
