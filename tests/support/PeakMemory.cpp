#include "support/PeakMemory.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// A "Vm...:" line of /proc/self/status in KiB; -1 when missing.
long statusKiB(const char* key)
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, key, length) == 0 && std::sscanf(line + length, "%ld", &value) == 1)
            break;
    std::fclose(file);
    return value;
}

} // namespace

long peakGrowthKiB(const std::function<void()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (child == 0) {
        // A forked child's peak starts at its size. Large blocks mapped
        // afresh, not carved from what the parent freed, count in it.
        close(fds[0]);
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        long before = statusKiB("VmPeak:");
        work();
        long growth = statusKiB("VmPeak:") - before;
        ssize_t written = write(fds[1], &growth, sizeof growth);
        _exit(written == sizeof growth ? 0 : 1);
    }
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return growth;
}
