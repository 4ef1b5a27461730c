#include "results/RecordFile.h"

#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <QFile>

namespace RecordFile {

std::FILE* OpenForReading(const std::string& fileName) {
    return OpenRegularFile(QFile::decodeName(fileName.c_str()));
}

bool Write(const std::string& fileName, const std::string& text) {
    return SafeSave(QByteArray::fromStdString(fileName), text);
}

} // namespace RecordFile
