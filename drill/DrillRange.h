#pragma once

#include <cstdint>
#include <optional>

// The rules for the range of questions a drill asks, as the setup dialog applies them to its
// start and end fields, without any widget. A mode is the index of the dialog's list: 0 random,
// anything else sequential; a count is the document's question count.
namespace DrillRange {

// A random drill asks at most this many questions.
constexpr int kMaxRandomEnd = 50;

// OK takes a start from 0 up to this.
constexpr int kMaxStart = 50;

// The list item the dialog opens with for the document's mode: a mode the two-item list cannot
// select opens as random.
int OpeningMode(int nDocMode);

// The fields as a mode sets them up: the up-down ranges, the values and whether the start may be
// typed.
struct Fields {
    int nFromLower, nFromUpper, nFrom;
    bool bFromReadOnly;
    int nToLower, nToUpper, nTo;
};

// Random: start 1 to 1, read-only; end 1 to 50 at the document's drill size kept within that.
// Sequential: start and end 1 to the count, start 1, end the count; a count below 1 (a file whose
// count line holds no question, or one the reader is about to reject) still gets a range of 1
// that the learner can confirm.
Fields FieldsForMode(int nMode, int nCount, int nDrillCount);

// A start above the end comes down to the end, then a start below 1 goes up to 1. Without an end
// (the end field holds no number) the first step is left out.
int StartRule(int nStart, std::optional<int> nEnd);

// An end below the start goes up to the start, then an end above the mode's limit comes down to
// it: 50 for a random drill, the count (at least 1) for a sequential one. Without a start the
// first step is left out.
int EndRule(int nEnd, std::optional<int> nStart, int nMode, int nCount);

struct Range {
    std::uint32_t nFrom;
    std::uint32_t nTo;
};

// The range OK hands back on the values the dialog opens with: the fields as the mode sets them
// up, each value kept within its up-down range, the end passed through its rule.
Range OpeningRange(int nMode, int nCount, int nDrillCount);

// Whether OK takes the start field's number.
bool StartAccepted(std::uint32_t nFrom);

// The range OK hands back for the fields' numbers (a start OK takes). Each field met its rule when
// it changed, against the other as it stood then, so a field the learner had emptied let the other
// one pass it. Both rules apply once more, the end's first (so the end is within the mode's
// limit), then the start's against that end, so the drill size is at least 1 whatever the order of
// the edits.
Range RangeAtOk(std::uint32_t nFrom, std::uint32_t nTo, int nMode, int nCount);

} // namespace DrillRange
