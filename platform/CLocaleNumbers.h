#pragma once

namespace tessan::platform
{
    /** strtod in the "C" locale, whatever locale the process runs in: a host
        may have set one with a decimal comma, and typed or stored numbers must
        read the same everywhere. Same contract as strtod, errno included. */
    double strtodC (const char* text, char** end) noexcept;
} // namespace tessan::platform
