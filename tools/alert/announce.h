// What an alert does live: its line in the alert log, a desktop
// notification, and with no service (or --no-notify) a line on standard
// error instead, the first time saying once that no service answered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "alert/watch.h"

namespace halyard::alert {

class Announcer {
  public:
    // `err` takes the lines for standard error.
    Announcer(std::string log_path, bool notify, std::FILE* err)
        : log_path_(std::move(log_path)), notify_(notify), err_(err) {}
    void Announce(const Rule& rule, const Alert& alert, std::int64_t utc);

  private:
    void Say(const std::string& message);

    std::string log_path_;
    bool notify_;
    std::FILE* err_;
    bool said_no_service_ = false;
    bool log_failing_ = false;
};

}  // namespace halyard::alert
