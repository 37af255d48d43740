#include "shared/text.h"

#include <cmath>
#include <cstdio>

namespace halyard {

std::string NumberText(std::int32_t value) {
    return " " + std::to_string(value);
}

std::string NumberText(double value) {
    char buffer[400];
    if (std::isfinite(value) && value == std::trunc(value)) {
        std::snprintf(buffer, sizeof buffer, " %.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, " %.2f", value);
    }
    return buffer;
}

}  // namespace halyard
