// Spaced review in simulation: simulated learners drill a quiz for 60 days, 20 questions a day,
// with the day's questions chosen three ways, and the share of the quiz each would answer right on
// day 61 is compared. Then the memory model's States is timed on a history of 10,000 questions
// and 1,000,000 answers.
//
// The learners' memory is not the model's: it is an exponential forgetting curve,
//   recall = 2^(-t / h), t the days since the question was last seen, h its half-life,
// with these rules (printed with the figures):
//   - each question has a base half-life drawn once per quiz, log-uniform between 0.5 and 4 days
//     (its difficulty), times a learner's own factor, log-uniform between 0.7 and 1.4;
//   - a question never seen is not known; its first sight sets h to the base half-life;
//   - asked, the learner recalls it with the chance above, or else guesses one of 4 choices;
//   - a recall multiplies h by 2.5; no recall (a lucky guess included) halves h, never below the
//     base; either way the right answer is shown, so the question counts as seen at that moment;
//   - the whole run is made a second time with a recall multiplying h by 1 + 3 (1 - p) instead,
//     p the chance of recall it had, so that a recall right after the last sight adds little and
//     spacing pays, as it does for people.
// The program only sees right or wrong, so a lucky guess reaches the memory model as a right
// answer (Good) like any other.
//
// The three ways of choosing each day's 20 questions:
//   least asked   fewest answers first, ties at random;
//   weakest       never answered first, then the lowest share right of the last 5 answers, ties
//                 at random;
//   review        the memory model's questions whose chance of recall is below 90%, lowest first,
//                 then the rest of the 20 by least asked (so never answered ones first);
// and variants of the review: the due questions highest chance of recall first, and 5 of each
// day's 20 kept for questions never asked while any are left.

#include "Timing.h"
#include "history/MemoryModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int kQuestions = 200;
constexpr int kLearners = 200;
constexpr int kDays = 60;
constexpr int kPerDay = 20;
constexpr int kChoices = 4;
constexpr double kGrowth = 2.5;
constexpr int kRecent = 5;
constexpr std::uint64_t kSeed = 20240601;
constexpr std::int64_t kStart = 1'700'000'000; // day 0, 9:00 in the morning, say
constexpr std::int64_t kDay = MemoryModel::kSecondsPerDay;

// The learner's memory of one question (days).
struct Memory {
    double baseHalfLife = 1;
    double halfLife = 1;
    double lastSeen = 0;
    bool seen = false;

    double Recall(double now) const { return seen ? std::exp2(-(now - lastSeen) / halfLife) : 0.0; }
};

// What the program knows of one question.
struct Record {
    int asked = 0;
    std::vector<bool> recent; // last kRecent results, oldest first
    MemoryState state;

    double RecentShare() const {
        return recent.empty() ? 0.0
                              : static_cast<double>(std::count(recent.begin(), recent.end(), true)) /
                                    static_cast<double>(recent.size());
    }
};

enum class Order { LowestRecallFirst, HighestRecallFirst };

// How a recall lengthens the half-life: by 2.5 always, or by 1 + 3 (1 - p) with p the chance of
// recall it had (2.5 at an even chance, little for a question just seen), so that spacing pays.
enum class Growth { Fixed, Spacing };

struct Way {
    const char* name;
    enum Kind { LeastAsked, Weakest, Review } kind;
    Order order = Order::LowestRecallFirst;
    int newPerDay = 0; // never-answered questions taken first each day while any are left
    double target = 0.9;
};

using Rng = std::mt19937_64;

std::vector<int> Shuffled(int n, Rng& rng) {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    return order;
}

std::vector<int> LeastAskedOrder(const std::vector<Record>& records, Rng& rng) {
    std::vector<int> order = Shuffled(kQuestions, rng);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return records[a].asked < records[b].asked; });
    return order;
}

std::vector<int> Choose(const Way& way, const std::vector<Record>& records, std::int64_t now, Rng& rng) {
    std::vector<int> order;
    if (way.kind == Way::LeastAsked) {
        order = LeastAskedOrder(records, rng);
    } else if (way.kind == Way::Weakest) {
        order = Shuffled(kQuestions, rng);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool newA = records[a].asked == 0;
            const bool newB = records[b].asked == 0;
            if (newA != newB)
                return newA;
            return records[a].RecentShare() < records[b].RecentShare();
        });
    } else {
        std::vector<double> recall(kQuestions);
        for (int q = 0; q < kQuestions; ++q)
            recall[q] = MemoryModel::Retrievability(records[q].state, now);
        std::vector<int> due;
        for (const int q : Shuffled(kQuestions, rng))
            if (records[q].asked > 0 && recall[q] < way.target)
                due.push_back(q);
        std::stable_sort(due.begin(), due.end(), [&](int a, int b) {
            return way.order == Order::LowestRecallFirst ? recall[a] < recall[b] : recall[a] > recall[b];
        });
        // Room for new questions first where some are kept each day, then the due ones, then the
        // rest by least asked (never answered first).
        std::vector<int> fresh;
        for (const int q : LeastAskedOrder(records, rng))
            if (records[q].asked == 0 || recall[q] >= way.target)
                fresh.push_back(q);
        const std::ptrdiff_t unasked =
            std::count_if(fresh.begin(), fresh.end(), [&](int q) { return records[q].asked == 0; });
        const auto reservedEnd = fresh.begin() + std::min<std::ptrdiff_t>(way.newPerDay, unasked);
        order.assign(fresh.begin(), reservedEnd);
        order.insert(order.end(), due.begin(), due.end());
        order.insert(order.end(), reservedEnd, fresh.end());
    }
    order.resize(kPerDay);
    return order;
}

struct Outcome {
    double right = 0;  // expected share answered right on day 61, guesses included
    double recall = 0; // expected share recalled
    int unseen = 0;    // questions never asked
};

Outcome Simulate(Growth growth, const Way& way, const std::vector<double>& baseHalfLives, Rng rng) {
    std::vector<Memory> memory(kQuestions);
    for (int q = 0; q < kQuestions; ++q)
        memory[q].baseHalfLife = memory[q].halfLife = baseHalfLives[q];
    std::vector<Record> records(kQuestions);
    std::uniform_real_distribution<double> chance(0, 1);

    for (int day = 1; day <= kDays; ++day) {
        const std::int64_t start = kStart + day * kDay;
        const std::vector<int> chosen = Choose(way, records, start, rng);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const int q = chosen[i];
            const std::int64_t at = start + static_cast<std::int64_t>(i) * 20;
            const double now = static_cast<double>(at - kStart) / kDay;
            Memory& m = memory[q];
            const double p = m.Recall(now);
            const bool recalled = chance(rng) < p;
            const bool right = recalled || chance(rng) < 1.0 / kChoices;
            if (recalled)
                m.halfLife *= growth == Growth::Fixed ? kGrowth : 1 + 3 * (1 - p);
            else
                m.halfLife = std::max(m.baseHalfLife, m.halfLife / 2);
            m.seen = true;
            m.lastSeen = now;

            Record& r = records[q];
            ++r.asked;
            r.recent.push_back(right);
            if (r.recent.size() > kRecent)
                r.recent.erase(r.recent.begin());
            r.state = MemoryModel::Review(r.state, right, at);
        }
    }

    Outcome outcome;
    const double testDay = kDays + 1;
    for (const Memory& m : memory) {
        const double p = m.Recall(testDay);
        outcome.unseen += m.seen ? 0 : 1;
        outcome.recall += p;
        outcome.right += p + (1 - p) / kChoices;
    }
    outcome.right /= kQuestions;
    outcome.recall /= kQuestions;
    return outcome;
}

void RunSimulation(Growth growth) {
    const std::vector<Way> ways = {
        {"least asked", Way::LeastAsked},
        {"weakest first", Way::Weakest},
        {"review (R < 90%, lowest first; fill least asked)", Way::Review},
        {"review (R < 90%, highest first; fill least asked)", Way::Review, Order::HighestRecallFirst},
        {"review (R < 90%, lowest first; 5 new a day, fill least asked)", Way::Review,
         Order::LowestRecallFirst, 5},
    };

    Rng quizRng(kSeed);
    std::uniform_real_distribution<double> logBase(std::log(0.5), std::log(4.0));
    std::vector<double> questionBase(kQuestions);
    for (double& base : questionBase)
        base = std::exp(logBase(quizRng));
    std::uniform_real_distribution<double> logFactor(std::log(0.7), std::log(1.4));

    std::vector<std::vector<Outcome>> outcomes(ways.size());
    for (int learner = 0; learner < kLearners; ++learner) {
        Rng learnerRng(kSeed + 1 + static_cast<std::uint64_t>(learner));
        const double factor = std::exp(logFactor(learnerRng));
        std::vector<double> bases(questionBase);
        for (double& base : bases)
            base *= factor;
        // Every way meets the same learner and the same stream of chances.
        for (std::size_t w = 0; w < ways.size(); ++w)
            outcomes[w].push_back(Simulate(growth, ways[w], bases, learnerRng));
    }

    std::printf("%s\n",
                growth == Growth::Fixed
                    ? "  a recall multiplies h by 2.5:"
                    : "  a recall multiplies h by 1 + 3 (1 - p), p its chance of recall (spacing pays):");
    std::printf(
        "  share of the quiz answered right on day %d (guesses included), mean over learners (+- its\n"
        "  standard error):\n",
        kDays + 1);
    double base = 0;
    for (std::size_t w = 0; w < ways.size(); ++w) {
        double right = 0, recall = 0, squares = 0, unseen = 0;
        for (const Outcome& o : outcomes[w]) {
            unseen += o.unseen;
            right += o.right;
            recall += o.recall;
            squares += o.right * o.right;
        }
        const double n = static_cast<double>(outcomes[w].size());
        right /= n;
        recall /= n;
        unseen /= n;
        const double error = std::sqrt(std::max(0.0, squares / n - right * right) / n);
        if (w == 0)
            base = right;
        std::printf(
            "    %-62s %5.1f%% (+-%.1f)  recalled %5.1f%%  never asked %5.1f  ratio to least asked %.3f\n",
            ways[w].name, 100 * right, 100 * error, 100 * recall, unseen, right / base);
    }
}

void TimeStates() {
    constexpr int kHistoryQuestions = 10000;
    constexpr int kAnswers = 1000000;
    constexpr int kRuns = 5;
    Rng rng(kSeed);
    std::vector<std::int64_t> digests(kHistoryQuestions);
    for (std::int64_t& digest : digests)
        digest = static_cast<std::int64_t>(rng());
    // Two years of answers, in time order as the history gives them.
    std::uniform_int_distribution<int> question(0, kHistoryQuestions - 1);
    std::bernoulli_distribution right(0.7);
    std::vector<MemoryModel::QuestionAnswer> answers(kAnswers);
    const std::int64_t span = 730 * kDay;
    for (int i = 0; i < kAnswers; ++i)
        answers[static_cast<std::size_t>(i)] = {digests[static_cast<std::size_t>(question(rng))],
                                                kStart + span * i / kAnswers, right(rng)};
    std::vector<MemoryModel::QuestionAnswer> shuffled(answers);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);

    std::size_t count = 0;
    std::vector<double> inOrder, anyOrder;
    for (int run = 0; run < kRuns; ++run) {
        inOrder.push_back(Milliseconds([&] { count += MemoryModel::States(answers).size(); }));
        anyOrder.push_back(Milliseconds([&] { count += MemoryModel::States(shuffled).size(); }));
    }
    std::printf("memory states of %d questions from %d answers (%zu states), median of %d runs:\n",
                kHistoryQuestions, kAnswers, count / (2 * kRuns), kRuns);
    std::printf("  answers in time order:   %7.1f ms\n", Median(inOrder));
    std::printf("  answers in random order: %7.1f ms\n", Median(anyOrder));
}

} // namespace

int main() {
    std::printf("review simulation: %d learners, a quiz of %d questions, %d days of %d questions, "
                "seed %llu\n",
                kLearners, kQuestions, kDays, kPerDay, static_cast<unsigned long long>(kSeed));
    std::printf(
        "  learners' memory (not the model's): recall = 2^(-t/h), t days since last seen; h starts\n"
        "  at the question's base half-life, log-uniform 0.5..4 days, times the learner's factor,\n"
        "  log-uniform 0.7..1.4; no recall halves h (not below the base); the right answer is shown\n"
        "  after every answer; without recall the learner guesses 1 of %d choices, and a lucky guess\n"
        "  reaches the model as a right answer (Good).\n",
        kChoices);
    RunSimulation(Growth::Fixed);
    RunSimulation(Growth::Spacing);
    TimeStates();
    return 0;
}
