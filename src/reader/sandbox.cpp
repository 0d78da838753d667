#include "reader/sandbox.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace ktb {

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArch = 0; // no filter written for this processor: the other limits hold
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Where the low 32 bits of a call's argument lie in what the filter reads.
constexpr std::uint32_t arg_low(int i) {
    const std::uint32_t at =
        static_cast<std::uint32_t>(offsetof(seccomp_data, args)) + 8u * static_cast<std::uint32_t>(i);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return at + 4;
#else
    return at;
#endif
}

constexpr std::uint32_t refuse(int error) {
    return SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA);
}

class Filter {
public:
    void load(std::uint32_t at) { code_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at)); }
    void ret(std::uint32_t what) { code_.push_back(BPF_STMT(BPF_RET | BPF_K, what)); }

    // The call `nr` is refused.
    void refused(long nr) {
        code_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
        ret(refuse(EPERM));
    }
    // The call `nr` is refused when its argument `arg` has one of the bits of `mask`.
    void refused_with(long nr, int arg, std::uint32_t mask, int error) {
        code_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 4));
        load(arg_low(arg));
        code_.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, mask, 0, 1));
        ret(refuse(error));
        ret(SECCOMP_RET_ALLOW);
    }
    // The call `nr` is allowed only when its argument `arg` is `value`.
    void only_with(long nr, int arg, std::uint32_t value) {
        code_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 4));
        load(arg_low(arg));
        code_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 1, 0));
        ret(refuse(EPERM));
        ret(SECCOMP_RET_ALLOW);
    }
    void raw(sock_filter f) { code_.push_back(f); }

    bool install() {
        sock_fprog prog{static_cast<unsigned short>(code_.size()), code_.data()};
        return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog, 0, 0) == 0;
    }

private:
    std::vector<sock_filter> code_;
};

bool install_filter() {
    if (kArch == 0) return false;
    Filter f;
    // A call made as another processor's (a 32-bit one) ends the process: the numbers below are this one's.
    f.load(offsetof(seccomp_data, arch));
    f.raw(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
    f.ret(SECCOMP_RET_KILL_PROCESS);
    f.load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    constexpr std::uint32_t kX32 = 0x40000000;
    f.raw(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kX32, 0, 1));
    f.ret(refuse(EPERM));
#endif
    // Opening a file for reading only; not for writing, making or emptying it.
    constexpr std::uint32_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
#ifdef __NR_open
    f.refused_with(__NR_open, 1, kWriting, EACCES);
#endif
    f.refused_with(__NR_openat, 2, kWriting, EACCES);
    // No other process is touched: a signal goes to the reader itself alone.
    const auto self = static_cast<std::uint32_t>(::getpid());
    f.only_with(__NR_kill, 0, self);
    f.only_with(__NR_tkill, 0, self);
    f.only_with(__NR_tgkill, 0, self);
    for (const long nr : {
#ifdef __NR_creat
             static_cast<long>(__NR_creat),
#endif
#ifdef __NR_openat2
             static_cast<long>(__NR_openat2),
#endif
             static_cast<long>(__NR_open_by_handle_at),
             // No network, no other program, no other process's memory.
             static_cast<long>(__NR_socket), static_cast<long>(__NR_socketpair),
             static_cast<long>(__NR_connect), static_cast<long>(__NR_bind), static_cast<long>(__NR_listen),
             static_cast<long>(__NR_execve), static_cast<long>(__NR_execveat), static_cast<long>(__NR_ptrace),
             static_cast<long>(__NR_process_vm_readv), static_cast<long>(__NR_process_vm_writev),
    // Nothing on a disk changed by its name.
#ifdef __NR_unlink
             static_cast<long>(__NR_unlink), static_cast<long>(__NR_rename), static_cast<long>(__NR_mkdir),
             static_cast<long>(__NR_rmdir), static_cast<long>(__NR_link), static_cast<long>(__NR_symlink),
             static_cast<long>(__NR_mknod), static_cast<long>(__NR_chmod), static_cast<long>(__NR_chown),
             static_cast<long>(__NR_lchown), static_cast<long>(__NR_utime), static_cast<long>(__NR_utimes),
             static_cast<long>(__NR_futimesat),
#endif
             static_cast<long>(__NR_unlinkat), static_cast<long>(__NR_renameat),
             static_cast<long>(__NR_renameat2), static_cast<long>(__NR_mkdirat),
             static_cast<long>(__NR_linkat), static_cast<long>(__NR_symlinkat),
             static_cast<long>(__NR_mknodat), static_cast<long>(__NR_truncate),
             static_cast<long>(__NR_fchmodat), static_cast<long>(__NR_fchownat),
             static_cast<long>(__NR_utimensat), static_cast<long>(__NR_setxattr),
             static_cast<long>(__NR_lsetxattr), static_cast<long>(__NR_removexattr),
             static_cast<long>(__NR_lremovexattr), static_cast<long>(__NR_mount),
             static_cast<long>(__NR_umount2), static_cast<long>(__NR_pivot_root),
             static_cast<long>(__NR_chroot),
             // Ways around the filter, or into the kernel, that reading never needs.
             static_cast<long>(__NR_io_uring_setup), static_cast<long>(__NR_io_uring_enter),
             static_cast<long>(__NR_io_uring_register), static_cast<long>(__NR_bpf),
             static_cast<long>(__NR_userfaultfd), static_cast<long>(__NR_perf_event_open)})
        f.refused(nr);
    f.ret(SECCOMP_RET_ALLOW);
    return f.install();
}

void close_all_from(int first) {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, first, UINT_MAX, 0) == 0) return;
#endif
    const long open_max = ::sysconf(_SC_OPEN_MAX);
    for (long fd = first; fd < (open_max > 0 && open_max < 65536 ? open_max : 65536); ++fd)
        ::close(static_cast<int>(fd));
}

} // namespace

bool confine(std::uint64_t memory) {
    close_all_from(3);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // The address sanitizer reserves far more address space than it uses.
    if (!kSanitized) {
        const rlimit bound{memory, memory};
        ::setrlimit(RLIMIT_AS, &bound);
    }
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    return install_filter();
}

} // namespace ktb
