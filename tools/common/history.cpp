// History files: daily closes, the demo's made-up history, and the writer.
#include "common/history.h"

#include <algorithm>

#include "common/dates.h"
#include "common/files.h"
#include "common/market_time.h"
#include "market/file_names.h"

namespace halyard::common {

void DailyCloses::Add(std::int64_t utc_seconds, std::string_view price) {
    AddOnDay(SessionDay(utc_seconds), price, utc_seconds);
}

void DailyCloses::AddOnDay(std::int64_t day, std::string_view price, std::int64_t utc_seconds) {
    if (open_ && open_->day != day) {
        done_.push_back(std::move(*open_));
        open_.reset();
    }
    // The day's price so far is overwritten in place: no allocation a bar.
    if (open_) {
        open_->price.assign(price);
        open_->utc_seconds = utc_seconds;
    } else {
        open_ = DayClose{day, std::string(price), utc_seconds};
    }
}

bool StopsEarly(const DayClose& close) {
    return close.utc_seconds < SessionEnd(close.day) - std::int64_t{15} * 60;
}

AlignedCloses AlignByDate(const std::array<std::vector<DayClose>, kPairCount>& closes) {
    AlignedCloses aligned;
    // Each pair's own first day; the history can start no earlier than the
    // newest of them.
    for (int p = 0; p < kPairCount; ++p) {
        if (closes[p].empty()) return aligned;
        if (p == 0 || closes[p].back().day > aligned.first_day) {
            aligned.first_day = closes[p].back().day;
            aligned.first_pair = p;
        }
    }
    // Walk the 14 lists newest first side by side: the newest date any of
    // them still holds is kept when all hold it.
    std::array<std::size_t, kPairCount> at{};
    for (;;) {
        std::int64_t day = INT64_MIN;
        for (int p = 0; p < kPairCount; ++p) {
            if (at[p] < closes[p].size()) day = std::max(day, closes[p][at[p]].day);
        }
        if (day == INT64_MIN) break;
        std::vector<int> lacking;
        for (int p = 0; p < kPairCount; ++p) {
            if (at[p] >= closes[p].size() || closes[p][at[p]].day != day) lacking.push_back(p);
        }
        const bool kept = day >= aligned.first_day && lacking.empty();
        for (int p = 0; p < kPairCount; ++p) {
            if (at[p] < closes[p].size() && closes[p][at[p]].day == day) {
                if (kept) aligned.closes[p].push_back(closes[p][at[p]]);
                ++at[p];
            }
        }
        if (day < aligned.first_day) {
            ++aligned.before_first;
        } else if (!kept) {
            aligned.left_out.push_back({day, std::move(lacking)});
        }
    }
    return aligned;
}

std::vector<DayClose> DailyCloses::NewestFirstBefore(std::int64_t day) const {
    std::vector<DayClose> closes;
    if (open_ && open_->day < day) closes.push_back(*open_);
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
        if (it->day < day) closes.push_back(*it);
    }
    return closes;
}

std::vector<DayClose> DailyClosesOf(const std::vector<TimedPrice>& prices) {
    DailyCloses closes;
    for (const TimedPrice& p : prices) closes.Add(p.utc_seconds, p.price);
    return closes.NewestFirstBefore(INT64_MAX);
}

bool IsInDecimals(std::string_view text, int decimals) {
    const std::size_t point = text.find('.');
    if (point == 0 || point == std::string_view::npos ||
        text.size() - point - 1 != static_cast<std::size_t>(decimals) ||
        (point > 1 && text[0] == '0')) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

bool PriceInDecimalsInto(std::string_view text, int decimals, std::string& out) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return false;
    for (const std::string_view part : {whole, fraction}) {
        for (const char c : part) {
            if (c < '0' || c > '9') return false;
        }
    }
    const std::size_t places = static_cast<std::size_t>(decimals);
    // Already in `places` decimals, as a bar's close mostly is: the price
    // is the text itself.
    if (IsInDecimals(text, decimals)) {
        out.assign(text);
        return true;
    }
    const bool round_up = fraction.size() > places && fraction[places] >= '5';
    // The digits of the whole part and of the fraction cut or padded to
    // `places`, built in `out` so that a reused string allocates nothing.
    out.assign(whole.empty() ? std::string_view{"0"} : whole);
    const std::size_t kept = std::min(fraction.size(), places);
    out.append(fraction.substr(0, kept));
    out.append(places - kept, '0');
    if (round_up) {
        std::size_t i = out.size();
        while (i > 0 && out[i - 1] == '9') out[--i] = '0';
        if (i == 0) {
            out.insert(out.begin(), '1');
        } else {
            ++out[i - 1];
        }
    }
    // No leading zeros before the units digit.
    const std::size_t units = out.size() - places;
    std::size_t first = 0;
    while (first + 1 < units && out[first] == '0') ++first;
    out.insert(units, 1, '.');
    out.erase(0, first);
    return true;
}

std::optional<std::string> PriceInDecimals(std::string_view text, int decimals) {
    std::string price;
    if (!PriceInDecimalsInto(text, decimals, price)) return std::nullopt;
    return price;
}

std::string HistoryFileText(int pair, const std::vector<DayClose>& closes) {
    std::string text;
    for (const DayClose& close : closes) {
        const std::optional<std::string> price = PriceInDecimals(close.price, DecimalsOf(pair));
        text += HistoryDateText(close.day);
        text += ',';
        text += price ? *price : close.price;  // the readers check the texts first
        text += "\r\n";
    }
    return text;
}

void WriteHistoryFiles(const std::string& dir,
                       const std::array<std::vector<DayClose>, kPairCount>& closes) {
    for (const PairSlot& pair : PairTable) {
        ReplaceFile(dir, HistoryFileName(pair.index),
                    HistoryFileText(pair.index, closes[pair.index]));
    }
}

}  // namespace halyard::common
