// Feeds arbitrary bytes to the answer record reader as the record file of a quiz of 7 questions.
// The files live in memory (/dev/shm) where the machine has it: on a disk every run would wait for
// the sync of the record the reader creates.
#include "quiz/CKEPIRODoc.h"

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString folder =
        (::access("/dev/shm", W_OK | X_OK) == 0 ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/kepiro-fuzz-%1").arg(getpid());
    static const bool made = [] {
        // The memory the folder takes is given back when the fuzzer ends.
        std::atexit([] { QDir(folder).removeRecursively(); });
        return QDir().mkpath(folder);
    }();
    if (!made)
        return 0;
    QFile record(folder + "/quiz.hkd");
    if (!record.open(QIODevice::WriteOnly))
        return 0;
    record.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    record.close();
    CKEPIRODoc doc;
    doc.SetPathName(folder + "/quiz.kwz");
    doc.m_nCount = 7;
    doc.LoadAnswerRecord();
    return 0;
}
