#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

// What the memory model knows of one question after its answers so far.
struct MemoryState {
    double stability = 0;        // days until the chance of recall falls to 90%
    double difficulty = 0;       // 1 (easiest) to 10 (hardest)
    std::int64_t lastReview = 0; // seconds since the epoch
    int reviews = 0;             // answers folded in; 0: never answered, the rest means nothing
};

// The memory model behind spaced review: FSRS-5, the Free Spaced Repetition Scheduler in its
// fifth version, with its 19 published default weights (the later form with linear damping of
// difficulty and mean reversion towards the initial difficulty of Easy). Times are seconds since
// the epoch; the model works in days of 86,400 seconds counted from the exact time of the last
// answer, and an answer less than a day after the one before is a same-day review.
//
// A quiz only knows right and wrong: a wrong answer, or "don't know", is rated Again, and a right
// answer Good. A right answer is never Easy, since a multiple-choice answer can be a lucky guess.
namespace MemoryModel {

enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

inline constexpr std::array<double, 19> kWeights = {
    0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046,  1.54575, 0.1192,
    1.01925, 1.9395,  0.11,  0.29605,  2.2698, 0.2315, 2.9898, 0.51655, 0.6621};
// The forgetting curve R(t, S) = (1 + kFactor * t / S) ^ kDecay, so that R(S, S) = 0.9.
inline constexpr double kDecay = -0.5;
inline constexpr double kFactor = 19.0 / 81.0;
inline constexpr std::int64_t kSecondsPerDay = 86400;

// One answer of one question.
struct Answer {
    std::int64_t time = 0; // seconds since the epoch
    bool correct = false;
};

// One answer of a question known by its digest (as DrillAnswer::digest).
struct QuestionAnswer {
    std::int64_t question = 0;
    std::int64_t time = 0;
    bool correct = false;
};

// The state after one more answer, rated; the first answer of a never-answered state sets the
// initial stability and difficulty of its rating. An answer earlier than the last one counts as
// given at the same time.
MemoryState Review(const MemoryState& state, Rating rating, std::int64_t time);

// The same for an answer that was right (Good) or wrong (Again).
MemoryState Review(const MemoryState& state, bool correct, std::int64_t time);

// The state after the answers of one question, oldest first.
MemoryState Fold(std::span<const Answer> answers);

// The chance of recall at `now`: 1 right after an answer, 0.9 after `stability` days; 0 for a
// question never answered.
double Retrievability(const MemoryState& state, std::int64_t now);

// When the chance of recall falls to `targetRetention` (between 0 and 1, exclusive): at 0.9, the
// last answer plus `stability` days, to the second. A question never answered is due at once (its
// lastReview).
std::int64_t NextDue(const MemoryState& state, double targetRetention);

// The state of every question with an answer among `answers`, which may come in any order:
// each question's answers are folded oldest first, answers at the same time in the order given.
std::unordered_map<std::int64_t, MemoryState> States(std::span<const QuestionAnswer> answers);

} // namespace MemoryModel
