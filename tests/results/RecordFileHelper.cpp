// Runs the answer record file's load and save in a process of its own, for the tests that need a
// different user, a private mount, preloaded faults or a kill at any moment. Without a widget
// application the program's messages go to standard error, one a line.
//   record_file_helper probe
//   record_file_helper load <quiz> <count>          prints the loaded counts "c/a c/a ..."
//   record_file_helper save <record> <c/a>...
//   record_file_helper saveloop <record> <count> [seconds]
//                                                   saves k/k for k = 1, 2, ... printing "saved k";
//                                                   with seconds, stops after them and prints "saved k"
//   record_file_helper fulldisk <folder>            the full-disk cases on a 64 KB file system
//   record_file_helper drill <quiz> <count>         a drill: loads, answers question 1 once, saves;
//                                                   prints the loaded counts
//   record_file_helper drills <quiz> <count> <n>    n such drills one after another, silently
//   record_file_helper show <file>                  prints the file as the program reads it
//   record_file_helper pair <quiz> <record> <quiz text> <record text>
//                                                   saves a quiz and its record as a pair
#include "platform/core/FileName.h"
#include "platform/core/RegularFile.h"
#include "quiz/CKEPIRODoc.h"
#include "results/AnswerRecord.h"
#include "results/QuizRecordPair.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A drill's end that brings the record to `stats`: it started from the counts on disk now.
void Save(const std::string& record, std::vector<AnswerStat> stats) {
    CKEPIRODoc doc;
    doc.m_strRecordFile = record;
    doc.m_nCount = static_cast<int>(stats.size());
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i].m_nIndex = static_cast<int>(i);
    ReadAnswerRecord(record, QString(), doc.m_nCount, doc.m_pRecordBase, RecordAccess::ReadOnly);
    doc.m_pStats = std::move(stats);
    doc.SaveAnswerRecord();
}

std::string Load(const std::string& quiz, int count) {
    CKEPIRODoc doc;
    doc.SetPathName(QFile::decodeName(quiz.c_str()));
    doc.m_nCount = count;
    doc.LoadAnswerRecord();
    std::string counts;
    for (const AnswerStat& stat : doc.m_pStats)
        counts += (counts.empty() ? "" : " ") + std::to_string(stat.m_nCorrect) + "/" +
                  std::to_string(stat.m_nAsked);
    return counts;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Takes up free space with a file until only `keep` bytes are left.
void Fill(const std::string& path, unsigned long long keep) {
    struct statvfs space;
    if (::statvfs(path.substr(0, path.rfind('/')).c_str(), &space) != 0)
        return;
    const unsigned long long free = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string block(1, 'f');
    const std::string page(4096, 'f');
    for (unsigned long long left = free > keep ? free - keep : 0; left >= page.size(); left -= page.size())
        if (::write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size()))
            break;
    if (keep == 0)
        while (::write(fd, block.data(), 1) == 1) {
        }
    ::close(fd);
}

int CountBeside(const std::string& folder, const std::string& except) {
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            count += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                     except.find(std::string("|") + entry->d_name + "|") == std::string::npos;
        ::closedir(dir);
    }
    return count;
}

std::vector<AnswerStat> Uniform(int count, int value) {
    return std::vector<AnswerStat>(static_cast<std::size_t>(count), AnswerStat{value, value, 0});
}

std::string RecordOf(int count, int value) {
    std::string text = "'hkd" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += std::to_string(value) + "/" + std::to_string(value) + "\r\n";
    return text;
}

// Every case prints its name, the messages the save showed, and then what is on the disk.
int FullDisk(const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::printf("skip: no private mount namespace (%s)\n", std::strerror(errno));
        return 77;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("kepiro-full", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("skip: cannot mount a small tmpfs (%s)\n", std::strerror(errno));
        return 77;
    }
    const std::string record = folder + "/q.hkd", filler = folder + "/filler";
    const auto report = [&](const char* name, const std::string& expected) {
        const std::string bytes = ReadFile(record);
        std::string state = "as expected";
        if (::access(record.c_str(), F_OK) != 0)
            state = "missing";
        else if (bytes != expected)
            state = "CHANGED to " +
                    (bytes.size() < 100 ? '"' + bytes + '"' : std::to_string(bytes.size()) + " bytes");
        std::fprintf(stderr, "%s: record %s, other files %d\n", name, state.c_str(),
                     CountBeside(folder, "|q.hkd|filler|"));
    };

    const std::string small = "'hkd2\r\n1/2\r\n3/4\r\n";
    WriteFile(record, small);
    Fill(filler, 0);
    std::fprintf(stderr, "== no space left, small record\n");
    Save(record, {{5, 6, 0}, {7, 8, 0}});
    report("no space left", small);

    ::unlink(filler.c_str());
    const std::string large = RecordOf(2800, 111); // 25 KB
    WriteFile(record, large);
    Fill(filler, 8192);
    std::fprintf(stderr, "== 8 KB free, 25 KB record\n");
    Save(record, Uniform(2800, 112));
    report("8 KB free", large);

    ::unlink(record.c_str());
    ::unlink(filler.c_str());
    Fill(filler, 0);
    std::fprintf(stderr, "== no space left, new record\n");
    std::fprintf(stderr, "loaded %s\n", Load(folder + "/q.kwz", 2).c_str());
    report("new record", "");

    ::unlink(filler.c_str());
    std::fprintf(stderr, "== space again\n");
    Save(record, Uniform(2800, 112));
    report("space again", RecordOf(2800, 112));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "probe") {
        std::printf("ready\n");
        return 0;
    }
    if (command == "load" && argc == 4) {
        std::printf("%s\n", Load(argv[2], std::atoi(argv[3])).c_str());
        return 0;
    }
    if (command == "save" && argc >= 3) {
        std::vector<AnswerStat> stats;
        for (int i = 3; i < argc; ++i) {
            AnswerStat stat;
            std::sscanf(argv[i], "%d/%d", &stat.m_nCorrect, &stat.m_nAsked);
            stats.push_back(stat);
        }
        Save(argv[2], stats);
        return 0;
    }
    if (command == "saveloop" && (argc == 4 || argc == 5)) {
        const int count = std::atoi(argv[3]);
        if (argc == 5) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
            int k = 1;
            for (; std::chrono::steady_clock::now() < end; ++k)
                Save(argv[2], Uniform(count, k));
            std::printf("saved %d\n", k - 1);
            return 0;
        }
        for (int k = 1;; ++k) {
            Save(argv[2], Uniform(count, k));
            std::printf("saved %d\n", k);
            std::fflush(stdout);
        }
    }
    if (command == "drill" && argc == 4) {
        CKEPIRODoc doc;
        doc.SetPathName(QFile::decodeName(argv[2]));
        doc.m_nCount = std::atoi(argv[3]);
        doc.LoadAnswerRecord();
        std::string counts;
        for (const AnswerStat& stat : doc.m_pStats)
            counts += (counts.empty() ? "" : " ") + std::to_string(stat.m_nCorrect) + "/" +
                      std::to_string(stat.m_nAsked);
        std::printf("%s\n", counts.c_str());
        if (!doc.m_pStats.empty())
            ++doc.m_pStats[0].m_nAsked;
        doc.SaveAnswerRecord();
        return 0;
    }
    if (command == "drills" && argc == 5) {
        for (int k = std::atoi(argv[4]); k > 0; --k) {
            CKEPIRODoc doc;
            doc.SetPathName(QFile::decodeName(argv[2]));
            doc.m_nCount = std::atoi(argv[3]);
            doc.LoadAnswerRecord();
            ++doc.m_pStats[0].m_nAsked;
            ++doc.m_pStats[0].m_nCorrect;
            doc.SaveAnswerRecord();
        }
        return 0;
    }
    if (command == "show" && argc == 3) {
        QByteArray bytes;
        QString reason;
        if (!ReadRegularFile(FileNameFromBytes(argv[2]), bytes, &reason)) {
            std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
            return 1;
        }
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        return 0;
    }
    if (command == "pair" && argc == 6) {
        QString reason;
        const PairSaveOutcome outcome =
            SaveQuizPair({argv[2], argv[4], argv[3], std::string(argv[5]), {}}, &reason);
        std::printf("%s\n", outcome == PairSaveOutcome::Saved ? "saved" : reason.toUtf8().constData());
        return 0;
    }
    if (command == "fulldisk" && argc == 3)
        return FullDisk(argv[2]);
    std::fprintf(stderr, "usage: see the head of RecordFileHelper.cpp\n");
    return 2;
}
