#pragma once

#include "platform/core/Texts.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

// Writes a quiz of two one-answer questions in the header form ("一問目", "二問目"; choices "正"
// and "誤") into `folder` and returns its path.
inline QString WriteTwoQuestionQuiz(const QTemporaryDir& folder, const QString& name) {
    const std::string record = "v1.1:1:3:0:1\r\n";
    std::string bytes = "2\r\n";
    for (const char* text : {"一問目", "二問目"})
        bytes += record + ToCp932(QString::fromUtf8(text)) + "\r\n" + ToCp932(QStringLiteral("正")) +
                 "\r\n\r\n" + ToCp932(QStringLiteral("誤")) + "\r\n\r\nC\r\n\r\n";
    QFile file(folder.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

// Writes a quiz of one-answer questions with the given texts (choices "正" and "誤") into `folder`
// and returns its path.
inline QString WriteQuiz(const QTemporaryDir& folder, const QString& name, const QStringList& texts) {
    std::string bytes = std::to_string(texts.size()) + "\r\n";
    for (const QString& text : texts)
        bytes += "v1.1:1:2:0:1\r\n" + ToCp932(text) + "\r\n" + ToCp932(QStringLiteral("正")) + "\r\n\r\n" +
                 ToCp932(QStringLiteral("誤")) + "\r\n\r\n";
    QFile file(folder.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.fileName();
}
