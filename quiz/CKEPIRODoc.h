#pragma once

#include "platform/core/FileIdentity.h"
#include "quiz/AnswerStat.h"
#include "quiz/QuizQuestion.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LineSource;

// The framework's archive as the document sees it: storing, or loading from a source of lines.
struct CArchive {
    bool m_bStoring = false;
    LineSource* m_pLines = nullptr;
    bool IsStoring() const { return m_bStoring; }
};

// The one document of the program: the question set of the open quiz, the drill settings, the
// statistics and the per-drill arrays. The drill, the record file and the dialogs use the fields
// directly.
class CKEPIRODoc {
public:
    CKEPIRODoc();
    ~CKEPIRODoc();
    CKEPIRODoc(const CKEPIRODoc&) = delete;
    CKEPIRODoc& operator=(const CKEPIRODoc&) = delete;

    // The program's current document, set by the constructor.
    static CKEPIRODoc* s_pCurrent;

    // The drill settings the setup dialog gives for the quiz just read.
    struct DrillSettings {
        std::int32_t m_nMode = 0;
        std::uint32_t m_nFrom = 0;
        std::uint32_t m_nTo = 0;
        std::int32_t m_bBeep = 0;
    };
    // What the document asks of the program around it, which the program installs: the setup
    // dialog's answers, and the end of the program after memory ran out. Without them (a reader's
    // test) the settings stay as they are and nothing ends.
    struct Host {
        std::function<DrillSettings(const CKEPIRODoc&)> askDrillSettings;
        std::function<void()> quitProgram;
    };
    static Host& Hosts();

    void Serialize(CArchive& ar);
    void LoadQuestionSet(LineSource& lines);
    void ReleaseQuestionSet();
    // Releases the five per-drill arrays; the questions and the statistics stay.
    void ReleaseDrillArrays();
    void AskDrillSettings();
    bool AllocateDrillArrays();
    void LoadAnswerRecord();
    void SaveAnswerRecord();

    // The framework's side of a document: open a quiz file through an archive, start afresh.
    // A file that cannot be opened as a quiz has been reported; it and an empty file leave the
    // document as it was.
    enum class OpenOutcome { Read, Empty, Failed };
    OpenOutcome OnOpenDocument(const QString& path);
    bool OnNewDocument();
    void SetPathName(const QString& path);
    QString GetPathName() const { return m_strPathName; }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }

    std::int32_t m_bFinished = 1;
    std::int32_t m_bBeep = 0;
    std::time_t m_tStart = 0;
    std::string m_strRecordFile;
    // The counts as the record held them when the drill started: what the drill adds to them is what
    // its end adds to the record as it is then, so that drills of other programs meanwhile count too.
    std::vector<AnswerStat> m_pRecordBase;
    // The quiz file as it was when the questions were read: a drill that ends after it changed puts
    // its counts on the questions it asked, wherever they stand now.
    FileIdentity m_quizIdentity;
    std::int32_t m_nRangeTo = 0;
    std::int32_t m_nRangeFrom = 0;
    std::int32_t m_nCount = 0;
    std::vector<std::int32_t> m_pChoiceOrder;
    std::vector<std::int32_t> m_pAnswerPos;
    std::vector<std::int32_t> m_pCorrect;
    std::vector<std::int32_t> m_pOrder;
    std::vector<std::int32_t> m_pPrevOrder;
    std::int32_t m_bLoaded = 0;
    std::vector<QuizQuestion> m_pQuestions;
    std::vector<AnswerStat> m_pStats;
    std::int32_t m_nDrillCount = 50;
    std::int32_t m_nMode = 0;
    // The quiz file the questions were read from. The new-document command takes the name away but
    // keeps the questions, and with them this path: drills on them still belong to that quiz.
    QString m_strQuestionsPath;

    // The most questions a quiz may hold: a count line above it rejects the file instead of asking
    // for memory that no quiz needs.
    static constexpr std::int32_t kMaxQuestions = 100000;
    // The most lines one group of a header-form record may have; a larger figure is no quiz.
    static constexpr int kMaxGroupLines = 10000;

    // Reads the question set from an open quiz file through the reader. Returns 0, or the error
    // that kept the file from being read to its end (errno of the read, ENOMEM when memory ran out).
    int ReadQuestionFile(std::FILE* file);
    // After a quiz file could not be read to its end: says so and drops what was read of it.
    void FailRead(const QString& path);

private:
    void RejectFile();
    void FailAllocation();

    QString m_strTitle;
    QString m_strPathName;
};

// "v1.1:Q:C:E:A" of a header-form record line; false when the line is not a header.
struct QuizHeader {
    int nQuestionLines = 0;
    int nChoices = 0;
    int nExplanationLines = 0;
    int nAnswers = 0;
    int nNumbersRead = 0; // how many of the six numbers the line holds
};
bool IsHeaderLine(std::string_view line);

// The question count of a quiz file's first line, as the C library's atoi reads it.
int ReadQuizCount(const std::string& line);

// Reads the rest of one record whose first line is `first` into `question` (all but m_nNumber), in
// the form the line selects; false when it selects none or a group is larger than kMaxGroupLines,
// and the reader rejects the file.
bool ReadQuestionRecord(const std::string& first, LineSource& lines, QuizQuestion& question);
QuizHeader ReadHeader(std::string_view line);
