// Following long work on the service. The loop asks once, shows what it saw, and pauses
// in short steps so that Ctrl-C and the time limit are seen at once and the elapsed time
// keeps moving on the progress line; a request in flight gives way to Ctrl-C too.

#include "commands/swarm/wait.hpp"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "base/interrupt.hpp"
#include "term/progress.hpp"
#include "text/control_escape.hpp"

namespace orvex::commands {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kFirstInterval = 1s;
constexpr auto kIntervalStep = 1s;
constexpr auto kLongestInterval = 5s;
constexpr auto kFailuresTolerated = 60s;  // transient failures in a row, then it ends
constexpr auto kPauseStep = 100ms;
constexpr auto kRedrawEvery = 1s;

// What may pass with the next try: the network, or a service that is busy or between
// restarts.
bool isTransient(const Error& e) {
    if (e.isNetworkFailure()) {
        return true;
    }
    const APIError* api = e.api();
    if (api == nullptr) {
        return false;
    }
    const int status = api->StatusCode;
    return status == 429 || status == 502 || status == 503 || status == 504;
}

// What one reply tells of the thing waited for.
struct Look {
    std::string status;
    int64_t completed = 0;
    int64_t failed = 0;
    int64_t total = 0;
    bool ended = false;
};

// The wait of one job or swarm: its progress line, its clock and how it stops.
class Wait {
public:
    Wait(const Services& s, WaitLimit limit, WaitClock& clock, std::string what,
         std::string stoppedMessage)
        : clock_(clock),
          progress_(s.err, STDERR_FILENO),
          start_(clock.now()),
          deadline_(limit.timeout.count() > 0
                        ? start_ + std::chrono::ceil<Clock::duration>(limit.timeout)
                        : Clock::time_point::max()),
          stoppedMessage_(std::move(stoppedMessage)) {
        state_.what = std::move(what);
    }

    // Sends request until read says the reply shows the end; context wraps its errors.
    template <class Reply, class Request, class Read>
    Result<Reply> run(Request request, Read read, const char* context) {
        auto interval = std::chrono::duration_cast<Clock::duration>(kFirstInterval);
        // When the run of transient failures began; max: the last request succeeded.
        Clock::time_point failingSince = Clock::time_point::max();
        for (;;) {
            if (auto stop = stopped(); stop) {
                return fail(*stop);
            }
            Result<Reply> reply = request();
            if (auto stop = stopped(); stop && interruptRequested()) {
                return fail(*stop);
            }
            if (reply) {
                failingSince = Clock::time_point::max();
                const Look look = read(*reply);
                show(look);
                if (look.ended) {
                    progress_.clear();
                    return reply;
                }
            } else if (!isTransient(reply.error()) ||
                       (failingSince != Clock::time_point::max() &&
                        clock_.now() - failingSince >= kFailuresTolerated)) {
                progress_.clear();
                return fail(reply.error().wrap(context));
            } else if (failingSince == Clock::time_point::max()) {
                failingSince = clock_.now();
            }
            pause(interval);
            interval = std::min<Clock::duration>(interval + kIntervalStep, kLongestInterval);
        }
    }

private:
    // The error that ends the wait now, if Ctrl-C came or the time is up.
    std::optional<Error> stopped() {
        int status = 0;
        if (interruptRequested()) {
            status = kExitInterrupted;
        } else if (clock_.now() >= deadline_) {
            status = kExitWaitTimedOut;
        } else {
            return std::nullopt;
        }
        progress_.clear();
        return Error(stoppedMessage_).withExitStatus(status);
    }

    void show(const Look& look) {
        state_.status = look.status;
        state_.completed = look.completed;
        state_.failed = look.failed;
        state_.total = look.total;
        redraw();
    }

    void redraw() {
        state_.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_);
        progress_.show(state_);
    }

    // Until the next check, or less when Ctrl-C comes or the time runs out.
    void pause(Clock::duration interval) {
        const Clock::time_point until = std::min(clock_.now() + interval, deadline_);
        Clock::time_point nextRedraw = clock_.now() + kRedrawEvery;
        for (Clock::time_point now = clock_.now(); now < until && !interruptRequested();
             now = clock_.now()) {
            clock_.sleepFor(std::min<Clock::duration>(kPauseStep, until - now));
            if (clock_.now() >= nextRedraw) {
                redraw();
                nextRedraw += kRedrawEvery;
            }
        }
    }

    WaitClock& clock_;
    InterruptOnSigint sigint_;
    term::ProgressLine progress_;
    term::ProgressState state_;
    Clock::time_point start_;
    Clock::time_point deadline_;
    std::string stoppedMessage_;
};

bool jobHasEnded(const client::JobStatusResponse& job) {
    return job.Completed + job.Failed >= job.VMCount ||
           (job.Status != "pending" && job.Status != "running" && job.Status != "queued");
}

}  // namespace

WaitClock& steadyWaitClock() {
    class Steady final : public WaitClock {
    public:
        Clock::time_point now() override { return Clock::now(); }
        void sleepFor(Clock::duration span) override { std::this_thread::sleep_for(span); }
    };
    static Steady clock;
    return clock;
}

Result<client::JobStatusResponse> waitForJob(const Services& s, const std::string& jobID,
                                             WaitLimit limit, WaitClock& clock) {
    const std::string id = text::oneLine(jobID);
    Wait wait(s, limit, clock, "job " + id,
              "stopped waiting: job " + id +
                  " keeps running on the service; follow it with 'orvex swarm job " + id +
                  " --wait'");
    client::Client c = s.client();
    return wait.run<client::JobStatusResponse>(
        [&] { return c.GetJobStatus(jobID); },
        [](const client::JobStatusResponse& job) {
            return Look{job.Status, job.Completed, job.Failed, job.VMCount, jobHasEnded(job)};
        },
        "get job");
}

Result<client::SwarmResponse> waitForSwarm(const Services& s, const std::string& swarmID,
                                           WaitLimit limit, WaitClock& clock) {
    const std::string id = text::oneLine(swarmID);
    Wait wait(s, limit, clock, "swarm " + id,
              "stopped waiting: swarm " + id +
                  " keeps starting on the service; look at it again with 'orvex swarm show " + id +
                  "'");
    client::Client c = s.client();
    return wait.run<client::SwarmResponse>([&] { return c.GetSwarm(swarmID); },
                                           [](const client::SwarmResponse& swarm) {
                                               return Look{.status = swarm.Status,
                                                           .ended = swarm.Status != "pending"};
                                           },
                                           "get swarm");
}

Result<> jobOutcome(const client::JobStatusResponse& job) {
    if (job.Failed > 0) {
        return fail(Error("").withExitStatus(kExitJobFailed));
    }
    return {};
}

}  // namespace orvex::commands
