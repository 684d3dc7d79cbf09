#pragma once
// What a host that sleeps while the machine is idle must also wake for,
// besides the machine's own events: descriptors of the host's that become
// readable (a program's terminal, a serial line) and a moment of real time
// (a program's real-time patience). Whatever waits on the host that way
// registers a HostWaker with the machine for as long as it waits.

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace pc {

struct HostWake {
    using Time = std::chrono::steady_clock::time_point;
    std::vector<int> descriptors;
    std::optional<Time> deadline;

    void at(Time time) { deadline = deadline ? std::min(*deadline, time) : time; }
};

class HostWaker {
public:
    virtual ~HostWaker() = default;
    // Adds what it waits for now.
    virtual void add_wakes(HostWake& wake) const = 0;
};

}  // namespace pc
