// What the editor costs to draw while a signal plays: the editor test host
// (tests/editor/host) runs the real editor in a window of the X display with
// noise bursts playing, and this tool reads how much CPU time its message
// thread (where all drawing happens) and the whole process take per second.
//
//   nerio_drawing_bench --host PATH [--baseline PATH] [--rounds 5] [--seconds 10]
//                       [--warmup 3] [--size 1100x740] [--core N]
//
// With a baseline (an editor host built from another commit), every round
// runs both, one after the other on the same pinned core, in alternating
// order; each round gives the ratio of this build's time to the baseline's,
// and the medians are printed at the end. The cores of a shared machine
// change speed with their neighbours' load, so only ratios taken within one
// run are worth comparing. Needs a display (run it under xvfb-run).

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct Options
    {
        std::string host, baseline, size = "1100x740";
        int rounds = 5, core = -1;
        double seconds = 10.0, warmup = 3.0;
    };

    /** CPU time a thread has run, in seconds (the scheduler's own count in ns). */
    std::optional<double> threadCpuSeconds (pid_t pid, const std::string& thread)
    {
        std::ifstream in ("/proc/" + std::to_string (pid) + "/task/" + thread + "/schedstat");
        unsigned long long ns = 0;
        if (! (in >> ns))
            return std::nullopt;
        return (double) ns * 1.0e-9;
    }

    /** The message thread's and the whole process's CPU seconds so far. */
    struct CpuTimes
    {
        double messageThread = 0.0, process = 0.0;
    };

    std::optional<CpuTimes> cpuTimesOf (pid_t pid)
    {
        CpuTimes times;
        // The main thread (its id is the process id) runs the message loop.
        const auto main = threadCpuSeconds (pid, std::to_string (pid));
        if (! main)
            return std::nullopt;
        times.messageThread = *main;

        auto* tasks = opendir (("/proc/" + std::to_string (pid) + "/task").c_str());
        if (tasks == nullptr)
            return std::nullopt;
        while (auto* entry = readdir (tasks))
            if (entry->d_name[0] != '.')
                times.process += threadCpuSeconds (pid, entry->d_name).value_or (0.0);
        closedir (tasks);
        return times;
    }

    /** Share of one core used per second of the measured span, in percent. */
    struct Share
    {
        double messageThread = 0.0, process = 0.0;
    };

    /** Runs one editor host with noise for warmup + seconds and measures the
        last `seconds`; nothing when it could not run or failed. */
    std::optional<Share> measure (const std::string& host, const Options& options)
    {
        char folder[] = "/tmp/nerio-drawing-XXXXXX";
        if (mkdtemp (folder) == nullptr)
            return std::nullopt;

        const auto waitMs = std::to_string ((int) ((options.warmup + options.seconds + 0.5) * 1000.0));
        const std::string script = "wait " + waitMs;
        std::vector<std::string> words { host, "--out", folder, "--size", options.size, "--signal", "noise", "--script", script };

        const auto pid = fork();
        if (pid == 0)
        {
            if (options.core >= 0)
            {
                cpu_set_t set;
                CPU_ZERO (&set);
                CPU_SET (options.core, &set);
                sched_setaffinity (0, sizeof (set), &set);
            }
            std::vector<char*> argv;
            for (auto& w : words)
                argv.push_back (w.data());
            argv.push_back (nullptr);
            execv (host.c_str(), argv.data());
            std::_Exit (127);
        }
        if (pid < 0)
            return std::nullopt;

        using namespace std::chrono;
        std::this_thread::sleep_for (duration<double> (options.warmup));
        const auto before = cpuTimesOf (pid);
        const auto start = steady_clock::now();
        std::this_thread::sleep_for (duration<double> (options.seconds));
        const auto after = cpuTimesOf (pid);
        const auto span = duration<double> (steady_clock::now() - start).count();

        int status = 0;
        waitpid (pid, &status, 0);
        rmdir (folder);

        if (! before || ! after || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return std::nullopt;

        return Share { 100.0 * (after->messageThread - before->messageThread) / span,
                       100.0 * (after->process - before->process) / span };
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
    }

    bool parse (int argc, char** argv, Options& options)
    {
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const std::string name (argv[i]), value (argv[i + 1]);
            if (name == "--host")
                options.host = value;
            else if (name == "--baseline")
                options.baseline = value;
            else if (name == "--rounds")
                options.rounds = std::max (1, std::atoi (value.c_str()));
            else if (name == "--seconds")
                options.seconds = std::max (1.0, std::atof (value.c_str()));
            else if (name == "--warmup")
                options.warmup = std::max (0.5, std::atof (value.c_str()));
            else if (name == "--size")
                options.size = value;
            else if (name == "--core")
                options.core = std::atoi (value.c_str());
            else
                return false;
        }
        return argc % 2 == 1 && ! options.host.empty();
    }
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: nerio_drawing_bench --host PATH [--baseline PATH] [--rounds N] [--seconds S] [--warmup S] [--size WxH] [--core N]\n");
        return 2;
    }
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "nerio_drawing_bench: no display (run it under xvfb-run)\n");
        return 2;
    }

    const auto withBaseline = ! options.baseline.empty();
    std::printf ("Editor at %s with noise bursts playing, %.0f s measured after %.0f s, %s\n",
                 options.size.c_str(),
                 options.seconds,
                 options.warmup,
                 options.core >= 0 ? ("pinned to core " + std::to_string (options.core)).c_str() : "not pinned");
    std::printf ("CPU time per second, in %% of one core: message thread (all drawing) / whole process\n\n");

    std::vector<double> thisThread, thisProcess, baseThread, baseProcess, threadRatios, processRatios;

    for (int round = 0; round < options.rounds; ++round)
    {
        // Alternating order, so a drift of the core's speed favours neither.
        std::optional<Share> current, base;
        if (withBaseline && round % 2 == 0)
            base = measure (options.baseline, options);
        current = measure (options.host, options);
        if (withBaseline && round % 2 == 1)
            base = measure (options.baseline, options);

        if (! current || (withBaseline && ! base))
        {
            std::fprintf (stderr, "nerio_drawing_bench: an editor host failed in round %d\n", round + 1);
            return 1;
        }

        thisThread.push_back (current->messageThread);
        thisProcess.push_back (current->process);
        std::printf ("round %d: this build %5.1f / %5.1f", round + 1, current->messageThread, current->process);

        if (withBaseline)
        {
            baseThread.push_back (base->messageThread);
            baseProcess.push_back (base->process);
            threadRatios.push_back (current->messageThread / base->messageThread);
            processRatios.push_back (current->process / base->process);
            std::printf ("   baseline %5.1f / %5.1f   ratio %.2f / %.2f", base->messageThread, base->process, threadRatios.back(), processRatios.back());
        }
        std::printf ("\n");
        std::fflush (stdout);
    }

    std::printf ("\nmedian of %d rounds: this build %.1f / %.1f", options.rounds, median (thisThread), median (thisProcess));
    if (withBaseline)
        std::printf ("   baseline %.1f / %.1f   this build / baseline %.2f / %.2f",
                     median (baseThread),
                     median (baseProcess),
                     median (threadRatios),
                     median (processRatios));
    std::printf ("\n");
    return 0;
}
