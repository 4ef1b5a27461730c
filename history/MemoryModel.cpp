#include "history/MemoryModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace MemoryModel {

namespace {

constexpr const std::array<double, 19>& w = kWeights;

constexpr double kMinStability = 0.01;
constexpr double kMaxStability = 36500;

double ClampStability(double stability) {
    return std::clamp(stability, kMinStability, kMaxStability);
}

double ClampDifficulty(double difficulty) {
    return std::clamp(difficulty, 1.0, 10.0);
}

int Grade(Rating rating) {
    return static_cast<int>(rating);
}

// (1 + kFactor * t / S)^-0.5, as a square root: folding a long history spends its time here.
static_assert(kDecay == -0.5);
double Forgetting(double days, double stability) {
    return 1 / std::sqrt(1 + kFactor * days / stability);
}

// D0(G) = w4 - e^(w5 (G - 1)) + 1: 7.19 after Again, 3.22 after Easy.
double InitialDifficulty(Rating rating) {
    return ClampDifficulty(w[4] - std::exp(w[5] * (Grade(rating) - 1)) + 1);
}

// The factors of the formulas that depend on the weights alone.
const double kEasyDifficulty = InitialDifficulty(Rating::Easy);
const double kRecallScale = std::exp(w[8]);
const double kSameDayGood = std::exp(w[17] * w[18]);
const double kSameDay[4] = {std::exp(w[17] * (-2 + w[18])), std::exp(w[17] * (-1 + w[18])), kSameDayGood,
                            std::exp(w[17] * (1 + w[18]))};

// Again raises the difficulty by 2 w6 and Easy lowers it by w6, less the nearer it already is to
// 10; then it is drawn by w7 towards the initial difficulty of Easy.
double NextDifficulty(double difficulty, Rating rating) {
    const double delta = -w[6] * (Grade(rating) - 3);
    const double damped = difficulty + delta * (10 - difficulty) / 9;
    return ClampDifficulty(w[7] * kEasyDifficulty + (1 - w[7]) * damped);
}

// A recall multiplies the stability, the more the lower the chance of recall was, the easier the
// question and the lower the stability already.
double StabilityAfterRecall(double stability, double difficulty, double recall, Rating rating) {
    const double hardPenalty = rating == Rating::Hard ? w[15] : 1;
    const double easyBonus = rating == Rating::Easy ? w[16] : 1;
    return stability * (kRecallScale * (11 - difficulty) * std::pow(stability, -w[9]) *
                            (std::exp(w[10] * (1 - recall)) - 1) * hardPenalty * easyBonus +
                        1);
}

// A lapse starts the stability again from a value that grows with the old one, and at most so low
// that a Good later the same day (a factor of e^(w17 w18)) brings it no higher than it was.
double StabilityAfterLapse(double stability, double difficulty, double recall) {
    const double relearnt = w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1, w[13]) - 1) *
                            std::exp(w[14] * (1 - recall));
    return std::min(relearnt, stability / kSameDayGood);
}

// Within a day the stability moves by a factor of the rating alone: up after Good, down after Again.
double SameDayStability(double stability, Rating rating) {
    return stability * kSameDay[Grade(rating) - 1];
}

} // namespace

MemoryState Review(const MemoryState& state, Rating rating, std::int64_t time) {
    MemoryState next;
    next.reviews = state.reviews + 1;
    if (state.reviews == 0) {
        next.lastReview = time;
        next.stability = ClampStability(w[static_cast<std::size_t>(Grade(rating) - 1)]);
        next.difficulty = InitialDifficulty(rating);
        return next;
    }
    const std::int64_t elapsed = std::max<std::int64_t>(0, time - state.lastReview);
    next.lastReview = state.lastReview + elapsed;
    next.difficulty = NextDifficulty(state.difficulty, rating);
    if (elapsed < kSecondsPerDay) {
        next.stability = ClampStability(SameDayStability(state.stability, rating));
        return next;
    }
    const double recall = Forgetting(static_cast<double>(elapsed) / kSecondsPerDay, state.stability);
    next.stability = ClampStability(
        rating == Rating::Again ? StabilityAfterLapse(state.stability, state.difficulty, recall)
                                : StabilityAfterRecall(state.stability, state.difficulty, recall, rating));
    return next;
}

MemoryState Review(const MemoryState& state, bool correct, std::int64_t time) {
    return Review(state, correct ? Rating::Good : Rating::Again, time);
}

MemoryState Fold(std::span<const Answer> answers) {
    MemoryState state;
    for (const Answer& answer : answers)
        state = Review(state, answer.correct, answer.time);
    return state;
}

double Retrievability(const MemoryState& state, std::int64_t now) {
    if (state.reviews == 0)
        return 0;
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - state.lastReview);
    return Forgetting(static_cast<double>(elapsed) / kSecondsPerDay, state.stability);
}

std::int64_t NextDue(const MemoryState& state, double targetRetention) {
    if (state.reviews == 0)
        return state.lastReview;
    // I(r, S) = S / kFactor * (r^(1 / kDecay) - 1): S days at r = 0.9.
    const double days = state.stability / kFactor * (std::pow(targetRetention, 1 / kDecay) - 1);
    return state.lastReview + std::llround(days * kSecondsPerDay);
}

std::unordered_map<std::int64_t, MemoryState> States(std::span<const QuestionAnswer> answers) {
    // Each question gets a number in order of first appearance; a counting sort by that number
    // then lays each question's answers side by side in the order given, which is usually already
    // the order of time.
    std::unordered_map<std::int64_t, std::uint32_t> numbers;
    std::vector<std::uint32_t> numberOf(answers.size());
    std::vector<std::uint32_t> starts;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const auto [it, added] =
            numbers.try_emplace(answers[i].question, static_cast<std::uint32_t>(starts.size()));
        if (added)
            starts.push_back(0);
        numberOf[i] = it->second;
        ++starts[it->second];
    }
    std::uint32_t total = 0;
    for (std::uint32_t& start : starts)
        total += std::exchange(start, total);
    std::vector<Answer> grouped(answers.size());
    {
        std::vector<std::uint32_t> next(starts);
        for (std::size_t i = 0; i < answers.size(); ++i)
            grouped[next[numberOf[i]]++] = Answer{answers[i].time, answers[i].correct};
    }
    starts.push_back(total);

    const auto earlier = [](const Answer& a, const Answer& b) { return a.time < b.time; };
    std::unordered_map<std::int64_t, MemoryState> result;
    result.reserve(numbers.size());
    for (const auto& [question, number] : numbers) {
        const std::span<Answer> own(grouped.begin() + starts[number], grouped.begin() + starts[number + 1]);
        if (!std::is_sorted(own.begin(), own.end(), earlier))
            std::stable_sort(own.begin(), own.end(), earlier);
        result.emplace(question, Fold(own));
    }
    return result;
}

} // namespace MemoryModel
