#include "app/QuizDump.h"

#include "platform/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int DumpQuizFile(const QString& path) {
    CKEPIRODoc doc;
    if (const int read = ReadQuizFile(path, doc); read != 0)
        return read;

    QJsonArray questions;
    for (const QuizQuestion& question : doc.m_pQuestions) {
        QJsonArray choices;
        for (const std::string& choice : question.m_strChoice)
            choices.append(FromCp932(choice));
        questions.append(QJsonObject{{"number", question.m_nNumber},
                                     {"answers", question.m_nAnswers},
                                     {"text", FromCp932(question.m_strText)},
                                     {"choices", choices},
                                     {"explanation", FromCp932(question.m_strExplanation)}});
    }
    const QByteArray json =
        QJsonDocument(QJsonObject{{"count", doc.m_nCount}, {"questions", questions}}).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
