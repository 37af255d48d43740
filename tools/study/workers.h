// Work shared out among forked worker processes. The core keeps its state
// in process-wide records and Qt its in one application object, so work
// that would use them side by side runs in processes of its own, each with
// a copy of the parent's memory, and hands its result back as bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halyard::study {

// How many workers `items` items are worth, at least `per_worker` each:
// at most `most` and the machine's cores; below 2, the work is better done
// here.
std::size_t WorkersFor(std::size_t items, std::size_t per_worker, std::size_t most = 8);

// A count shared by this process and the workers forked after it is made:
// each Take() gives the next number, once, to whichever process asks
// first, so that a worker slowed by others' load just takes fewer items.
class SharedCounter {
  public:
    SharedCounter();  // its memory could not be mapped when !Works()
    ~SharedCounter();
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;

    bool Works() const { return count_ != nullptr; }
    std::size_t Take();

  private:
    std::atomic<std::size_t>* count_ = nullptr;
};

// Runs job(w) for w = 0 .. workers - 1, each in a forked process, and gives
// their bytes in that order; std::nullopt when a worker could not be
// started or did not end with its bytes (the caller then does the work
// itself). A job that throws counts as failed.
std::optional<std::vector<std::string>> RunInWorkers(
    std::size_t workers, const std::function<std::string(std::size_t)>& job);

}  // namespace halyard::study
