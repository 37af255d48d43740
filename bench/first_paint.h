// For the two start-up harnesses: notes when a window has been painted for
// the first time and reports how long that took since the parent started
// the process.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace halyard::bench {

inline long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Watches the paint events of one window. When the first of them comes, the
// rest of that paint pass is let finish; then the time since `start_ns` is
// printed and `done` is called.
class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(long long start_ns, std::function<void()> done)
        : start_ns_(start_ns), done_(std::move(done)) {}

    void Watch(QWidget* window) {
        window_ = window;
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!seen_ && window_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->window() == window_) {
                seen_ = true;
                QTimer::singleShot(0, this, [this] {
                    std::printf("first_paint_ns %lld\n", MonotonicNs() - start_ns_);
                    std::fflush(stdout);
                    done_();
                });
            }
        }
        return false;
    }

  private:
    long long start_ns_;
    std::function<void()> done_;
    QWidget* window_ = nullptr;
    bool seen_ = false;
};

// Prints this process's peak resident set size. Read here rather than from
// the parent's wait4(): across fork and exec the kernel carries the parent's
// peak over into the child's.
inline void PrintPeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::printf("peak_rss_kib %lld\n", std::atoll(line.c_str() + 6));
            std::fflush(stdout);
        }
    }
}

// The parent's clock reading, taken just before it started this process,
// from the last argument; now when there is none.
inline long long StartNs(int argc, char** argv) {
    return argc > 1 ? std::atoll(argv[argc - 1]) : MonotonicNs();
}

}  // namespace halyard::bench
