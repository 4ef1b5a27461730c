#pragma once

#include "quiz/QuizQuestion.h"

#include <QtGlobal>
#include <unordered_map>
#include <vector>

// The digest that recognises a question in the drill history and in the record across edits: of
// its text, its choices in their stored order and its count of correct ones. A question moved
// within its quiz keeps it; any change to those texts gives a new one.
qint64 QuestionDigest(const QuizQuestion& question);

std::vector<qint64> QuestionDigests(const std::vector<QuizQuestion>& questions);

// Where each question of `from` stands in `to`, found by its digest: the k-th question with a
// digest in `from` is the k-th with that digest in `to`; -1 for a question `to` no longer has.
std::vector<int> PositionsByDigest(const std::vector<qint64>& from, const std::vector<qint64>& to);

// The positions of a quiz's questions by digest, each list in quiz order.
using DigestPlaces = std::unordered_map<qint64, std::vector<int>>;
DigestPlaces PlacesByDigest(const std::vector<qint64>& digests);

// Where a question recorded with its digest and its position at the time stands now: among the
// questions with that digest, the one nearest the old position (the earlier of two as near), so
// that a question that did not move keeps its place among copies of itself; -1 when there is none.
int NearestPlace(const DigestPlaces& places, qint64 digest, int oldPosition);
