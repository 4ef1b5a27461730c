#pragma once

#include "platform/core/Texts.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

// Writes large.kwz of `questions` questions into `folder` and returns its path, or an empty path
// when it could not be written. Half the records are in the plain form, half in the header form,
// with Japanese text throughout.
inline QString WriteLargeQuiz(const QTemporaryDir& folder, int questions) {
    const std::string text = ToCp932(QStringLiteral("次の漢字の読み方として正しいものはどれですか。"));
    const std::string line2 = ToCp932(QStringLiteral("「生憎」"));
    const std::string choice = ToCp932(QStringLiteral("選択肢"));
    const std::string explanation = ToCp932(QStringLiteral("「生憎」は「あいにく」と読みます。"));
    std::string bytes = std::to_string(questions) + "\r\n";
    for (int i = 0; i < questions; ++i) {
        if (i % 2 == 0) {
            bytes += "\r\n" + text + std::to_string(i) + "\r\n" + line2 + "\r\n\r\n\r\n";
            for (int k = 0; k < 4; ++k)
                bytes += choice + std::to_string(k) + "\r\n";
            bytes += explanation + "\r\n" + explanation + "\r\n";
        } else {
            bytes += "v1.1:2:5:1:1\r\n" + text + std::to_string(i) + "\r\n" + line2 + "\r\n";
            for (int k = 0; k < 5; ++k)
                bytes += choice + std::to_string(k) + "\r\n" + line2 + "\r\n";
            bytes += explanation + "\r\n";
        }
    }
    QFile file(folder.filePath(QStringLiteral("large.kwz")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
        return {};
    return file.fileName();
}
