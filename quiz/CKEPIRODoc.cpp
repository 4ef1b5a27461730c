/*
 * Reads a quiz file into the document. OnOpenDocument opens and probes the file, ReadQuestionFile
 * puts a line source behind an archive, and Serialize hands loads to LoadQuestionSet.
 * LoadQuestionSet reads the count line, asks the host for drill settings, sizes the question,
 * statistics and per-drill arrays, and reads each record with ReadQuestionRecord. A record is
 * either a header line giving its group sizes or an empty line followed by a fixed layout. A
 * rejected or failed load releases the set and leaves the document not loaded and finished.
 */
#include "quiz/CKEPIRODoc.h"

#include "platform/core/FileName.h"
#include "platform/core/LineSource.h"
#include "platform/core/Messages.h"
#include "platform/core/RegularFile.h"
#include "quiz/QuizEncoding.h"

#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>

// Points at the most recently constructed document until that document is destroyed.
CKEPIRODoc* CKEPIRODoc::s_pCurrent = nullptr;
CKEPIRODoc::Host& CKEPIRODoc::Hosts() {
    // A function-local static, so the hooks exist before any document is built and are shared by
    // all of them.
    static Host host;
    return host;
}

namespace {

// Reads a decimal number the way the C library's "%d" does: blanks first, an optional sign, then
// digits. Values beyond the int range are held at its ends. Returns false when no digit follows.
bool ReadNumber(const std::string& text, std::size_t& pos, int& value) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    std::size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return false;
    long long number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Past INT_MAX, further digits are still consumed but no longer added, so the long long
        // cannot overflow and the clamp below gives the end of the range. Example: "99999999999"
        // reads as INT_MAX and "-99999999999" as INT_MIN.
        if (number <= INT_MAX)
            number = number * 10 + (text[at] - '0');
        ++at;
    }
    if (negative)
        number = -number;
    value = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, number)));
    pos = at;
    return true;
}

void ReadLines(LineSource& lines, int count, std::string& text) {
    for (int i = 0; i < count; ++i) {
        // A newline follows every line read, so n lines leave text ending in a newline; a count of
        // zero or below reads nothing and leaves text unchanged.
        lines.AppendLine(text);
        text += '\n';
    }
}

} // namespace

int ReadQuizCount(const std::string& line) {
    std::size_t pos = 0;
    int value = 0;
    return ReadNumber(line, pos, value) ? value : 0;
}

bool ReadQuestionRecord(const std::string& first, LineSource& lines, QuizQuestion& question) {
    if (IsHeaderLine(first)) {
        const QuizHeader header = ReadHeader(first);
        // The group sizes are checked before any line is read, so an oversized header rejects the
        // record at once. Negative sizes pass here and read nothing in the loops below.
        if (header.nQuestionLines > CKEPIRODoc::kMaxGroupLines ||
            header.nChoices > CKEPIRODoc::kMaxGroupLines ||
            header.nExplanationLines > CKEPIRODoc::kMaxGroupLines)
            return false;
        ReadLines(lines, header.nQuestionLines, question.m_strText);
        for (int k = 0; k < header.nChoices; ++k) {
            // A choice spans two lines joined with no break between them: ReadLine takes the first
            // and AppendLine adds the second.
            std::string choice = lines.ReadLine();
            lines.AppendLine(choice);
            // A sixth choice and beyond has no slot: it is read past and dropped.
            if (k < 5)
                question.m_strChoice[k] = std::move(choice);
        }
        ReadLines(lines, header.nExplanationLines, question.m_strExplanation);
        question.m_nAnswers = header.nAnswers;
        // A true/false question holds only its correct mark; the other mark is the second choice.
        static const std::string maru = "\x81\x9B", batsu = "\x81\x7E";
        // onlyFirst needs choices 2 to 5 all empty, so a record that wrote both marks, or any
        // other choice, is left as it was read.
        const bool onlyFirst = question.m_strChoice[1].empty() && question.m_strChoice[2].empty() &&
                               question.m_strChoice[3].empty() && question.m_strChoice[4].empty();
        if (onlyFirst && question.m_strChoice[0] == maru)
            question.m_strChoice[1] = batsu;
        else if (onlyFirst && question.m_strChoice[0] == batsu)
            question.m_strChoice[1] = maru;
        return true;
    }
    if (!first.empty())
        return false;
    // After its empty first line, a plain record takes ten lines: four question lines, four
    // one-line choices, and an explanation of two lines joined by a newline with none after it. It
    // always has one correct answer.
    ReadLines(lines, 4, question.m_strText);
    for (int k = 0; k < 4; ++k)
        question.m_strChoice[k] = lines.ReadLine();
    question.m_strExplanation = lines.ReadLine();
    question.m_strExplanation += '\n';
    lines.AppendLine(question.m_strExplanation);
    question.m_nAnswers = 1;
    return true;
}

bool IsHeaderLine(std::string_view line) {
    return line.substr(0, 4) == "v1.1";
}

QuizHeader ReadHeader(std::string_view line) {
    // "v%d.%d:%d:%d:%d:%d" on the first 100 bytes; the two version numbers are not used.
    const std::string text(line.substr(0, 100));
    QuizHeader header;
    // Each separator is matched and then a number read. The numbers after 'v' and '.' go nowhere,
    // and reading stops at the first mismatch, leaving later fields at 0. Example: "v1.1:3:4:1"
    // reads five numbers, giving 3 question lines, 4 choices, 1 explanation line and 0 answers.
    int* targets[6] = {
        nullptr,         nullptr, &header.nQuestionLines, &header.nChoices, &header.nExplanationLines,
        &header.nAnswers};
    const char separators[6] = {'v', '.', ':', ':', ':', ':'};
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (pos >= text.size() || text[pos] != separators[i])
            break;
        ++pos;
        int value = 0;
        if (!ReadNumber(text, pos, value))
            break;
        if (targets[i])
            *targets[i] = value;
        header.nNumbersRead = i + 1;
    }
    return header;
}

CKEPIRODoc::CKEPIRODoc() {
    // Destruction clears s_pCurrent only while it still points here, so a document built later
    // stays current.
    s_pCurrent = this;
}

CKEPIRODoc::~CKEPIRODoc() {
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void CKEPIRODoc::ReleaseQuestionSet() {
    std::vector<QuizQuestion>().swap(m_pQuestions);
    std::vector<AnswerStat>().swap(m_pStats);
    ReleaseDrillArrays();
}

void CKEPIRODoc::ReleaseDrillArrays() {
    std::vector<std::int32_t>().swap(m_pChoiceOrder);
    std::vector<std::int32_t>().swap(m_pAnswerPos);
    std::vector<std::int32_t>().swap(m_pCorrect);
    std::vector<std::int32_t>().swap(m_pOrder);
    std::vector<std::int32_t>().swap(m_pPrevOrder);
}

void CKEPIRODoc::AskDrillSettings() {
    if (!Hosts().askDrillSettings)
        return;
    const DrillSettings answer = Hosts().askDrillSettings(*this);
    m_nRangeFrom = static_cast<std::int32_t>(answer.m_nFrom);
    m_nRangeTo = static_cast<std::int32_t>(answer.m_nTo);
    // The count is the size of the inclusive range, so from 3 to 7 gives 5; a range that ends
    // before its start gives 0 or less.
    m_nDrillCount = m_nRangeTo - m_nRangeFrom + 1;
    m_nMode = answer.m_nMode;
    m_bBeep = answer.m_bBeep;
}

bool CKEPIRODoc::AllocateDrillArrays() {
    // Mode 0 sizes the arrays for the drill count, any other mode for the whole question set, and
    // a negative figure gives empty arrays. The choice order holds five entries per question.
    const std::size_t size = static_cast<std::size_t>(std::max(0, m_nMode == 0 ? m_nDrillCount : m_nCount));
    try {
        m_pChoiceOrder.assign(size * 5, 0);
        m_pAnswerPos.assign(size, 0);
        m_pCorrect.assign(size, 0);
        m_pOrder.assign(size, 0);
        m_pPrevOrder.assign(size, 0);
    } catch (const std::bad_alloc&) {
        FailAllocation();
        return false;
    }
    return true;
}

void CKEPIRODoc::FailAllocation() {
    ShowMessage(QStringLiteral("エラ－"));
    ReleaseQuestionSet();
    m_bLoaded = 0;
    m_bFinished = 1;
    if (Hosts().quitProgram)
        Hosts().quitProgram();
}

void CKEPIRODoc::RejectFile() {
    ShowMessage(QStringLiteral("kwzファイルじゃありません"));
    ReleaseQuestionSet();
    // Unlike a failed allocation, a rejection also resets the mode and the drill count to their
    // start values.
    m_nMode = 0;
    m_nDrillCount = 50;
    m_bLoaded = 0;
    m_bFinished = 1;
}

int CKEPIRODoc::ReadQuestionFile(std::FILE* file) {
    try {
        const std::unique_ptr<LineSource> lines = OpenQuizLines(file);
        CArchive ar;
        ar.m_pLines = lines.get();
        Serialize(ar);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    // A stream error with errno 0 still reports EIO, so 0 is returned only when the stream shows
    // no error.
    return std::ferror(file) ? (errno ? errno : EIO) : 0;
}

void CKEPIRODoc::FailRead(const QString& path) {
    ShowMessage(QStringLiteral("%1 を開けませんでした。").arg(path));
    ReleaseQuestionSet();
    m_nMode = 0;
    m_nDrillCount = 50;
    m_bLoaded = 0;
    m_bFinished = 1;
}

void CKEPIRODoc::LoadQuestionSet(LineSource& lines) {
    // The settings are asked for before the count is checked, so the host's dialog is shown even
    // for a file that is then rejected.
    if (m_bLoaded)
        ReleaseQuestionSet();
    m_bFinished = 0;
    m_nCount = ReadQuizCount(lines.ReadLine());
    AskDrillSettings();
    if (m_nCount < 1 || m_nCount > kMaxQuestions) {
        RejectFile();
        return;
    }
    bool allocated = true;
    try {
        m_pQuestions.assign(static_cast<std::size_t>(m_nCount), QuizQuestion{});
        m_pStats.assign(static_cast<std::size_t>(m_nCount), AnswerStat{});
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) {
        FailAllocation();
        return;
    }
    if (!AllocateDrillArrays())
        return;

    for (int t = 0; t < m_nCount; ++t) {
        QuizQuestion& question = m_pQuestions[static_cast<std::size_t>(t)];
        // One bad record rejects the whole file and drops the records read before it. m_nNumber is
        // the zero-based place in the file.
        if (!ReadQuestionRecord(lines.ReadLine(), lines, question)) {
            RejectFile();
            return;
        }
        question.m_nNumber = t;
    }
    m_bLoaded = 1;
    m_tStart = std::time(nullptr);
}

void CKEPIRODoc::Serialize(CArchive& ar) {
    // Quiz files are only ever read: storing writes nothing.
    if (ar.IsStoring() || !ar.m_pLines)
        return;
    LoadQuestionSet(*ar.m_pLines);
}

CKEPIRODoc::OpenOutcome CKEPIRODoc::OnOpenDocument(const QString& path) {
    const FileIdentity identity = IdentityOf(FileNameBytes(AbsoluteFileName(path)));
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        ShowMessage(QStringLiteral("%1 を開けませんでした。").arg(ShownFileName(path)));
        return OpenOutcome::Failed;
    }
    // An empty file gives the reader nothing: the document keeps what it holds.
    const int first = std::getc(file);
    if (first == EOF) {
        std::fclose(file);
        return OpenOutcome::Empty;
    }
    std::ungetc(first, file);
    const bool readError = ReadQuestionFile(file) != 0;
    std::fclose(file);
    // A file that could not be read to its end (a read error, one beyond the size bound, one too
    // large for the memory left) is no quiz, whatever its first part held.
    if (readError) {
        FailRead(path);
        return OpenOutcome::Failed;
    }
    // Naming the document also makes this file the questions' source in m_strQuestionsPath.
    SetPathName(path);
    m_quizIdentity = identity;
    return OpenOutcome::Read;
}

bool CKEPIRODoc::OnNewDocument() {
    // The question set and the settings stay; only the name goes.
    m_strPathName.clear();
    m_strTitle = QStringLiteral("無題");
    return true;
}

void CKEPIRODoc::SetPathName(const QString& path) {
    const QFileInfo info(AbsoluteFileName(path));
    m_strPathName = info.filePath();
    m_strTitle = ShownFileName(info.fileName());
    m_strQuestionsPath = m_strPathName;
}
