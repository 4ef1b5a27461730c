/*
 * Implements the dialog's range rules on plain integers. FieldsForMode gives each mode's up-down
 * ranges and values, OpeningRange replays the writes made at opening, and RangeAtOk applies the
 * end rule and then the start rule to the typed numbers. Unsigned field values are capped at
 * INT_MAX before the int rules see them.
 */
#include "drill/DrillRange.h"

#include <algorithm>
#include <climits>

namespace DrillRange {
namespace {

// Where an up-down control puts a value: within its range, whichever way round the range is.
int ClampToRange(int value, int lower, int upper) {
    return std::clamp(value, std::min(lower, upper), std::max(lower, upper));
}

int AsInt(std::uint32_t value) {
    // A typed number above INT_MAX, which the field reader can give up to 4294967295, becomes
    // INT_MAX, so the rules never see it as negative.
    return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX));
}

} // namespace

int OpeningMode(int nDocMode) {
    return nDocMode == 1 ? 1 : 0;
}

Fields FieldsForMode(int nMode, int nCount, int nDrillCount) {
    if (nMode == 0)
        return {1, 1, 1, true, 1, kMaxRandomEnd, std::clamp(nDrillCount, 1, kMaxRandomEnd)};
    const int nLast = std::max(nCount, 1);
    // A count of 0 gives nLast 1, so start and end both range over 1 to 1.
    return {1, nLast, 1, false, 1, nLast, nLast};
}

int StartRule(int nStart, std::optional<int> nEnd) {
    if (nEnd && nStart > *nEnd)
        nStart = *nEnd;
    return std::max(nStart, 1);
}

int EndRule(int nEnd, std::optional<int> nStart, int nMode, int nCount) {
    if (nStart && nEnd < *nStart)
        nEnd = *nStart;
    return std::min(nEnd, nMode == 0 ? kMaxRandomEnd : std::max(nCount, 1));
}

Range OpeningRange(int nMode, int nCount, int nDrillCount) {
    const Fields fields = FieldsForMode(nMode, nCount, nDrillCount);
    // The fields as the dialog writes them at opening, each write passing through its rule.
    const int nFrom = ClampToRange(fields.nFrom, fields.nFromLower, fields.nFromUpper);
    int nTo = ClampToRange(fields.nTo, fields.nToLower, fields.nToUpper);
    nTo = EndRule(nTo, nFrom, nMode, nCount);
    return {static_cast<std::uint32_t>(nFrom), static_cast<std::uint32_t>(nTo)};
}

bool StartAccepted(std::uint32_t nFrom) {
    return nFrom <= kMaxStart;
}

Range RangeAtOk(std::uint32_t nFrom, std::uint32_t nTo, int nMode, int nCount) {
    const int nTyped = AsInt(nFrom);
    // Sequential with count 20, start 30 and end 25: the end goes up to 30, then down to 20, and
    // the start then comes down to 20.
    int nEnd = EndRule(AsInt(nTo), nTyped, nMode, nCount);
    const int nStart = StartRule(nTyped, nEnd);
    // Start 0 and end 0: the end rule leaves 0, the start rule gives 1, and this raises the end to
    // 1.
    nEnd = std::max(nEnd, nStart);
    return {static_cast<std::uint32_t>(nStart), static_cast<std::uint32_t>(nEnd)};
}

} // namespace DrillRange
