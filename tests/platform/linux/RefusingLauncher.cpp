// Runs a program under a seccomp filter that refuses one system call with one errno value, as a
// sandbox does for calls it does not know:
//   kestra_test_refusing CALL ERRNO CONDITION PROGRAM [ARGUMENT...]
// CONDITION is "-" for every call of that name, or "N&MASK=VALUE": only those whose argument N
// (from 0) masked with MASK is VALUE (numbers in C notation).
#include <seccomp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs("usage: kestra_test_refusing CALL ERRNO CONDITION PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const int call = seccomp_syscall_resolve_name(argv[1]);
    const long error = std::strtol(argv[2], nullptr, 0);
    if (call == __NR_SCMP_ERROR || error <= 0) {
        std::fprintf(stderr, "kestra_test_refusing: no call %s or errno %s\n", argv[1], argv[2]);
        return 2;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return 2;
    }
    int added = 0;
    if (std::strcmp(argv[3], "-") == 0) {
        added = seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<unsigned>(error)), call, 0);
    } else {
        char* rest = nullptr;
        const unsigned long argument = std::strtoul(argv[3], &rest, 0);
        if (*rest != '&') {
            return 2;
        }
        const unsigned long long mask = std::strtoull(rest + 1, &rest, 0);
        if (*rest != '=') {
            return 2;
        }
        const unsigned long long value = std::strtoull(rest + 1, &rest, 0);
        const scmp_arg_cmp condition{static_cast<unsigned>(argument), SCMP_CMP_MASKED_EQ, mask, value};
        added = seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<unsigned>(error)), call, 1, condition);
    }
    if (added != 0 || seccomp_load(filter) != 0) {
        std::fprintf(stderr, "kestra_test_refusing: filter not loaded: %s\n", std::strerror(-added));
        return 2;
    }
    seccomp_release(filter);
    execv(argv[4], argv + 4);
    std::perror("kestra_test_refusing: execv");
    return 127;
}
