/*
 * Fingerprints quiz questions and maps positions between two states of a quiz by those
 * fingerprints. QuestionDigest hashes a question's texts with SHA-256 and keeps the first eight
 * bytes, read big-endian. PositionsByDigest pairs equal digests in order, while PlacesByDigest and
 * NearestPlace find the current position closest to a recorded one.
 */
#include "quiz/QuestionDigest.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <string>
#include <unordered_map>

qint64 QuestionDigest(const QuizQuestion& question) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each text ends with a zero byte, which no text holds, so that no two splits of the same
    // bytes meet.
    auto add = [&hash](const std::string& text) {
        hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        hash.addData(QByteArrayView("\0", 1));
    };
    add(question.m_strText);
    for (const std::string& choice : question.m_strChoice)
        add(choice);
    // The explanation is not hashed, so editing it keeps the digest; the answer count is added as
    // decimal text.
    add(std::to_string(question.m_nAnswers));
    return qFromBigEndian<qint64>(hash.result().constData());
}

std::vector<qint64> QuestionDigests(const std::vector<QuizQuestion>& questions) {
    std::vector<qint64> digests;
    digests.reserve(questions.size());
    for (const QuizQuestion& question : questions)
        digests.push_back(QuestionDigest(question));
    return digests;
}

std::vector<int> PositionsByDigest(const std::vector<qint64>& from, const std::vector<qint64>& to) {
    std::unordered_map<qint64, std::vector<int>> places;
    // Positions go in from last to first, so each list's back is the earliest unused one, and
    // popping hands out matches in order. Example: to = {A, B, A} gives A → [2, 0], so the first A
    // of from gets 0 and the second gets 2.
    for (int i = static_cast<int>(to.size()) - 1; i >= 0; --i)
        places[to[static_cast<std::size_t>(i)]].push_back(i);
    std::vector<int> positions(from.size(), -1);
    for (std::size_t i = 0; i < from.size(); ++i) {
        const auto found = places.find(from[i]);
        if (found == places.end() || found->second.empty())
            continue;
        positions[i] = found->second.back();
        found->second.pop_back();
    }
    return positions;
}

DigestPlaces PlacesByDigest(const std::vector<qint64>& digests) {
    DigestPlaces places;
    for (std::size_t i = 0; i < digests.size(); ++i)
        places[digests[i]].push_back(static_cast<int>(i));
    return places;
}

int NearestPlace(const DigestPlaces& places, qint64 digest, int oldPosition) {
    const auto found = places.find(digest);
    if (found == places.end() || found->second.empty())
        return -1;
    const std::vector<int>& list = found->second;
    const auto after = std::lower_bound(list.begin(), list.end(), oldPosition);
    if (after == list.begin())
        return *after;
    if (after == list.end())
        return list.back();
    const int before = *(after - 1);
    // A tie goes to the earlier position: old position 5 with places 3 and 7 gives 3.
    return oldPosition - before <= *after - oldPosition ? before : *after;
}
