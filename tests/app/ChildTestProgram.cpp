/*
 * Runs one named test of this same program in a child process, the caller's environment entries
 * laid over the inherited ones; waiting for the child is left to the caller.
 */
#include "ChildTestProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

pid_t StartChildTest(const char* test, const std::vector<std::string>& environment)
{
    std::string program = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    // A variable given replaces the inherited one: the first of a name wins.
    const auto given = [&environment](const std::string& entry) {
        // The name keeps its '=', so a given "HOME=/x" replaces "HOME=/y" but not "HOMEPAGE=z".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& mine : environment)
            if (mine.compare(0, name.size(), name) == 0)
                return true;
        return false;
    };
    std::vector<std::string> entries = environment;
    for (char** entry = environ; *entry; ++entry)
        if (!given(*entry))
            entries.emplace_back(*entry);
    std::vector<char*> envp;
    // Pointers are taken only once entries is full, as growing it could move the strings.
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is silenced; standard error stays inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // A failed spawn leaves pid unspecified, so it is set back to -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
