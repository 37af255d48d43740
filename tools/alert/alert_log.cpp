// Alert texts and the append-only alert log.
#include "alert/alert_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/dates.h"
#include "market/market_hours.h"

namespace halyard::alert {

namespace {

// Quotes only when needed, doubling each inner quote: a,"b" becomes "a,""b""". A CR or LF also
// forces quoting, so a line break inside a field doesn't end the record.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Writes all of `bytes`, as one write unless the system cuts it short.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before any byte was written, so the same remainder is tried again.
        if (wrote < 0 && errno == EINTR) continue;
        // Zero counts as failure too; otherwise the loop could spin without progress.
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string UtcSecondText(std::int64_t utc) {
    return common::UtcTimeText(utc * 1000).substr(0, 19) + "Z";
}

std::string NewYorkTimeText(std::int64_t utc) {
    const int offset = NewYorkOffsetSeconds(utc);
    // Shifting the instant by the offset lets the UTC formatter print local time: at -14400,
    // 16:00:00 UTC reads 12:00:00.
    std::string text = common::UtcTimeText((utc + offset) * 1000).substr(0, 19);
    text[10] = ' ';
    return text + (offset == -4 * 3600 ? " New York (EDT)" : " New York (EST)");
}

std::string SummaryText(const Rule& rule) {
    return "Halyard: " + rule.text;
}

std::string BodyText(const Alert& alert, std::int64_t utc) {
    return alert.what + " at " + NewYorkTimeText(utc);
}

std::string LogLine(const Rule& rule, const Alert& alert, std::int64_t utc) {
    return UtcSecondText(utc) + "," + CsvField(rule.text) + "," + CsvField(alert.figure) + "," +
           CsvField(alert.value) + "," + CsvField(BodyText(alert, utc)) + "\n";
}

std::string DefaultLogPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // An empty or relative value is passed over in favour of HOME.
    if (state && state[0] == '/') return std::string(state) + "/halyard/alerts.csv";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/halyard/alerts.csv";
}

std::string AppendLogLine(const std::string& path, const std::string& line) {
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error is not checked here: if the folder is still absent, the open below fails and
    // reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return path + ": " + std::strerror(errno);
    struct stat facts {};
    // Asked of the open descriptor, so an existing but empty file also gets the header; if fstat
    // fails, none is written.
    const bool fresh = ::fstat(fd, &facts) == 0 && facts.st_size == 0;
    bool written = (!fresh || WriteAll(fd, kLogHeader)) && WriteAll(fd, line);
    // Saved before close, which may overwrite errno.
    const int write_error = errno;
    // close stands first so that it runs even after a failed write.
    written = ::close(fd) == 0 && written;
    return written ? "" : path + ": " + std::strerror(write_error);
}

}  // namespace halyard::alert
