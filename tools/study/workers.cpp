// Forked workers and the pipes that bring their bytes back.
#include "study/workers.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <thread>

namespace halyard::study {

std::size_t WorkersFor(std::size_t items, std::size_t per_worker, std::size_t most) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min<std::size_t>({most, cores, items / std::max<std::size_t>(1, per_worker)});
}

// Across processes the count must be a plain word that the processor
// changes in one step, not a lock of one process's memory.
static_assert(std::atomic<std::size_t>::is_always_lock_free);

SharedCounter::SharedCounter() {
    void* page = ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) count_ = new (page) std::atomic<std::size_t>(0);
}

SharedCounter::~SharedCounter() {
    if (count_) ::munmap(count_, sizeof(std::atomic<std::size_t>));
}

std::size_t SharedCounter::Take() {
    return count_->fetch_add(1, std::memory_order_relaxed);
}

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> RunInWorkers(
    std::size_t workers, const std::function<std::string(std::size_t)>& job) {
    std::fflush(nullptr);  // nothing buffered is written twice
    std::vector<pid_t> pids;
    std::vector<int> pipes;
    for (std::size_t w = 0; w < workers; ++w) {
        int ends[2];
        if (::pipe(ends) != 0) break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            break;
        }
        if (pid == 0) {
            ::close(ends[0]);
            for (const int earlier : pipes) ::close(earlier);
            bool written = false;
            try {
                written = WriteAll(ends[1], job(w));
            } catch (...) {
                written = false;
            }
            ::close(ends[1]);
            // The parent's files, records and exit handlers are not this
            // process's to end.
            ::_exit(written ? 0 : 1);
        }
        ::close(ends[1]);
        pids.push_back(pid);
        pipes.push_back(ends[0]);
    }
    // Every pipe is read to its end side by side, so no worker waits on a full one.
    std::vector<std::string> received(pipes.size());
    {
        std::vector<std::thread> readers;
        readers.reserve(pipes.size());
        for (std::size_t w = 0; w < pipes.size(); ++w) {
            readers.emplace_back([&received, &pipes, w] {
                char block[1 << 16];
                for (ssize_t n; (n = ::read(pipes[w], block, sizeof block)) != 0;) {
                    if (n > 0) received[w].append(block, static_cast<std::size_t>(n));
                    if (n < 0 && errno != EINTR) break;
                }
                ::close(pipes[w]);
            });
        }
        for (std::thread& reader : readers) reader.join();
    }
    bool all_ran = pids.size() == workers;
    for (const pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        all_ran = all_ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!all_ran) return std::nullopt;
    return received;
}

}  // namespace halyard::study
