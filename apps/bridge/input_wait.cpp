#include "apps/bridge/input_wait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apps::bridge {

namespace {

// No terminal session of a program has more processes than this worth
// looking at.
constexpr size_t kMostProcesses = 256;

std::string read_proc(pid_t pid, const std::string& what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

// The processes of the session below `leader`, the leader first.
std::vector<pid_t> session_processes(pid_t leader) {
    std::vector<pid_t> processes{leader};
    for (size_t next = 0; next < processes.size() && processes.size() < kMostProcesses; ++next) {
        const pid_t pid = processes[next];
        std::istringstream children(read_proc(pid, "task/" + std::to_string(pid) + "/children"));
        for (pid_t child; children >> child;) processes.push_back(child);
    }
    return processes;
}

bool sleeps_for_a_time(long call) {
    return call == SYS_nanosleep || call == SYS_clock_nanosleep;
}

// A process of `group` that runs, or sleeps for a time.
bool busy(pid_t pid, pid_t group) {
    // "pid (name) state ppid pgrp ...": the name may hold blanks and
    // parentheses, so the fields are read after the last ')'.
    const std::string stat = read_proc(pid, "stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return false;  // gone
    std::istringstream fields(stat.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0, pgrp = 0;
    if (!(fields >> state >> parent >> pgrp) || pgrp != group) return false;
    if (state == 'R' || state == 'D') return true;
    if (state != 'S') return false;  // stopped, or a zombie
    const std::string call = read_proc(pid, "syscall");
    char* end = nullptr;
    const long number = std::strtol(call.c_str(), &end, 10);
    // Unreadable, or "running" just now: nothing to go by.
    if (end == call.c_str()) return false;
    return sleeps_for_a_time(number);
}

}  // namespace

bool terminal_waits_for_input(pid_t leader, int master) {
    const pid_t group = tcgetpgrp(master);
    if (group <= 0) return true;
    for (pid_t pid : session_processes(leader))
        if (busy(pid, group)) return false;
    return true;
}

}  // namespace apps::bridge
